#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QLabel>
#include <QList>
#include <QWidget>
#include <functional>
#include <optional>
#include <variant>

#include "core/kit/icons.h"
#include "features/dashboard/application/dashboard_figures.h"

class QChartView;
class QStackedLayout;
class QLineSeries;
class QValueAxis;
class QCategoryAxis;

namespace zentrova {

// The few pictures the kit's glyphs lack, drawn as strokes in a 24-unit box.
enum class DashIcon { ArrowUp, ArrowDown, Dash, Sun, Moon, Logout, Barcode, SearchOff, Store, ArrowForward };
void paintDashIcon(QPainter& painter, DashIcon icon, const QRectF& box, const QColor& color);

using AnyIcon = std::variant<Glyph, DashIcon>;
void paintAnyIcon(QPainter& painter, const AnyIcon& icon, const QRectF& box, const QColor& color);

// Colours of the home screen's accents (Material 700 shades where the text stands on them).
namespace dash {
inline const QColor kRed{0xE5, 0x39, 0x35};
inline const QColor kRed700{0xD3, 0x2F, 0x2F};
inline const QColor kGreen{0x43, 0xA0, 0x47};
inline const QColor kGreen700{0x38, 0x8E, 0x3C};
inline const QColor kOrange{0xFB, 0x8C, 0x00};
inline const QColor kDarkOrange{0xE6, 0x51, 0x00};
inline const QColor kBlue{0x1E, 0x88, 0xE5};
inline const QColor kDeepPurple{0x5E, 0x35, 0xB1};
inline const QColor kTeal{0x0F, 0x76, 0x6E};
inline const QColor kGrey{0x75, 0x75, 0x75};
}  // namespace dash

// An icon in `color` on a circle (or rounded tile) of the same colour at 12 %, or filled.
class IconBadge : public QWidget {
 public:
  enum class Shape { Circle, Tile, Filled, Plain };
  IconBadge(AnyIcon icon, QColor color, int size, Shape shape = Shape::Circle, QWidget* parent = nullptr);
  void setIcon(AnyIcon icon, QColor color);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  AnyIcon icon_;
  QColor color_;
  Shape shape_;
};

// A round avatar: the upper-cased first letter of the name ("?" for none) in bold white on
// `color`, or the logo when one is set.
class InitialAvatar : public QWidget {
 public:
  InitialAvatar(int diameter, QWidget* parent = nullptr);
  void setName(const QString& name);
  void setColor(const QColor& color);
  void setLogo(const QPixmap& logo);
  QString initial() const { return initial_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString initial_;
  QColor color_;
  QPixmap logo_;
};

// A clickable row or tile that holds ordinary widgets: hover and press tint, Enter and Space
// activate it, and it draws its own keyboard focus.
class ClickableRow : public QAbstractButton {
  Q_OBJECT

 public:
  explicit ClickableRow(QWidget* parent = nullptr, int radius = 10);
  void setOnClick(std::function<void()> onClick) { onClick_ = std::move(onClick); }
  // A tint colour for the rest, hover and press states (default: the text colour, faint).
  void setTint(std::optional<QColor> rest, QColor border = QColor());
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  int radius_;
  std::optional<QColor> rest_;
  QColor border_;
  std::function<void()> onClick_;
};

// A plain-text label: names and notes are never read as markup.
QLabel* plainLabel(const QString& text, QWidget* parent = nullptr);
// A one-line plain-text label that ends in an ellipsis when it does not fit; text() stays whole.
QLabel* elidedLabel(const QString& text, QWidget* parent = nullptr);
// A title in `font` that takes a second line, between its words, rather than be cut in a
// narrow tile: no narrower than its widest word.
QLabel* wrappingTitle(const QString& text, const QFont& font, QWidget* parent);
// The width of the widest word of `text`: the least a wrapping title needs.
int widestWord(const QFontMetrics& metrics, const QString& text);
// Shows `extra` (a tile's trailing arrow) only while `tile` is at least `width` pixels wide.
void showWhileWide(QWidget* tile, QWidget* extra, std::function<int()> width);

// The seven-value sparkline of a stat card: a straight line with the area below in the accent
// colour at 15 %, y padded by 15 % of the range, no axes or touch response. Painted by hand:
// a chart view per card cost the dashboard's first build tens of milliseconds.
class MiniSparkline : public QWidget {
 public:
  static constexpr int kHeight = 34;
  MiniSparkline(const QColor& accent, QWidget* parent = nullptr);
  void setValues(const QList<double>& values);
  QList<double> values() const { return values_; }
  // The y range the chart shows (min − 15 %, max + 15 % of the range; a flat series counts 1).
  static std::pair<double, double> yRange(const QList<double>& values);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QColor accent_;
  QList<double> values_;
};

// The seven-day collections line chart, or "₺ ••••" while amounts are masked.
class CollectionsChart : public QWidget {
 public:
  static constexpr int kHeight = 130;
  explicit CollectionsChart(QWidget* parent = nullptr);
  void setPoints(const WeeklyCollections& points, bool masked);
  bool chartShown() const;
  // What the tooltip over point i reads.
  QString tooltipText(int i) const;
  static double maxYFor(const WeeklyCollections& points);
  // "Pzt" … "Paz" for a date.
  static QString weekdayAbbr(const QDate& day);

 private:
  void showTooltip(const QPointF& point, bool state);
  QStackedLayout* stack_;
  QChartView* view_;
  QLabel* masked_;
  QLabel* tooltip_;
  QLineSeries* line_;
  QLineSeries* upper_;
  QLineSeries* lower_;
  QValueAxis* axisY_;
  QCategoryAxis* axisX_;
  WeeklyCollections points_;
  double maxY_ = 100;
  QStringList labels_;
};

}  // namespace zentrova
