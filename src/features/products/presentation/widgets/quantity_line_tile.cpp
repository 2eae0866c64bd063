#include "features/products/presentation/widgets/quantity_line_tile.h"

#include <QApplication>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>

#include "core/kit/kit_buttons.h"
#include "core/kit/kit_style.h"
#include "core/text/quantity_format.h"

namespace zentrova {

namespace {

QLabel* plainLabel(const QString& text, QWidget* parent, qreal px, int weight) {
  auto* l = new QLabel(text, parent);
  l->setTextFormat(Qt::PlainText);
  l->setFont(kit::fontPx(parent->font(), px, weight));
  return l;
}

KitIconButton* stepButton(Glyph glyph, const QString& tip, const std::function<void()>& action, QWidget* parent) {
  auto* b = new KitIconButton(glyph, tip, true, parent);
  b->setOnClick(action);
  return b;
}

bool isPressKey(const QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Select:
      return true;
    default:
      return false;
  }
}

// The line's quantity. It takes the keyboard only when a pressed control hands it on, and is a
// Tab stop only while it holds it, so Tab goes on from where the keyboard rests. Space and
// Return (held or not) end here: nothing below or above acts on them.
class LineQuantity : public QLabel {
 public:
  using QLabel::QLabel;

  void takeKeyboard() {
    setFocusPolicy(Qt::TabFocus);
    setFocus(Qt::TabFocusReason);
  }

 protected:
  bool event(QEvent* event) override {
    if (event->type() == QEvent::ShortcutOverride && isPressKey(static_cast<QKeyEvent*>(event))) {
      event->accept();
      return true;
    }
    return QLabel::event(event);
  }
  void keyPressEvent(QKeyEvent* event) override {
    if (isPressKey(event)) event->accept();
    else QLabel::keyPressEvent(event);
  }
  void keyReleaseEvent(QKeyEvent* event) override {
    if (isPressKey(event)) event->accept();
    else QLabel::keyReleaseEvent(event);
  }
  void focusOutEvent(QFocusEvent* event) override {
    // Still the window's focus while another window or a popup is in front.
    if (event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason)
      setFocusPolicy(Qt::NoFocus);
    QLabel::focusOutEvent(event);
  }
};

}  // namespace

QuantityLineTile::QuantityLineTile(const QString& name, const QString& detail, double quantity, const QString& amount,
                                   Actions actions, QWidget* parent)
    : QFrame(parent) {
  setObjectName(QStringLiteral("cartLine"));
  setProperty("card", true);
  auto* row = new QHBoxLayout(this);
  // Kept low: a cart at a laptop's height shows five lines with its total and save button.
  row->setContentsMargins(12, 6, 4, 6);
  row->setSpacing(4);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(1);
  auto* title = plainLabel(name, this, 14, QFont::DemiBold);
  title->setWordWrap(true);
  auto* sub = plainLabel(detail, this, 12, QFont::Normal);
  sub->setForegroundRole(QPalette::PlaceholderText);
  sub->setWordWrap(true);
  texts->addWidget(title);
  texts->addWidget(sub);
  row->addLayout(texts, 1);
  lower_ = stepButton(Glyph::Remove, QStringLiteral("Azalt"), actions.lower, this);
  quantity_ = new LineQuantity(formatQuantity(quantity), this);
  quantity_->setTextFormat(Qt::PlainText);
  quantity_->setFont(kit::fontPx(font(), 14, QFont::Bold));
  quantity_->setFocusPolicy(Qt::NoFocus);
  quantity_->setObjectName(QStringLiteral("lineQuantity"));
  quantity_->setAlignment(Qt::AlignCenter);
  quantity_->setMinimumWidth(40);
  raise_ = stepButton(Glyph::Add, QStringLiteral("Artır"), actions.raise, this);
  auto* total = plainLabel(amount, this, 14, QFont::Bold);
  total->setObjectName(QStringLiteral("lineAmount"));
  total->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  total->setMinimumWidth(90);
  row->addWidget(lower_);
  row->addWidget(quantity_);
  row->addWidget(raise_);
  row->addWidget(total);
  if (actions.remove) {
    remove_ = stepButton(Glyph::DeleteOutline, QStringLiteral("Kaldır"), actions.remove, this);
    remove_->setColor(QColor(0xE5, 0x73, 0x73));
    row->addWidget(remove_);
  }
}

void QuantityLineTile::setStepsEnabled(bool lower, bool raise) {
  lower_->setEnabled(lower);
  raise_->setEnabled(raise);
}

QString QuantityLineTile::quantityText() const { return quantity_->text(); }

QWidget* QuantityLineTile::quantityLabel() const { return quantity_; }

std::optional<QuantityLineTile::Control> QuantityLineTile::focusedControl() const {
  const QWidget* focus = QApplication::focusWidget();
  if (!focus) return std::nullopt;
  if (focus == lower_) return Control::lower;
  if (focus == raise_) return Control::raise;
  if (remove_ && focus == remove_) return Control::remove;
  if (focus == quantity_) return Control::quantity;
  return std::nullopt;
}

void QuantityLineTile::takeFocus(Control control) {
  QWidget* wanted = nullptr;
  switch (control) {
    case Control::lower: wanted = lower_; break;
    case Control::raise: wanted = raise_; break;
    case Control::remove: wanted = remove_; break;
    case Control::quantity: break;
  }
  // A step at its bound is disabled and cannot hold the keyboard; handing it to the other step
  // would turn the next press round, so it rests on the quantity.
  if (wanted && wanted->isEnabled() && wanted->isVisibleTo(window())) wanted->setFocus(Qt::TabFocusReason);
  else static_cast<LineQuantity*>(quantity_)->takeKeyboard();
}

LineFocus lineFocusAmong(const std::vector<QuantityLineTile*>& tiles) {
  for (std::size_t i = 0; i < tiles.size(); ++i)
    if (tiles[i])
      if (const auto control = tiles[i]->focusedControl()) return {int(i), int(tiles.size()), *control};
  return {};
}

void restoreLineFocus(const std::vector<QuantityLineTile*>& tiles, const LineFocus& focus, QWidget* fallback) {
  if (focus.line < 0) return;
  const int count = int(tiles.size());
  QuantityLineTile* line = count > 0 ? tiles[std::size_t(std::min(focus.line, count - 1))] : nullptr;
  if (!line) {
    if (fallback) fallback->setFocus(Qt::TabFocusReason);
    return;
  }
  // Fewer lines: the one with the keyboard went (only its own control can remove it).
  line->takeFocus(count < focus.lines ? QuantityLineTile::Control::quantity : focus.control);
}

}  // namespace zentrova
