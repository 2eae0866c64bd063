/*
 * Draws the application's check boxes and supplies its clear-button icon through a proxy over
 * Fusion. checkBoxColors reads the colours from palette roles, and paintCheckBox draws the box
 * with them. AppStyle::drawPrimitive sends the two check indicators to paintCheckBox and adds a
 * focus ring; every other primitive goes to the base style. contrastRatio measures pairs of
 * colours. installAppStyle needs a running application object.
 */
#include "core/theme/app_style.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QStyleFactory>
#include <QStyleOption>
#include <cmath>

#include "core/kit/icons.h"

namespace zentrova::theme {

namespace {

double luminance(const QColor& c) {
  // Each sRGB channel is made linear: values up to 0.04045 are divided by 12.92, larger ones
  // follow the 2.4 power curve. The weights sum to 1, so white gives 1 and black 0.
  auto channel = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
  return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

}  // namespace

double contrastRatio(const QColor& a, const QColor& b) {
  const double la = luminance(a), lb = luminance(b);
  // Adding 0.05 to each side keeps the ratio finite for black: white on black gives 1.05 / 0.05 =
  // 21, and equal colours give 1.
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

CheckBoxColors checkBoxColors(const QPalette& palette, QPalette::ColorGroup group) {
  // PlaceholderText is the scheme's on-surface variant: the outline the toolkit gives radio
  // buttons too.
  return {palette.color(group, QPalette::PlaceholderText), palette.color(group, QPalette::Highlight),
          palette.color(group, QPalette::HighlightedText)};
}

void paintCheckBox(QPainter* painter, const QRect& rect, const QPalette& palette, Qt::CheckState state, bool enabled) {
  // A disabled box takes the same roles from the Disabled group.
  const CheckBoxColors colors = checkBoxColors(palette, enabled ? QPalette::Active : QPalette::Disabled);
  const bool on = state == Qt::Checked;
  const bool partly = state == Qt::PartiallyChecked;
  // The box is the largest square that fits, centred. In a 20 × 16 rect it is 16 × 16, with corner
  // radius 16/7 ≈ 2.3.
  const qreal side = std::min(rect.width(), rect.height());
  QRectF box(0, 0, side, side);
  box.moveCenter(QRectF(rect).center());
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  const qreal radius = side / 7.0;
  if (on || partly) {
    painter->setPen(Qt::NoPen);
    painter->setBrush(colors.fill);
    painter->drawRoundedRect(box, radius, radius);
    // The mark's stroke grows with the box but is never thinner than 1.5 px: a 16 px box gets 2
    // px.
    QPen pen(colors.mark, std::max<qreal>(1.5, side / 8.0), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    const qreal x = box.left(), y = box.top(), s = box.width();
    if (partly) {
      painter->drawLine(QPointF(x + s * 0.27, y + s * 0.5), QPointF(x + s * 0.73, y + s * 0.5));
    } else {
      QPainterPath tick;
      // The points are fractions of the side, so the tick keeps its shape at any size.
      tick.moveTo(x + s * 0.24, y + s * 0.52);
      tick.lineTo(x + s * 0.43, y + s * 0.70);
      tick.lineTo(x + s * 0.77, y + s * 0.32);
      painter->drawPath(tick);
    }
  } else {
    const qreal width = std::max<qreal>(1.5, side / 9.0);
    painter->setPen(QPen(colors.border, width));
    painter->setBrush(Qt::NoBrush);
    // The outline is inset by half its width, so the stroke stays inside the square. For 16 px the
    // width is max(1.5, 16/9) ≈ 1.78 px.
    painter->drawRoundedRect(box.adjusted(width / 2, width / 2, -width / 2, -width / 2), radius, radius);
  }
  painter->restore();
}

AppStyle::AppStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

void AppStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                             const QWidget* widget) const {
  if (element != PE_IndicatorCheckBox && element != PE_IndicatorItemViewItemCheck) {
    QProxyStyle::drawPrimitive(element, option, painter, widget);
    return;
  }
  // When both flags are set, State_On wins over State_NoChange.
  const Qt::CheckState state = (option->state & State_On)         ? Qt::Checked
                               : (option->state & State_NoChange) ? Qt::PartiallyChecked
                                                                  : Qt::Unchecked;
  paintCheckBox(painter, option->rect, option->palette, state, option->state & State_Enabled);
  const CheckBoxColors colors = checkBoxColors(option->palette);
  const qreal side = std::min(option->rect.width(), option->rect.height());
  QRectF box(0, 0, side, side);
  box.moveCenter(QRectF(option->rect).center());
  const qreal radius = side / 7.0;
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  // The ring is drawn 2 px outside the box, and only for form check boxes; ticks in table rows get
  // none.
  if ((option->state & State_HasFocus) && element == PE_IndicatorCheckBox) {
    painter->setPen(QPen(colors.fill, 1));
    painter->setBrush(Qt::NoBrush);
    painter->drawRoundedRect(box.adjusted(-2, -2, 2, 2), radius + 2, radius + 2);
  }
  painter->restore();
}

QIcon AppStyle::standardIcon(StandardPixmap icon, const QStyleOption* option, const QWidget* widget) const {
  // Every other standard icon still comes from Fusion.
  if (icon == SP_LineEditClearButton) return glyphIcon(Glyph::Cancel, QPalette::PlaceholderText);
  return QProxyStyle::standardIcon(icon, option, widget);
}

void installAppStyle() {
  // The flag keeps repeated calls from creating a second style. Without a qApp nothing is set, so
  // a later call can still install it.
  static bool installed = false;
  if (installed || !qApp) return;
  installed = true;
  // QApplication takes ownership of the style object.
  QApplication::setStyle(new AppStyle);
}

}  // namespace zentrova::theme
