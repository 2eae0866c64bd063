/*
 * Resolves the kit's colours and fonts from a widget's palette, and supplies small helpers for
 * painting, labels and callbacks. colorsOf reads the palette on every call and keeps no state, so
 * painters that call it from paintEvent follow a theme switch or the staff recolouring. schemeOf
 * picks the staff or owner scheme by comparing the palette's active highlight with the staff
 * primary. paintSurface and the private Divider build on colorsOf, and colorsAroundView moves the
 * lookup one widget up.
 */
#include "core/kit/kit_style.h"

#include <QPainter>
#include <QPainterPath>

#include <QGuiApplication>
#include <QLabel>
#include <QPalette>
#include <QScreen>
#include <QWidget>
#include <QtDebug>
#include <cmath>
#include <exception>

#include "core/theme/app_theme.h"

namespace zentrova::kit {

QColor withAlpha(const QColor& color, qreal alpha) {
  QColor c = color;
  c.setAlphaF(static_cast<float>(alpha));
  return c;
}

QColor withAlpha(QRgb color, qreal alpha) { return withAlpha(QColor::fromRgba(color), alpha); }

bool isDark(const QWidget* widget) {
  // A null widget falls back to the application palette.
  const QPalette palette = widget ? widget->palette() : QGuiApplication::palette();
  return theme::brightnessOfPalette(palette) == theme::Brightness::Dark;
}

const theme::ColorScheme& schemeOf(const QWidget* widget) {
  const QPalette palette = widget ? widget->palette() : QGuiApplication::palette();
  const bool dark = theme::brightnessOfPalette(palette) == theme::Brightness::Dark;
  const QRgb highlight = palette.color(QPalette::Active, QPalette::Highlight).rgba();
  const auto& staff = dark ? theme::staffDarkScheme() : theme::staffLightScheme();
  // The match is exact on the full RGBA value, so any other highlight, a customised one included,
  // yields the owner scheme.
  if (highlight == staff.primary) return staff;
  return dark ? theme::ownerDarkScheme() : theme::ownerLightScheme();
}

KitColors colorsOf(const QWidget* widget) {
  const theme::ColorScheme& s = schemeOf(widget);
  const bool dark = isDark(widget);
  KitColors c{};
  c.scheme = &s;
  c.dark = dark;
  const auto rgb = [](QRgb v) { return QColor::fromRgba(v); };
  // The dark theme takes fill, surface and brand text from the scheme. The light theme uses fixed
  // values, so the light surface is white whichever scheme was picked.
  if (dark) {
    c.neutralFill = rgb(s.surfaceContainerHighest);
    c.surface = rgb(s.surfaceContainerLow);
    c.brandText = rgb(s.primary);
  } else {
    c.neutralFill = rgb(0xFFF3F5F6);
    c.surface = rgb(0xFFFFFFFF);
    c.brandText = rgb(kBrandTeal);
  }
  // A control's edge: 3:1 or more against the page in both themes.
  c.neutralBorder = rgb(s.outline);
  c.inputFill = rgb(theme::inputFillFor(dark ? theme::Brightness::Dark : theme::Brightness::Light, s));
  c.neutralText = rgb(s.onSurfaceVariant);
  c.hintText = withAlpha(s.onSurfaceVariant, 0.75);
  c.strongText = rgb(s.onSurface);
  c.divider = rgb(s.outlineVariant);
  return c;
}

void drawImageCovering(QPainter& p, const QImage& image, const QRectF& box) {
  // Expanding keeps the aspect ratio and overflows one axis. For example, a 400×200 image in a
  // 100×100 box becomes 200×100, drawn 50 px past each side of the box.
  const QSizeF scaled = QSizeF(image.size()).scaled(box.size(), Qt::KeepAspectRatioByExpanding);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  p.drawImage(QRectF(box.center().x() - scaled.width() / 2, box.center().y() - scaled.height() / 2, scaled.width(),
                     scaled.height()),
              image);
}

KitColors paintSurface(QPainter& p, const QWidget* widget, const QPainterPath& shape) {
  p.setRenderHint(QPainter::Antialiasing);
  const KitColors c = colorsOf(widget);
  p.fillPath(shape, c.surface);
  return c;
}

KitColors colorsAroundView(const QWidget* view) {
  // A view with no parent uses its own palette, and a null view uses the application palette.
  return colorsOf(view && view->parentWidget() ? view->parentWidget() : view);
}

QFont fontPx(const QFont& base, qreal px, int weight) {
  QFont f = base;
  // Sizes within 0.01 of a whole number become pixel sizes. Fractional sizes are converted to
  // points at the primary screen's logical DPI, so 13.5 px at 96 dpi gives 10.125 pt. The DPI
  // falls back to 96 when there is no screen or it reports zero or less.
  if (std::abs(px - std::round(px)) < 0.01) {
    f.setPixelSize(static_cast<int>(std::round(px)));
  } else {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const qreal dpi = screen ? screen->logicalDotsPerInchY() : 96.0;
    f.setPointSizeF(px * 72.0 / (dpi > 0 ? dpi : 96.0));
  }
  f.setWeight(static_cast<QFont::Weight>(weight));
  return f;
}

QLabel* plainLabel(const QString& text, QWidget* parent, qreal px, int weight) {
  auto* l = new QLabel(text, parent);
  l->setTextFormat(Qt::PlainText);
  // `parent` must not be null, since its font is the base of the label's font.
  l->setFont(fontPx(parent->font(), px, weight));
  return l;
}

void setTextColor(QLabel* label, const QColor& color) {
  QPalette p = label->palette();
  p.setColor(QPalette::WindowText, color);
  label->setPalette(p);
}

// A null callback does nothing. Any exception is logged with `where` as its prefix and then
// swallowed, so the calling event handler carries on.
void invokeSafely(const std::function<void()>& callback, const char* where) {
  if (!callback) return;
  try {
    callback();
  } catch (const std::exception& e) {
    qWarning("%s: %s", where, e.what());
  } catch (...) {
    qWarning("%s: unknown failure", where);
  }
}

QEasingCurve easeInOut() {
  QEasingCurve curve(QEasingCurve::BezierSpline);
  // The segment starts implicitly at (0, 0) and ends at (1, 1).
  curve.addCubicBezierSegment(QPointF(0.42, 0.0), QPointF(0.58, 1.0), QPointF(1.0, 1.0));
  return curve;
}

namespace {
class Divider : public QWidget {
 public:
  explicit Divider(QWidget* parent) : QWidget(parent) { setFixedHeight(1); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    // The colour is looked up on every paint, so the hairline follows a theme change without any
    // wiring.
    p.fillRect(rect(), colorsOf(this).divider);
  }
};
}  // namespace

QWidget* makeDivider(QWidget* parent) { return new Divider(parent); }

}  // namespace zentrova::kit
