/*
 * Shows the reports screen. A header row holds the period chips, a comparison switch, a date-range
 * popup and an export menu, and below it sit three tabs: overview, sales, and products with stock.
 * The figures come from a background-derived value fed by five live lists and the screen's live
 * selection. Each change queues one fill per event-loop turn. A fill rebuilds the body only when
 * the entries move between loading, error and data, and draws only the tab in front; other tabs
 * are drawn when opened, and each chart gets a turn of its own. Exports work from the figures last
 * shown: a PDF goes through the print service, and an Excel file is built on a pool thread and
 * handed to the share service.
 */
#include "features/reports/presentation/reports_screen.h"

#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QMouseEvent>
#include <QScreen>
#include <QComboBox>
#include <QDialog>
#include <QGraphicsLayout>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineSeries>
#include <QAreaSeries>
#include <QMenu>
#include <QPainter>
#include <QPieSeries>
#include <QPieSlice>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QTabWidget>
#include <QThreadPool>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <QCursor>
#include <QValueAxis>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include <utility>
#include <vector>

#include "core/application/feature_providers.h"
#include "core/application/settings_providers.h"
#include "core/data/error_text.h"
#include "core/text/formatters.h"
#include "core/services/privacy_mode.h"
#include "core/kit/app_bar.h"
#include "core/kit/app_menu_button.h"
#include "core/kit/chart_view.h"
#include "core/kit/circular_progress_indicator.h"
#include "core/kit/compact_range_calendar.h"
#include "core/kit/flow_layout.h"
#include "core/kit/kit_style.h"
#include "core/kit/kit_switch.h"
#include "core/kit/reflow_grid.h"
#include "core/kit/lock_button_slot.h"
#include "core/kit/page_header_bar.h"
#include "core/services/off_thread.h"
#include "platform/state/background_derived.h"
#include "features/customers/application/customer_providers.h"
#include "features/dashboard/presentation/widgets/dashboard_widgets.h"
#include "features/expenses/application/expense_providers.h"
#include "features/products/application/product_providers.h"
#include "features/sales/application/sale_providers.h"
#include "platform/clock/clock.h"
#include "platform/print/print_service.h"
#include "platform/share/share_service.h"
#include "platform/xlsx/xlsx_writer.h"

namespace zentrova {

namespace {

// Cards side by side while each keeps its least width, one under another otherwise.
QWidget* rowWhileRoom(QWidget* page, const std::vector<std::pair<QWidget*, int>>& cards) {
  auto* holder = new QWidget(page);
  auto* row = new QBoxLayout(QBoxLayout::LeftToRight, holder);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(12);
  for (const auto& [card, stretch] : cards) row->addWidget(card, stretch, Qt::AlignTop);
  // The predicate gets the holder's current width and asks for a left-to-right row only while that
  // width reaches the least width the row needs with every card at its own least width.
  new BoxDirectionByWidth(holder, row, [row](int width) { return width >= BoxDirectionByWidth::leastRowWidth(row); });
  return holder;
}

}  // namespace

namespace {

const QColor kRed(0xD3, 0x2F, 0x2F);
const QColor kGreen(0x38, 0x8E, 0x3C);
const QColor kOrange(0xF5, 0x7C, 0x00);
const QColor kAmber(0xFF, 0x8F, 0x00);
const QColor kBlue(0x19, 0x76, 0xD2);
const QColor kTeal(0x0F, 0x76, 0x6E);
const QColor kSalesBlue(0x25, 0x63, 0xEB);
// Rank badges and bars take these in turn, one per rank, starting again after the fifth.
const QColor kRankColors[] = {QColor(0x16, 0xA3, 0x4A), QColor(0x25, 0x63, 0xEB), QColor(0xF5, 0x9E, 0x0B),
                              QColor(0x93, 0x33, 0xEA), QColor(0xDC, 0x26, 0x26)};

// Each payment method has its own fixed colour; the same colour is used for its pie slice and its
// legend dot, so the two always match.
QColor methodColor(PaymentMethod m) {
  switch (m) {
    case PaymentMethod::cash: return QColor(0x16, 0xA3, 0x4A);
    case PaymentMethod::card: return QColor(0x25, 0x63, 0xEB);
    case PaymentMethod::transfer: return QColor(0xF5, 0x9E, 0x0B);
    case PaymentMethod::check: return QColor(0x93, 0x33, 0xEA);
  }
  // Reached only for a value outside the four cases above.
  return Qt::gray;
}

// Gives a default-constructed list for a null pointer, a value not yet delivered, or an error, so
// the figures read a missing list as an empty one.
template <typename T>
T listOrEmpty(const state::LivePtr<state::AsyncValue<T>>& live) {
  if (!live) return T();
  const auto& v = live->get();
  return v.hasValue() && !v.hasError() ? v.value() : T();
}

QString quantityText(double q) {
  return Formatters::lineQuantity(q);
}

// Font size is in pixels. The colour is applied through a style sheet only when valid; the default
// QColor() is invalid, so those labels keep the palette's text colour.
QLabel* text(const QString& s, QWidget* parent, qreal px = 13, int weight = QFont::Normal, QColor color = QColor()) {
  QLabel* l = plainLabel(s, parent);
  l->setFont(kit::fontPx(l->font(), px, weight));
  if (color.isValid()) l->setStyleSheet(QStringLiteral("color: %1").arg(color.name()));
  return l;
}

// Takes its colour from the palette's placeholder role. No colour is passed down, so no style
// sheet overrides that role.
QLabel* grey(const QString& s, QWidget* parent, qreal px = 12) {
  QLabel* l = text(s, parent, px);
  l->setForegroundRole(QPalette::PlaceholderText);
  return l;
}

// The card's column layout is handed back through `column` so callers add rows under the title. An
// empty title skips the head row, and then `trailing` is not placed at all.
QFrame* card(QWidget* parent, const QString& title, QVBoxLayout** column, QWidget* trailing = nullptr) {
  auto* frame = new QFrame(parent);
  frame->setProperty("card", true);
  frame->setFrameShape(QFrame::StyledPanel);
  auto* l = new QVBoxLayout(frame);
  l->setContentsMargins(14, 12, 14, 12);
  l->setSpacing(8);
  if (!title.isEmpty()) {
    auto* head = new QHBoxLayout;
    head->addWidget(text(title, frame, 15, QFont::Bold), 1);
    if (trailing) head->addWidget(trailing);
    l->addLayout(head);
  }
  *column = l;
  return frame;
}

// The header's switch row, buttons and their clearing stand this tall.
constexpr int kHeaderControlHeight = 40;
// What the keyboard's focus ring needs beside a control to show whole.
constexpr int kRingRoom = 4;

// A switch's caption that flips it when clicked.
class ClickableLabel : public QLabel {
 public:
  ClickableLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {
    setTextFormat(Qt::PlainText);
    setCursor(Qt::PointingHandCursor);
  }
  std::function<void()> onClick;

 protected:
  // The click counts only if the button is released inside the label, so a press dragged off the
  // caption does not flip the switch.
  void mouseReleaseEvent(QMouseEvent* event) override {
    QLabel::mouseReleaseEvent(event);
    if (onClick && rect().contains(event->position().toPoint())) onClick();
  }
};

// Where a popup of `size` goes under `anchor`: its left edge under the anchor's, moved left and
// above the anchor as far as needed to stay on the anchor's screen.
QPoint popupPlace(const QWidget* anchor, const QSize& size) {
  // Starts 4 px below the anchor's bottom-left corner. Example: screen right edge 1919, anchor at
  // x 1800, popup 300 wide: 1800 + 300 overflows, so x becomes max(left, 1919 − 300) = 1619. If
  // the bottom overflows, the popup goes 4 px above the anchor's top, but never above the screen's
  // top.
  QPoint at = anchor->mapToGlobal(QPoint(0, anchor->height() + 4));
  const QScreen* screen = anchor->screen();
  // With no screen there are no bounds to keep inside, so the plain place under the anchor is
  // used.
  if (!screen) return at;
  const QRect room = screen->availableGeometry();
  if (at.x() + size.width() > room.right()) at.setX(std::max(room.left(), room.right() - size.width()));
  if (at.y() + size.height() > room.bottom()) {
    const int above = anchor->mapToGlobal(QPoint(0, 0)).y() - 4 - size.height();
    at.setY(std::max(room.top(), above));
  }
  return at;
}

// The total in the hole of a ring: its lines in the largest size (15 px down to 9) that fits
// the hole, elided only when even the smallest does not.
class RingCentre : public QLabel {
 public:
  // The label is a child of the chart view and filters the view's events, so it fits itself again
  // whenever the view is resized or changes font.
  RingCentre(const QString& text, QPieSeries* series, QChartView* view)
      : QLabel(view), text_(text), series_(series), view_(view) {
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignCenter);
    // Mouse events pass through to the chart, so hovering the ring still reaches the slices under
    // the label.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    view->installEventFilter(this);
    fit();
  }
  // The width the text may take: most of the hole's width, the two lines sitting about its middle.
  int room() const {
    // Example: a 400 × 170 view with pie size 0.9 gives a ring of 153 px; the 0.55 hole is 84.15
    // px, and 85 % of that gives a room of 71 px. The result is never below 1, so a view of zero
    // size still gives a usable width.
    const qreal ring = std::min(view_->width(), view_->height()) * series_->pieSize();
    return std::max(1, int(ring * series_->holeSize() * 0.85));
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == view_ && (event->type() == QEvent::Resize || event->type() == QEvent::FontChange)) fit();
    return QLabel::eventFilter(watched, event);
  }

