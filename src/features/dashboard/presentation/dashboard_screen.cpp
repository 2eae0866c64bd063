/*
 * Builds and keeps up to date the dashboard home screen: on narrow windows an app bar with the
 * search toggle, bell, lock buttons and compact profile chip, then a scrolling body with the
 * header, the stat cards, quick actions, recent entries, the daily summary and the collections
 * chart. Every live source in the services feeds scheduleRefresh, which folds the notifications of
 * one turn into a single refresh. rebuild tears the page down and builds it again when the width
 * class, the load state of the customers or the set of disabled modules changes. While the
 * customers load, the body is built one buildBodyStep per turn behind a spinner, and refresh swaps
 * it in when they arrive. Filling the chart and the recent list is deferred to a later turn
 * through scheduleLower, and buildGeneration_ lets callbacks queued for an older build see that
 * they are stale.
 */
#include "features/dashboard/presentation/dashboard_screen.h"

#include <algorithm>

#include "features/dashboard/application/quick_entry_figures.h"

#include <QFontMetrics>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QResizeEvent>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include "core/kit/app_bar.h"
#include "core/kit/app_menu_button.h"
#include "core/kit/circular_progress_indicator.h"
#include "core/kit/kit_buttons.h"
#include "core/kit/kit_style.h"
#include "core/kit/lock_button_slot.h"
#include "core/kit/reflow_grid.h"
#include "core/lists/unreadable_notice.h"
#include "core/services/off_thread.h"
#include "core/services/privacy_mode.h"
#include "core/text/formatters.h"

namespace zentrova {

namespace {

// A label in the palette's placeholder colour at the given pixel size; the summary, chart and
// recent rows use it for secondary text.
QLabel* greyText(const QString& text, qreal px, QWidget* parent) {
  QLabel* l = plainLabel(text, parent);
  l->setFont(kit::fontPx(l->font(), px));
  l->setForegroundRole(QPalette::PlaceholderText);
  return l;
}

// A frame with the dynamic property "card" and a styled panel shape; the recent entries, the daily
// summary and the chart each sit in one.
QFrame* card(QWidget* parent) {
  auto* frame = new QFrame(parent);
  frame->setProperty("card", true);
  frame->setFrameShape(QFrame::StyledPanel);
  return frame;
}

// The narrow bar's search toggle: a glass while closed, a crossed-out glass while open.
class SearchToggle : public ClickableRow {
 public:
  // Its state is the application-wide mobileSearchExpanded flag, not a field of its own, so the
  // header, which follows the same flag, opens and closes with it.
  explicit SearchToggle(QWidget* parent) : ClickableRow(parent, 20) {
    setToolTip(QStringLiteral("Müşteri Ara"));
    setAccessibleName(QStringLiteral("Müşteri Ara"));
    setFixedSize(40, 40);
    auto* l = new QHBoxLayout(this);
    l->setContentsMargins(9, 9, 9, 9);
    icon_ = new IconBadge(Glyph::Search, kit::colorsOf(this).neutralText, 22, IconBadge::Shape::Plain, this);
    l->addWidget(icon_);
    setOnClick([] { mobileSearchExpanded()->set(!mobileSearchExpanded()->get()); });
    // Kept in sub_, the subscription makes the icon follow the flag whoever changes it, including
    // the header closing its search.
    sub_ = mobileSearchExpanded()->subscribe([this](const bool&) { refresh(); });
    refresh();
  }

