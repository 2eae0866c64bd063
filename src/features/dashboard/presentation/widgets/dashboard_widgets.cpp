/*
 * Draws and wires the dashboard's small widgets: stroke icons, icon badges, round initial avatars,
 * a clickable row that holds ordinary widgets, label helpers, a hand-painted sparkline and a
 * seven-day collections chart on Qt Charts. Icons flow from dashPath through paintDashIcon, or to
 * the kit's paintGlyph for a Glyph, and paintAnyIcon picks between them for IconBadge and other
 * callers. CollectionsChart keeps the chart view and a masked-amount label in one stacked layout.
 * setPoints first picks which of the two shows, then rebuilds the series and the x axis only when
 * the points differ from the stored ones. The hover tooltip reads those stored points.
 */
#include "features/dashboard/presentation/widgets/dashboard_widgets.h"

#include <QAreaSeries>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QGraphicsLayout>
#include <QKeyEvent>
#include <QLineSeries>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QStackedLayout>
#include <QValueAxis>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "core/kit/elided_line.h"
#include "core/kit/kit_style.h"
#include "core/services/privacy_mode.h"
#include "core/text/formatters.h"
#include "core/text/text_fold.h"

namespace zentrova {

namespace {

// Coordinates are in a 0–24 box. Most cases build open strokes, and Store returns a path taken
// from elsewhere instead of falling through to the shared return.
QPainterPath dashPath(DashIcon icon) {
  QPainterPath p;
  switch (icon) {
    case DashIcon::ArrowUp:
      p.moveTo(12, 20);
      p.lineTo(12, 5);
      p.moveTo(5.5, 11);
      p.lineTo(12, 4.5);
      p.lineTo(18.5, 11);
      break;
    case DashIcon::ArrowDown:
      p.moveTo(12, 4);
      p.lineTo(12, 19);
      p.moveTo(5.5, 13);
      p.lineTo(12, 19.5);
      p.lineTo(18.5, 13);
      break;
    case DashIcon::Dash:
      p.moveTo(6, 12);
      p.lineTo(18, 12);
      break;
    case DashIcon::Sun:
      p.addEllipse(QPointF(12, 12), 4, 4);
      for (int i = 0; i < 8; ++i) {
        // Eight rays 45° apart, each running from radius 6.5 to radius 9 around the radius-4 disc.
        // For example, i = 2 gives a = π/2 and a ray from (12, 18.5) to (12, 21).
        const double a = i * M_PI / 4;
        p.moveTo(12 + 6.5 * std::cos(a), 12 + 6.5 * std::sin(a));
        p.lineTo(12 + 9 * std::cos(a), 12 + 9 * std::sin(a));
      }
      break;
    case DashIcon::Moon:
      p.moveTo(15, 3.5);
      p.cubicTo(8, 3.5, 4, 9, 4.5, 13.5);
      p.cubicTo(5, 18.5, 10, 21, 14, 20.5);
      p.cubicTo(17, 20, 19.5, 18, 20.5, 15.5);
      // The last curve runs back to the start point (15, 3.5), so the crescent is one closed
      // outline.
      p.cubicTo(14, 17, 9.5, 10, 15, 3.5);
      break;
    case DashIcon::Logout:
      p.moveTo(10, 4);
      p.lineTo(5, 4);
      p.lineTo(5, 20);
      p.lineTo(10, 20);
      p.moveTo(10, 12);
      p.lineTo(20, 12);
      p.moveTo(16, 8);
      p.lineTo(20, 12);
      p.lineTo(16, 16);
      break;
    case DashIcon::Barcode:
      for (const double x : {4.0, 7.0, 9.0, 12.0, 15.0, 17.0, 20.0}) {
        p.moveTo(x, 5);
        p.lineTo(x, 19);
      }
      break;
    case DashIcon::SearchOff:
      p.addEllipse(QPointF(10, 10), 5.5, 5.5);
      p.moveTo(14, 14);
      p.lineTo(20, 20);
      p.moveTo(3, 3);
      p.lineTo(21, 21);
      break;
    case DashIcon::Store:
      return storefrontLinePath();
    case DashIcon::ArrowForward:
      p.moveTo(4, 12);
      p.lineTo(19, 12);
      p.moveTo(13, 6);
      p.lineTo(19, 12);
      p.lineTo(13, 18);
      break;
  }
  return p;
}

}  // namespace

void paintDashIcon(QPainter& painter, DashIcon icon, const QRectF& box, const QColor& color) {
  // Only the Moon passes true as the last argument; every other icon passes false.
  paintPath24(painter, dashPath(icon), box, color, 2.0, icon == DashIcon::Moon);
}

// A Glyph goes to the kit's painter. The only other alternative in AnyIcon is DashIcon, so
// std::get here does not meet a wrong type.
void paintAnyIcon(QPainter& painter, const AnyIcon& icon, const QRectF& box, const QColor& color) {
  if (const Glyph* g = std::get_if<Glyph>(&icon))
    paintGlyph(painter, *g, box, color);
  else
    paintDashIcon(painter, std::get<DashIcon>(icon), box, color);
}

// --- IconBadge ---

IconBadge::IconBadge(AnyIcon icon, QColor color, int size, Shape shape, QWidget* parent)
    : QWidget(parent), icon_(icon), color_(std::move(color)), shape_(shape) {
  setFixedSize(size, size);
  // Clicks pass through the badge to whatever lies under it, such as a ClickableRow.
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void IconBadge::setIcon(AnyIcon icon, QColor color) {
  icon_ = icon;
  color_ = std::move(color);
  update();
}

void IconBadge::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  const QRectF r = rect();
  if (shape_ == Shape::Plain) {
    paintAnyIcon(p, icon_, r, color_);
    return;
  }
  // Filled uses the full colour. Circle and Tile use the colour at 12 % alpha behind an icon in
  // the full colour.
  p.setBrush(shape_ == Shape::Filled ? color_ : kit::withAlpha(color_, 0.12));
  if (shape_ == Shape::Tile)
    p.drawRoundedRect(r, 10, 10);
  else
    p.drawEllipse(r);
  // The icon sits 24 % in from each side. A 40 px badge draws it in the middle 20.8 px (40 − 2 ×
  // 9.6). On a Filled badge the icon is white, so it stays visible on its own colour.
  const qreal inset = r.width() * 0.24;
  paintAnyIcon(p, icon_, r.adjusted(inset, inset, -inset, -inset), shape_ == Shape::Filled ? QColor(Qt::white) : color_);
}

// --- InitialAvatar ---

InitialAvatar::InitialAvatar(int diameter, QWidget* parent) : QWidget(parent), initial_(QStringLiteral("?")) {
  setFixedSize(diameter, diameter);
  setAttribute(Qt::WA_TransparentForMouseEvents);
}


void InitialAvatar::setName(const QString& name) {
  initial_ = zentrova::initialOf(name);
  update();
}

void InitialAvatar::setColor(const QColor& color) {
  color_ = color;
  update();
}

void InitialAvatar::setLogo(const QPixmap& logo) {
  logo_ = logo;
  update();
}

void InitialAvatar::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  const QRectF r = rect();
  p.setPen(Qt::NoPen);
  // An unset (invalid) colour falls back to the palette's Highlight.
  p.setBrush(color_.isValid() ? color_ : palette().color(QPalette::Highlight));
  p.drawEllipse(r);
  if (!logo_.isNull()) {
    QPainterPath clip;
    clip.addEllipse(r);
    p.setClipPath(clip);
    // The logo is scaled to device pixels with KeepAspectRatioByExpanding, so it covers the whole
    // circle, and the ellipse clip trims what overflows. The return skips the letter.
    p.drawPixmap(r.toRect(), logo_.scaled(size() * devicePixelRatioF(), Qt::KeepAspectRatioByExpanding,
                                            Qt::SmoothTransformation));
    return;
  }
  p.setPen(Qt::white);
  // The letter is 45 % of the diameter: a 40 px avatar gets an 18 px bold letter.
  p.setFont(kit::fontPx(font(), r.height() * 0.45, QFont::Bold));
  p.drawText(r, Qt::AlignCenter, initial_);
}

