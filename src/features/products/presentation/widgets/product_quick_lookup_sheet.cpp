/*
 * Shows in a sheet what a scanned code matches. With a product, it shows an Avatar badge, the
 * name, the price, the stock line and Kapat/Düzenle buttons. Without one, it shows a question-mark
 * badge, "Bu barkod kayıtlı değil", the code itself and "Yeni Ürün Ekle". Both action buttons go
 * through handOver, which closes this sheet and opens the add/edit product sheet on the same
 * window, passing either the product or the code.
 */
#include "features/products/presentation/widgets/product_quick_lookup_sheet.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include "core/kit/icons.h"
#include "core/kit/kit_buttons.h"
#include "core/kit/kit_style.h"
#include "core/overlays/modal_sheet.h"
#include "core/text/formatters.h"
#include "core/text/quantity_format.h"
#include "features/products/application/product_list_logic.h"
#include "features/products/presentation/widgets/add_edit_product_sheet.h"

namespace zentrova {

namespace {

// The badge and stock-text colours used for a good that is not above kLowStockLevel.
const QColor kDarkOrange(0xE6, 0x51, 0x00);
const QColor kLightOrange(0xFF, 0xE0, 0xB2);

// A large round badge: a glyph, or a question mark when there is none.
class Avatar : public QWidget {
 public:
  // The badge is always 80 × 80 px; an empty `glyph` means a question mark is drawn instead.
  Avatar(std::optional<Glyph> glyph, QColor fg, QColor bg, QWidget* parent)
      : QWidget(parent), glyph_(glyph), fg_(std::move(fg)), bg_(std::move(bg)) {
    setFixedSize(80, 80);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(bg_);
    p.drawEllipse(rect());
    if (glyph_) {
      // The glyph is inset 20 px on each side, so it fills the middle 40 px.
      paintGlyph(p, *glyph_, QRectF(rect()).adjusted(20, 20, -20, -20), fg_);
    } else {
      p.setPen(fg_);
      p.setFont(kit::fontPx(font(), 44, QFont::Bold));
      p.drawText(rect(), Qt::AlignCenter, QStringLiteral("?"));
    }
  }

 private:
  std::optional<Glyph> glyph_;
  QColor fg_, bg_;
};

// Builds a wrapping, centred plain-text label. Plain text keeps any markup in names or codes
// literal. The size is given in px relative to the parent's font, and the colour is set through
// the palette's WindowText.
QLabel* centred(const QString& text, QWidget* parent, qreal px, int weight, const QColor& color) {
  auto* label = new QLabel(text, parent);
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  label->setAlignment(Qt::AlignCenter);
  label->setFont(kit::fontPx(parent->font(), px, weight));
  QPalette p = label->palette();
  p.setColor(QPalette::WindowText, color);
  label->setPalette(p);
  return label;
}

class QuickLookupContent : public QWidget {
 public:
  QuickLookupContent(const ProductScreenServices& services, const QString& code, const std::optional<Product>& product) {
    setObjectName(QStringLiteral("productQuickLookup"));
    const kit::KitColors c = kit::colorsOf(this);
    const QColor primary = QColor::fromRgba(c.scheme->primary);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    auto* close = new KitIconButton(Glyph::Close, QStringLiteral("Kapat"), true, this);
    close->setOnClick([this] { closeSheet(this); });
    column->addWidget(close, 0, Qt::AlignRight);

    if (product) {
      // Services always count as good. A good counts as good only when its stock is above
      // kLowStockLevel; otherwise the avatar and the stock line take the orange pair.
      const bool good = product->isService || product->stock > kLowStockLevel;
      column->addWidget(new Avatar(Glyph::Inventory, good ? primary : kDarkOrange,
                                   good ? kit::withAlpha(primary, 0.12) : kLightOrange, this),
                        0, Qt::AlignHCenter);
      auto* name = centred(product->name, this, 20, QFont::DemiBold, c.strongText);
      name->setObjectName(QStringLiteral("lookupName"));
      column->addWidget(name);
      auto* price = centred(Formatters::currency(product->price), this, 28, QFont::Bold, primary);
      price->setObjectName(QStringLiteral("lookupPrice"));
      column->addWidget(price);
      // The stock line is shown for services too, with their stored stock and unit.
      auto* stock = centred(formatQuantity(product->stock) + u' ' + product->unit + QStringLiteral(" stokta"), this,
                            14, QFont::Normal, good ? c.neutralText : kDarkOrange);
      stock->setObjectName(QStringLiteral("lookupStock"));
      column->addWidget(stock);
      auto* buttons = new QHBoxLayout;
      buttons->setSpacing(12);
      auto* dismiss = new KitButton(QStringLiteral("Kapat"), KitButton::Variant::Outlined, this);
      dismiss->setMinimumHeight(44);
      dismiss->setOnClick([this] { closeSheet(this); });
      auto* edit = new KitButton(QStringLiteral("Düzenle"), KitButton::Variant::Filled, this);
      edit->setObjectName(QStringLiteral("lookupEdit"));
      edit->setMinimumHeight(44);
      // The lambda holds copies of the services and the product, so it does not depend on the
      // constructor's reference arguments.
      edit->setOnClick([this, services, p = *product] { handOver(services, p, std::nullopt); });
      buttons->addWidget(dismiss, 1);
      buttons->addWidget(edit, 1);
      column->addSpacing(6);
      column->addLayout(buttons);
    } else {
      column->addWidget(new Avatar(std::nullopt, c.neutralText, Qt::transparent, this), 0, Qt::AlignHCenter);
      auto* title = centred(QStringLiteral("Bu barkod kayıtlı değil"), this, 17, QFont::DemiBold, c.strongText);
      title->setObjectName(QStringLiteral("lookupNotFound"));
      column->addWidget(title);
      auto* codeLabel = centred(code, this, 14, QFont::Normal, c.neutralText);
      codeLabel->setObjectName(QStringLiteral("lookupCode"));
      column->addWidget(codeLabel);
      auto* add = new KitButton(QStringLiteral("Yeni Ürün Ekle"), KitButton::Variant::Filled, this);
      add->setObjectName(QStringLiteral("lookupAdd"));
      add->setGlyph(Glyph::Add);
      add->setMinimumHeight(44);
      // The scanned code is passed on so the new product sheet can start with it.
      add->setOnClick([this, services, code] { handOver(services, std::nullopt, code); });
      column->addSpacing(6);
      column->addWidget(add);
    }
  }

 private:
  // Closes this sheet and opens the product sheet in its place.
  void handOver(const ProductScreenServices& services, const std::optional<Product>& product,
                const std::optional<QString>& code) {
    // The window is read while this widget is still in its sheet, and it serves as the context for
    // the next sheet.
    QWidget* window = this->window();
    closeSheet(this);
    showAddEditProductSheet(window, services, product, code);
  }
};

}  // namespace

// Passes no result handler and keeps the default heights; only the padding is set.
ModalSheet* showProductQuickLookupSheet(QWidget* context, const ProductScreenServices& services, const QString& code,
                                        const std::optional<Product>& product) {
  SheetOptions options;
  options.padding = QMargins(24, 0, 24, 24);
  return openSheet(context, [&]() -> QWidget* { return new QuickLookupContent(services, code, product); }, {}, options);
}

}  // namespace zentrova