 private:
  void refresh() {
    const bool open = mobileSearchExpanded()->get();
    icon_->setIcon(open ? AnyIcon(DashIcon::SearchOff) : AnyIcon(Glyph::Search), kit::colorsOf(this).neutralText);
  }
  IconBadge* icon_;
  state::Subscription sub_;
};

// The sign is dropped, since the card's arrow shows the direction, and a trend with no percent
// change shows 0. For example, a change of -12.5 gives "%", the number 12.5 formatted by
// Formatters::number with 1 as its second argument, a space and the label.
QString percentText(const MonthlyTrend& t, const QString& label) {
  const double change = t.percentChange().value_or(0.0);
  return QStringLiteral("%") + Formatters::number(std::abs(change), 1) + QLatin1Char(' ') + label;
}

}  // namespace

// --- stat card ---

StatCard::StatCard(AnyIcon icon, const QColor& accent, const QString& title, QWidget* parent) : ClickableRow(parent, 16) {
  // The title doubles as the object and accessible name; refresh and statCard tell the cards apart
  // by their titles.
  setObjectName(title);
  setAccessibleName(title);
  setTint(kit::colorsOf(this).surface, kit::colorsOf(this).divider);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(14, 12, 14, 10);
  column->setSpacing(6);
  auto* top = new QHBoxLayout;
  top->setSpacing(10);
  top->addWidget(new IconBadge(icon, accent, 32, IconBadge::Shape::Tile, this));
  // The title takes two lines, and the chevron gives its room, rather than push the grid down
  // to two columns.
  title_ = wrappingTitle(title, kit::fontPx(font(), 13), this);
  title_->setForegroundRole(QPalette::PlaceholderText);
  top->addWidget(title_, 1);
  auto* chevron = new IconBadge(Glyph::ChevronRight, kit::colorsOf(this).neutralText, 18, IconBadge::Shape::Plain, this);
  top->addWidget(chevron);
  // The width at which the chevron fits beside a one-line title: the 14 px margin, the 32 px icon,
  // 10 px spacing, the title's advance, 10 px spacing, the 18 px chevron and the 14 px margin. A
  // title 100 px wide needs 198 px.
  showWhileWide(this, chevron, [title, titleFont = title_->font()] {
    return 14 + 32 + 10 + QFontMetrics(titleFont).horizontalAdvance(title) + 10 + 18 + 14;
  });
  column->addLayout(top);
  value_ = elidedLabel(QString(), this);
  value_->setFont(kit::fontPx(value_->font(), 22, QFont::Bold));
  column->addWidget(value_);
  auto* bottom = new QHBoxLayout;
  bottom->setSpacing(4);
  // Starts as the grey dash; setValues swaps the glyph and colour and hides it when there is no
  // trend.
  arrow_ = new IconBadge(DashIcon::Dash, dash::kGrey, 16, IconBadge::Shape::Plain, this);
  bottom->addWidget(arrow_, 0, Qt::AlignVCenter);
  // The percentage is a number: the label wraps between words rather than cut it.
  trend_ = plainLabel(QString(), this);
  trend_->setWordWrap(true);
  trend_->setMinimumWidth(0);
  // With an ignored horizontal policy the label's own width hint never widens the card; it takes
  // whatever the arrow and sparkline leave.
  trend_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  trend_->setFont(kit::fontPx(trend_->font(), 11.5));
  bottom->addWidget(trend_, 1, Qt::AlignVCenter);
  sparkline_ = new MiniSparkline(accent, this);
  // Gives way down to 40 px in a narrow card before the trend's words would be cut.
  sparkline_->setMinimumWidth(40);
  sparkline_->setMaximumWidth(64);
  sparkline_->setSizePolicy(QSizePolicy::Preferred, sparkline_->sizePolicy().verticalPolicy());
  bottom->addWidget(sparkline_, 0, Qt::AlignVCenter);
  column->addLayout(bottom);
}

// Shows "…" in the placeholder colour and clears the arrow, trend text and sparkline, so a figure
// that is not computed yet is never shown as a number.
void StatCard::setPending() {
  pending_ = true;
  value_->setForegroundRole(QPalette::PlaceholderText);
  value_->setText(QStringLiteral("…"));
  trendIcon_.reset();
  arrow_->hide();
  trend_->setText(QString());
  sparkline_->setValues({});
}

// The least width the card needs, used by the stat grid's reflow: the icon, spacing and widest
// title word (the title wraps), the whole value, or the trend row of arrow 16, gap 4, widest trend
// word, gap 4 and sparkline minimum 40, whichever is largest, plus both 14 px margins and 4. A
// title word of 80, value of 120 and trend word of 50 give max(122, 120, 114) + 32 = 154.
int StatCard::neededWidth() const {
  const int title = widestWord(QFontMetrics(title_->font()), title_->text());
  const int value = QFontMetrics(value_->font()).horizontalAdvance(value_->text());
  const int trend = 16 + 4 + widestWord(QFontMetrics(trend_->font()), trend_->text()) + 4 + 40;
  return 14 + std::max({32 + 10 + title, value, trend}) + 14 + 4;
}

// Without a trend the subtitle takes the trend's place in grey and the arrow hides; with one, the
// arrow and percentage take the trend's colour.
void StatCard::setValues(const QString& value, const std::optional<MonthlyTrend>& trend, const QString& trendLabel,
                         const QString& subtitle, const QList<double>& series) {
  pending_ = false;
  value_->setForegroundRole(QPalette::WindowText);
  value_->setText(value);
  if (!trend) {
    trendIcon_.reset();
    trendColor_ = dash::kGrey;
    arrow_->hide();
    trend_->setText(subtitle);
    trend_->setForegroundRole(QPalette::PlaceholderText);
  } else {
    // A previous value of exactly zero takes the grey dash before the direction is asked;
    // otherwise an increase is green and up, and every other case red and down.
    if (trend->previous == 0.0) {
      trendIcon_ = DashIcon::Dash;
      trendColor_ = dash::kGrey;
    } else if (trend->isIncrease()) {
      trendIcon_ = DashIcon::ArrowUp;
      trendColor_ = dash::kGreen700;
    } else {
      trendIcon_ = DashIcon::ArrowDown;
      trendColor_ = dash::kRed700;
    }
    arrow_->setIcon(*trendIcon_, trendColor_);
    arrow_->show();
    trend_->setText(percentText(*trend, trendLabel));
    // Through the palette: a style sheet set on the label restyled it (and its card's layout)
    // at every refresh, milliseconds per card in the turn the figures arrive.
    QPalette palette = trend_->palette();
    palette.setColor(QPalette::WindowText, trendColor_);
    trend_->setPalette(palette);
    trend_->setForegroundRole(QPalette::WindowText);
  }
  // The sparkline always takes the series, whether or not a trend was given.
  sparkline_->setValues(series);
}

// --- screen ---

DashboardScreen::DashboardScreen(DashboardServices services, QWidget* parent)
    : QWidget(parent), services_(std::make_shared<const DashboardServices>(std::move(services))) {
  // The services are moved into a shared pointer to const, which the sheets, the quick actions and
  // the "Tümünü Gör" button share beyond any one build.
  layout_ = new QVBoxLayout(this);
  layout_->setContentsMargins(0, 0, 0, 0);
  layout_->setSpacing(0);
  const DashboardData& d = services_->data;
  // Each source only queues a refresh, so several sources changing in the same turn cost one
  // refresh.
  auto later = [this](const auto&) { scheduleRefresh(); };
  subscriptions_.push_back(d.customers->subscribe(later));
  subscriptions_.push_back(d.entries->subscribe(later));
  subscriptions_.push_back(d.overdueCount->subscribe(later));
  subscriptions_.push_back(d.entryFiguresReady->subscribe(later));
  subscriptions_.push_back(d.thisMonthCollections->subscribe(later));
  subscriptions_.push_back(d.sparklines->subscribe(later));
  subscriptions_.push_back(d.newCustomersThisMonth->subscribe(later));
  subscriptions_.push_back(d.overdueTrend->subscribe(later));
  subscriptions_.push_back(d.collectionsTrend->subscribe(later));
  subscriptions_.push_back(d.dailySummary->subscribe(later));
  subscriptions_.push_back(d.dailySummaryReady->subscribe(later));
  subscriptions_.push_back(d.newestEntries->subscribe(later));
  subscriptions_.push_back(d.weeklyCollections->subscribe(later));
  subscriptions_.push_back(d.disabledModules->subscribe(later));
  subscriptions_.push_back(d.amountsMasked->subscribe(later));
  // A first guess; rebuild measures the width again, and parentless screens get their real value
  // once shown.
  wide_ = isWideWindow(this);
  // A screen built before it is placed does not know its window's width yet: it builds once
  // shown, not narrow now and wide again then.
  if (parent) rebuild();
}

DashboardScreen::~DashboardScreen() = default;

// Until the disabled modules have loaded, nothing counts as disabled.
QSet<QString> DashboardScreen::disabled() const {
  const auto& value = services_->data.disabledModules->get();
  return value.hasValue() ? value.value() : QSet<QString>();
}

// Resizes within the same width class are left to the layouts; only crossing the wide threshold,
// or a screen not built yet, triggers a full rebuild.
void DashboardScreen::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (!built_ || isWideWindow(this) != wide_) rebuild();
}