 private:
  // Each font size is measured against the widest line, because the lines share one font.
  void fit() {
    const int width = room();
    const QStringList lines = text_.split(QLatin1Char('\n'));
    qreal px = 15;
    auto widest = [&](qreal size) {
      const QFontMetrics m(kit::fontPx(view_->font(), size, QFont::DemiBold));
      int w = 0;
      for (const QString& line : lines) w = std::max(w, m.horizontalAdvance(line));
      return w;
    };
    while (px > 9 && widest(px) > width) px -= 1;
    const QFont f = kit::fontPx(view_->font(), px, QFont::DemiBold);
    setFont(f);
    const QFontMetrics m(f);
    QStringList shown;
    for (const QString& line : lines) shown << m.elidedText(line, Qt::ElideRight, width);
    setText(shown.join(QLatin1Char('\n')));
    // Fixing the width to the room makes the centring layout keep the text inside the hole rather
    // than spreading over the ring.
    setFixedWidth(width);
  }

  QString text_;
  QPieSeries* series_;
  QChartView* view_;
};

QChartView* chartView(QChart* chart, QWidget* parent, int height) {
  QChartView* view = makeBareChartView(chart, parent);
  view->setFixedHeight(height);
  return view;
}

// Each part is a name, a value and a colour. A non-empty `centre` adds a label in the hole;
// without it the ring stays bare, as the payment chart uses it.
QChartView* donut(const QList<std::tuple<QString, double, QColor>>& parts, QWidget* parent, const QString& centre) {
  auto* series = new QPieSeries;
  series->setPieSize(0.9);  // room in the hole for the total
  series->setHoleSize(0.55);
  for (const auto& [name, value, color] : parts) {
    // Parts of zero or less add no slice, so a share with nothing in it leaves no sliver or hover
    // target.
    if (value <= 0) continue;
    QPieSlice* s = series->append(name, value);
    s->setColor(color);
    s->setBorderColor(color);
  }
  auto* chart = new QChart;
  chart->addSeries(series);
  QChartView* view = chartView(chart, parent, 170);
  if (!centre.isEmpty()) {
    auto* label = new RingCentre(centre, series, view);
    label->setObjectName(QStringLiteral("ringCentre"));
    // The layout is set on the chart view itself, so the label stays centred over the chart at any
    // size.
    auto* l = new QVBoxLayout(view);
    l->addWidget(label, 0, Qt::AlignCenter);
  }
  return view;
}

// An empty value still adds an empty label on the right, so all rows line up the same way.
QWidget* legendRow(const QColor& color, const QString& label, const QString& value, QWidget* parent) {
  auto* w = new QWidget(parent);
  auto* l = new QHBoxLayout(w);
  l->setContentsMargins(0, 0, 0, 0);
  auto* dot = new QLabel(w);
  dot->setFixedSize(10, 10);
  // A 10 px square with a 5 px radius is drawn as a filled circle.
  dot->setStyleSheet(QStringLiteral("background: %1; border-radius: 5px").arg(color.name()));
  l->addWidget(dot);
  l->addWidget(text(label, w, 13), 1);
  l->addWidget(text(value, w, 13, QFont::DemiBold));
  return w;
}

// A card of the stat grid: title, value, subtitle, the series, the bounds and the trend.
QFrame* statCard(const QString& title, const QString& value, const QString& subtitle, const QColor& color,
                 const ReportSeries& series, const std::optional<MonthlyTrend>& trend, const ReportFigures& f,
                 QWidget* parent, QLabel** valueLabel, QLabel** trendLabel, int valuePx) {
  // The card gets no title: its own head row with icon and elided title is built just below.
  QVBoxLayout* col = nullptr;
  QFrame* frame = card(parent, QString(), &col);
  // The object name is the card's title, so the card can be found by its title.
  frame->setObjectName(title);
  auto* head = new QHBoxLayout;
  head->addWidget(new IconBadge(Glyph::BarChart, color, 26, IconBadge::Shape::Tile, frame));
  QLabel* t = elidedLabel(title, frame);
  t->setForegroundRole(QPalette::PlaceholderText);
  head->addWidget(t, 1);
  col->addLayout(head);
  *valueLabel = text(value, frame, valuePx, QFont::Bold, color);
  (*valueLabel)->setMinimumWidth(40);
  col->addWidget(*valueLabel);
  QLabel* sub = grey(subtitle, frame);
  sub->setWordWrap(true);
  col->addWidget(sub);
  auto* spark = new MiniSparkline(color, frame);
  spark->setValues(series);
  col->addWidget(spark, 1);
  auto* bounds = new QHBoxLayout;
  bounds->addWidget(grey(f.startLabel, frame, 10.5));
  bounds->addStretch(1);
  bounds->addWidget(grey(f.endLabel, frame, 10.5));
  col->addLayout(bounds);
  *trendLabel = nullptr;
  // The trend row appears only when there is a trend and it carries a percentage. Its direction
  // picks both the arrow and the colour, and the percentage is shown without its sign to one
  // decimal.
  if (trend && trend->percentChange()) {
    const bool up = trend->isIncrease();
    const QColor c = up ? kGreen : kRed;
    auto* row = new QHBoxLayout;
    row->setSpacing(4);
    row->addWidget(new IconBadge(up ? DashIcon::ArrowUp : DashIcon::ArrowDown, c, 14, IconBadge::Shape::Plain, frame));
    *trendLabel = text(QStringLiteral("Geçen döneme göre %") + Formatters::number(std::abs(*trend->percentChange()), 1),
                       frame, 11.5, QFont::Normal, c);
    (*trendLabel)->setWordWrap(true);
    (*trendLabel)->setMinimumWidth(40);
    row->addWidget(*trendLabel, 1);
    col->addLayout(row);
  }
  return frame;
}

QWidget* rankedRow(int rank, const QString& name, const QString& detail, const QString& amount, double fraction,
                   QWidget* parent) {
  // Ranks count from 1, and colours repeat every five: rank 6 gives (6 − 1) % 5 = 0, the first
  // colour.
  const QColor color = kRankColors[(rank - 1) % 5];
  auto* w = new QWidget(parent);
  auto* l = new QGridLayout(w);
  l->setContentsMargins(0, 4, 0, 4);
  auto* badge = new QLabel(Formatters::count(rank), w);
  badge->setAlignment(Qt::AlignCenter);
  badge->setFixedSize(26, 26);
  // The badge's background is the rank colour at alpha 40 of 255, with the full colour for the
  // digit.
  badge->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: 13px; font-weight: bold")
                           .arg(QColor(color.red(), color.green(), color.blue(), 40).name(QColor::HexArgb), color.name()));
  // The badge spans the name and detail rows. The bar takes row 2 across the name and amount
  // columns.
  l->addWidget(badge, 0, 0, 2, 1);
  QLabel* n = elidedLabel(name, w);
  n->setFont(kit::fontPx(n->font(), 13, QFont::DemiBold));
  l->addWidget(n, 0, 1);
  l->addWidget(text(amount, w, 13, QFont::DemiBold), 0, 2, Qt::AlignRight);
  if (!detail.isEmpty()) l->addWidget(grey(detail, w), 1, 1);
  auto* bar = new QProgressBar(w);
  bar->setRange(0, 1000);
  // The fraction is clamped to [0, 1] and scaled to the 0–1000 range. Example: 0.4567 → 457, so
  // the bar moves in tenths of a percent. Negative fractions show an empty bar.
  bar->setValue(static_cast<int>(std::round(std::clamp(fraction, 0.0, 1.0) * 1000)));
  bar->setTextVisible(false);
  bar->setFixedHeight(6);
  bar->setStyleSheet(QStringLiteral("QProgressBar { border: none; background: %1; border-radius: 3px }"
                                    "QProgressBar::chunk { background: %2; border-radius: 3px }")
                         .arg(QColor(color.red(), color.green(), color.blue(), 40).name(QColor::HexArgb), color.name()));
  l->addWidget(bar, 2, 1, 1, 2);
  l->setColumnStretch(1, 1);
  return w;
}

QWidget* centredNote(const QString& s, QWidget* parent, int height) {
  QLabel* l = grey(s, parent, 13);
  l->setAlignment(Qt::AlignCenter);
  // The least height keeps an empty card about as tall as the chart it stands in for.
  l->setMinimumHeight(height);
  return l;
}

// Reads the Highlight and Mid colours from the palette passed in; changeEvent calls this again for
// every chip when the theme changes. A checked chip gets the highlight at alpha 46 as its fill and
// the full highlight as its border.
QString chipStyle(const QPalette& pal) {
  const QColor primary = pal.color(QPalette::Highlight);
  QColor tint = primary;
  tint.setAlpha(46);
  return QStringLiteral("QPushButton { padding: 6px 14px; border-radius: 16px; border: 1px solid %1; background: transparent; }"
                        "QPushButton:checked { background: %2; border-color: %3; font-weight: bold; }")
      .arg(pal.color(QPalette::Mid).name(), tint.name(QColor::HexArgb), primary.name());
}

// The export button's side padding: its icon (or the ring while exporting) starts there.
constexpr int kExportPadding = 14;

