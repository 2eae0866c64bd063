#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QVBoxLayout>
#include <algorithm>

#include "core/application/app_context.h"
#include "core/application/feature_providers.h"
#include "core/application/session_context.h"
#include "core/shell/shell_add_actions.h"
#include "core/utils/formatters.h"
#include "core/utils/quantity_format.h"
#include "core/widgets/kit_buttons.h"
#include "core/widgets/kit_style.h"
#include "core/widgets/modal_sheet.h"
#include "core/widgets/outline_box.h"
#include "core/widgets/sheet_header.h"
#include "features/customers/presentation/widgets/ledger_entry_sheets.h"
#include "features/products/application/product_providers.h"
#include "features/products/presentation/widgets/product_picker_sheet.h"
#include "features/sales/application/sale_cart.h"
#include "features/sales/application/sale_providers.h"
#include "features/sales/presentation/sales_screen_services.h"
#include "features/sales/presentation/widgets/quantity_line_tile.h"
#include "features/sales/presentation/widgets/sale_sheets.h"

namespace zentrova {

namespace {

const QColor kAccentBlue(0x19, 0x76, 0xD2);  // Material blue 700

// One payment method of the grid: tinted with a blue border when chosen.
class PaymentMethodButton : public QAbstractButton {
 public:
  PaymentMethodButton(PaymentMethod method, QWidget* parent) : QAbstractButton(parent), method_(method) {
    setText(label(method));
    setCheckable(true);
    setAutoExclusive(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
  }
  PaymentMethod method() const { return method_; }
  bool hasHeightForWidth() const override { return true; }
  // Cells 3.2 times as wide as high, within what a finger and a mouse both find comfortable.
  int heightForWidth(int w) const override { return std::clamp(int(w / 3.2), 44, 64); }
  QSize sizeHint() const override { return {160, 50}; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const kit::KitColors c = kit::colorsOf(this);
    const bool on = isChecked();
    const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
    p.setBrush(on ? kit::withAlpha(kAccentBlue, c.dark ? 0.22 : 0.1) : QBrush(Qt::NoBrush));
    p.setPen(QPen(on ? kAccentBlue : c.neutralBorder, on ? 1.5 : 1));
    p.drawRoundedRect(r, 10, 10);
    const QColor fg = on ? (c.dark ? kAccentBlue.lighter(150) : kAccentBlue) : c.strongText;
    const QFont f = kit::fontPx(font(), 14, on ? QFont::DemiBold : QFont::Normal);
    const int textWidth = QFontMetrics(f).horizontalAdvance(text());
    const int x = (width() - (20 + 8 + textWidth)) / 2;
    paintGlyph(p, paymentGlyph(method_), QRectF(x, (height() - 20) / 2.0, 20, 20), fg);
    p.setFont(f);
    p.setPen(fg);
    p.drawText(QRect(x + 28, 0, textWidth + 2, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
    if (hasFocus()) {
      p.setPen(QPen(QColor::fromRgba(c.scheme->primary), 2));
      p.setBrush(Qt::NoBrush);
      p.drawRoundedRect(r, 10, 10);
    }
  }

 private:
  PaymentMethod method_;
};

class AddSaleSheet : public QWidget {
 public:
  explicit AddSaleSheet(const SalesScreenServices& services) : services_(services) {
    setObjectName(QStringLiteral("addSaleSheet"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    column->addWidget(new SheetHeader(QStringLiteral("Satış Ekle"), nullptr, this));

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    auto* scan = new KitButton(QStringLiteral("Barkod Oku"), KitButton::Variant::Outlined, this);
    scan->setObjectName(QStringLiteral("scanButton"));
    scan->setGlyph(Glyph::QrCodeScanner);
    scan->setOnClick([this] { scanIntoCart(); });
    auto* pick = new KitButton(QStringLiteral("Ürün Seç"), KitButton::Variant::Outlined, this);
    pick->setObjectName(QStringLiteral("pickButton"));
    pick->setGlyph(Glyph::List);
    pick->setOnClick([this] { pickIntoCart(); });
    buttons->addWidget(scan, 1);
    buttons->addWidget(pick, 1);
    column->addLayout(buttons);

    cartBox_ = new QWidget(this);
    cartLayout_ = new QVBoxLayout(cartBox_);
    cartLayout_->setContentsMargins(0, 0, 0, 0);
    cartLayout_->setSpacing(8);
    column->addWidget(cartBox_);

    auto* totalRow = new QHBoxLayout;
    auto* totalCaption = new QLabel(QStringLiteral("Toplam Tutar"), this);
    totalCaption->setFont(kit::fontPx(font(), 15, QFont::Medium));
    total_ = new QLabel(this);
    total_->setObjectName(QStringLiteral("cartTotal"));
    total_->setFont(kit::fontPx(font(), 20, QFont::Bold));
    totalRow->addWidget(totalCaption);
    totalRow->addStretch(1);
    totalRow->addWidget(total_);
    column->addLayout(totalRow);

    auto* methodCaption = new QLabel(QStringLiteral("Ödeme Tipi"), this);
    methodCaption->setFont(kit::fontPx(font(), 12.5));
    methodCaption->setForegroundRole(QPalette::PlaceholderText);
    column->addWidget(methodCaption);
    auto* grid = new QGridLayout;
    grid->setSpacing(8);
    for (std::size_t i = 0; i < kPaymentMethods.size(); ++i) {
      auto* b = new PaymentMethodButton(kPaymentMethods[i], this);
      b->setObjectName(QStringLiteral("method_") + storageName(kPaymentMethods[i]));
      b->setChecked(kPaymentMethods[i] == method_);
      QObject::connect(b, &QAbstractButton::toggled, this, [this, m = kPaymentMethods[i]](bool on) {
        if (on) method_ = m;
      });
      grid->addWidget(b, int(i / 2), int(i % 2));
    }
    column->addLayout(grid);

    note_ = new QPlainTextEdit(this);
    note_->setObjectName(QStringLiteral("noteField"));
    note_->setPlaceholderText(QStringLiteral("Not (opsiyonel)"));
    note_->setTabChangesFocus(true);
    note_->setFixedHeight(2 * QFontMetrics(note_->font()).lineSpacing() + 30);
    column->addWidget(note_);

    save_ = new KitButton(QStringLiteral("Satışı Kaydet"), KitButton::Variant::Filled, this);
    save_->setObjectName(QStringLiteral("saveButton"));
    save_->setFillColor(kAccentBlue);
    save_->setMinimumHeight(48);
    save_->setOnClick([this] { save(); });
    column->addSpacing(4);
    column->addWidget(save_);
    refreshCart();
  }

  void save() {
    if (saved_) return;  // the sheet is closing: a second click or Enter writes nothing
    if (cart_.isEmpty()) {
      if (Messenger* m = services_.messenger.currentState()) m->showSnackBar(QStringLiteral("Sepete en az bir ürün ekle"));
      return;
    }
    saved_ = true;
    const NewSale sale =
        cart_.toSale(saleCashierName(services_.session.activeStaffProfile()->get()), note_->toPlainText(), method_,
                     saleFallbackVatRate(services_.session.defaultVatRate()->get()));
    const SaleRepository repository = services_.providers.get<SaleProviders>().saleRepositoryProvider();
    runInBackground(services_.messenger, [repository, sale] { repository.addSale(sale); },
                    QStringLiteral("Satış kaydedilemedi"));
    closeSheet(this);
  }

 private:
  void pickIntoCart() {
    QPointer<AddSaleSheet> guard(this);
    try {
      showProductPickerSheet(this, services_.providers.get<ProductProviders>(), [guard](std::optional<Product> p) {
        if (!guard || !p) return;
        guard->cart_.add(*p);
        guard->refreshCart();
      });
    } catch (const std::exception& e) {
      if (Messenger* m = services_.messenger.currentState())
        m->showSnackBar(QStringLiteral("Bir hata oluştu: ") + QString::fromUtf8(e.what()));
    }
  }

  void scanIntoCart() {
    if (!services_.scanBarcodes) {
      shell::openPlaceholderSheet(this, QStringLiteral("Barkod Oku"));
      return;
    }
    QPointer<AddSaleSheet> guard(this);
    FeatureProviders* providers = &services_.providers;
    ScanLookup lookup = [providers](const QString& code) {
      return providers->get<ProductProviders>().productRepositoryProvider().findByBarcode(code);
    };
    services_.scanBarcodes(this, lookup, [guard](std::vector<ScannedCartItem> scanned) {
      if (!guard || scanned.empty()) return;
      guard->cart_.mergeScanned(scanned);
      guard->refreshCart();
    });
  }

  void refreshCart() {
    while (QLayoutItem* item = cartLayout_->takeAt(0)) {
      if (QWidget* w = item->widget()) w->deleteLater();
      delete item;
    }
    if (cart_.isEmpty()) {
      auto* box = new kit::OutlineBox(cartBox_);
      box->setObjectName(QStringLiteral("emptyCart"));
      auto* l = new QVBoxLayout(box);
      l->setContentsMargins(16, 20, 16, 20);
      auto* text = new QLabel(QStringLiteral("Henüz ürün eklenmedi"), box);
      text->setAlignment(Qt::AlignCenter);
      text->setForegroundRole(QPalette::PlaceholderText);
      l->addWidget(text);
      cartLayout_->addWidget(box);
    }
    for (std::size_t i = 0; i < cart_.lines.size(); ++i) {
      const LedgerCartLine& line = cart_.lines[i];
      QuantityLineTile::Actions actions;
      actions.lower = [this, i] { change([&] { cart_.step(i, -1.0); }); };
      actions.raise = [this, i] { change([&] { cart_.step(i, 1.0); }); };
      actions.remove = [this, i] { change([&] { cart_.remove(i); }); };
      cartLayout_->addWidget(new QuantityLineTile(line.productName,
                                                  Formatters::currency(line.unitPrice) + QStringLiteral(" / ") + line.unit,
                                                  line.quantity, Formatters::currency(line.total()), actions, cartBox_));
    }
    total_->setText(Formatters::currency(cart_.total()));
  }

  void change(const std::function<void()>& edit) {
    edit();
    refreshCart();
  }

  SalesScreenServices services_;
  SaleCart cart_;
  PaymentMethod method_ = PaymentMethod::cash;
  bool saved_ = false;
  QWidget* cartBox_ = nullptr;
  QVBoxLayout* cartLayout_ = nullptr;
  QLabel* total_ = nullptr;
  QPlainTextEdit* note_ = nullptr;
  KitButton* save_ = nullptr;
};

}  // namespace

ModalSheet* showAddSaleSheet(QWidget* context, const SalesScreenServices& services) {
  SheetOptions options;
  options.padding = QMargins(20, 0, 20, 20);
  return openSheet(context, [&services]() -> QWidget* { return new AddSaleSheet(services); }, {}, options);
}

}  // namespace zentrova