// --- ClickableRow ---

ClickableRow::ClickableRow(QWidget* parent, int radius) : QAbstractButton(parent), radius_(radius) {
  // Labels inside read as ordinary text: a button's roles would give them the button text colour.
  setBackgroundRole(QPalette::Window);
  setForegroundRole(QPalette::WindowText);
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::StrongFocus);
  setProperty("ownFocusRing", true);
  // A row with no callback set does nothing on click. The callback goes through kit::invokeSafely
  // with the tag "dashboard row".
  connect(this, &QAbstractButton::clicked, this, [this] {
    if (onClick_) kit::invokeSafely(onClick_, "dashboard row");
  });
}

void ClickableRow::setTint(std::optional<QColor> rest, QColor border) {
  rest_ = std::move(rest);
  border_ = std::move(border);
  update();
}

QSize ClickableRow::sizeHint() const {
  // Without a layout, the fixed fallbacks are 100 × 40 and 40 × 40.
  return layout() ? layout()->sizeHint() : QSize(100, 40);
}

QSize ClickableRow::minimumSizeHint() const {
  return layout() ? layout()->minimumSize() : QSize(40, 40);
}

void ClickableRow::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // A half-pixel inset puts the 1 px border on pixel centres, so it is drawn sharp.
  const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  const QColor base = rest_ ? *rest_ : palette().color(QPalette::WindowText);
  // With no tint, rest alpha is 0, so nothing is filled until hover (0.06 of the text colour) or
  // press (0.12). A tint of alpha 0.1 becomes 0.22 when pressed, capped at 1.
  qreal alpha = rest_ ? base.alphaF() : 0.0;
  if (isDown())
    alpha += 0.12;
  else if (underMouse())
    alpha += 0.06;
  if (alpha > 0) {
    QColor fill = base;
    fill.setAlphaF(std::min<qreal>(1.0, alpha));
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(r, radius_, radius_);
  }
  if (border_.isValid()) {
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(border_, 1));
    p.drawRoundedRect(r, radius_, radius_);
  }
  // The 2 px Highlight ring is inset 1 px more, so it sits inside the border.
  if (hasFocus() && focusPolicy() != Qt::NoFocus) {
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(palette().color(QPalette::Highlight), 2));
    p.drawRoundedRect(r.adjusted(1, 1, -1, -1), radius_, radius_);
  }
}

