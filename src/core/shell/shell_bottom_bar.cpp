/*
 * A bottom bar with four BarButtons in fixed slots, two on each side of a central gap, and a notch
 * painted for the add button. setSlots rebuilds every button and clears the note. setNote removes
 * every button and shows a centred text instead, so the two never show together. place lays the
 * buttons out again on each resize. paintEvent fills the bar minus the notch and draws a hairline
 * that follows the cut.
 */
#include "core/shell/shell_bottom_bar.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <numbers>

#include "core/kit/kit_style.h"
#include "core/shell/shell_icons.h"

namespace zentrova::shell {

// The item is copied. Clicks reach onTap_ through kit::invokeSafely.
BarButton::BarButton(const NavItem& item, bool selected, std::function<void()> onTap, QWidget* parent)
    : QAbstractButton(parent), item_(item), selected_(selected), onTap_(std::move(onTap)) {
  setText(item.label);
  setAccessibleName(item.label);
  setCursor(Qt::PointingHandCursor);
  setAttribute(Qt::WA_Hover);
  setFocusPolicy(Qt::TabFocus);
  QObject::connect(this, &QAbstractButton::clicked, this, [this] { kit::invokeSafely(onTap_, "bottom bar"); });
}

void BarButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const kit::KitColors c = kit::colorsOf(this);
  const QColor primary = QColor::fromRgba(c.scheme->primary);
  const QColor ink = selected_ ? primary : c.neutralText;
  // The hover, press and focus wash is inset 4 px left and right and 6 px top and bottom.
  const QRectF inkArea = QRectF(rect()).adjusted(4, 6, -4, -6);
  if (isDown() || underMouse() || hasFocus()) {
    QPainterPath shape;
    shape.addRoundedRect(inkArea, 14, 14);
    p.fillPath(shape, kit::withAlpha(c.scheme->onSurface, isDown() ? 0.10 : 0.05));
  }
  const QFont f = kit::fontPx(font(), 11, selected_ ? 600 : 500);
  const QFontMetrics fm(f);
  constexpr int icon = 22;
  constexpr int spacing = 4;
  const int total = icon + spacing + fm.height();
  // Icon, spacing and label form one stack centred vertically. For example, a height of 72 and a
  // text height of 14 give a total of 40 and a top of 16.
  const qreal top = (height() - total) / 2.0;
  if (selected_) {
    // A soft pill behind the current item's icon.
    QPainterPath pill;
    // 52 × 30 px, reaching 4 px above and below the icon. A radius of half its height gives fully
    // round ends.
    pill.addRoundedRect(QRectF(width() / 2.0 - 26, top - 4, 52, icon + 8), (icon + 8) / 2.0, (icon + 8) / 2.0);
    p.fillPath(pill, kit::withAlpha(primary, c.dark ? 0.18 : 0.12));
  }
  paintNavIcon(p, item_.icon, QRectF((width() - icon) / 2.0, top, icon, icon), ink);
  p.setFont(f);
  p.setPen(ink);
  p.drawText(QRectF(2, top + icon + spacing, width() - 4, fm.height()), Qt::AlignHCenter | Qt::AlignVCenter,
             fm.elidedText(text(), Qt::ElideRight, width() - 4));
}

ShellBottomBar::ShellBottomBar(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("shellBottomBar"));
  setFixedHeight(kHeight);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void ShellBottomBar::setSlots(const Slots& slots) {
  // Rebuilt whole: a slot's button may be the one whose click got us here, so it goes later.
  note_.clear();
  // Old buttons are hidden now and deleted later. An empty slot leaves nullptr.
  for (std::size_t i = 0; i < slots.size(); ++i) {
    if (buttons_[i]) {
      buttons_[i]->hide();
      buttons_[i]->deleteLater();
      buttons_[i] = nullptr;
    }
    if (!slots[i]) continue;
    buttons_[i] = new BarButton(slots[i]->item, slots[i]->selected, slots[i]->onTap, this);
    buttons_[i]->show();
  }
  place();
  update();
}

void ShellBottomBar::setNote(const QString& note) {
  // Buttons are dropped here but the note is only painted. setSlots clears it again.
  for (BarButton*& b : buttons_)
    if (b) {
      b->hide();
      b->deleteLater();
      b = nullptr;
    }
  note_ = note;
  update();
}