// The same check on show builds a screen created without a parent, which skipped the build in its
// constructor.
void DashboardScreen::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (!built_ || isWideWindow(this) != wide_) rebuild();
}

void DashboardScreen::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // A theme switch: the tints were taken from the old palette, so build again once.
  if (event->type() != QEvent::PaletteChange || rebuildQueued_ || !built_) return;
  // rebuildQueued_ folds a burst of palette change events into one rebuild, and the QPointer drops
  // the call if the screen is gone before the zero timer fires.
  rebuildQueued_ = true;
  QPointer<DashboardScreen> self(this);
  QTimer::singleShot(0, this, [self] {
    if (!self) return;
    self->rebuildQueued_ = false;
    self->rebuild();
  });
}

// refreshQueued_ holds further requests off until the deferred refresh runs; the flag is cleared
// before refresh, so a change made during that refresh queues another.
void DashboardScreen::scheduleRefresh() {
  if (refreshQueued_) return;
  refreshQueued_ = true;
  QPointer<DashboardScreen> self(this);
  state::defer(this, [self] {
    if (!self) return;
    self->refreshQueued_ = false;
    self->refresh();
  });
}

// Runs the pending refresh and lower refresh at once instead of on their queued turns.
// refreshLower clears lowerQueued_, so the queued lower refresh then skips; a deferred refresh
// already queued still runs and refreshes again.
void DashboardScreen::refreshNow() {
  refreshQueued_ = false;
  refresh();
  if (lowerQueued_) refreshLower();
}