void ClickableRow::keyPressEvent(QKeyEvent* event) {
  // Return and Enter click here; Space and other keys are left to QAbstractButton.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    click();
    return;
  }
  QAbstractButton::keyPressEvent(event);
}

QLabel* plainLabel(const QString& text, QWidget* parent) {
  auto* label = new QLabel(parent);
  // The format is set before the text, so the text is never parsed as rich text.
  label->setTextFormat(Qt::PlainText);
  label->setText(text);
  return label;
}

// One line cut with an ellipsis, whole in its tooltip.
QLabel* elidedLabel(const QString& text, QWidget* parent) { return new ElidedLine(text, parent); }

int widestWord(const QFontMetrics& metrics, const QString& text) {
  int widest = 0;
  // Splitting skips empty parts, so empty or all-space text gives 0.
  for (const QString& word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts))
    widest = std::max(widest, metrics.horizontalAdvance(word));
  return widest;
}

QLabel* wrappingTitle(const QString& text, const QFont& font, QWidget* parent) {
  QLabel* l = plainLabel(text, parent);
  l->setFont(font);
  l->setWordWrap(true);
  // A wrapping label asks for more than its widest word: the tile, not the label, sets the width.
  l->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  l->setMinimumWidth(widestWord(QFontMetrics(font), text));
  return l;
}

