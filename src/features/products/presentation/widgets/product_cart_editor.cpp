/*
 * Implements ProductCartEditor, a widget that holds a LedgerCart and shows it as one
 * QuantityLineTile per line, followed by the total. Every edit goes through change(), which
 * applies the edit and then lets refresh() rebuild all tiles from cart_. Edits come from the
 * picker sheet, the camera scanner, wedge-typed codes and each tile's buttons. After a pick or a
 * scan, revealProduct scrolls the nearest enclosing QScrollArea so the new line is in view.
 * Callbacks that may run after the editor is gone hold a QPointer guard and do nothing once it is
 * null.
 */
#include "features/products/presentation/widgets/product_cart_editor.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include "core/data/error_text.h"
#include "core/kit/kit_buttons.h"
#include "core/kit/kit_style.h"
#include "core/kit/outline_box.h"
#include "core/overlays/typed_work.h"
#include "core/shell/shell_add_actions.h"
#include "core/text/formatters.h"
#include "features/products/application/product_providers.h"
#include "features/products/application/scan_lookup.h"
#include "features/products/presentation/widgets/product_picker_sheet.h"
#include "features/products/presentation/widgets/quantity_line_tile.h"
#include "features/products/presentation/widgets/wedge_scan_reader.h"

namespace zentrova {

ProductCartEditor::ProductCartEditor(ProductProviders& products, CartScanner scanner, CartTypedScan typedScan,
                                     MessengerKey messenger, QString emptyText, QWidget* parent)
    : QWidget(parent),
      products_(products),
      scanner_(std::move(scanner)),
      typedScan_(std::move(typedScan)),
      messenger_(std::move(messenger)),
      emptyText_(std::move(emptyText)) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(10);
  // The button row and the total row are separate child widgets, so placeApart can later lift them
  // out of this column and into the host's layouts.
  buttons_ = new QWidget(this);
  auto* buttons = new QHBoxLayout(buttons_);
  buttons->setContentsMargins(0, 0, 0, 0);
  buttons->setSpacing(10);
  auto* scan = new KitButton(QStringLiteral("Barkod Oku"), KitButton::Variant::Outlined, this);
  scan->setObjectName(QStringLiteral("scanButton"));
  scan->setGlyph(Glyph::QrCodeScanner);
  scan->setOnClick([this] { scanIntoCart(); });
  auto* pick = new KitButton(QStringLiteral("Ürün Seç"), KitButton::Variant::Outlined, this);
  pick_ = pick;
  pick->setObjectName(QStringLiteral("pickButton"));
  pick->setGlyph(Glyph::List);
  pick->setOnClick([this] { pickIntoCart(); });
  buttons->addWidget(scan, 1);
  buttons->addWidget(pick, 1);
  column->addWidget(buttons_);

  lines_ = new QWidget(this);
  linesLayout_ = new QVBoxLayout(lines_);
  linesLayout_->setContentsMargins(0, 0, 0, 0);
  linesLayout_->setSpacing(8);
  column->addWidget(lines_);

  totalRow_ = new QWidget(this);
  auto* totalRow = new QHBoxLayout(totalRow_);
  totalRow->setContentsMargins(0, 0, 0, 0);
  auto* caption = new QLabel(QStringLiteral("Toplam Tutar"), this);
  caption->setFont(kit::fontPx(font(), 15, QFont::Medium));
  total_ = new QLabel(this);
  total_->setObjectName(QStringLiteral("cartTotal"));
  total_->setFont(kit::fontPx(font(), 18, QFont::Bold));
  totalRow->addWidget(caption);
  totalRow->addStretch(1);
  totalRow->addWidget(total_);
  column->addWidget(totalRow_);
  // Its lines are the work a sheet asks about before Esc throws it away.
  setWorkState(this, [this] {
    // The work state is a flat list holding each line's product id, quantity and unit price in
    // turn, so a change to any of these changes the value.
    QVariantList lines;
    for (const LedgerCartLine& line : cart_.lines) lines << line.productId << line.quantity << line.unitPrice;
    return QVariant(lines);
  });
  // The first refresh shows the empty box and sets the total label before any line exists.
  refresh();
}