std::vector<BarButton*> ShellBottomBar::buttons() const {
  std::vector<BarButton*> out;
  for (BarButton* b : buttons_)
    if (b) out.push_back(b);
  return out;
}

BarButton* ShellBottomBar::buttonAt(int slot) const {
  // Out-of-range slots return nullptr rather than indexing the array.
  if (slot < 0 || slot >= static_cast<int>(buttons_.size())) return nullptr;
  return buttons_[static_cast<std::size_t>(slot)];
}

void ShellBottomBar::setNotched(bool notched) {
  // Skips the repaint when nothing changes.
  if (notched_ == notched) return;
  notched_ = notched;
  update();
}

void ShellBottomBar::resizeEvent(QResizeEvent*) {
  place();
}

void ShellBottomBar::place() {
  // For example, a width of 360 gives (360 − 64) / 4 = 74. The width clamps to 0 below 64 px.
  const int slotWidth = std::max(0, (width() - kGap) / 4);
  for (int i = 0; i < 4; ++i) {
    BarButton* b = buttons_[static_cast<std::size_t>(i)];
    if (!b) continue;
    // Left slots count from the left edge and right slots from the right edge, giving x = 0, 74,
    // 212 and 286 at width 360. Rounding leftovers go to the gap.
    const int x = i < 2 ? i * slotWidth : width() - (4 - i) * slotWidth;
    b->setGeometry(x, 0, slotWidth, height());
  }
}

void ShellBottomBar::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const kit::KitColors c = kit::colorsOf(this);
  QPainterPath bar;
  bar.addRect(QRectF(rect()));
  // r = 36. The circle is centred 16 px below the top edge, so only its lower part bites into the
  // bar.
  const qreal r = kAddButtonRadius + kNotchMargin;
  if (notched_) {
    QPainterPath notch;
    notch.addEllipse(QPointF(width() / 2.0, kAddButtonDrop), r, r);
    bar = bar.subtracted(notch);
  }
  p.fillPath(bar, QColor::fromRgba(c.dark ? c.scheme->surfaceContainer : c.scheme->surfaceContainerLow));
  // A hairline along the top edge and around the notch.
  p.setPen(QPen(kit::withAlpha(c.scheme->outlineVariant, c.dark ? 0.6 : 0.9), 1));
  p.setBrush(Qt::NoBrush);
  if (notched_) {
    QPainterPath edge;
    edge.moveTo(0, 0.5);
    // This is where the notch circle crosses the top edge: sqrt(36² − 16²) ≈ 32.2 px on each side
    // of the centre.
    edge.lineTo(width() / 2.0 - std::sqrt(r * r - kAddButtonDrop * kAddButtonDrop), 0.5);
    edge.moveTo(width() / 2.0 + std::sqrt(r * r - kAddButtonDrop * kAddButtonDrop), 0.5);
    edge.lineTo(width(), 0.5);
    p.drawPath(edge);
    // asin(16 / 36) ≈ 26.4°. drawArc takes sixteenths of a degree, and the sweep goes clockwise
    // from the right crossing, under the centre, to the left crossing, covering 180 + 2 × 26.4 ≈
    // 232.8°.
    const qreal startAngle = std::asin(kAddButtonDrop / r) * 180.0 / std::numbers::pi;
    p.drawArc(QRectF(width() / 2.0 - r + 0.5, kAddButtonDrop - r + 0.5, 2 * r - 1, 2 * r - 1),
              static_cast<int>(startAngle * 16), static_cast<int>(-(180 + 2 * startAngle) * 16));
  } else {
    // At y = 0.5, the 1 px pen covers exactly the top pixel row.
    p.drawLine(QPointF(0, 0.5), QPointF(width(), 0.5));
  }
  if (!note_.isEmpty()) {
    const QFont f = kit::fontPx(font(), 13);
    p.setFont(f);
    p.setPen(c.neutralText);
    p.drawText(rect().adjusted(16, 0, -16, 0), Qt::AlignCenter,
               QFontMetrics(f).elidedText(note_, Qt::ElideRight, width() - 32));
  }
}

}  // namespace zentrova::shell