void DashboardScreen::rebuild() {
  // Raising the generation makes body steps and lower refreshes queued for the old build return
  // without touching it.
  ++buildGeneration_;
  lowerQueued_ = false;
  wide_ = isWideWindow(this);
  // The old widgets go with deleteLater and every pointer to them is cleared, so no later refresh
  // reaches a widget of the old build.
  if (appBar_) appBar_->deleteLater();
  if (scroll_) scroll_->deleteLater();
  if (message_) message_->deleteLater();
  if (loading_) loading_->deleteLater();
  loading_ = nullptr;
  appBar_ = nullptr;
  scroll_ = nullptr;
  body_ = nullptr;
  column_ = nullptr;
  bodyStep_ = 0;
  message_ = nullptr;
  header_ = nullptr;
  notice_ = nullptr;
  quickActions_ = nullptr;
  statGrid_ = nullptr;
  lower_ = nullptr;
  chart_ = nullptr;
  chartTotal_ = nullptr;
  recentBox_ = nullptr;
  summary_.clear();
  cards_.clear();
  while (QLayoutItem* item = layout_->takeAt(0)) delete item;

  // Narrow windows get an app bar carrying the actions the wide header shows itself.
  if (!wide_) {
    QList<QWidget*> actions;
    actions << new SearchToggle(this) << new NotificationsButton(*services_, this);
    for (QWidget* lock : makeLockButtons(this)) actions << lock;
    actions << new ProfileChip(*services_, true, this);
    appBar_ = new AppBar(QString(), new AppMenuButton(this), actions, this, false);
    layout_->addWidget(appBar_);
  }

  const auto& customers = services_->data.customers->get();
  // An error wins over a value, and a value over loading.
  builtState_ = customers.hasError() ? BodyState::Error : customers.hasValue() ? BodyState::Data : BodyState::Loading;
  builtDisabled_ = disabled();
  if (*builtState_ != BodyState::Data) {
    message_ = new QLabel(this);
    message_->setTextFormat(Qt::PlainText);
    message_->setAlignment(Qt::AlignCenter);
    message_->setWordWrap(true);
    if (*builtState_ == BodyState::Error) {
      message_->setText(QStringLiteral("Bir hata oluştu: ") + customers.error());
      layout_->addWidget(message_, 1);
    } else {
      // Created but hidden while loading so refresh can delete message_ when the data arrives, and
      // bodyMessage reports nothing meanwhile.
      message_->hide();
      loading_ = new QWidget(this);
      auto* l = new QVBoxLayout(loading_);
      l->addWidget(new CircularProgressIndicator(36, 4, loading_), 0, Qt::AlignCenter);
      layout_->addWidget(loading_, 1);
      // Behind the spinner the body is put together a part per turn, so when the lists arrive
      // only the figures are filled in and no one turn builds the whole page.
      scheduleBodyStep();
    }
    built_ = true;
    return;
  }

  // With the customers already here, every step runs in this turn and the figures are filled at
  // once.
  while (buildBodyStep()) {
  }
  built_ = true;
  refresh();
}

void DashboardScreen::scheduleBodyStep() {
  // A zero timer, not a queued call: queued calls chained one after another run before any
  // timer or repaint, so the steps would still be one long turn.
  runAfterQueuedEvents(this, [this, generation = buildGeneration_] {
    // A later rebuild, or refresh having finished the steps itself and removed the spinner, ends
    // the chain.
    if (buildGeneration_ != generation || !loading_) return;
    if (buildBodyStep()) scheduleBodyStep();
  });
}

// Each call builds one part and returns true while parts remain; after step 7 it returns false,
// and any later call falls to the default and builds nothing. The order matters: steps 1 to 3 add
// to column_ from step 0, and steps 4 and 5 use lower_ from step 3.
bool DashboardScreen::buildBodyStep() {
  switch (bodyStep_) {
    case 0: {
      scroll_ = new QScrollArea(this);
      scroll_->setWidgetResizable(true);
      scroll_->setFrameShape(QFrame::NoFrame);
      scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
      // Hidden behind the spinner until refresh shows it.
      if (loading_) scroll_->hide();
      body_ = new QWidget(scroll_);
      column_ = new QVBoxLayout(body_);
      // Narrow windows get 32 px at the bottom instead of 16.
      column_->setContentsMargins(16, 16, 16, wide_ ? 16 : 32);
      column_->setSpacing(16);
      scroll_->setWidget(body_);
      layout_->addWidget(scroll_, 1);
      header_ = new DashboardHeader(*services_, wide_, body_);
      column_->addWidget(header_);
      // The figures and lists below leave out what could not be read: the notice says so.
      notice_ = new UnreadableNotice(body_);
      notice_->follow(services_->data.unreadable);
      column_->addWidget(notice_);
      break;
    }
    case 1:
      column_->addWidget(buildStatGrid(body_));
      break;
    case 2: {
      QLabel* quickTitle = plainLabel(QStringLiteral("Hızlı İşlemler"), body_);
      quickTitle->setFont(kit::fontPx(quickTitle->font(), 18, QFont::Bold));
      column_->addWidget(quickTitle);
      quickActions_ = new QuickActionsGrid(services_, builtDisabled_, wide_, body_);
      column_->addWidget(quickActions_);
      break;
    }
    case 3: {
      QWidget* recent = buildRecent(body_);
      QWidget* summary = buildSummary(body_);
      // The lower box starts as a column; recent, summary and chart get stretch factors 5, 3 and 4
      // when it becomes a row.
      lower_ = new QWidget(body_);
      auto* lower = new QBoxLayout(QBoxLayout::TopToBottom, lower_);
      lower->setContentsMargins(0, 0, 0, 0);
      lower->setSpacing(16);
      lower->addWidget(recent, 5);
      lower->addWidget(summary, 3);
      column_->addWidget(lower_);
      // The trailing stretch keeps the sections at the top when the body is shorter than the
      // viewport.
      column_->addStretch(1);
      break;
    }
    case 4: {
      // The chart is the costliest box: a turn of its own.
      auto* lower = static_cast<QBoxLayout*>(lower_->layout());
      // With "tahsilat" disabled the chart is never built and chart_ stays null, so refreshLower
      // only fills the recent list.
      if (!builtDisabled_.contains(QStringLiteral("tahsilat"))) lower->addWidget(buildChart(body_), 4);
      break;
    }
    case 5: {
      // Wide, the three boxes share one row while each keeps its least width; else they stack.
      // Measuring them loads their fonts: another turn.
      auto* lower = static_cast<QBoxLayout*>(lower_->layout());
      if (wide_) {
        // Only wide windows switch the box to a row, and only while the width reaches the sum of
        // the boxes' least widths; narrow ones keep the column.
        new BoxDirectionByWidth(lower_, lower,
                                [lower](int width) { return width >= BoxDirectionByWidth::leastRowWidth(lower); });
      }
      break;
    }
    case 6:
      // Still behind the spinner: the body takes its style now, so showing it when the lists
      // arrive does not.
      if (loading_) body_->ensurePolished();
      break;
    case 7:
      // And its fonts: the first text measured in a font loads it (several milliseconds each).
      if (loading_)
        for (const QWidget* w : body_->findChildren<QWidget*>()) (void)QFontMetrics(w->font()).height();
      break;
    default:
      return false;
  }
  // Eight steps, 0 to 7: the increment that finishes step 7 returns false.
  return ++bodyStep_ < 8;
}

