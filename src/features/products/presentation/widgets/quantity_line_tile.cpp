#include "features/products/presentation/widgets/quantity_line_tile.h"

#include <QApplication>
#include <QHBoxLayout>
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

}  // namespace

QuantityLineTile::QuantityLineTile(const QString& name, const QString& detail, double quantity, const QString& amount,
                                   Actions actions, QWidget* parent)
    : QFrame(parent) {
  setObjectName(QStringLiteral("cartLine"));
  setProperty("card", true);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(12, 8, 4, 8);
  row->setSpacing(4);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  auto* title = plainLabel(name, this, 14, QFont::DemiBold);
  title->setWordWrap(true);
  auto* sub = plainLabel(detail, this, 12, QFont::Normal);
  sub->setForegroundRole(QPalette::PlaceholderText);
  sub->setWordWrap(true);
  texts->addWidget(title);
  texts->addWidget(sub);
  row->addLayout(texts, 1);
  lower_ = stepButton(Glyph::Remove, QStringLiteral("Azalt"), actions.lower, this);
  quantity_ = plainLabel(formatQuantity(quantity, 2), this, 14, QFont::Bold);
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

std::optional<QuantityLineTile::Control> QuantityLineTile::focusedControl() const {
  const QWidget* focus = QApplication::focusWidget();
  if (!focus) return std::nullopt;
  if (focus == lower_) return Control::lower;
  if (focus == raise_) return Control::raise;
  if (remove_ && focus == remove_) return Control::remove;
  return std::nullopt;
}

bool QuantityLineTile::takeFocus(Control control) {
  // The nearest first: a step whose bound was reached gives way to the other step, delete last.
  std::vector<QWidget*> order;
  switch (control) {
    case Control::lower: order = {lower_, raise_, remove_}; break;
    case Control::raise: order = {raise_, lower_, remove_}; break;
    case Control::remove: order = {remove_, raise_, lower_}; break;
  }
  for (QWidget* w : order)
    if (w && w->isEnabled() && w->isVisibleTo(window())) {
      w->setFocus(Qt::TabFocusReason);
      return true;
    }
  return false;
}

LineFocus lineFocusAmong(const std::vector<QuantityLineTile*>& tiles) {
  for (std::size_t i = 0; i < tiles.size(); ++i)
    if (tiles[i])
      if (const auto control = tiles[i]->focusedControl()) return {int(i), *control};
  return {};
}

void restoreLineFocus(const std::vector<QuantityLineTile*>& tiles, const LineFocus& focus, QWidget* fallback) {
  if (focus.line < 0) return;
  const int count = int(tiles.size());
  // The same line, else the one that took its place, else those before it.
  for (int i = std::min(focus.line, count - 1); i >= 0; --i)
    if (tiles[std::size_t(i)] && tiles[std::size_t(i)]->takeFocus(focus.control)) return;
  if (fallback) fallback->setFocus(Qt::TabFocusReason);
}

}  // namespace zentrova
