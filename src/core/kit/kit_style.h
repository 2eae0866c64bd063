#pragma once

#include <QColor>
#include <QFont>
#include <QRgb>
#include <QEasingCurve>
#include <functional>

#include "core/theme/color_scheme.h"

class QImage;
class QLabel;
class QPainter;
class QPainterPath;
class QRectF;
class QWidget;

namespace zentrova::kit {

// The brand teal: filter panels and the range calendar use it in every theme.
inline constexpr QRgb kBrandTeal = 0xFF0F766E;
// The tint of an active filter on the narrow filter bar.
inline constexpr QRgb kFilterBlue = 0xFF2196F3;
inline constexpr QRgb kFilterBlueDark = 0xFF1565C0;   // text and icons on light surfaces
inline constexpr QRgb kFilterBlueLight = 0xFF90CAF9;  // the same on dark surfaces
// The add button's close state.
inline constexpr QRgb kCloseRed = 0xFFE53935;

// The colours the kit draws with, read from the widget's palette so that the staff
// recolouring and a theme switch reach them without any wiring.
struct KitColors {
  const theme::ColorScheme* scheme;
  bool dark;
  QColor neutralFill;    // chips and fields at rest ("light grey")
  QColor neutralBorder;  // their border ("grey")
  QColor inputFill;      // a text field's ground, as the stylesheet fills it
  QColor neutralText;    // their text and icons ("dark grey")
  QColor hintText;       // placeholders
  QColor strongText;     // values ("near-black")
  QColor surface;        // sheets and panels
  QColor divider;
  QColor brandText;      // teal that stays legible on the surface
};

KitColors colorsOf(const QWidget* widget);
// Paints a raised panel: `shape` filled, antialiased, with the surface colour of `widget`'s
// theme. Gives the colours for what is drawn on it.
KitColors paintSurface(QPainter& p, const QWidget* widget, const QPainterPath& shape);
// `image` scaled smoothly to cover `box`, centred; the painter's clip crops what overflows.
void drawImageCovering(QPainter& p, const QImage& image, const QRectF& box);
// The colours the rows of an item view are painted in: those of the page around the view, as
// the view paints no ground of its own.
KitColors colorsAroundView(const QWidget* view);

// A one-pixel hairline in the divider colour of whatever theme its window has.
QWidget* makeDivider(QWidget* parent);
// Light or dark from the widget's palette; the staff scheme when its highlight is the staff primary.
const theme::ColorScheme& schemeOf(const QWidget* widget);
bool isDark(const QWidget* widget);

QColor withAlpha(const QColor& color, qreal alpha);
QColor withAlpha(QRgb color, qreal alpha);

// `base` at `px` logical pixels (fractions allowed) and the given weight.
QFont fontPx(const QFont& base, qreal px, int weight = QFont::Normal);
// A plain-text label in a `px` font of `parent`'s.
QLabel* plainLabel(const QString& text, QWidget* parent, qreal px, int weight = QFont::Normal);
// The label's text in `color` (its palette's WindowText).
void setTextColor(QLabel* label, const QColor& color);

// Runs a callback handed in by a screen; nothing it throws may leave an event handler.
void invokeSafely(const std::function<void()>& callback, const char* where);

// The toolkit's plain ease-in-out curve (cubic 0.42, 0, 0.58, 1).
QEasingCurve easeInOut();

}  // namespace zentrova::kit