QWidget* DashboardScreen::buildStatGrid(QWidget* parent) {
  // Four columns wide, two narrow, 12 px apart; the cast holds because only StatCards are added to
  // this grid.
  statGrid_ = new ReflowGrid(wide_ ? 4 : 2, 12, parent,
                             [](const QWidget* tile) { return static_cast<const StatCard*>(tile)->neededWidth(); });
  ReflowGrid* grid = statGrid_;
  const QColor primary = palette().color(QPalette::Highlight);
  struct Def {
    QString title, module;
    AnyIcon icon;
    QColor accent;
  };
  const Def defs[] = {{QStringLiteral("Toplam Alacak"), QStringLiteral("veresiye"), Glyph::Wallet, dash::kRed},
                      {QStringLiteral("Toplam Müşteri"), {}, Glyph::Groups, primary},
                      {QStringLiteral("Vadesi Geçen"), QStringLiteral("tahsilat"), Glyph::Timer, dash::kOrange},
                      {QStringLiteral("Bu Ay Tahsilat"), QStringLiteral("tahsilat"), Glyph::Savings, dash::kGreen}};
  for (const Def& def : defs) {
    // Cards without a module, such as "Toplam Müşteri", are always shown.
    if (!def.module.isEmpty() && builtDisabled_.contains(def.module)) continue;
    auto* c = new StatCard(def.icon, def.accent, def.title, grid);
    c->setMinimumHeight(wide_ ? 124 : 140);
    // Narrow cards leave the trend text more room.
    if (!wide_) c->sparkline()->setFixedWidth(48);
    const QString title = def.title;
    QPointer<DashboardScreen> self(this);
    // The title picks the sheet, and any title not matched above opens this month's collections.
    // The QPointer makes a click after the screen is gone do nothing.
    c->setOnClick([self, title] {
      if (!self) return;
      if (title == QStringLiteral("Toplam Alacak"))
        showTotalReceivablesSheet(self, self->services_);
      else if (title == QStringLiteral("Toplam Müşteri"))
        showTotalCustomersSheet(self, self->services_);
      else if (title == QStringLiteral("Vadesi Geçen"))
        showOverdueCustomersSheet(self, self->services_);
      else
        showThisMonthCollectionsSheet(self, self->services_);
    });
    grid->addTile(c);
    // cards_ is what refresh walks to fill the figures.
    cards_.push_back(c);
  }
  return grid;
}

QWidget* DashboardScreen::buildRecent(QWidget* parent) {
  auto* box = new QWidget(parent);
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(8);
  auto* head = new QHBoxLayout;
  QLabel* title = plainLabel(QStringLiteral("Son İşlemler"), box);
  title->setFont(kit::fontPx(title->font(), 18, QFont::Bold));
  head->addWidget(title, 1);
  auto* all = new KitButton(QStringLiteral("Tümünü Gör"), KitButton::Variant::Text, box);
  auto services = services_;
  // Captures the shared services rather than the screen, and navigates only when a navigator
  // function is set.
  all->setOnClick([services] {
    if (services->navigator.go) services->navigator.go(QStringLiteral("/transactions"));
  });
  head->addWidget(all);
  column->addLayout(head);
  // Left empty here; refreshRecent fills it on every lower refresh.
  recentBox_ = card(box);
  auto* inner = new QVBoxLayout(recentBox_);
  inner->setContentsMargins(8, 8, 8, 8);
  inner->setSpacing(0);
  column->addWidget(recentBox_, 1);
  return box;
}