// The theme's own primary and the colour meant to be read on it: in the dark theme the primary
// is pale, so a white label would vanish.
QString exportStyle(const QWidget* widget) {
  const theme::ColorScheme& scheme = kit::schemeOf(widget);
  const QColor primary = QColor::fromRgba(scheme.primary);
  const QColor label = QColor::fromRgba(scheme.onPrimary);
  // Arguments in order: %1 primary, %2 its label colour, %3 and %4 the same at half and 70 % alpha
  // for the disabled state, %5 the side padding. The menu arrow is hidden by giving it no image
  // and no width.
  return QStringLiteral("QToolButton { background: %1; color: %2; border: none; border-radius: 8px; padding: 0px %5px; }"
                        "QToolButton:disabled { background: %3; color: %4; }"
                        "QToolButton::menu-indicator { image: none; width: 0; }")
      .arg(primary.name(), label.name(), kit::withAlpha(primary, 0.5).name(QColor::HexArgb),
           kit::withAlpha(label, 0.7).name(QColor::HexArgb), QString::number(kExportPadding));
}

QColor exportLabel(const QWidget* widget) { return QColor::fromRgba(kit::schemeOf(widget).onPrimary); }

// Horizontal scrolling is off and the widget is resizable, so the page takes the viewport's width
// and scrolls only up and down.
QScrollArea* scrollPage(QWidget* content, QWidget* parent) {
  auto* scroll = new QScrollArea(parent);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setWidget(content);
  return scroll;
}

}  // namespace

ReportsServices reportsServicesFrom(FeatureProviders& providers, state::LivePtr<bool> amountsMasked,
                                    std::shared_ptr<const Clock> clock) {
  ReportsServices s;
  s.entries = providers.get<CustomerProviders>().allTransactionsStreamProvider();
  s.customers = providers.get<CustomerProviders>().customersStreamProvider();
  s.sales = providers.get<SaleProviders>().salesStreamProvider();
  s.products = providers.get<ProductProviders>().productsStreamProvider();
  s.expenses = providers.get<ExpenseProviders>().expensesStreamProvider();
  s.amountsMasked = std::move(amountsMasked);
  s.businessProfile = providers.get<SettingsProviders>().businessProfileStreamProvider();
  // The profile fetch reaches the providers through this raw pointer, so the providers must
  // outlive every use of `fetchProfile`.
  FeatureProviders* p = &providers;
  s.fetchProfile = [p] { return p->get<SettingsProviders>().businessProfileRepositoryProvider().fetchProfile(); };
  // With no clock, the system's local time is used.
  s.now = [clock] { return clock ? clock->now() : QDateTime::currentDateTime(); };
  return s;
}

ReportsScreen::ReportsScreen(ReportsServices services, QWidget* parent)
    : QWidget(parent), services_(std::move(services)), selection_(state::Live<ReportSelection>::create(ReportSelection{})) {
  // Missing services get defaults here, so the rest of the screen can call `now` and read the mask
  // without checks.
  if (!services_.now) services_.now = [] { return QDateTime::currentDateTime(); };
  if (!services_.amountsMasked) services_.amountsMasked = state::Live<bool>::create(false);
  layout_ = new QVBoxLayout(this);
  layout_->setContentsMargins(0, 0, 0, 0);
  layout_->setSpacing(0);
  // The figures follow the lists and the selection, once per event-loop turn; nothing while
  // the entries have not arrived. A shop's years of records are walked on a pool thread (one
  // walk at a time, so the list cache is never shared), the lists and "now" read here.
  auto now = services_.now;
  // The first function runs where the inputs change. It reads the lists and "now" there and
  // returns the work; the second decides whether that work goes to a pool thread. The last
  // arguments are the live inputs, given in the same order as both functions' parameters.
  derived_ = state::deriveInBackground(
      [now, times = times_](const state::AsyncValue<LedgerTransactionList>& entries, const state::AsyncValue<SaleList>& sales,
                            const state::AsyncValue<ExpenseList>& expenses, const state::AsyncValue<ProductList>& products,
                            const state::AsyncValue<CustomerList>& customers,
                            const ReportSelection& sel) -> std::function<std::optional<ReportFigures>()> {
        // Without entries (loading or failed) the work yields no figures, and fill then draws no
        // tab.
        if (!entries.hasValue() || entries.hasError()) return [] { return std::optional<ReportFigures>(); };
        // Any other list that is missing or failed becomes a default-constructed list of its own
        // type.
        auto ok = [](const auto& v) { return v.hasValue() && !v.hasError() ? v.value() : std::decay_t<decltype(v.value())>(); };
        return [times, entries = entries.value(), sales = ok(sales), expenses = ok(expenses), products = ok(products),
                customers = ok(customers), sel, at = now()]() -> std::optional<ReportFigures> {
          // Passes the screen's shared list cache. The comment above explains why only one walk
          // runs at a time.
          return computeReportFigures(entries, sales, expenses, products, customers, sel, at, times.get());
        };
      },
      [](const state::AsyncValue<LedgerTransactionList>& entries, const state::AsyncValue<SaleList>& sales,
         const state::AsyncValue<ExpenseList>&, const state::AsyncValue<ProductList>&,
         const state::AsyncValue<CustomerList>&, const ReportSelection&) {
        // Only entries and sales count toward the threshold. Expenses, products and customers
        // never move the walk off the thread.
        auto size = [](const auto& v) { return v.hasValue() && !v.hasError() ? v.value().size() : 0; };
        return size(entries) + size(sales) >= state::kWalkOffThreadFrom;
      },
      services_.entries, services_.sales, services_.expenses, services_.products, services_.customers, selection_);
  // Every source just queues one fill, so several changes in one turn draw once.
  subscriptions_.push_back(derived_->subscribe([this](const auto&) { scheduleFill(); }));
  subscriptions_.push_back(services_.amountsMasked->subscribe([this](const bool&) { scheduleFill(); }));
  // The entries are watched too, so fill sees their loading, error or data state as it changes;
  // that state decides which body is built.
  subscriptions_.push_back(services_.entries->subscribe([this](const auto&) { scheduleFill(); }));
  wide_ = isWideWindow(this);
  // The figures were worked out as the derived value was made, from these lists and this
  // "now": they are not worked out again.
  if (parentWidget()) {
    rebuild();
    fill();
  } else {
    // A page built before it is placed learns its width only then: building it now would
    // build it twice (narrow, then wide). It is built once shown and drawn next turn.
    scheduleFill();
  }
}

// Subscriptions are dropped first, so no callback reaches the screen while the rest of it is torn
// down.
ReportsScreen::~ReportsScreen() { subscriptions_.clear(); }

void ReportsScreen::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Rebuilds only when a built screen crosses the wide/narrow line. Other resizes are left to the
  // layouts.
  if (builtState_ && isWideWindow(this) != wide_) {
    rebuild();
    fill();
  }
}

void ReportsScreen::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // On first show only the shell is built; the fill already queued by the constructor draws the
  // figures.
  if (!builtState_) return rebuild();  // its figures are drawn on the turn asked for
  if (isWideWindow(this) != wide_) {
    rebuild();
    fill();
  }
}

void ReportsScreen::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() != QEvent::PaletteChange) return;
  // Colours are read again from the new theme, never kept from the one the bar was built in.
  if (exportButton_) {
    exportButton_->setStyleSheet(exportStyle(this));
    // While exporting, the icon is a blank that holds the ring's place, so it is not replaced
    // here.
    if (!exporting_) exportButton_->setIcon(glyphIcon(Glyph::Share, exportLabel(this)));
  }
  if (exportRing_) exportRing_->setColor(exportLabel(this));
  if (rangeButton_) rangeButton_->setIcon(glyphIcon(Glyph::DateRange, kit::colorsOf(this).neutralText));
  if (clearButton_) clearButton_->setIcon(glyphIcon(Glyph::Close, kit::colorsOf(this).neutralText));
  // Chips take their colours from the palette, so their style is made again for the new one.
  for (auto& [period, chip] : chips_) chip->setStyleSheet(chipStyle(palette()));
  // Cards and charts take their colours as they are built, so a built body is drawn again.
  if (builtState_) scheduleFill();
}

void ReportsScreen::scheduleFill() {
  // Only one fill is ever queued. Later requests in the same turn ride on it.
  if (fillQueued_) return;
  fillQueued_ = true;
  QPointer<ReportsScreen> self(this);
  QTimer::singleShot(0, this, [self] {
    // fill clears the flag itself, so a fill run directly in between turns this queued one into
    // nothing.
    if (!self || !self->fillQueued_) return;  // filled already since it was asked for
    self->fill();
  });
}

// Works out and draws everything at once on this thread: chartsNow_ holds only for this one fill,
// so each chart and tab page is placed at once rather than in later turns.
void ReportsScreen::refreshNow() {
  computeNow();
  chartsNow_ = true;
  fill();
  chartsNow_ = false;
}

void ReportsScreen::addChart(QVBoxLayout* column, QWidget* parent, int height, std::function<QWidget*(QWidget*)> make) {
  // With chartsNow_ set, the chart is built straight into the column and nothing is queued.
  if (chartsNow_) {
    column->addWidget(make(parent));
    return;
  }
  // A chart costs a tab most of its drawing: it takes its place now and is drawn in a turn of
  // its own, one chart a turn, so the figures show without waiting for it.
  auto* slot = new QWidget(parent);
  // The empty slot keeps the chart's height, so the page does not jump when the chart arrives.
  slot->setFixedHeight(height);
  auto* l = new QVBoxLayout(slot);
  l->setContentsMargins(0, 0, 0, 0);
  column->addWidget(slot);
  pendingCharts_.push_back({slot, std::move(make)});
  // Only the first queued chart starts the chain; drawNextChart keeps it going until the queue is
  // empty.
  if (pendingCharts_.size() == 1) drawNextChart();
}

