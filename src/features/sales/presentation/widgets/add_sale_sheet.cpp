#include <QLabel>
#include <QHBoxLayout>
#include <QPainter>
#include <QPlainTextEdit>
#include <QVBoxLayout>
#include <algorithm>

#include "core/kit/text_area.h"
#include "core/application/app_context.h"
#include "core/application/feature_providers.h"
#include "core/application/session_context.h"
#include "core/kit/kit_buttons.h"
#include "core/kit/kit_style.h"
#include "core/kit/reflow_grid.h"
#include "core/overlays/modal_sheet.h"
#include "core/overlays/sheet_header.h"
#include "core/overlays/sheet_save.h"

#include <QPointer>
#include "features/customers/presentation/widgets/ledger_entry_sheets.h"
#include "features/products/application/product_providers.h"
#include "features/products/presentation/widgets/product_cart_editor.h"
#include "features/sales/application/sale_cart.h"
#include "features/sales/application/sale_providers.h"
#include "features/sales/presentation/sales_screen_services.h"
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
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
  }
  PaymentMethod method() const { return method_; }
  bool hasHeightForWidth() const override { return true; }
  // Cells 3.2 times as wide as high, within what a finger and a mouse both find comfortable.
  int heightForWidth(int w) const override { return std::clamp(int(w / 3.2), 44, 64); }
  QSize sizeHint() const override { return {160, 50}; }
  // The glyph and the label (semi-bold, as when chosen) with room either side.
  int neededWidth() const {
    return 12 + 20 + 8 + QFontMetrics(kit::fontPx(font(), 14, QFont::DemiBold)).horizontalAdvance(text()) + 12;
  }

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

class AddSaleSheet : public SheetBody {
 public:
  // Parts 10 px apart (not 14): the cart keeps the room for its lines.
  explicit AddSaleSheet(const SalesScreenServices& services) : SheetBody(10), services_(services) {
    setObjectName(QStringLiteral("addSaleSheet"));
    // The cart scrolls; the product buttons above it, and the total, the payment type, the note
    // and the save button below it, stay in view however long it grows.
    top()->addWidget(new SheetHeader(QStringLiteral("Satış Ekle"), nullptr, this));
    cartEditor_ = new ProductCartEditor(services_.providers.get<ProductProviders>(), services_.scanBarcodes,
                                        services_.scanTyped, services_.messenger, QStringLiteral("Henüz ürün eklenmedi"), this);
    middle()->addWidget(cartEditor_);
    QVBoxLayout* column = foot();
    cartEditor_->placeApart(top(), column);
    // A wedge scanner's code typed while the keyboard is on a button or a line adds its product.
    cartEditor_->readScansIn(this);

    auto* methodCaption = new QLabel(QStringLiteral("Ödeme Tipi"), this);
    methodCaption->setFont(kit::fontPx(font(), 12.5));
    methodCaption->setForegroundRole(QPalette::PlaceholderText);
    column->addWidget(methodCaption);
    // Four in a row where each holds its label (cells keep their 3.2 ratio, so the row is half
    // as high as two rows of two): the cart above keeps the room to show its lines.
    auto* grid = new ReflowGrid(4, 8, this, [](const QWidget* b) { return static_cast<const PaymentMethodButton*>(b)->neededWidth(); });
    grid->setObjectName(QStringLiteral("paymentMethods"));
    for (std::size_t i = 0; i < kPaymentMethods.size(); ++i) {
      auto* b = new PaymentMethodButton(kPaymentMethods[i], this);
      b->setObjectName(QStringLiteral("method_") + storageName(kPaymentMethods[i]));
      b->setChecked(kPaymentMethods[i] == method_);
      QObject::connect(b, &QAbstractButton::toggled, this, [this, m = kPaymentMethods[i]](bool on) {
        if (on) method_ = m;
      });
      grid->addTile(b);
    }
    column->addWidget(grid);

    note_ = new TextArea(2, this);
    note_->setObjectName(QStringLiteral("noteField"));
    note_->setPlaceholderText(QStringLiteral("Not (opsiyonel)"));
    column->addWidget(note_);  // after the payment types, above the save button

    save_ = new KitButton(QStringLiteral("Satışı Kaydet"), KitButton::Variant::Filled, this);
    save_->setObjectName(QStringLiteral("saveButton"));
    save_->setFillColor(kAccentBlue);
    save_->setMinimumHeight(48);
    save_->setOnClick([this] { save(); });
    column->addWidget(save_);
  }

  void save() {
    if (saved_) return;  // a save runs or the sheet is closing: a second click or Enter writes nothing
    const SaleCart cart(cartEditor_->cart());
    if (cart.isEmpty()) {
      if (Messenger* m = services_.messenger.currentState()) m->showSnackBar(QStringLiteral("Sepete en az bir ürün ekle"));
      return;
    }
    saved_ = true;
    const NewSale sale =
        cart.toSale(saleCashierName(services_.session.activeStaffProfile()->get()), note_->toPlainText(), method_,
                     saleFallbackVatRate(services_.session.defaultVatRate()->get()));
    const SaleRepository repository = services_.providers.get<SaleProviders>().saleRepositoryProvider();
    SheetSave how;
    how.failureLabel = QStringLiteral("Satış kaydedilemedi");
    how.busy = holdWhileSaving(this, save_, &saved_);
    saveFromSheet(this, services_.messenger, [repository, sale] { repository.addSale(sale); }, std::move(how));
  }

 private:
  SalesScreenServices services_;
  ProductCartEditor* cartEditor_ = nullptr;
  PaymentMethod method_ = PaymentMethod::cash;
  bool saved_ = false;
  QPlainTextEdit* note_ = nullptr;
  KitButton* save_ = nullptr;
};

}  // namespace

ModalSheet* showAddSaleSheet(QWidget* context, const SalesScreenServices& services) {
  SheetOptions options;
  options.padding = QMargins(20, 0, 20, 20);
  options.askBeforeDiscard = true;
  return openSheet(context, [&services]() -> QWidget* { return new AddSaleSheet(services); }, {}, options);
}

}  // namespace zentrova