QWidget* DashboardScreen::buildSummary(QWidget* parent) {
  QFrame* box = card(parent);
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(16, 14, 16, 14);
  column->setSpacing(12);
  auto* head = new QHBoxLayout;
  QLabel* title = plainLabel(QStringLiteral("Günlük Özet"), box);
  title->setFont(kit::fontPx(title->font(), 16, QFont::Bold));
  head->addWidget(title, 1);
  head->addWidget(greyText(QStringLiteral("Bugün"), 12, box));
  column->addLayout(head);
  const QColor primary = palette().color(QPalette::Highlight);
  struct Def {
    QString label, module;
    AnyIcon icon;
    QColor colour;
  };
  const Def defs[] = {{QStringLiteral("Toplam Satış"), QStringLiteral("satis"), Glyph::ShoppingCart, dash::kBlue},
                      {QStringLiteral("Tahsilat"), QStringLiteral("tahsilat"), Glyph::Savings, dash::kGreen},
                      {QStringLiteral("Verilen Veresiye"), QStringLiteral("veresiye"), Glyph::AddCard, dash::kRed},
                      {QStringLiteral("Yeni Müşteri"), {}, Glyph::PersonAdd, primary},
                      {QStringLiteral("İşlem Sayısı"), {}, Glyph::Receipt, dash::kGrey}};
  for (const Def& def : defs) {
    if (!def.module.isEmpty() && builtDisabled_.contains(def.module)) continue;
    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    row->addWidget(new IconBadge(def.icon, def.colour, 32, IconBadge::Shape::Circle, box));
    row->addWidget(plainLabel(def.label, box), 1);
    QLabel* value = plainLabel(QString(), box);
    value->setFont(kit::fontPx(value->font(), 14, QFont::Bold));
    row->addWidget(value);
    column->addLayout(row);
    // Each value label is paired with its row label, which refresh matches to pick the figure.
    summary_.emplace_back(def.label, value);
  }
  column->addStretch(1);
  return box;
}

QWidget* DashboardScreen::buildChart(QWidget* parent) {
  QFrame* box = card(parent);
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(16, 14, 16, 14);
  column->setSpacing(4);
  auto* head = new QHBoxLayout;
  QLabel* title = plainLabel(QStringLiteral("Tahsilat Grafiği"), box);
  title->setFont(kit::fontPx(title->font(), 16, QFont::Bold));
  head->addWidget(title, 1);
  QLabel* chip = plainLabel(QStringLiteral("Son 7 Gün"), box);
  chip->setStyleSheet(QStringLiteral("color: #0F766E; background: rgba(15,118,110,0.12); border-radius: 8px; padding: 2px 8px;"));
  chip->setFont(kit::fontPx(chip->font(), 11.5, QFont::DemiBold));
  head->addWidget(chip, 0, Qt::AlignVCenter);
  column->addLayout(head);
  chartTotal_ = plainLabel(QString(), box);
  chartTotal_->setFont(kit::fontPx(chartTotal_->font(), 24, QFont::Bold));
  // The colour is taken from the palette at build time; a palette change triggers a rebuild, which
  // takes it again.
  chartTotal_->setStyleSheet(QStringLiteral("color: %1").arg(kit::colorsOf(this).brandText.name()));
  column->addWidget(chartTotal_);
  column->addWidget(greyText(QStringLiteral("toplam tahsilat"), 12, box));
  chart_ = new CollectionsChart(box);
  column->addWidget(chart_);
  return box;
}