void ReportsScreen::drawNextChart() {
  // Each pass draws at most one chart and then queues itself again, so other events run between
  // charts.
  runAfterQueuedEvents(this, [this] {
    while (!pendingCharts_.empty()) {
      auto [slot, make] = std::move(pendingCharts_.front());
      pendingCharts_.erase(pendingCharts_.begin());
      if (!slot) continue;  // its page was drawn again meanwhile
      slot->layout()->addWidget(make(slot));
      break;
    }
    // More charts are waiting, so the next pass is queued.
    if (!pendingCharts_.empty()) drawNextChart();
  });
}

void ReportsScreen::computeNow() {
  const auto& e = services_.entries->get();
  std::optional<ReportFigures> f;
  // A cache of its own: the screen's may be in use by a walk on a pool thread.
  ReportListCache cache;
  // With no entries, `f` stays empty and the screen shows no figures.
  if (e.hasValue() && !e.hasError())
    f = computeReportFigures(e.value(), listOrEmpty(services_.sales), listOrEmpty(services_.expenses),
                             listOrEmpty(services_.products), listOrEmpty(services_.customers), selection_->get(),
                             services_.now(), &cache);
  derived_->set(f);
}

void ReportsScreen::selectPeriod(ReportPeriod period) {
  ReportSelection s = selection_->get();
  s.period = period;
  // Picking a chip drops any custom range, so the chip's own bounds apply.
  s.range.reset();
  selection_->set(s);
}

void ReportsScreen::setRange(std::optional<ReportDateRange> range) {
  ReportSelection s = selection_->get();
  // Keeps the period, so clearing the range brings back the chip chosen before it.
  s.range = range;
  selection_->set(s);
}

void ReportsScreen::setCompare(bool on) {
  ReportSelection s = selection_->get();
  s.compare = on;
  selection_->set(s);
}

void ReportsScreen::setRankBasis(RankBasis basis) {
  ReportSelection s = selection_->get();
  s.basis = basis;
  selection_->set(s);
}

void ReportsScreen::rebuild() {
  wide_ = isWideWindow(this);
  // deleteLater, not delete, because a rebuild can run from inside an event or signal of these
  // very widgets.
  if (appBar_) appBar_->deleteLater();
  if (body_) body_->deleteLater();
  appBar_ = nullptr;
  body_ = nullptr;
  message_ = nullptr;
  tabs_ = nullptr;
  exportButton_ = nullptr;
  rangeButton_ = nullptr;
  clearButton_ = nullptr;
  compare_ = nullptr;
  chips_.clear();
  while (QLayoutItem* item = layout_->takeAt(0)) delete item;
  if (!wide_) {
    // The app bar and its menu button appear only in the narrow layout. The wide one shows a page
    // header inside the body instead.
    appBar_ = new AppBar(QStringLiteral("Raporlar"), new AppMenuButton(this), {}, this);
    layout_->addWidget(appBar_);
  }
  const auto& entries = services_.entries->get();
  // The state the body was built for. fill compares it with the entries' current state to decide
  // whether a rebuild is due.
  builtState_ = entries.hasError() ? BodyState::Error : entries.hasValue() ? BodyState::Data : BodyState::Loading;
  body_ = new QWidget(this);
  auto* column = new QVBoxLayout(body_);
  if (*builtState_ != BodyState::Data) {
    if (*builtState_ == BodyState::Error) {
      message_ = plainLabel(QStringLiteral("Bir hata oluştu: ") + entries.error(), body_);
      message_->setAlignment(Qt::AlignCenter);
      message_->setWordWrap(true);
      column->addWidget(message_, 1);
    } else {
      column->addWidget(new CircularProgressIndicator(36, 4, body_), 0, Qt::AlignCenter);
    }
    layout_->addWidget(body_, 1);
    return;
  }
  // Example: in the narrow layout the top margin is 16 − 4 = 12, and the filter bar's 4 px ring
  // room brings its controls back to 16.
  column->setContentsMargins(16, wide_ ? 16 : 16 - kRingRoom, 16, 0);
  column->setSpacing(0);
  if (wide_) {
    column->addWidget(new PageHeaderBar(QStringLiteral("Raporlar"),
                                        QStringLiteral("İşletmenizin performansını ve gelişimini takip edin."), {}, body_));
    column->addSpacing(16 - kRingRoom);
  }
  // The bar keeps room for the keyboard's ring around its controls; the gaps around it give
  // that room back, so the controls stand where they would without it.
  column->addWidget(buildFilterBar(body_));
  column->addSpacing(8 - kRingRoom);
  tabs_ = new QTabWidget(body_);
  tabs_->setDocumentMode(true);
  tabs_->setUsesScrollButtons(true);
  // The pages start empty; fillTab puts a built page into each scroll area.
  tabs_->addTab(scrollPage(new QWidget, tabs_), QStringLiteral("Genel Bakış"));
  tabs_->addTab(scrollPage(new QWidget, tabs_), QStringLiteral("Satış"));
  tabs_->addTab(scrollPage(new QWidget, tabs_), QStringLiteral("Ürün && Stok"));
  // Every tab starts stale, so each is built the first time it is opened.
  staleTabs_.fill(true);
  // Opening a tab builds its page only if the figures changed since it was last built; an open
  // that is already current does nothing.
  connect(tabs_, &QTabWidget::currentChanged, this, [this](int index) {
    if (index >= 0 && index < int(staleTabs_.size()) && staleTabs_[std::size_t(index)]) fillTab(index);
  });
  column->addWidget(tabs_, 1);
  layout_->addWidget(body_, 1);
}

QWidget* ReportsScreen::buildFilterBar(QWidget* parent) {
  auto* bar = new QWidget(parent);
  auto* chipsBox = new QWidget(bar);
  auto* chipsRow = new QHBoxLayout(chipsBox);
  // Room for the keyboard's ring around a chip: it is drawn in the chips' row and cut where
  // the row ends. The controls are made in reading order, which the window's Tab order follows.
  chipsRow->setContentsMargins(kRingRoom, kRingRoom, kRingRoom, kRingRoom);
  chipsRow->setSpacing(8);
  QPointer<ReportsScreen> self(this);
  for (ReportPeriod p : kReportPeriods) {
    auto* chip = new QPushButton(label(p), chipsBox);
    chip->setCheckable(true);
    chip->setCursor(Qt::PointingHandCursor);
    chip->setProperty("chip", true);
    chip->setStyleSheet(chipStyle(palette()));
    // Each chip holds its own period by value. The guarded pointer stops a late click from
    // reaching a destroyed screen.
    QObject::connect(chip, &QPushButton::clicked, this, [self, p] {
      if (self) self->selectPeriod(p);
    });
    chipsRow->addWidget(chip);
    chips_.push_back({p, chip});
  }
  // The switch and the buttons wrap among themselves when the width does not hold them.
  auto* controls = new QWidget(bar);
  auto* controlsRow = new FlowLayout(controls, 8, 8);
  controlsRow->setContentsMargins(kRingRoom, kRingRoom, kRingRoom, kRingRoom);
  // The header's controls stand one height: the switch's row, the range, its clearing and the
  // export.
  auto* compareRow = new QWidget(controls);
  compareRow->setFixedHeight(kHeaderControlHeight);
  auto* compareLayout = new QHBoxLayout(compareRow);
  compareLayout->setContentsMargins(kRingRoom, 0, 4, 0);
  compareLayout->setSpacing(8);
  compare_ = new KitSwitch(compareRow);
  compare_->setObjectName(QStringLiteral("compareSwitch"));
  compare_->setAccessibleName(QStringLiteral("Önceki dönemle karşılaştır"));
  // fill sets the switch under a signal blocker, so only the user's changes reach the selection.
  QObject::connect(compare_, &QCheckBox::toggled, this, [self](bool on) {
    if (self) self->setCompare(on);
  });
  compareLayout->addWidget(compare_);
  auto* compareLabel = new ClickableLabel(QStringLiteral("Önceki dönemle karşılaştır"), compareRow);
  // Clicking the caption toggles the switch, which raises the same toggled signal as clicking the
  // switch.
  compareLabel->onClick = [self] {
    if (self && self->compare_) self->compare_->toggle();
  };
  compareLayout->addWidget(compareLabel);
  controlsRow->addWidget(compareRow);
  rangeButton_ = new QPushButton(controls);
  rangeButton_->setObjectName(QStringLiteral("reportRangeButton"));
  rangeButton_->setFixedHeight(kHeaderControlHeight);
  rangeButton_->setStyleSheet(QStringLiteral("QPushButton { padding: 0px 14px; font-size: 14px; border-radius: 8px; }"));
  rangeButton_->setIcon(glyphIcon(Glyph::DateRange, kit::colorsOf(this).neutralText));
  QObject::connect(rangeButton_, &QPushButton::clicked, this, [self] {
    if (self) self->pickDateRange();
  });
  controlsRow->addWidget(rangeButton_);
  clearButton_ = new QToolButton(controls);
  // Square, as tall as the other header controls. fill shows it only while a custom range is set.
  clearButton_->setFixedSize(kHeaderControlHeight, kHeaderControlHeight);
  clearButton_->setIcon(glyphIcon(Glyph::Close, kit::colorsOf(this).neutralText));
  clearButton_->setToolTip(QStringLiteral("Tarih filtresini temizle"));
  clearButton_->setAccessibleName(QStringLiteral("Tarih filtresini temizle"));
  QObject::connect(clearButton_, &QToolButton::clicked, this, [self] {
    if (self) self->setRange(std::nullopt);
  });
  controlsRow->addWidget(clearButton_);
  exportButton_ = new QToolButton(controls);
  exportButton_->setFixedHeight(kHeaderControlHeight);
  exportButton_->setText(QStringLiteral("Raporu Dışa Aktar"));
  exportButton_->setIcon(glyphIcon(Glyph::Share, exportLabel(this)));
  exportButton_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  exportButton_->setPopupMode(QToolButton::InstantPopup);
  auto* menu = new QMenu(exportButton_);
  // The data values name each action, so the menu items can be found by what they export.
  menu->addAction(QStringLiteral("PDF olarak indir"), this, [self] {
    if (self) self->exportPdf();
  })->setData(QStringLiteral("pdf"));
  menu->addAction(QStringLiteral("Excel olarak indir"), this, [self] {
    if (self) self->exportExcel();
  })->setData(QStringLiteral("excel"));
  exportButton_->setMenu(menu);
  exportButton_->setStyleSheet(exportStyle(this));
  controlsRow->addWidget(exportButton_);

  // Chips at the left and the controls at the right of one row while the bar holds both whole;
  // else the controls go under the chips.
  auto* l = new QBoxLayout(QBoxLayout::LeftToRight, bar);
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(8);
  l->addWidget(chipsBox, 0, Qt::AlignLeft);
  l->addStretch(1);
  l->addWidget(controls);
  // Example: chips 380 px wide and controls 520 px need a bar of at least 380 + 16 + 520 = 916 px
  // to share one row. Below that, the controls go under the chips.
  new BoxDirectionByWidth(bar, l, [chipsBox, controls](int width) {
    return width >= chipsBox->sizeHint().width() + 16 + controls->sizeHint().width();
  });
  return bar;
}