// After the move, the editor's own layout keeps only the lines. That is why setShown toggles the
// two moved widgets directly.
void ProductCartEditor::placeApart(QBoxLayout* buttonsTo, QBoxLayout* totalTo) {
  layout()->removeWidget(buttons_);
  layout()->removeWidget(totalRow_);
  buttonsTo->addWidget(buttons_);
  totalTo->addWidget(totalRow_);
}

// Hiding the editor alone would not hide the moved button and total rows, because they sit in the
// host's layouts.
void ProductCartEditor::setShown(bool shown) {
  setVisible(shown);
  buttons_->setVisible(shown);
  totalRow_->setVisible(shown);
}

void ProductCartEditor::setCart(LedgerCart cart) {
  cart_ = std::move(cart);
  refresh();
}

void ProductCartEditor::pickIntoCart() {
  // The picker's callback may fire after the editor has been deleted; the guard turns null then,
  // and the pick is dropped.
  QPointer<ProductCartEditor> guard(this);
  // Only opening the sheet is inside the try. A std::exception is reported on the messenger when
  // one is available and is otherwise dropped.
  try {
    showProductPickerSheet(this, products_, [guard](std::optional<Product> p) {
      if (!guard || !p) return;
      guard->change([&] { guard->cart_.add(*p); });
      guard->revealProduct(p->id);
    });
  } catch (const std::exception& e) {
    if (Messenger* m = messenger_.currentState())
      m->showSnackBar(QStringLiteral("Bir hata oluştu: ") + errorText(std::current_exception()));
  }
}

void ProductCartEditor::scanIntoCart() {
  // Without a scanner callback, "Barkod Oku" does nothing.
  if (!scanner_) return;
  QPointer<ProductCartEditor> guard(this);
  scanner_(this, productScanLookup(products_), [guard](std::vector<ScannedCartItem> scanned) {
    // An empty result, from leaving the scanner page, adds nothing. Otherwise all scanned lines
    // are merged into the cart and the last scanned product is scrolled into view.
    if (!guard || scanned.empty()) return;
    guard->change([&] { guard->cart_.mergeScanned(scanned); });
    guard->revealProduct(scanned.back().product.id);
  });
}

void ProductCartEditor::takeTypedCode(const QString& code) {
  if (!typedScan_) return;
  QPointer<ProductCartEditor> guard(this);
  typedScan_(this, productScanLookup(products_), code, [guard](std::vector<ScannedCartItem> lines, const QString& said) {
    if (!guard) return;
    // When nothing was found, the lookup's message is shown only if there is a messenger and the
    // message is not empty; the cart is untouched.
    if (lines.empty()) {
      if (Messenger* m = guard->messenger_.currentState(); m && !said.isEmpty()) m->showSnackBar(said);
      return;
    }
    // beforeAdding_ runs first, through invokeSafely with the label "typed scan", and may delete
    // the editor. The guard is checked again after it, and again after the merge.
    if (guard->beforeAdding_) kit::invokeSafely(guard->beforeAdding_, "typed scan");
    if (!guard) return;
    guard->change([&] { guard->cart_.mergeScanned(lines); });
    if (guard) guard->revealProduct(lines.back().product.id);
  });
}

void ProductCartEditor::readScansIn(QWidget* root, std::function<void()> beforeAdding) {
  // Every call replaces beforeAdding_ and creates one more WedgeScanReader on `root`. Each reader
  // forwards codes only while the editor still exists.
  beforeAdding_ = std::move(beforeAdding);
  QPointer<ProductCartEditor> guard(this);
  new WedgeScanReader(root, [guard](const QString& code) {
    if (guard) guard->takeTypedCode(code);
  });
}