// Nothing happens before the first build. A change of load state or of the disabled set rebuilds
// the page, except the step from loading to data at the same width with the same modules, which
// only reveals the body built behind the spinner.
void DashboardScreen::refresh() {
  if (!built_) return;
  const DashboardData& d = services_->data;
  const auto& customers = d.customers->get();
  const BodyState state = customers.hasError() ? BodyState::Error : customers.hasValue() ? BodyState::Data : BodyState::Loading;
  if (state != builtState_ || disabled() != builtDisabled_) {
    if (state != BodyState::Data || builtState_ != BodyState::Loading || disabled() != builtDisabled_ ||
        isWideWindow(this) != wide_) {
      rebuild();
      return;
    }
    // The body stood ready behind the spinner (what is left of it is built now): it shows.
    while (buildBodyStep()) {
    }
    layout_->removeWidget(loading_);
    loading_->deleteLater();
    loading_ = nullptr;
    message_->deleteLater();
    message_ = nullptr;
    scroll_->show();
    builtState_ = BodyState::Data;
  }
  // While loading or on error only the swap above can apply; there are no figures to fill.
  if (state != BodyState::Data) return;
  const bool masked = d.amountsMasked->get();
  const CustomerList& list = customers.value();
  double receivables = 0;
  // Total receivables are the plain sum of all customer balances, masked or not when shown.
  for (const Customer& c : list) receivables += c.balance;
  const DashboardSparklines& s = d.sparklines->get();
  // Overdue customers and this month's collections are sums over the entries, which arrive
  // after the customers: until they are walked those cards wait rather than show 0.
  const bool entryFigures = d.entryFiguresReady->get();
  for (StatCard* c : cards_) {
    const QString t = c->title();
    // Until the entries have been walked, only the two customer-based cards show figures; the rest
    // show "…".
    if (!entryFigures && t != QStringLiteral("Toplam Alacak") && t != QStringLiteral("Toplam Müşteri")) {
      c->setPending();
    } else if (t == QStringLiteral("Toplam Alacak")) {
      std::optional<MonthlyTrend> dayTrend;
      // A day trend needs two points: the last one against the one before it. A series ending 120,
      // 150 compares 150 with 120.
      if (s.receivableChange.size() >= 2)
        dayTrend = MonthlyTrend{s.receivableChange.last(), s.receivableChange[s.receivableChange.size() - 2]};
      c->setValues(maskedCurrency(masked, receivables), dayTrend, QStringLiteral("düne göre"), {}, s.receivableChange);
    } else if (t == QStringLiteral("Toplam Müşteri")) {
      c->setValues(Formatters::count(list.size()) + QStringLiteral(" müşteri"), std::nullopt, {},
                   Formatters::count(d.newCustomersThisMonth->get()) + QStringLiteral(" yeni müşteri • Bu ay"), s.customerCount);
    } else if (t == QStringLiteral("Vadesi Geçen")) {
      c->setValues(Formatters::count(d.overdueCount->get()) + QStringLiteral(" müşteri"), d.overdueTrend->get(),
                   QStringLiteral("geçen aya göre"), {}, s.overdueCount);
    } else {
      c->setValues(maskedCurrency(masked, d.thisMonthCollections->get()), d.collectionsTrend->get(),
                   QStringLiteral("geçen aya göre"), {}, s.collections);
    }
  }
  // The needed widths depend on the texts just set, so the grid is laid out again.
  if (statGrid_) statGrid_->reflow();
  const DailySummary& sum = d.dailySummary->get();
  // As the cards: a figure not whole yet waits rather than show a part of it.
  const bool summaryReady = d.dailySummaryReady->get();
  for (auto& [label, value] : summary_) {
    value->setForegroundRole(summaryReady ? QPalette::WindowText : QPalette::PlaceholderText);
    // Until the daily summary is complete, every row shows "…" in the placeholder colour; the last
    // branch catches "İşlem Sayısı".
    if (!summaryReady)
      value->setText(QStringLiteral("…"));
    else if (label == QStringLiteral("Toplam Satış"))
      value->setText(maskedCurrency(masked, sum.totalSales));
    else if (label == QStringLiteral("Tahsilat"))
      value->setText(maskedCurrency(masked, sum.totalCollections));
    else if (label == QStringLiteral("Verilen Veresiye"))
      value->setText(maskedCurrency(masked, sum.totalDebts));
    else if (label == QStringLiteral("Yeni Müşteri"))
      value->setText(Formatters::count(sum.newCustomerCount));
    else
      value->setText(Formatters::count(sum.transactionCount));
  }
  scheduleLower();
}

void DashboardScreen::scheduleLower() {
  // The chart and the recent rows on a turn of their own: the turn the figures arrive in also
  // shows the body and fills the cards, and the three together were the longest of a start.
  if (lowerQueued_) return;
  lowerQueued_ = true;
  runAfterQueuedEvents(this, [this, generation = buildGeneration_] {
    // lowerQueued_ is cleared by refreshLower and refreshNow, and the generation by a rebuild, so
    // a stale or already served request does nothing.
    if (lowerQueued_ && generation == buildGeneration_) refreshLower();
  });
}

void DashboardScreen::refreshLower() {
  lowerQueued_ = false;
  if (chart_) {
    const DashboardData& d = services_->data;
    const bool masked = d.amountsMasked->get();
    const WeeklyCollections& points = d.weeklyCollections->get();
    double total = 0;
    // The chart's headline total is the sum of the week's points.
    for (const auto& p : points) total += p.amount;
    chartTotal_->setText(maskedCurrency(masked, total));
    chart_->setPoints(points, masked);
  }
  refreshRecent();
}