QDialog* ReportsScreen::pickDateRange() {
  const QDate today = services_.now().date();
  // A framed popup under its button, closed by a click outside, like a drop-down.
  auto* dialog = new QDialog(this, Qt::Popup | Qt::FramelessWindowHint);
  dialog->setObjectName(QStringLiteral("reportRangePopup"));
  dialog->setWindowTitle(QStringLiteral("Tarih Aralığı"));
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  const kit::KitColors colors = kit::colorsOf(this);
  dialog->setStyleSheet(QStringLiteral("QDialog#reportRangePopup { background: %1; border: 1px solid %2; }")
                            .arg(colors.surface.name(), QColor::fromRgba(colors.scheme->outline).name()));
  auto* l = new QVBoxLayout(dialog);
  l->setContentsMargins(12, 12, 12, 12);
  CompactRangeCalendar::Options options;
  // Days can be picked from 1 January five years before today's year up to tomorrow.
  options.firstDate = QDate(today.year() - 5, 1, 1);
  options.lastDate = today.addDays(1);
  std::optional<DateRange> initial;
  // Opens on the range already chosen, if there is one.
  if (const auto& r = selection_->get().range) initial = DateRange{r->first, r->last};
  QPointer<ReportsScreen> self(this);
  // The dialog deletes itself on close, so the callbacks check this guard before closing it.
  QPointer<QDialog> guard(dialog);
  auto* calendar = new CompactRangeCalendar(
      initial,
      [self, guard](DateRange r) {
        if (self) self->setRange(ReportDateRange{r.start, r.end});
        if (guard) guard->accept();
      },
      [self, guard] {
        if (self) self->setRange(std::nullopt);
        if (guard) guard->accept();
      },
      options, dialog, today);
  calendar->setObjectName(QStringLiteral("reportRangeCalendar"));
  l->addWidget(calendar);
  dialog->adjustSize();
  // Sized first, then placed under the range button and kept on its screen; without the button, it
  // is placed under the screen itself.
  dialog->move(popupPlace(rangeButton_ ? static_cast<QWidget*>(rangeButton_) : this, dialog->size()));
  dialog->open();
  calendar->focusDateField();
  return dialog;
}

void ReportsScreen::fill() {
  // Cleared first, so a fill queued before this one finds nothing left to do.
  fillQueued_ = false;
  const auto& entries = services_.entries->get();
  const BodyState state = entries.hasError() ? BodyState::Error : entries.hasValue() ? BodyState::Data : BodyState::Loading;
  // A missing body, or an entries state different from the one built, means the body is rebuilt
  // before drawing.
  if (!builtState_ || state != *builtState_) rebuild();
  const ReportSelection& sel = selection_->get();
  const std::optional<ReportFigures>& f = derived_->get();
  // Kept apart from the derived value: lazy tabs and exports read this copy, so they always match
  // what the screen shows.
  shownFigures_ = f;
  // In loading or error states, or with no figures yet, only the body message or ring stays.
  if (state != BodyState::Data || !f || !tabs_) return;

  // A chip is checked only while no custom range is set and it names the chosen period.
  for (auto& [p, chip] : chips_) chip->setChecked(!sel.range && sel.period == p);
  if (compare_) {
    // Blocks the toggled signal, so setting the switch from the selection does not write the
    // selection back.
    const QSignalBlocker block(compare_);
    compare_->setChecked(sel.compare);
  }
  rangeButton_->setText(rangeButtonText());
  clearButton_->setVisible(sel.range.has_value());
  exportButton_->setEnabled(!exporting_);

  // A period switch draws only the tab in front: the other two are drawn when opened.
  staleTabs_.fill(true);
  fillTab(std::max(0, tabs_->currentIndex()));
}

void ReportsScreen::fillTab(int index) {
  auto* scroll = tabs_ ? qobject_cast<QScrollArea*>(tabs_->widget(index)) : nullptr;
  // With no scroll area (no tabs) or no figures there is nothing to build.
  if (!scroll || !shownFigures_) return;
  const ReportFigures& f = *shownFigures_;
  const bool masked = services_.amountsMasked->get();
  // Only the overview page fills statLabels_, so only its rebuild clears them.
  if (index == 0) statLabels_.clear();
  QWidget* page = index == 0 ? buildOverview(f, masked) : index == 1 ? buildSales(f, masked) : buildProducts(f, masked);
  staleTabs_[std::size_t(index)] = false;
  QPointer<QWidget>& coming = comingPages_[std::size_t(index)];
  // A page built from older figures that never made it on screen is dropped, so only the newest
  // waits.
  if (coming) coming->deleteLater();  // built from older figures, never shown
  coming = nullptr;
  const auto show = [scroll, page] {
    // The old page may be the sender of what asked for this (its rank choice): it goes next turn.
    if (QWidget* old = scroll->takeWidget()) old->deleteLater();
    scroll->setWidget(page);
  };
  // With chartsNow_ set, the page replaces the old one at once.
  if (chartsNow_) return show();
  // Built and given its place (hidden) on this turn, laid out and shown on the next: a tab's
  // page is too much for one turn.
  page->setParent(scroll->viewport());
  page->hide();
  coming = page;
  QPointer<QScrollArea> guard(scroll);
  runAfterQueuedEvents(this, [this, guard, page, index, show] {
    // Gives up if the scroll area is gone, or if a later fillTab has put another page in its
    // place.
    if (!guard || comingPages_[std::size_t(index)] != page) return;
    comingPages_[std::size_t(index)] = nullptr;
    show();
  });
}

QString ReportsScreen::rangeButtonText() const {
  const auto& r = selection_->get().range;
  if (!r) return QStringLiteral("Tarih Aralığı");
  const QString fmt = QStringLiteral("dd.MM.yyyy");
  // Example: a range over the 3rd to the 9th of a month shows both days as dd.MM.yyyy, joined by "
  // - ".
  return r->first.toString(fmt) + QStringLiteral(" - ") + r->last.toString(fmt);
}

bool ReportsScreen::chipSelected(ReportPeriod period) const {
  for (const auto& [p, chip] : chips_)
    if (p == period) return chip->isChecked();
  return false;
}

// Reads the hidden flag, not visibility, so the answer holds even while the screen itself is not
// shown.
bool ReportsScreen::clearButtonShown() const { return clearButton_ && !clearButton_->isHidden(); }

QString ReportsScreen::bodyMessage() const { return message_ ? message_->text() : QString(); }

// Looks the card up by its title among those the overview recorded on its last build; unknown
// titles give empty text.
QString ReportsScreen::statValue(const QString& title) const {
  for (const auto& [t, labels] : statLabels_)
    if (t == title) return labels.first->text();
  return {};
}

QString ReportsScreen::statTrend(const QString& title) const {
  for (const auto& [t, labels] : statLabels_)
    if (t == title) return labels.second ? labels.second->text() : QString();
  return {};
}

// The bar fractions of the overview's top-products card, in rank order, from its last build.
QList<double> ReportsScreen::topProductFractions() const { return fractions_; }

// Collects label texts from every tab page, including pages not in front.
QStringList ReportsScreen::visibleTexts() const {
  QStringList out;
  if (!tabs_) return out;
  for (int i = 0; i < tabs_->count(); ++i)
    for (const QLabel* l : tabs_->widget(i)->findChildren<QLabel*>()) out << l->text();
  return out;
}

