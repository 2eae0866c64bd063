/*
 * Paints a fixed-height strip in the staff primary colour, with a badge icon and the staff-mode
 * text. textFor builds the text, which is cached in text_, and only a change of it causes a
 * repaint.
 */
#include "core/shell/staff_mode_banner.h"

#include <QPainter>

#include "core/kit/kit_style.h"
#include "core/shell/shell_icons.h"
#include "core/theme/app_theme.h"

namespace zentrova::shell {

StaffModeBanner::StaffModeBanner(QWidget* parent) : QWidget(parent), text_(textFor(QString())) {
  setObjectName(QStringLiteral("staffModeBanner"));
  setFixedHeight(kHeight);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QString StaffModeBanner::textFor(const QString& name) {
  // Without a name the separator is dropped, so the constructor starts with the bare label.
  if (name.isEmpty()) return QStringLiteral("Personel Modu");
  return QStringLiteral("Personel Modu • ") + name;
}

void StaffModeBanner::setStaffName(const QString& name) {
  const QString text = textFor(name);
  if (text == text_) return;
  text_ = text;
  // The accessible name is set only here, so a banner that never gets a name has none.
  setAccessibleName(text_);
  update();
}

void StaffModeBanner::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // The staff colours are looked up on every paint from the widget's current brightness, so a
  // light or dark switch needs no setter.
  const theme::ColorScheme& staff =
      theme::AppTheme::staffColorScheme(kit::isDark(this) ? theme::Brightness::Dark : theme::Brightness::Light);
  p.fillRect(rect(), QColor::fromRgba(staff.primary));
  const QColor ink = QColor::fromRgba(staff.onPrimary);
  constexpr int icon = 16;
  paintNavIcon(p, NavIcon::Badge, QRectF(16, (height() - icon) / 2.0, icon, icon), ink);
  const QFont f = kit::fontPx(font(), 12, 600);
  p.setFont(f);
  p.setPen(ink);
  // 16 px padding on each side and 8 px between icon and text: the text starts at 40 and elides at
  // width − 16.
  const QRect box(16 + icon + 8, 0, std::max(0, width() - 16 - icon - 8 - 16), height());
  p.drawText(box, Qt::AlignLeft | Qt::AlignVCenter, QFontMetrics(f).elidedText(text_, Qt::ElideRight, box.width()));
}

}  // namespace zentrova::shell