// Every call removes the old rows and shows exactly one of a spinner, the error, "Henüz işlem yok"
// or up to kNewestEntryCount rows.
void DashboardScreen::refreshRecent() {
  if (!recentBox_) return;
  QLayout* inner = recentBox_->layout();
  while (QLayoutItem* item = inner->takeAt(0)) {
    if (QWidget* w = item->widget()) w->deleteLater();
    delete item;
  }
  recent_.clear();
  recentAmounts_.clear();
  const auto& entries = services_->data.newestEntries->get();
  if (entries.isLoading()) {
    auto* holder = new QWidget(recentBox_);
    auto* l = new QVBoxLayout(holder);
    l->setContentsMargins(0, 24, 0, 24);
    l->addWidget(new CircularProgressIndicator(28, 3, holder), 0, Qt::AlignCenter);
    inner->addWidget(holder);
    return;
  }
  if (entries.hasError()) {
    QLabel* error = plainLabel(QStringLiteral("Bir hata oluştu: ") + entries.error(), recentBox_);
    error->setWordWrap(true);
    error->setContentsMargins(8, 12, 8, 12);
    inner->addWidget(error);
    return;
  }
  const LedgerTransactionList& list = entries.value();
  if (list.isEmpty()) {
    QLabel* none = greyText(QStringLiteral("Henüz işlem yok"), 13.5, recentBox_);
    none->setAlignment(Qt::AlignCenter);
    none->setContentsMargins(8, 24, 8, 24);
    inner->addWidget(none);
    return;
  }
  // The list comes newest first: the first five are the newest five.
  const bool masked = services_->data.amountsMasked->get();
  for (const LedgerTransaction& t : list) {
    // Stops at kNewestEntryCount rows even when the list holds more.
    if (recent_.size() == qsizetype(kNewestEntryCount)) break;
    const int index = static_cast<int>(recent_.size());
    // Dividers go only between rows, never before the first.
    if (index > 0) inner->addWidget(kit::makeDivider(recentBox_));
    recent_.append(t);
    const bool debt = t.isDebt();
    const QColor colour = debt ? dash::kRed700 : dash::kGreen700;
    auto* tile = new ClickableRow(recentBox_, 8);
    auto* row = new QHBoxLayout(tile);
    row->setContentsMargins(8, 8, 8, 8);
    row->setSpacing(12);
    row->addWidget(new IconBadge(debt ? Glyph::AddCard : Glyph::Savings, colour, 38, IconBadge::Shape::Circle, tile));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    // An entry without a customer name, or with an empty one, shows "Müşteri".
    QLabel* name = elidedLabel(t.customerName && !t.customerName->isEmpty() ? *t.customerName : QStringLiteral("Müşteri"), tile);
    name->setFont(kit::fontPx(name->font(), 14, QFont::DemiBold));
    texts->addWidget(name);
    texts->addWidget(greyText(Formatters::dateTime(t.date), 12, tile));
    row->addLayout(texts, 1);
    // A debt shows with "+" and anything else with "-"; masked amounts show kMaskedAmount instead,
    // and recentAmounts reports the same text.
    const QString amount = masked ? kMaskedAmount : (debt ? QStringLiteral("+") : QStringLiteral("-")) + Formatters::currency(t.amount);
    recentAmounts_ << amount;
    QLabel* value = plainLabel(amount, tile);
    value->setFont(kit::fontPx(value->font(), 14, QFont::Bold));
    value->setStyleSheet(QStringLiteral("color: %1").arg(colour.name()));
    row->addWidget(value);
    QPointer<DashboardScreen> self(this);
    // The index is fixed when the row is built; openRecent checks it against recent_ as it stands
    // when clicked.
    tile->setOnClick([self, index] {
      if (self) self->openRecent(index);
    });
    inner->addWidget(tile);
  }
}

// An index outside the current rows opens nothing.
void DashboardScreen::openRecent(int index) {
  if (index < 0 || index >= recent_.size()) return;
  showTransactionDetailSheet(this, services_, recent_[index]);
}

// While the spinner shows, the body behind it is not the screen's yet.
std::vector<StatCard*> DashboardScreen::statCards() const { return loading_ ? std::vector<StatCard*>() : cards_; }

// Reports 0 columns while there is no grid or the spinner still covers it.
int DashboardScreen::statColumns() const { return statGrid_ && !loading_ ? statGrid_->columns() : 0; }

// True only when the lower box exists and has turned into a row.
bool DashboardScreen::lowerSectionIsRow() const {
  auto* box = lower_ ? qobject_cast<QBoxLayout*>(lower_->layout()) : nullptr;
  return box && box->direction() == QBoxLayout::LeftToRight;
}

// Searches only the cards statCards exposes, so nothing is found while the spinner shows.
StatCard* DashboardScreen::statCard(const QString& title) const {
  for (StatCard* c : statCards())
    if (c->title() == title) return c;
  return nullptr;
}

std::vector<std::pair<QString, QString>> DashboardScreen::summaryRows() const {
  std::vector<std::pair<QString, QString>> out;
  // Reports the value labels' current text, "…" included while the summary is not ready.
  for (const auto& [label, value] : summary_) out.emplace_back(label, value->text());
  return out;
}

QString DashboardScreen::chartTotal() const { return chartTotal_ ? chartTotal_->text() : QString(); }

QStringList DashboardScreen::recentEntryIds() const {
  QStringList ids;
  for (const auto& t : recent_) ids << t.id;
  return ids;
}

QStringList DashboardScreen::recentAmounts() const { return recentAmounts_; }

// Empty while the message is hidden behind the spinner, so only the error text is reported.
QString DashboardScreen::bodyMessage() const { return message_ && !message_->isHidden() ? message_->text() : QString(); }

}  // namespace zentrova