QWidget* ReportsScreen::topProductsCard(const ReportFigures& f, bool masked, QWidget* parent, bool record) {
  // Made without a parent: card places it in the title row, and the layout reparents it there.
  auto* basis = new QComboBox;
  basis->addItem(label(RankBasis::quantity));
  basis->addItem(label(RankBasis::revenue));
  const RankBasis current = selection_->get().basis;
  basis->setCurrentIndex(current == RankBasis::quantity ? 0 : 1);
  QPointer<ReportsScreen> self(this);
  // activated fires only on the user's choice, so the setCurrentIndex call above does not change
  // the selection.
  QObject::connect(basis, &QComboBox::activated, this, [self](int i) {
    if (self) self->setRankBasis(i == 0 ? RankBasis::quantity : RankBasis::revenue);
  });
  QVBoxLayout* col = nullptr;
  QFrame* frame = card(parent, QStringLiteral("En Çok Satan Ürünler"), &col, basis);
  // Only the overview's card records fractions. The product tab's copy of the card leaves
  // fractions_ as the overview left it.
  if (record) fractions_.clear();
  if (f.topProducts.isEmpty()) {
    col->addWidget(grey(QStringLiteral("Bu dönemde satış kaydı yok"), frame, 13));
    return frame;
  }
  auto valueOf = [current](const ReportProductAgg& a) { return current == RankBasis::quantity ? a.quantity : a.revenue; };
  // Bars are measured against the first product, which heads the list. Example: quantities 40, 25,
  // 10 give fractions 1, 0.625 and 0.25; a first value below 1 counts as 1.
  const double m = std::max(1.0, valueOf(f.topProducts.first()));
  int rank = 0;
  for (const ReportProductAgg& a : f.topProducts) {
    if (rank > 0) {
      auto* line = new QFrame(frame);
      line->setFrameShape(QFrame::HLine);
      line->setFrameShadow(QFrame::Plain);
      line->setForegroundRole(QPalette::Mid);
      col->addWidget(line);
    }
    ++rank;
    const double fraction = std::clamp(valueOf(a) / m, 0.0, 1.0);
    if (record) fractions_.append(fraction);
    QString name = a.name;
    // The category follows the name only when the product list knew the id and the category is not
    // empty.
    if (a.category && !a.category->isEmpty()) name += QStringLiteral(" · ") + *a.category;
    col->addWidget(rankedRow(rank, name, quantityText(a.quantity) + QLatin1Char(' ') + a.unit,
                             maskedCurrency(masked, a.revenue), fraction, frame));
  }
  return frame;
}

QWidget* ReportsScreen::buildOverview(const ReportFigures& f, bool masked) {
  auto* page = new QWidget;
  auto* col = new QVBoxLayout(page);
  col->setContentsMargins(16, 16, 16, 16);
  col->setSpacing(12);
  // At most four (wide) or two columns, fewer when a card would cut its title or figure.
  auto* grid = new ReflowGrid(statColumns(), 12, page, [](const QWidget* card) {
    int widest = 0;
    for (const QLabel* l : card->findChildren<QLabel*>())
      if (!l->wordWrap()) widest = std::max(widest, l->sizeHint().width());
    return widest + 2 * 16 + 40;  // the card's padding and the title's icon
  });
  const QColor primary = palette().color(QPalette::Highlight);
  struct Def {
    QString title, value, subtitle;
    QColor color;
    // Both the series and the trend are held by reference into `f`, which outlives the defs table.
    const ReportSeries& series;
    const std::optional<MonthlyTrend>& trend;
  };
  const Def defs[] = {
      {QStringLiteral("Toplam Veresiye"), maskedCurrency(masked, f.totalDebt), Formatters::count(f.debtorCount) + QStringLiteral(" müşteriden"),
       kRed, f.debtSeries, f.debtTrend},
      {QStringLiteral("Toplam Tahsilat"), maskedCurrency(masked, f.totalCollection),
       Formatters::count(f.collectionCount) + QStringLiteral(" tahsilat"), kGreen, f.collectionSeries, f.collectionTrend},
      {QStringLiteral("Net Değişim"), maskedCurrency(masked, f.netChange),
       f.netChange >= 0 ? QStringLiteral("Kazanç") : QStringLiteral("Kayıp"), f.netChange >= 0 ? kOrange : kGreen,
       f.netChangeSeries, f.netChangeTrend},
      {QStringLiteral("İşlem Sayısı"), Formatters::count(f.transactionCount), QStringLiteral("Toplam işlem"), primary,
       f.countSeries, f.countTrend},
      {QStringLiteral("Net Kâr"), maskedCurrency(masked, f.netProfit),
       f.netProfit >= 0 ? QStringLiteral("Satış + Tahsilat - Gider") : QStringLiteral("Giderler gelirden fazla"),
       f.netProfit >= 0 ? kGreen : kRed, f.profitSeries, f.profitTrend},
  };
  const int columns = statColumns();
  // Example: a 1200 px window with four columns: (1200 − 32 − 36) ÷ 4 = 283 px per card. The width
  // never counts as less than 160.
  const int cardWidth = std::max(160, ((wide_ ? window()->width() : window()->width()) - 32 - 12 * (columns - 1)) / columns);
  for (const Def& d : defs) {
    QLabel* value = nullptr;
    QLabel* trend = nullptr;
    QFrame* c = statCard(d.title, d.value, d.subtitle, d.color, d.series, d.trend, f, page, &value, &trend, wide_ ? 20 : 16);
    // Wide cards keep a proportion: a 283 px card stands at least 148 px tall.
    if (wide_) c->setMinimumHeight(static_cast<int>(cardWidth / 1.9));
    // Value and trend labels are kept by title for statValue and statTrend.
    statLabels_.push_back({d.title, {value, trend}});
    grid->addTile(c);
  }
  col->addWidget(grid);
  col->addWidget(topProductsCard(f, masked, page, true));

  // Receivables against collections.
  QVBoxLayout* dcol = nullptr;
  QFrame* donutCard = card(page, QStringLiteral("Tahsilat - Veresiye Karşılaştırması"), &dcol);
  // With neither receivables nor collections there is nothing to split, so a note replaces the
  // ring.
  if (f.totalReceivables + f.totalCollection == 0) {
    dcol->addWidget(centredNote(QStringLiteral("Veri yok"), donutCard, 120));
  } else {
    const QList<std::tuple<QString, double, QColor>> parts{{QStringLiteral("Kalan Veresiye"), f.totalReceivables, kRed},
                                                           {QStringLiteral("Tahsilat"), f.totalCollection, kTeal}};
    const QString centre = QStringLiteral("Toplam\n") + maskedCurrency(masked, f.totalReceivables + f.totalCollection);
    // The parts and the centre text are copied into the maker, because the chart may be built a
    // turn later.
    addChart(dcol, donutCard, 170, [parts, centre](QWidget* parent) { return donut(parts, parent, centre); });
    dcol->addWidget(legendRow(kRed, QStringLiteral("Kalan Veresiye"), maskedCurrency(masked, f.totalReceivables), donutCard));
    dcol->addWidget(legendRow(kTeal, QStringLiteral("Tahsilat"), maskedCurrency(masked, f.totalCollection), donutCard));
  }
  dcol->addStretch(1);

  // The month's running net change.
  QVBoxLayout* mcol = nullptr;
  QFrame* monthly = card(page, QStringLiteral("Aylık Net Değişim"), &mcol);
  // With amounts masked, the chart is not drawn at all, since its shape would give the amounts
  // away.
  if (masked) {
    mcol->addWidget(centredNote(QStringLiteral("₺ ••••"), monthly, 180));
  } else if (f.monthlyNetChange.size() < 2) {
    mcol->addWidget(centredNote(QStringLiteral("Bu ay için yeterli veri yok"), monthly, 180));
  } else {
    addChart(mcol, monthly, 180, [points = f.monthlyNetChange](QWidget* parent) -> QWidget* {
    const NetChangeAxes axes = netChangeAxes(points);
    auto* upper = new QLineSeries;
    auto* lower = new QLineSeries;
    for (const QPointF& p : points) {
      upper->append(p);
      // The area's lower edge runs along the axis floor, so the fill reaches the bottom of the
      // chart.
      lower->append(p.x(), axes.yMin);
    }
    auto* area = new QAreaSeries(upper, lower);
    QColor fill = kTeal;
    fill.setAlpha(40);
    area->setBrush(fill);
    area->setPen(QPen(kTeal, 2.5));
    auto* chart = new QChart;
    chart->addSeries(area);
    auto* x = new QCategoryAxis;
    x->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    // A category must end after the axis's start value: the first label (at 0) would be dropped.
    x->setStartValue(-1);
    for (const auto& [at, text] : axes.xLabels) x->append(text, at);
    // Half a day of room on the left: a label on the very edge (the 1st) is not drawn.
    x->setRange(-0.5, axes.xMax);
    x->setGridLineVisible(false);
    x->setLineVisible(false);
    auto* y = new QValueAxis;
    y->setRange(axes.yMin, axes.yMax);
    y->setTickCount(axes.yTickCount);
    y->setLabelsVisible(false);
    y->setLineVisible(false);
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    area->attachAxis(x);
    area->attachAxis(y);
    QChartView* view = chartView(chart, parent, 180);
    view->setObjectName(QStringLiteral("monthlyNetChangeChart"));
    // Hovering the line shows the value of the nearest day.
    QObject::connect(area, &QAreaSeries::hovered, view, [view, points](const QPointF& at, bool over) {
      const QString text = over ? netChangeTooltip(points, at.x()) : QString();
      if (text.isEmpty()) QToolTip::hideText();
      else QToolTip::showText(QCursor::pos(), text, view);
    });
    return view;
    });
  }
  mcol->addStretch(1);

  // Shortcuts to the owner's lists.
  QVBoxLayout* scol = nullptr;
  QFrame* shortcuts = card(page, QStringLiteral("Rapor Kısayolları"), &scol);
  auto* sgrid = new QGridLayout;
  sgrid->setSpacing(8);
  struct Shortcut {
    QString label;
    QColor color;
    Glyph glyph;
    QString route;
  };
  const Shortcut sc[] = {{QStringLiteral("Satış Raporu"), kBlue, Glyph::ShoppingCart, QStringLiteral("/sales")},
                         {QStringLiteral("Tahsilat Raporu"), kTeal, Glyph::Payments, QStringLiteral("/collections")},
                         {QStringLiteral("Veresiye Raporu"), kRed, Glyph::Receipt, QStringLiteral("/transactions")},
                         {QStringLiteral("Ürün Raporu"), QColor(0x8E, 0x24, 0xAA), Glyph::Inventory, QStringLiteral("/products")}};
  int k = 0;
  for (const Shortcut& s : sc) {
    auto* b = new QToolButton(shortcuts);
    b->setText(s.label);
    b->setIcon(glyphIcon(s.glyph, s.color));
    b->setIconSize(QSize(24, 24));
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    b->setMinimumHeight(64);
    const QString route = s.route;
    auto push = services_.push;
    // The navigation callback and the route are copied, so the button does not reach back into the
    // screen; without a callback, the click does nothing.
    QObject::connect(b, &QToolButton::clicked, b, [push, route] {
      if (push) push(route);
    });
    // Two per row: shortcut k goes to row k / 2 and column k % 2, so the third (k = 2) starts the
    // second row.
    sgrid->addWidget(b, k / 2, k % 2);
    ++k;
  }
  scol->addLayout(sgrid);
  scol->addStretch(1);

  if (wide_) {
    col->addWidget(rowWhileRoom(page, {{donutCard, 1}, {monthly, 2}, {shortcuts, 1}}));
  } else {
    col->addWidget(donutCard);
    col->addWidget(monthly);
    col->addWidget(shortcuts);
  }
  col->addStretch(1);
  return page;
}

