/*
 * A hand-painted button showing a rounded pill, a 24-pixel icon and an elided label. A click
 * passes the entry's branch to `onTap_` through kit::invokeSafely under the label "navigation
 * entry". The selected state is fixed at construction, and the class offers nothing that changes
 * it.
 */
#include "core/shell/nav_tile.h"

#include <QPainter>
#include <QPainterPath>

#include "core/kit/kit_style.h"
#include "core/shell/shell_icons.h"

namespace zentrova::shell {

NavTile::NavTile(const VisibleNavItem& entry, bool selected, std::function<void(int branch)> onTap, QWidget* parent)
    : QAbstractButton(parent), entry_(entry), selected_(selected), onTap_(std::move(onTap)) {
  setText(entry.item.label);
  setAccessibleName(entry.item.label);
  setCursor(Qt::PointingHandCursor);
  setAttribute(Qt::WA_Hover);
  // Tab can reach the tile, but a mouse click does not give it focus.
  setFocusPolicy(Qt::TabFocus);
  setFixedHeight(kHeight);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  QObject::connect(this, &QAbstractButton::clicked, this, [this] {
    const int branch = entry_.branch;
    kit::invokeSafely(
        [&] {
          if (onTap_) onTap_(branch);
        },
        "navigation entry");
  });
}

void NavTile::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const kit::KitColors c = kit::colorsOf(this);
  const QColor primary = QColor::fromRgba(c.scheme->primary);
  const QColor ink = selected_ ? primary : c.strongText;
  const QColor iconInk = selected_ ? primary : c.neutralText;
  QPainterPath pill;
  // The pill is inset 2 pixels top and bottom: in the 52-pixel tile it is 48 pixels tall with
  // 14-pixel corners.
  pill.addRoundedRect(QRectF(rect()).adjusted(0, 2, 0, -2), 14, 14);
  if (selected_) p.fillPath(pill, kit::withAlpha(primary, c.dark ? 0.16 : 0.10));
  // Drawn over the selection tint: 10% of onSurface while pressed, and 5% while hovered or
  // focused.
  if (isDown() || underMouse() || hasFocus())
    p.fillPath(pill, kit::withAlpha(c.scheme->onSurface, isDown() ? 0.10 : 0.05));
  // At 52 pixels of height the icon's top is (52 − 24) / 2 = 14, so it sits centred.
  paintNavIcon(p, entry_.item.icon, QRectF(16, (height() - 24) / 2.0, 24, 24), iconInk);
  const QFont f = kit::fontPx(font(), 15, selected_ ? 600 : 400);
  p.setFont(f);
  p.setPen(ink);
  // The text starts after 16 + 24 + 16 = 56 pixels and keeps 12 free on the right: a 240-pixel
  // tile leaves 172 for the label.
  const QRect textBox(16 + 24 + 16, 0, width() - 16 - 24 - 16 - 12, height());
  p.drawText(textBox, Qt::AlignLeft | Qt::AlignVCenter,
             QFontMetrics(f).elidedText(text(), Qt::ElideRight, textBox.width()));
}

}  // namespace zentrova::shell