namespace {
// An event filter on the tile that re-decides whether extra shows on every resize. It is parented
// to the tile, so it is deleted with it, and extra_ is a QPointer, so a deleted extra is skipped.
class WideOnly : public QObject {
 public:
  WideOnly(QWidget* tile, QWidget* extra, std::function<int()> width)
      : QObject(tile), extra_(extra), width_(std::move(width)) {
    // It never holds the tile wider: the tile's least width leaves it out.
    extra->setMinimumWidth(0);
    extra->setSizePolicy(QSizePolicy::Ignored, extra->sizePolicy().verticalPolicy());
    tile->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Resize && extra_)
      extra_->setVisible(static_cast<QWidget*>(watched)->width() >= width_());
    return QObject::eventFilter(watched, event);
  }

 private:
  QPointer<QWidget> extra_;
  std::function<int()> width_;
};
}  // namespace

// The tile owns the filter through its QObject parent, so the returned pointer is not kept.
void showWhileWide(QWidget* tile, QWidget* extra, std::function<int()> width) { new WideOnly(tile, extra, std::move(width)); }

// --- charts ---

namespace {

QChart* bareChart() {
  auto* chart = new QChart;
  chart->legend()->hide();
  chart->setBackgroundVisible(false);
  chart->setPlotAreaBackgroundVisible(false);
  chart->setMargins(QMargins(0, 0, 0, 0));
  chart->layout()->setContentsMargins(0, 0, 0, 0);
  chart->setBackgroundRoundness(0);
  // Changes to the series animate linearly over 150 ms.
  chart->setAnimationOptions(QChart::SeriesAnimations);
  chart->setAnimationDuration(150);
  chart->setAnimationEasingCurve(QEasingCurve(QEasingCurve::Linear));
  return chart;
}

QChartView* viewOf(QChart* chart, QWidget* parent) {
  auto* view = new QChartView(chart, parent);
  view->setRenderHint(QPainter::Antialiasing);
  view->setFrameShape(QFrame::NoFrame);
  // A picture, not a control: Tab never stops on it.
  view->setFocusPolicy(Qt::NoFocus);
  // The stylesheet and the translucent attribute together let the card behind show through the
  // view.
  view->setStyleSheet(QStringLiteral("background: transparent"));
  view->setAttribute(Qt::WA_TranslucentBackground);
  view->setContentsMargins(0, 0, 0, 0);
  return view;
}

void fill(QLineSeries* series, const QList<double>& ys) {
  QList<QPointF> points;
  points.reserve(ys.size());
  // x is the point's index, 0 to n − 1, which lines up with the category ranges CollectionsChart
  // builds.
  for (int i = 0; i < ys.size(); ++i) points.append(QPointF(i, ys[i]));
  series->replace(points);
}

// Puts x at the bottom and y at the left of the chart, for every series given.
void addAxes(QChart* chart, QAbstractAxis* x, QAbstractAxis* y, std::initializer_list<QAbstractSeries*> series) {
  chart->addAxis(x, Qt::AlignBottom);
  chart->addAxis(y, Qt::AlignLeft);
  for (QAbstractSeries* s : series) {
    s->attachAxis(x);
    s->attachAxis(y);
  }
}

}  // namespace