QWidget* ReportsScreen::buildSales(const ReportFigures& f, bool masked) {
  auto* page = new QWidget;
  auto* col = new QVBoxLayout(page);
  col->setContentsMargins(16, 16, 16, 16);
  col->setSpacing(12);

  QVBoxLayout* tcol = nullptr;
  QFrame* trend = card(page, QStringLiteral("Satış & Tahsilat"), &tcol);
  auto* legend = new QHBoxLayout;
  legend->addWidget(legendRow(kSalesBlue, QStringLiteral("Satış"), QString(), trend));
  legend->addWidget(legendRow(kTeal, QStringLiteral("Tahsilat"), QString(), trend));
  legend->addStretch(1);
  tcol->addLayout(legend);
  {
    // Low and high are taken over both series together, so the two lines share one y axis and can
    // be compared.
    double lo = 0, hi = 0;
    bool first = true;
    for (const auto* s : {&f.salesSeries, &f.collectionSeries})
      for (double v : *s) {
        lo = first ? v : std::min(lo, v);
        hi = first ? v : std::max(hi, v);
        first = false;
      }
    double span = hi - lo;
    // Example: all values 0 gives a span under 1, so 100 is used and the axis runs from −15 to 15;
    // otherwise 15 % of the span is added above and below.
    if (std::abs(span) < 1) span = 100;
    addChart(tcol, trend, 200, [sales = f.salesSeries, collections = f.collectionSeries, lo, hi, span](QWidget* parent) {
    auto* chart = new QChart;
    auto* x = new QValueAxis;
    // At least 1, so a series of one bucket still has a valid range.
    x->setRange(0, std::max<qsizetype>(1, sales.size() - 1));
    x->setVisible(false);
    auto* y = new QValueAxis;
    y->setRange(lo - span * 0.15, hi + span * 0.15);
    y->setLabelsVisible(false);
    y->setLineVisible(false);
    y->setGridLineColor(QColor(0x9E, 0x9E, 0x9E, 60));
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    for (const auto& [series, color] : {std::pair{&sales, kSalesBlue}, std::pair{&collections, kTeal}}) {
      auto* line = new QLineSeries;
      for (qsizetype i = 0; i < series->size(); ++i) line->append(static_cast<double>(i), (*series)[i]);
      line->setPen(QPen(color, 2.5));
      chart->addSeries(line);
      line->attachAxis(x);
      line->attachAxis(y);
    }
    return chartView(chart, parent, 200);
    });
  }
  auto* bounds = new QHBoxLayout;
  bounds->addWidget(grey(f.startLabel, trend, 11));
  bounds->addStretch(1);
  bounds->addWidget(grey(f.endLabel, trend, 11));
  tcol->addLayout(bounds);
  col->addWidget(trend);

  QVBoxLayout* pcol = nullptr;
  QFrame* payments = card(page, QStringLiteral("Ödeme Dağılımı"), &pcol);
  double sum = 0;
  for (const auto& [m, v] : f.paymentBreakdown) sum += v;
  // A breakdown summing to zero (none, or all zero) shows a note instead of an empty ring.
  if (sum == 0) {
    pcol->addWidget(centredNote(QStringLiteral("Veri yok"), payments, 120));
  } else {
    auto parts = f.paymentBreakdown;
    // Methods with nothing taken in are dropped, so they get neither a slice nor a legend row.
    parts.erase(std::remove_if(parts.begin(), parts.end(), [](const auto& p) { return p.second <= 0; }), parts.end());
    // Largest first. A stable sort keeps the first-met order among equal totals.
    std::stable_sort(parts.begin(), parts.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    QList<std::tuple<QString, double, QColor>> slices;
    for (const auto& [m, v] : parts) slices.append({label(m), v, methodColor(m)});
    addChart(pcol, payments, 170, [slices](QWidget* parent) { return donut(slices, parent, QString()); });
    for (const auto& [m, v] : parts) pcol->addWidget(legendRow(methodColor(m), label(m), maskedCurrency(masked, v), payments));
  }
  pcol->addStretch(1);

  QVBoxLayout* hcol = nullptr;
  QFrame* hourly = card(page, QStringLiteral("Satışın Saat Dağılımı"), &hcol);
  // An empty list counts as no sales, the same as 24 zero counters.
  const int maxCount = f.salesByHour.isEmpty() ? 0 : *std::max_element(f.salesByHour.begin(), f.salesByHour.end());
  if (maxCount == 0) {
    hcol->addWidget(centredNote(QStringLiteral("Bu dönemde satış kaydı yok"), hourly, 180));
  } else {
    hcol->addWidget(new HourlySalesChart(f.salesByHour, hourly));
  }
  if (wide_) {
    col->addWidget(rowWhileRoom(page, {{payments, 1}, {hourly, 2}}));
  } else {
    col->addWidget(payments);
    col->addWidget(hourly);
  }
  col->addStretch(1);
  return page;
}

QWidget* ReportsScreen::buildProducts(const ReportFigures& f, bool masked) {
  auto* page = new QWidget;
  auto* col = new QVBoxLayout(page);
  col->setContentsMargins(16, 16, 16, 16);
  col->setSpacing(12);
  QVBoxLayout* scol = nullptr;
  // Made without a parent; card puts it in the title row, which reparents it.
  QFrame* stock = card(page, QStringLiteral("Stok Durumu"), &scol, grey(QStringLiteral("Anlık envanter"), nullptr));
  auto* tiles = new QGridLayout;
  tiles->setSpacing(8);
  struct Tile {
    QString label;
    int count;
    QColor color;
    Glyph glyph;
  };
  const Tile defs[] = {{QStringLiteral("Stok Bitti"), f.outOfStockCount, kRed, Glyph::Cancel},
                       {QStringLiteral("Kritik Seviyede"), f.criticalStockCount, kOrange, Glyph::Flag},
                       {QStringLiteral("Azaldı"), f.lowStockCount, kAmber, Glyph::ArrowDownward},
                       {QStringLiteral("Fazla Stok"), f.overstockCount, kBlue, Glyph::Inventory}};
  int i = 0;
  for (const Tile& t : defs) {
    auto* tile = new QFrame(stock);
    // By name: a bare QFrame rule would tint every label inside too (labels are frames).
    tile->setObjectName(QStringLiteral("stockTile"));
    tile->setStyleSheet(QStringLiteral("QFrame#stockTile { background: %1; border-radius: 10px }")
                            .arg(QColor(t.color.red(), t.color.green(), t.color.blue(), 30).name(QColor::HexArgb)));
    auto* tl = new QVBoxLayout(tile);
    tl->addWidget(new IconBadge(t.glyph, t.color, 24, IconBadge::Shape::Plain, tile));
    tl->addWidget(text(Formatters::count(t.count), tile, 22, QFont::Bold, t.color));
    QLabel* name = elidedLabel(t.label, tile);
    tl->addWidget(name);
    // All four tiles share one row, one per column.
    tiles->addWidget(tile, 0, i++);
  }
  scol->addLayout(tiles);
  col->addWidget(stock);

  QWidget* top = topProductsCard(f, masked, page, false);
  QVBoxLayout* pcol = nullptr;
  QFrame* profit = card(page, QStringLiteral("En Kârlı Ürünler"), &pcol);
  pcol->addWidget(grey(QStringLiteral("Sadece maliyet fiyatı girilmiş ürünler için hesaplanır."), profit, 11));
  if (f.topProfitProducts.isEmpty()) {
    pcol->addWidget(grey(QStringLiteral("Maliyet fiyatı girilmiş satılan ürün yok"), profit, 13));
  } else {
    // Bars are measured against the first row, which heads the list, and never against less than
    // 1. rankedRow clamps each fraction, so a negative profit shows an empty bar.
    const double m = std::max(1.0, f.topProfitProducts.first().value);
    // Shows at most five rows, even though the list can hold more.
    for (int r = 0; r < std::min<qsizetype>(5, f.topProfitProducts.size()); ++r) {
      const auto& row = f.topProfitProducts[r];
      pcol->addWidget(rankedRow(r + 1, row.name, QString(), maskedCurrency(masked, row.value), row.value / m, profit));
    }
  }
  pcol->addStretch(1);
  if (wide_) {
    col->addWidget(rowWhileRoom(page, {{top, 1}, {profit, 1}}));
  } else {
    col->addWidget(top);
    col->addWidget(profit);
  }
  col->addStretch(1);
  return page;
}

void ReportsScreen::setExporting(bool on) {
  exporting_ = on;
  if (exportButton_) {
    exportButton_->setEnabled(!on);
    const QSize icon = exportButton_->iconSize();
    if (on) {
      // A small white ring where the icon was; an empty icon of its size keeps the label still.
      QPixmap blank(icon * exportButton_->devicePixelRatio());
      blank.setDevicePixelRatio(exportButton_->devicePixelRatio());
      blank.fill(Qt::transparent);
      exportButton_->setIcon(QIcon(blank));
      if (!exportRing_) {
        // Made once, as a child of the button, and reused for later exports.
        exportRing_ = new CircularProgressIndicator(icon.height(), 2, exportButton_);
        exportRing_->setObjectName(QStringLiteral("exportProgress"));
        exportRing_->setAttribute(Qt::WA_TransparentForMouseEvents);
      }
      exportRing_->setColor(exportLabel(this));
      // Placed where the icon starts (the button's side padding) and centred vertically.
      exportRing_->move(kExportPadding, (exportButton_->height() - exportRing_->height()) / 2);
      exportRing_->show();
    } else {
      exportButton_->setIcon(glyphIcon(Glyph::Share, exportLabel(this)));
      if (exportRing_) exportRing_->hide();
    }
  }
}

void ReportsScreen::showError(const QString& prefix, const QString& error) {
  // Without a messenger, the error is not shown.
  if (Messenger* m = services_.messenger.currentState()) m->showSnackBar(prefix + error);
}

void ReportsScreen::exportPdf() {
  // A second export while one runs, or an export before any figures are shown, does nothing.
  if (exporting_ || !shownFigures_) return;
  setExporting(true);
  // Both the data and the time are captured now, so the document matches the screen at the moment
  // of the click.
  const ReportExportData data = reportExportData(*shownFigures_);
  const QDateTime now = services_.now();
  QPointer<ReportsScreen> self(this);
  // Let the disabled menu paint before the dialog opens.
  QTimer::singleShot(0, this, [self, data, now] {
    if (!self) return;
    try {
      BusinessProfile profile;
      const auto& current = self->services_.businessProfile ? self->services_.businessProfile->get()
                                                            : state::AsyncValue<BusinessProfile>();
      // The live profile is used if it has arrived. Otherwise it is fetched, and if that is not
      // possible an empty default profile is used.
      if (current.hasValue()) profile = current.value();
      else if (self->services_.fetchProfile) profile = self->services_.fetchProfile();
      auto fonts = std::make_shared<const pdf::Fonts>(
          self->services_.fontDir.isEmpty() ? pdf::Fonts::load() : pdf::Fonts::load(self->services_.fontDir));
      auto document = std::make_shared<const pdf::Document>(buildReportDocument(data, profile, now));
      // Thrown here so that a missing print service goes through the same error path as a failed
      // build.
      if (!self->services_.print) throw std::runtime_error("yazdırma kullanılamıyor");
      self->services_.print->print(
          self, reportFileName(now, QStringLiteral(".pdf")),
          [document, fonts](QPrinter& target) { document->print(target, *fonts); },
          [self](bool, std::exception_ptr error) {
            if (!self) return;
            if (error) self->showError(QStringLiteral("PDF oluşturulamadı: "), errorText(error));
            self->setExporting(false);
          });
    } catch (...) {
      if (!self) return;
      self->showError(QStringLiteral("PDF oluşturulamadı: "), errorText(std::current_exception()));
      self->setExporting(false);
    }
  });
}

void ReportsScreen::exportExcel() {
  if (exporting_ || !shownFigures_) return;
  setExporting(true);
  const ReportExportData data = reportExportData(*shownFigures_);
  const QString fileName = reportFileName(services_.now(), QStringLiteral(".xlsx"));
  QPointer<ReportsScreen> self(this);
  // Made on this thread without a parent, so the queued call below runs here; it is freed from
  // inside that call.
  auto* receiver = new QObject();
  // Only the workbook bytes are built on the pool thread; the error text and the bytes travel back
  // by value.
  QThreadPool::globalInstance()->start([receiver, self, data, fileName] {
    QByteArray bytes;
    QString error;
    try {
      bytes = buildReportExcel(data);
    } catch (...) {
      error = errorText(std::current_exception());
    }
    QMetaObject::invokeMethod(
        receiver,
        [receiver, self, bytes, error, fileName] {
          receiver->deleteLater();
          if (!self) return;
          if (!error.isEmpty()) {
            self->showError(QStringLiteral("Excel oluşturulamadı: "), error);
          } else if (!self->services_.share) {
            self->showError(QStringLiteral("Excel oluşturulamadı: "), QStringLiteral("paylaşım kullanılamıyor"));
          } else {
            self->services_.share->shareFile(self, bytes, fileName, xlsx::kMimeType,
                                             [self](ShareOutcome outcome) {
                                               if (!self) return;
                                               if (outcome == ShareOutcome::failed)
                                                 self->showError(QStringLiteral("Excel oluşturulamadı: "),
                                                                 QStringLiteral("dosya kaydedilemedi"));
                                               self->setExporting(false);
                                             });
            // The share callback ends the export, so it is not ended here.
            return;
          }
          // The build failed or there was no share service: the export ends now.
          self->setExporting(false);
        },
        Qt::QueuedConnection);
  });
}

HourlySalesChart::HourlySalesChart(QList<int> counts, QWidget* parent) : QWidget(parent), counts_(std::move(counts)) {
  setObjectName(QStringLiteral("hourlySalesChart"));
  // Always 24 counters: a shorter list is padded with zeros, a longer one is cut.
  counts_.resize(24);
  // The largest count sets the bars' scale and stays the same for the chart's life.
  for (int c : counts_) max_ = std::max(max_, c);
  setFixedHeight(180);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize HourlySalesChart::sizeHint() const { return QSize(360, 180); }

QRectF HourlySalesChart::plotRect() const {
  const QFontMetricsF fm(kit::fontPx(font(), 11));
  // Leaves 4 px above, and below it a row of 11 px labels plus a 6 px gap.
  return QRectF(0, 4, width(), height() - 4 - fm.height() - 6);
}

QRectF HourlySalesChart::barRect(int hour) const {
  const QRectF plot = plotRect();
  // Example: a 480 px plot gives 20 px per hour, a 12 px bar and 4 px of space on each side.
  const double slot = plot.width() / 24.0;
  const double barWidth = slot * 0.6;
  // The tallest bar reaches five sixths of the height: the axis runs to 1.2 times it.
  const double h = max_ > 0 ? plot.height() * counts_.value(hour) / (max_ * 1.2) : 0.0;
  return QRectF(plot.left() + slot * hour + (slot - barWidth) / 2.0, plot.bottom() - h, barWidth, h);
}

QList<QPair<QString, QRectF>> HourlySalesChart::hourLabels() const {
  const QFont f = kit::fontPx(font(), 11);
  const QFontMetricsF fm(f);
  const QRectF plot = plotRect();
  QList<QPair<QString, QRectF>> out;
  // Labels go at every third hour, 0 to 21, so there are eight, each centred under its bar.
  for (int h = 0; h < 24; h += 3) {
    const QString label = Formatters::count(h);
    const double w = fm.horizontalAdvance(label) + 2;
    const QRectF bar = barRect(h);
    double left = bar.center().x() - w / 2.0;
    // Held inside the widget, so the first and last labels are not cut at the edges.
    left = std::clamp(left, 0.0, std::max(0.0, width() - w));
    out.append({label, QRectF(left, plot.bottom() + 6, w, fm.height())});
  }
  return out;
}

void HourlySalesChart::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QColor bar = palette().color(QPalette::Highlight);
  p.setPen(Qt::NoPen);
  p.setBrush(bar);
  for (int h = 0; h < 24; ++h) {
    const QRectF r = barRect(h);
    // Hours with no sales draw nothing; a bar of zero height would still show as a sliver.
    if (r.height() > 0) p.drawRoundedRect(r, 2, 2);
  }
  p.setFont(kit::fontPx(font(), 11));
  p.setPen(kit::colorsOf(this).neutralText);
  for (const auto& [label, rect] : hourLabels()) p.drawText(rect, Qt::AlignCenter, label);
}

}  // namespace zentrova