void ProductCartEditor::revealProduct(const QString& productId) {
  revealed_ = nullptr;
  // Indexing stops at the shorter of lines and tiles. The loop does not break, so when several
  // lines share the id the last one wins.
  for (std::size_t i = 0; i < cart_.lines.size() && i < tiles_.size(); ++i)
    if (cart_.lines[i].productId == productId) revealed_ = tiles_[i];
  QScrollArea* scroll = nullptr;
  // Walks up the parents to the nearest QScrollArea. Nothing scrolls if there is no such area or
  // the tile is not inside its content widget.
  for (QWidget* w = parentWidget(); w && !scroll; w = w->parentWidget()) scroll = qobject_cast<QScrollArea*>(w);
  if (!revealed_ || !scroll || !scroll->widget() || !scroll->widget()->isAncestorOf(revealed_)) return;
  // The line has its place once the middle is laid out, and the sheet may grow with it on a
  // later turn: the line is brought into view at each of those steps, from where the cart was,
  // by no more than it takes.
  const int from = scroll->verticalScrollBar()->value();
  const QPointer<QScrollArea> view(scroll);
  // The value starts from the pre-change position and moves only as far as needed, with an 8 px
  // margin below. For example, with from 100, viewport 300, tile top 350 and height 60: bottom is
  // 418, which is above 400, so the value becomes 118; top 350 is not below 118, so 118 stays. A
  // tile at top 50 would instead give 50.
  const auto bring = [this, view, from] {
    if (!view || !revealed_) return;
    QScrollBar* bar = view->verticalScrollBar();
    const int top = revealed_->mapTo(view->widget(), QPoint(0, 0)).y();
    const int bottom = top + revealed_->height() + 8;
    int value = from;
    if (bottom > value + view->viewport()->height()) value = bottom - view->viewport()->height();
    if (top < value) value = top;
    bar->setValue(value);
  };
  // The tile is the connection's context, so the connection ends when the next refresh deletes
  // that tile. bring reads revealed_ when it runs, not when it was connected.
  QObject::connect(scroll->verticalScrollBar(), &QScrollBar::rangeChanged, revealed_, bring);
  // A zero-delay shot runs bring after the current event has been handled, by which point the new
  // tile has been laid out.
  QTimer::singleShot(0, revealed_, bring);
}

void ProductCartEditor::change(const std::function<void()>& edit) {
  edit();
  refresh();
}

void ProductCartEditor::refresh() {
  // The lines are built again: the keyboard goes back to where it was, not to the sheet's close
  // button (where it would land as the focused line goes), whose Space would throw the cart away.
  // After a line goes it rests on the next line's quantity (or "Ürün Seç"), where the same key
  // pressed again takes nothing more away.
  const LineFocus focus = lineFocusAmong(tiles_);
  // tiles_ is emptied before the old widgets are scheduled for deletion, so nothing indexes a
  // dying tile afterwards.
  tiles_.clear();
  while (QLayoutItem* item = linesLayout_->takeAt(0)) {
    if (QWidget* w = item->widget()) {
      w->hide();  // gone from sight now, deleted on a later turn
      w->deleteLater();
    }
    delete item;
  }
  // An empty cart gets only the outline box with emptyText_; the loop below then adds no tiles.
  if (cart_.isEmpty()) {
    auto* box = new kit::OutlineBox(lines_);
    box->setObjectName(QStringLiteral("emptyCart"));
    auto* l = new QVBoxLayout(box);
    l->setContentsMargins(16, 20, 16, 20);
    auto* text = new QLabel(emptyText_, box);
    text->setAlignment(Qt::AlignCenter);
    text->setForegroundRole(QPalette::PlaceholderText);
    l->addWidget(text);
    linesLayout_->addWidget(box);
  }
  for (std::size_t i = 0; i < cart_.lines.size(); ++i) {
    const LedgerCartLine& line = cart_.lines[i];
    QuantityLineTile::Actions actions;
    // Each action captures its line index. This stays correct because every change rebuilds all
    // tiles with fresh indices. What a step that takes the quantity to zero does is up to
    // LedgerCart::step.
    actions.lower = [this, i] { change([&] { cart_.step(i, -1.0); }); };
    actions.raise = [this, i] { change([&] { cart_.step(i, 1.0); }); };
    actions.remove = [this, i] { change([&] { cart_.remove(i); }); };
    // The subtitle is the unit price as currency, then " / " and the unit; the right side is the
    // line total as currency.
    auto* tile = new QuantityLineTile(line.productName,
                                      Formatters::currency(line.unitPrice) + QStringLiteral(" / ") + line.unit,
                                      line.quantity, Formatters::currency(line.total()), actions, lines_);
    linesLayout_->addWidget(tile);
    tile->show();
    tiles_.push_back(tile);
  }
  // pick_ is the fallback focus target when the line that had focus no longer exists.
  restoreLineFocus(tiles_, focus, pick_);
  total_->setText(Formatters::currency(cart_.total()));
}

}  // namespace zentrova