MiniSparkline::MiniSparkline(const QColor& accent, QWidget* parent) : QWidget(parent), accent_(accent) {
  setFixedHeight(kHeight);
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void MiniSparkline::paintEvent(QPaintEvent*) {
  // Drawn only from two values on.
  if (values_.size() < 2 || width() <= 0) return;
  const auto [bottom, top] = yRange(values_);
  const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
  // With 7 values and a 102 px wide widget, the box is 100 px and step is 100 / 6 ≈ 16.67 px. The
  // guard above keeps the divisor from being 0.
  const double step = box.width() / static_cast<double>(values_.size() - 1);
  auto at = [&](int i) {
    // top − bottom is at least 1.3 × 0.01, because yRange replaces a near-zero range, so this
    // division never divides by zero.
    return QPointF(box.left() + step * i, box.bottom() - (values_[i] - bottom) / (top - bottom) * box.height());
  };
  QPainterPath line;
  line.moveTo(at(0));
  for (int i = 1; i < values_.size(); ++i) line.lineTo(at(i));
  // The fill is the line closed down along the box's bottom edge.
  QPainterPath area = line;
  area.lineTo(box.right(), box.bottom());
  area.lineTo(box.left(), box.bottom());
  area.closeSubpath();
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.fillPath(area, kit::withAlpha(accent_, 0.15));
  p.strokePath(line, QPen(accent_, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
}

std::pair<double, double> MiniSparkline::yRange(const QList<double>& values) {
  if (values.isEmpty()) return {0, 1};
  const auto [lo, hi] = std::minmax_element(values.begin(), values.end());
  double range = *hi - *lo;
  // A flat series such as all 5s becomes range 1, giving {4.85, 5.15}. Values [10, 20] give range
  // 10 and {8.5, 21.5}. Empty input returns {0, 1} above.
  if (std::abs(range) < 0.01) range = 1;
  return {*lo - 0.15 * range, *hi + 0.15 * range};
}

void MiniSparkline::setValues(const QList<double>& values) {
  // An unchanged list skips the repaint.
  if (values == values_) return;
  values_ = values;
  update();
}

CollectionsChart::CollectionsChart(QWidget* parent) : QWidget(parent) {
  setFixedHeight(kHeight);
  QChart* chart = bareChart();
  upper_ = new QLineSeries;
  lower_ = new QLineSeries;
  // The area lies between upper_, which holds the same values as the line, and lower_, which holds
  // zeros, so it fills the space under the line.
  auto* area = new QAreaSeries(upper_, lower_);
  area->setPen(Qt::NoPen);
  QLinearGradient gradient(QPointF(0, 0), QPointF(0, 1));
  // In bounding-box mode the 0–1 gradient spans the area itself: teal at 18 % at the top, fading
  // to 0 at the bottom.
  gradient.setCoordinateMode(QGradient::ObjectBoundingMode);
  gradient.setColorAt(0, kit::withAlpha(dash::kTeal, 0.18));
  gradient.setColorAt(1, kit::withAlpha(dash::kTeal, 0.0));
  area->setBrush(gradient);
  line_ = new QLineSeries;
  line_->setPen(QPen(dash::kTeal, 2.5));
  chart->addSeries(area);
  chart->addSeries(line_);

  axisX_ = new QCategoryAxis;
  axisX_->setLabelsPosition(QCategoryAxis::AxisLabelsPositionCenter);
  axisX_->setGridLineVisible(false);
  axisX_->setLineVisible(false);
  axisX_->setLabelsFont(kit::fontPx(font(), 11));
  axisY_ = new QValueAxis;
  axisY_->setLabelsVisible(false);
  axisY_->setLineVisible(false);
  axisY_->setTickCount(4);  // a line every maxY ÷ 3
  // isDark is read once, at construction, so the grid colour reflects the theme at that moment.
  axisY_->setGridLinePen(QPen(kit::withAlpha(kit::isDark(this) ? QColor(0x9E, 0x9E, 0x9E) : QColor(0xBD, 0xBD, 0xBD),
                                             kit::isDark(this) ? 0.25 : 0.5),
                              1));
  axisX_->setLabelsBrush(palette().color(QPalette::PlaceholderText));
  addAxes(chart, axisX_, axisY_, {area, line_});
  view_ = viewOf(chart, this);
  line_->setPointsVisible(false);
  QObject::connect(line_, &QLineSeries::hovered, this, [this](const QPointF& p, bool on) { showTooltip(p, on); });

  masked_ = new QLabel(kMaskedAmount, this);
  masked_->setAlignment(Qt::AlignCenter);
  masked_->setStyleSheet(QStringLiteral("color: #9E9E9E; font-size: 18px;"));

  // The stack holds the chart view and the masked label; setPoints switches between them.
  stack_ = new QStackedLayout(this);
  stack_->setContentsMargins(0, 0, 0, 0);
  stack_->addWidget(view_);
  stack_->addWidget(masked_);

  // As a child of the view, the tooltip is placed in view coordinates and is not seen while the
  // masked label is showing.
  tooltip_ = new QLabel(view_);
  tooltip_->setTextFormat(Qt::PlainText);
  tooltip_->setStyleSheet(QStringLiteral("background: #0F766E; color: white; border-radius: 6px; padding: 4px 8px;"));
  tooltip_->hide();
  tooltip_->setAttribute(Qt::WA_TransparentForMouseEvents);
}

QString CollectionsChart::weekdayAbbr(const QDate& day) {
  // The list starts on Monday because QDate::dayOfWeek gives 1 for Monday; an invalid date gives 0
  // and so an empty string.
  static const char* const names[] = {"Pzt", "Sal", "Çrş", "Prş", "Cum", "Cmt", "Paz"};
  const int d = day.dayOfWeek();
  return d >= 1 && d <= 7 ? QString::fromUtf8(names[d - 1]) : QString();
}

double CollectionsChart::maxYFor(const WeeklyCollections& points) {
  double highest = 0;
  for (const auto& p : points) highest = std::max(highest, p.amount);
  // This adds 25 % headroom: a highest amount of 800 gives 1000. Empty or all-zero amounts give
  // 100.
  return highest > 0 ? highest * 1.25 : 100.0;
}

void CollectionsChart::setPoints(const WeeklyCollections& points, bool masked) {
  // The mask switch comes before the equality check, so toggling the mask with the same points
  // still takes effect.
  stack_->setCurrentWidget(masked ? static_cast<QWidget*>(masked_) : view_);
  if (masked) tooltip_->hide();
  if (points == points_) return;
  points_ = points;
  maxY_ = maxYFor(points);
  axisY_->setRange(0, maxY_);
  QList<double> ys;
  for (const auto& p : points) ys.append(p.amount);
  fill(line_, ys);
  fill(upper_, ys);
  fill(lower_, QList<double>(ys.size(), 0.0));
  // One label per whole x: the weekday of that point's day.
  for (const QString& old : axisX_->categoriesLabels()) axisX_->remove(old);
  labels_.clear();
  // Each point's category spans half a step either side, so its label stands under it.
  axisX_->setStartValue(-0.5);
  for (int i = 0; i < points.size(); ++i) {
    QString label = weekdayAbbr(points[i].day.date());
    // Category labels must differ: pad a repeat with an invisible space.
    while (labels_.contains(label)) label += QChar(0x200B);
    labels_.append(label);
    // Category i ends at i + 0.5. Starting from −0.5, each category spans i ± 0.5, so the label
    // stands under point i.
    axisX_->append(label, i + 0.5);
  }
  // At least one category width is kept, so an empty list still gets the range −0.5 to 0.5.
  axisX_->setRange(-0.5, static_cast<double>(std::max<qsizetype>(1, points.size())) - 0.5);
}

bool CollectionsChart::chartShown() const { return stack_->currentWidget() == view_; }

QString CollectionsChart::tooltipText(int i) const {
  if (i < 0 || i >= points_.size()) return {};
  return Formatters::currency(points_[i].amount);
}

void CollectionsChart::showTooltip(const QPointF& point, bool state) {
  // The hover x is rounded to the nearest point index.
  const int i = static_cast<int>(std::lround(point.x()));
  if (!state || i < 0 || i >= points_.size() || !chartShown()) {
    tooltip_->hide();
    return;
  }
  tooltip_->setText(tooltipText(i));
  tooltip_->adjustSize();
  // The point is mapped from chart values to scene coordinates, then from the scene to view
  // coordinates.
  const QPointF at = view_->chart()->mapToPosition(QPointF(i, points_[i].amount), line_);
  const QPoint pos = view_->mapFromScene(at);
  // The tooltip is centred horizontally on the point, 8 px above it, clamped inside the view's
  // width and kept at or below the top edge.
  tooltip_->move(std::clamp(pos.x() - tooltip_->width() / 2, 0, std::max(0, view_->width() - tooltip_->width())),
                 std::max(0, pos.y() - tooltip_->height() - 8));
  tooltip_->show();
  tooltip_->raise();
}

}  // namespace zentrova
