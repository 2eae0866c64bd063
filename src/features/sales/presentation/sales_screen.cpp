/*
 * Shows a business's sales as a wide paged table or narrow tiles, with figure cards, filter chips,
 * a summary side panel with a payment ring, and a pager. The sales and products streams plus the
 * filter and search feed computeSalesView, which runs on a pool thread for large lists. Paging is
 * applied afterwards on the GUI thread in `view_`, so turning a page starts no walk. `inputs_`
 * holds filter, query and paging, while `criteria_` mirrors only filter and query and drives the
 * walk, so updateInputs sets both. Each change of `view_` or of the privacy mask calls render(),
 * which refills every widget from the current SalesView.
 */
#include "features/sales/presentation/sales_screen.h"

#include <QTimer>
#include <utility>

#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QFrame>
#include <QGraphicsLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPieSeries>
#include <QPointer>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTableView>
#include <QVBoxLayout>

#include "core/overlays/csv_open_hint.h"
#include "core/application/app_context.h"
#include "core/application/business_receipt.h"
#include "core/application/feature_providers.h"
#include "core/application/settings_providers.h"
#include "core/text/csv_writer.h"
#include "core/data/error_text.h"
#include "core/text/formatters.h"
#include "core/services/off_thread.h"
#include "core/services/privacy_mode.h"
#include "core/kit/app_bar.h"
#include "core/kit/app_menu_button.h"
#include "core/kit/chart_view.h"
#include "core/kit/figure_card.h"
#include "core/lists/floating_add_button.h"
#include "core/kit/kit_buttons.h"
#include "core/kit/kit_style.h"
#include "core/lists/row_keys.h"
#include "core/lists/unreadable_notice.h"
#include "core/lists/list_screen_parts.h"
#include "core/overlays/messenger.h"
#include "core/lists/mobile_filter_bar.h"
#include "core/kit/page_header_bar.h"
#include "core/overlays/popups.h"
#include "core/lists/table_columns.h"
#include "core/kit/window_width.h"
#include "features/products/application/product_providers.h"
#include "features/sales/application/sale_providers.h"
#include "features/sales/presentation/widgets/sale_rows.h"
#include "features/sales/presentation/widgets/sale_sheets.h"
#include "features/sales/presentation/widgets/sales_filter_panel.h"
#include "platform/share/share_service.h"
#include "platform/state/background_derived.h"

namespace zentrova {

namespace {

const QString kSearchHint = QStringLiteral("Satış no veya kasiyer adına göre ara");
const QColor kAmountBlue(0x19, 0x76, 0xD2);

// One colour per payment method, shared by its ring slice and its legend dot; the final return is
// reached only by a value outside the enum's cases.
QColor methodColor(PaymentMethod m) {
  switch (m) {
    case PaymentMethod::cash: return QColor(0xFF16A34A);
    case PaymentMethod::card: return QColor(0xFF2563EB);
    case PaymentMethod::transfer: return QColor(0xFF9333EA);
    case PaymentMethod::check: return QColor(0xFFF59E0B);
  }
  return {};
}

// Plain styled frame carrying the "card" property, the same setup PaymentSplitCard gives itself.
QFrame* card(QWidget* parent, const QString& name) {
  auto* f = new QFrame(parent);
  f->setObjectName(name);
  f->setProperty("card", true);
  f->setFrameShape(QFrame::StyledPanel);
  return f;
}

// The keys and the context menu of the table and the tiles: Enter gives the current sale's
// receipt, the menu key, Shift+F10 or a right click opens its "Diğer" menu.
void installSaleRowKeys(QAbstractItemView* view, std::function<void(int)> receipt,
                        std::function<void(int, QPoint)> menu) {
  RowKeyActions keys;
  keys.open = std::move(receipt);
  keys.menu = [menu = std::move(menu)](int row, const QPoint& at) { menu(row, at); };
  // A right click opens the same menu as the menu key, at the click's position.
  keys.rightClickMenu = true;
  installRowKeys(view, std::move(keys));
}

// What the walk over the sales depends on: the filter and the search, not the page.
SalesViewInputs criteriaOf(const SalesViewInputs& in) {
  // Paging is left at its default, so inputs that differ only in page or page size give equal
  // criteria.
  SalesViewInputs c;
  c.filter = in.filter;
  c.query = in.query;
  return c;
}

}  // namespace

// The receipt's date is in local time, and its amount is the sale's stored amount in both
// branches.
ReceiptData saleReceipt(const Sale& sale) {
  ReceiptData data;
  data.title = QStringLiteral("Satış Fişi");
  data.date = sale.date.toLocalTime();
  data.amount = sale.amount;
  // A converted quotation prints as it was quoted (list prices, discounts, VAT); its stored lines
  // carry charges that seldom divide into whole kuruş.
  if (const SaleListing* listed = sale.listing.get()) {
    // Only this branch passes a discount percent; plain sale lines carry name, quantity, unit and
    // unit price only.
    for (const SaleListing::Line& l : listed->lines)
      data.items.push_back({l.name, l.quantity, l.unit, l.unitPrice, l.discountPercent});
    for (const SaleListing::Adjustment& a : listed->adjustments) data.adjustments.push_back({a.label, a.amount});
  } else {
    for (const TransactionItem& item : sale.items)
      data.items.push_back({item.productName, item.quantity, item.unit, item.unitPrice});
  }
  data.linesMakeAmount = true;
  data.note = sale.note;
  data.amountLabel = QStringLiteral("Satış Tutarı");
  // Without a non-empty sale number the file name keeps ReceiptData's default.
  if (sale.saleNumber && !sale.saleNumber->isEmpty()) data.fileName = QStringLiteral("Satış Fişi ") + *sale.saleNumber;
  return data;
}

// "Satış Dağılımı": a ring of the net amounts by payment method and its legend.
class PaymentSplitCard : public QFrame {
 public:
  // Builds the empty text, the ring with its centre labels, and an empty legend column; set()
  // fills or hides them.
  explicit PaymentSplitCard(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("paymentSplitCard"));
    setProperty("card", true);
    setFrameShape(QFrame::StyledPanel);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 14, 16, 14);
    column->setSpacing(10);
    column->addWidget(kit::plainLabel(QStringLiteral("Satış Dağılımı"), this, 15, QFont::Bold));
    empty_ = kit::plainLabel(QStringLiteral("Seçili aralıkta satış yok"), this, 13);
    empty_->setForegroundRole(QPalette::PlaceholderText);
    column->addWidget(empty_);
    series_ = new QPieSeries;
    chartView_ = makeRingChartView(series_, 52.0 / 60.0, 36.0 / 60.0, this);
    chartView_->setFixedSize(120, 120);
    // The centre labels sit in a layout on the chart view itself, so they overlay the ring's hole.
    auto* centre = new QVBoxLayout(chartView_);
    centre->setSpacing(0);
    centre->addStretch(1);
    auto* caption = kit::plainLabel(QStringLiteral("Toplam"), chartView_, 11);
    caption->setAlignment(Qt::AlignCenter);
    centre_ = kit::plainLabel(QString(), chartView_, 11.5, QFont::Bold);
    centre_->setObjectName(QStringLiteral("splitCentre"));
    centre_->setAlignment(Qt::AlignCenter);
    for (QLabel* l : {caption, centre_}) {
      // Mouse-transparent so hovering over the hole still reaches the chart.
      l->setAttribute(Qt::WA_TransparentForMouseEvents);
      centre->addWidget(l);
    }
    centre->addStretch(1);
    column->addWidget(chartView_, 0, Qt::AlignHCenter);
    legend_ = new QWidget(this);
    auto* legend = new QVBoxLayout(legend_);
    legend->setContentsMargins(0, 0, 0, 0);
    legend->setSpacing(6);
    column->addWidget(legend_);
  }

  void set(const PaymentSplit& split, bool masked) {
    // A zero total or no shares shows only the empty text; the ring and legend are hidden.
    const bool any = split.total != 0 && !split.shares.empty();
    empty_->setVisible(!any);
    chartView_->setVisible(any);
    legend_->setVisible(any);
    legendTexts_.clear();
    series_->clear();
    auto* layout = static_cast<QVBoxLayout*>(legend_->layout());
    // Old legend rows are hidden at once and deleted later, so none shows while the new rows are
    // added.
    while (QLayoutItem* item = layout->takeAt(0)) {
      if (QWidget* w = item->widget()) {
        w->hide();
        w->deleteLater();
      }
      delete item;
    }
    if (!any) return;
    // Slice borders in the surface colour draw a gap between neighbouring slices.
    const QColor gap = kit::colorsOf(this).surface;
    for (const PaymentShare& share : split.shares) {
      QPieSlice* slice = series_->append(label(share.method), share.amount);
      slice->setColor(methodColor(share.method));
      slice->setBorderColor(gap);
      slice->setBorderWidth(2);
      auto* row = new QWidget(legend_);
      auto* h = new QHBoxLayout(row);
      h->setContentsMargins(0, 0, 0, 0);
      auto* dot = new QLabel(row);
      dot->setFixedSize(10, 10);
      dot->setStyleSheet(QStringLiteral("background: %1; border-radius: 5px;").arg(methodColor(share.method).name()));
      const QString amount = maskedCurrency(masked, share.amount);
      h->addWidget(dot);
      h->addWidget(kit::plainLabel(label(share.method), row, 13), 1);
      h->addWidget(kit::plainLabel(amount, row, 13, QFont::DemiBold));
      layout->addWidget(row);
      legendTexts_ << label(share.method) + QStringLiteral(": ") + amount;
    }
    // The total fits the ring's hole however many digits it has.
    const QString total = maskedCurrency(masked, split.total);
    // Shrinks in 0.5 px steps while the text is wider than 66 px, never below 7 px: from 11.5, at
    // most nine steps.
    qreal px = 11.5;
    while (px > 7 && QFontMetrics(kit::fontPx(font(), px, QFont::Bold)).horizontalAdvance(total) > 66) px -= 0.5;
    centre_->setFont(kit::fontPx(font(), px, QFont::Bold));
    centre_->setText(total);
  }

  // "label: amount" strings kept as they were shown, masked or not, for reading back.
  QStringList legendTexts() const { return legendTexts_; }
  QString centreText() const { return centre_->text(); }

 private:
  QLabel* empty_;
  QPieSeries* series_;
  QChartView* chartView_;
  QLabel* centre_;
  QWidget* legend_;
  QStringList legendTexts_;
};

SalesScreen::SalesScreen(SalesScreenServices services, QWidget* parent)
    : QWidget(parent), services_(std::move(services)), inputs_(state::Live<SalesViewInputs>::create()) {
  setObjectName(QStringLiteral("salesScreen"));
  // A live value; its changes re-render the screen below.
  masked_ = services_.app.privacyMode().amountsMasked();
  auto sales = services_.providers.get<SaleProviders>().salesStreamProvider();
  auto products = services_.providers.get<ProductProviders>().productsStreamProvider();
  auto clock = services_.app.sharedClock();
  // A shop's years of sales are indexed, filtered and summed on a pool thread (one job at a
  // time, so the cache is never shared; the lists are shared and never change, "now" is read
  // here). The page alone follows on this thread: turning it needs no walk.
  auto cache = std::make_shared<SalesViewCache>();
  criteria_ = state::Live<SalesViewInputs>::create(criteriaOf(inputs_->get()));
  auto figures = state::deriveInBackground(
      [clock, cache](const state::AsyncValue<SaleList>& s, const state::AsyncValue<ProductList>& p,
                     const SalesViewInputs& in) {
        // The clock is read when the job is made, on this thread, and the copies of the inputs
        // travel with the job.
        return [cache, s, p, in, now = clock->now().toLocalTime()] { return computeSalesView(s, p, in, now, *cache); };
      },
      [](const state::AsyncValue<SaleList>& s, const state::AsyncValue<ProductList>&, const SalesViewInputs&) {
        // Decides where the walk runs: off the GUI thread only for a loaded, error-free list of at
        // least kWalkOffThreadFrom sales.
        return s.hasValue() && !s.hasError() && s.value().size() >= state::kWalkOffThreadFrom;
      },
      sales, products, criteria_);
  view_ = state::derive(
      [](const SalesView& computed, const SalesViewInputs& in) {
        SalesView v = computed;
        // The page is clamped against the filtered count here, after the walk.
        v.page = in.paging.page(int(v.filtered.size()));
        return v;
      },
      figures, inputs_);
  build();
  // Callbacks check the guard, so a notification arriving after the screen is gone does nothing.
  QPointer<SalesScreen> guard(this);
  subscriptions_.push_back(view_->subscribe([guard](const SalesView&) {
    if (guard) guard->render();
  }));
  subscriptions_.push_back(masked_->subscribe([guard](bool) {
    if (guard) guard->render();
  }));
  // Reacts only when wideness flips; before the first draw it only relayouts, since render() would
  // return early anyway.
  new WideLayoutWatch(this, [this](bool wide) {
    if (wide == wide_) return;
    applyLayout();
    if (!firstRenderDue_) render();
  });
  if (!parentWidget()) {
    // A page built before it is placed learns its width only when shown: drawing it now would
    // draw it twice (narrow, then wide). It is drawn next turn, once placed: building the page
    // and drawing its rows are two turns, so the page answers its opening click sooner.
    // The side panel (its summary and the payment ring) is built on a turn between them:
    // the opening click's turn builds the rest of the page alone.
    firstRenderDue_ = true;
    runAfterQueuedEvents(this, [this] {
      addSidePanel();
      runAfterQueuedEvents(this, [this] {
        // render() is blocked while the flag is set, so it is cleared here first; a second run
        // finds it cleared and returns.
        if (!std::exchange(firstRenderDue_, false)) return;
        applyLayout();
        render();
      });
    });
    return;
  }
  applyLayout();
  render();
}

// Subscriptions are dropped first so no stream callback runs while members are being destroyed.
SalesScreen::~SalesScreen() { subscriptions_.clear(); }

void SalesScreen::build() {
  const ListScreenPage top = makeListScreenPage(
      this, QStringLiteral("Satışlar"), QStringLiteral("Satışlarınızı yönetin, iade ve iptalleri takip edin."),
      [this](bool wide) -> QList<QWidget*> {
        // The export and CSV hint buttons appear only in the wide header.
        if (!wide) return {};
        auto* exportButton = new KitIconButton(Glyph::Share, QStringLiteral("Dışa Aktar"), false);
        exportButton->setObjectName(QStringLiteral("exportButton"));
        exportButton->setOnClick([this] { exportCsv(); });
        return {exportButton, makeCsvOpenHintButton(services_.messenger)};
      });
  appBar_ = top.appBar;
  header_ = top.header;
  QWidget* page = top.page;
  QVBoxLayout* column = top.column;

  // Five figure cards, filled by index 0 to 4 in render() in this order.
  stats_.resize(5);
  statsRow_ = addFigureRow(page, column,
                           {{QStringLiteral("Toplam Satış (Bugün)"), Glyph::Today, QColor(0x1E, 0x88, 0xE5)},
                            {QStringLiteral("Toplam Satış (Bu Hafta)"), Glyph::DateRange, QColor(0x43, 0xA0, 0x47)},
                            {QStringLiteral("Toplam Satış (Bu Ay)"), Glyph::CalendarMonth, QColor(0xFB, 0x8C, 0x00)},
                            {QStringLiteral("Ortalama Fiş Tutarı"), Glyph::Receipt, QColor(0x8E, 0x24, 0xAA)},
                            {QStringLiteral("En Yüksek Satış"), Glyph::ArrowUpward, QColor(0xE5, 0x39, 0x35)}},
                           stats_);

  mobileBar_ = makeListMobileBar(page, kSearchHint, [this] { openFilterPanel(); },
                                 [this](const QString& t) { setQuery(t); });
  column->addWidget(mobileBar_);

  const ListBody list = addListBody(page, column, QStringLiteral("errorText"));
  body_ = list.body;
  error_ = list.error;
  notice_ = list.notice;
  QWidget* content = list.content;
  QVBoxLayout* contentColumn = list.column;
  const ListColumns main = addListColumns(content, contentColumn);
  QVBoxLayout* left = main.left;

  const ListSearchRow searchRow = makeListSearchRow(
      content, kSearchHint, [this](const QString& t) { setQuery(t); }, [this] { openFilterPanel(); });
  wideSearchRow_ = searchRow.row;
  search_ = searchRow.field;
  filterButton_ = searchRow.filter;
  left->addWidget(wideSearchRow_);

  // Clearing the chips resets the filter to its defaults, which also restarts paging.
  chips_ = new ActiveFilterChipsRow({}, [this] { setFilter(SalesFilterState::defaults()); }, content);
  left->addWidget(chips_);

  narrowTotal_ = card(content, QStringLiteral("narrowTotal"));
  auto* totalRow = new QHBoxLayout(narrowTotal_);
  totalRow->setContentsMargins(16, 12, 16, 12);
  narrowTotalCaption_ = kit::plainLabel(QString(), narrowTotal_, 14, QFont::Medium);
  narrowTotalValue_ = kit::plainLabel(QString(), narrowTotal_, 20, QFont::Bold);
  narrowTotalValue_->setObjectName(QStringLiteral("narrowTotalValue"));
  QPalette bp = narrowTotalValue_->palette();
  bp.setColor(QPalette::WindowText, kAmountBlue);
  narrowTotalValue_->setPalette(bp);
  totalRow->addWidget(narrowTotalCaption_, 1);
  totalRow->addWidget(narrowTotalValue_);
  left->addWidget(narrowTotal_);

  left->addWidget(searchRow.rule);

  lists_ = new QStackedWidget(content);
  left->addWidget(lists_, 1);
  QPointer<SalesScreen> guard(this);
  // Table and tile actions look the row up in their own model, since each view has its own rows.
  SaleRowActions tableActions;
  tableActions.receipt = [guard](int row) {
    if (guard)
      if (const Sale* s = guard->tableModel_->saleAt(row)) guard->printReceipt(*s);
  };
  tableActions.menu = [guard](int row, const QPoint& at) {
    if (guard) guard->openRowMenu(row, at, false);
  };
  table_ = new QTableView(lists_);
  installSaleRowKeys(table_, tableActions.receipt, tableActions.menu);
  table_->setObjectName(QStringLiteral("salesTable"));
  tableModel_ = new SaleRowsModel(table_);
  table_->setModel(tableModel_);
  table_->setItemDelegate(new SaleRowDelegate(table_, tableActions, SaleRowDelegate::Shape::cell));
  table_->verticalHeader()->hide();
  table_->verticalHeader()->setDefaultSectionSize(56);
  table_->setShowGrid(false);
  table_->setSelectionMode(QAbstractItemView::NoSelection);
  table_->setWordWrap(false);
  table_->setMouseTracking(true);
  table_->setFrameShape(QFrame::NoFrame);
  table_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* headerView = table_->horizontalHeader();
  using Fit = TableColumn::Fit;
  tableColumns_ = new TableColumns(table_, {{SaleRowsModel::Number, Fit::Content},
                            {SaleRowsModel::Date, Fit::Content},
                            {SaleRowsModel::Cashier, Fit::Name},
                            {SaleRowsModel::Lines, Fit::Content},
                            {SaleRowsModel::Amount, Fit::Content},
                            {SaleRowsModel::Method, Fit::Content},
                            {SaleRowsModel::Status, Fit::Content},
                            {SaleRowsModel::Actions, Fit::Fixed, 80}});
  headerView->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  headerView->setHighlightSections(false);
  lists_->addWidget(table_);

  SaleRowActions tileActions;
  tileActions.receipt = [guard](int row) {
    if (guard)
      if (const Sale* s = guard->tileModel_->saleAt(row)) guard->printReceipt(*s);
  };
  tileActions.menu = [guard](int row, const QPoint& at) {
    if (guard) guard->openRowMenu(row, at, true);
  };
  tiles_ = new QListView(lists_);
  tiles_->setObjectName(QStringLiteral("salesTiles"));
  tileModel_ = new SaleRowsModel(tiles_);
  tiles_->setModel(tileModel_);
  tiles_->setItemDelegate(new SaleRowDelegate(tiles_, tileActions, SaleRowDelegate::Shape::tile));
  tiles_->setUniformItemSizes(true);
  tiles_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  tiles_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  tiles_->setResizeMode(QListView::Adjust);
  tiles_->setSelectionMode(QAbstractItemView::NoSelection);
  tiles_->setFrameShape(QFrame::NoFrame);
  tiles_->setMouseTracking(true);
  tiles_->viewport()->setAutoFillBackground(false);
  installSaleRowKeys(tiles_, tileActions.receipt, tileActions.menu);
  lists_->addWidget(tiles_);

  // Two empty states: `empty_` for no match or a wide page with no sales, `noSales_` for a narrow
  // page with no sales at all.
  empty_ = new ListEmptyState(Glyph::ShoppingCart, QStringLiteral("emptyText"), QStringLiteral("emptyHint"), lists_);
  lists_->addWidget(empty_);

  // A narrow window with no sale at all shows this alone, pointing at the shell's add button.
  auto* noSales = new ListEmptyState(Glyph::ShoppingCart, QStringLiteral("noSalesTitle"), QStringLiteral("noSalesHint"), lists_);
  noSales->setTexts(QStringLiteral("Henüz satış kaydı yok"), QStringLiteral("Ortadaki + butonuyla ilk satışını ekle"));
  noSales_ = noSales;
  lists_->addWidget(noSales_);

  panelHost_ = main.host;
  // Without a parent the side panel is built later, in the constructor's deferred step.
  if (parentWidget()) addSidePanel();

  pager_ = new ListPager({.name = QString(), .sizes = inputs().paging.sizes(), .noun = QStringLiteral("satış")},
                         [this](int size) { setPageSize(size); }, [this](int to) { setPage(to); }, content);
  contentColumn->addWidget(pager_);

  // The add button stays clear of the lists and, once it exists, the side panel; addSidePanel adds
  // the latter if it comes later.
  addButton_ = new FloatingAddButton(QStringLiteral("Satış Ekle"), Glyph::Add, [this] { addSale(); }, this);
  addButton_->attachTo(this);
  addButton_->keepClear(lists_);
  if (sidePanel_) addButton_->keepClear(sidePanel_);
  addButton_->sitBeside(pager_);
}

void SalesScreen::addSidePanel() {
  // The panel is placed into the host built by addListColumns, alongside the header and table
  // columns.
  sidePanel_ = buildSidePanel();
  placeListSidePanel(panelHost_, sidePanel_, tableColumns_, header_, QStringLiteral("Satış Özeti"),
                     QStringLiteral("sales"), services_.app.preferences());
  if (addButton_) addButton_->keepClear(sidePanel_);
}

QWidget* SalesScreen::buildSidePanel() {
  const ListSidePanel panel = makeListSidePanel(this, QStringLiteral("salesSidePanel"));
  QScrollArea* scroll = panel.scroll;
  QWidget* inner = panel.inner;
  QVBoxLayout* column = panel.column;
  inner->setAutoFillBackground(false);
  scroll->viewport()->setAutoFillBackground(false);
  QFrame* summary = card(inner, QStringLiteral("salesSummaryCard"));
  auto* s = new QVBoxLayout(summary);
  s->setContentsMargins(16, 14, 16, 14);
  s->setSpacing(8);
  s->addWidget(kit::plainLabel(QStringLiteral("Satış Özeti"), summary, 15, QFont::Bold));
  auto* caption = kit::plainLabel(QStringLiteral("Seçili filtreye göre"), summary, 12);
  caption->setForegroundRole(QPalette::PlaceholderText);
  s->addWidget(caption);
  // The five value labels are pushed in this order; render() fills summary_ by the same index.
  for (const QString& title : {QStringLiteral("Toplam Satış"), QStringLiteral("Toplam İade"), QStringLiteral("Net Satış"),
                               QStringLiteral("Fiş Sayısı"), QStringLiteral("Ortalama Fiş Tutarı")}) {
    auto* row = new QHBoxLayout;
    row->addWidget(kit::plainLabel(title, summary, 13), 1);
    QLabel* value = kit::plainLabel(QString(), summary, 13.5, QFont::DemiBold);
    summary_.push_back(value);
    row->addWidget(value);
    s->addLayout(row);
  }
  column->addWidget(summary);
  split_ = new PaymentSplitCard(inner);
  column->addWidget(split_);
  column->addStretch(1);
  scroll->setWidget(inner);
  return scroll;
}

void SalesScreen::applyLayout() {
  // `wide_` is cached here; WideLayoutWatch compares against it to skip relayouts that change
  // nothing.
  wide_ = isWideWindow(this);
  appBar_->setVisible(!wide_);
  header_->setVisible(wide_);
  statsRow_->setVisible(wide_);
  mobileBar_->setVisible(!wide_);
  wideSearchRow_->setVisible(wide_);
  narrowTotal_->setVisible(!wide_);
  if (sidePanel_) sidePanel_->setVisible(wide_);
  // The floating add button shows only on a wide page.
  addButton_->setVisible(wide_);
  if (wide_) addButton_->raiseOnPage();
}

void SalesScreen::render() {
  // While the first draw is pending, changes are dropped; the deferred draw reads the latest view.
  if (firstRenderDue_) return;  // drawn once its width is known
  const SalesView& v = view();
  const SalesFilterState& filter = inputs().filter;
  const bool masked = masked_->get();
  QList<ActiveFilterChip> chips;
  QPointer<SalesScreen> guard(this);
  for (const SalesFilterChip& chip : filter.activeChips())
    chips.append({chip.label, [guard, reset = chip.reset] {
                    if (guard) guard->setFilter(reset());
                  }});
  chips_->setChips(std::move(chips));
  chips_->setVisible(!filter.isEmpty());
  filterButton_->setActiveCount(filter.activeCount());
  mobileBar_->setFilterActive(!filter.isEmpty());

  // A non-data state shows page 1 of `body_` for an error and page 0 otherwise; chips and filter
  // counts above are still updated.
  if (v.state != SalesView::State::data) {
    error_->setText(QStringLiteral("Bir hata oluştu: ") + v.error);
    body_->setCurrentIndex(v.state == SalesView::State::error ? 1 : 0);
    return;
  }
  // Page 2 is the list body; `notice_` reports the records that could not be read.
  body_->setCurrentIndex(2);
  notice_->setRecords(v.all.unreadable());
  auto money = [masked](double amount) { return maskedCurrency(masked, amount); };
  const SalesStats& st = v.stats;
  stats_[0]->set(money(st.today), Formatters::count(st.todayCount) + QStringLiteral(" satış"));
  stats_[1]->set(money(st.week), Formatters::count(st.weekCount) + QStringLiteral(" satış"));
  stats_[2]->set(money(st.month), Formatters::count(st.monthCount) + QStringLiteral(" satış"));
  stats_[3]->set(money(st.average), Formatters::count(st.count) + QStringLiteral(" fiş"));
  stats_[4]->set(money(st.highest), st.highestDate ? Formatters::dateTime(st.highestDate->toLocalTime())
                                                   : QStringLiteral("Kayıt yok"));
  const SalesSummary& sum = v.summary;
  // Same order as the titles in buildSidePanel.
  const QStringList values{money(sum.gross), money(sum.returned), money(sum.net), Formatters::count(sum.count),
                           money(sum.average)};
  for (int i = 0; i < values.size(); ++i) summary_[std::size_t(i)]->setText(values[i]);
  split_->set(v.split, masked);
  narrowTotalCaption_->setText(QStringLiteral("Toplam Satış (") + Formatters::count(v.filtered.size()) + u')');
  narrowTotalValue_->setText(money(sum.net));

  const CustomerPage& p = v.page;
  if (wide_) {
    // Wide fills the table with just the page slice; narrow gives the tiles every filtered row and
    // ignores paging. The other model is emptied each time.
    tableModel_->setRows(v.filtered, p.first, p.count, masked);
    tileModel_->setRows({}, 0, 0, masked);
  } else {
    tileModel_->setRows(v.filtered, 0, v.filtered.size(), masked);
    tableModel_->setRows({}, 0, 0, masked);
  }
  const bool none = v.all.isEmpty();
  if (v.filtered.isEmpty()) {
    empty_->setTexts(none ? QStringLiteral("Henüz satış kaydı yok") : QStringLiteral("Eşleşen satış yok"));
    // `noSales_` is chosen only on a narrow page with no sale at all.
    lists_->setCurrentWidget(none && !wide_ ? noSales_ : static_cast<QWidget*>(empty_));
  } else {
    lists_->setCurrentWidget(wide_ ? static_cast<QWidget*>(table_) : tiles_);
  }
  // With no sale at all the narrow page is the empty state alone.
  const bool bare = none && !wide_;
  mobileBar_->setVisible(!wide_ && !bare);
  narrowTotal_->setVisible(!wide_ && !bare);
  if (bare) chips_->setVisible(false);

  const int size = inputs().paging.pageSize();
  pager_->showRows(p, size, int(v.filtered.size()), wide_);
}

void SalesScreen::updateInputs(const std::function<void(SalesViewInputs&)>& change) {
  // `inputs_` is set before `criteria_`, and `criteria_` gets only filter and query.
  SalesViewInputs next = inputs_->get();
  change(next);
  inputs_->set(next);
  criteria_->set(criteriaOf(next));  // the same filter and search start no walk
}

void SalesScreen::setFilter(const SalesFilterState& filter) {
  // A new filter restarts paging and scrolls the list back to its first rows.
  updateInputs([&](SalesViewInputs& in) {
    in.filter = filter;
    in.paging.restart();
  });
  showFirstRowsOf(lists_);
  // Renders at once for the chips; the rows arrive when the view recomputes.
  render();  // the chips answer at once; the rows follow on the next turn
}

void SalesScreen::setQuery(const QString& query) {
  // The text is set only when it differs, so typing in this field does not reset it; the other bar
  // is always synced.
  if (search_->text() != query) search_->setText(query);
  mobileBar_->setQuery(query);
  updateInputs([&](SalesViewInputs& in) { in.query = query; });
  showFirstRowsOf(lists_);
}

void SalesScreen::setPageSize(int size) {
  // Only paging changes, so the criteria stay equal and the view is re-paged on this thread alone.
  updateInputs([&](SalesViewInputs& in) { in.paging.setPageSize(size); });
}

void SalesScreen::setPage(int page) {
  updateInputs([&](SalesViewInputs& in) { in.paging.setPage(page); });
}

void SalesScreen::showSnack(const QString& message) const {
  // With no messenger showing, the message is dropped.
  if (Messenger* m = services_.messenger.currentState()) m->showSnackBar(message);
}

void SalesScreen::openFilterPanel() {
  QPointer<SalesScreen> guard(this);
  // A failure while opening the panel becomes a snack; a panel closed without applying passes
  // nullopt and changes nothing.
  try {
    showSalesFilterPanel(this, services_.providers.get<ProductProviders>(), view().cashiers, view().categories,
                         inputs().filter, [guard](std::optional<SalesFilterState> applied) {
                           if (guard && applied) guard->setFilter(*applied);
                         });
  } catch (...) {
    showSnack(QStringLiteral("Filtre açılamadı: ") + zentrova::errorText(std::current_exception()));
  }
}

void SalesScreen::addSale() { showAddSaleSheet(this, services_); }

void SalesScreen::refund(const Sale& sale) { showRefundSaleSheet(this, services_, sale); }

void SalesScreen::cancel(const Sale& sale) { cancelSaleWithConfirmation(this, services_, sale.id); }

void SalesScreen::openRowMenu(int row, const QPoint& at, bool fromTiles) {
  // The sale is copied so the menu's actions keep it even if the model's rows change while the
  // menu is open.
  const Sale* s = (fromTiles ? tileModel_ : tableModel_)->saleAt(row);
  if (!s) return;
  const Sale sale = *s;
  // No menu when nothing can be returned and the sale is already cancelled.
  if (sale.returnableItems().isEmpty() && sale.isCancelled()) return;
  QMenu* menu = newPopupMenu(this);
  if (!sale.returnableItems().isEmpty())
    menu->addAction(QStringLiteral("İade Al"), this, [this, sale] { refund(sale); });
  if (!sale.isCancelled())
    markDestructive(menu->addAction(QStringLiteral("İptal Et"), this, [this, sale] { cancel(sale); }));
  menu->popup(at);
}

void SalesScreen::printReceipt(const Sale& sale) {
  // One receipt at a time; the flag is cleared in the result callback only if the screen still
  // exists.
  if (receiptBusy_) return;
  receiptBusy_ = true;
  QPointer<SalesScreen> guard(this);
  printBusinessReceipt(this, saleReceipt(sale), services_.providers.get<SettingsProviders>(),
                       services_.app.printService(), [guard](const ReceiptActionResult& result) {
                         if (!guard) return;
                         guard->receiptBusy_ = false;
                         if (result.outcome == ShareOutcome::failed)
                           guard->showSnack(QStringLiteral("Fiş oluşturulamadı: ") + result.error);
                       });
}

void SalesScreen::exportCsv() {
  if (exportBusy_) return;
  // The rows are copied so the background job owns them; the file name is taken from the clock
  // before the job starts.
  const SaleRows rows = view().filtered;
  if (rows.isEmpty()) {
    showSnack(QStringLiteral("Dışa aktarılacak satış yok"));
    return;
  }
  exportBusy_ = true;
  const QString name = salesCsvFileName(services_.app.clock().now().toLocalTime());
  QPointer<SalesScreen> guard(this);
  runOffGuiThread<QByteArray>(
      this, [rows] { return salesCsv(rows); },
      [guard, name](std::optional<QByteArray> bytes) {
        if (!guard) return;
        guard->exportBusy_ = false;
        // No bytes means the CSV could not be built; the snack names the file.
        if (!bytes) {
          guard->showSnack(QStringLiteral("Dosya kaydedilemedi: ") + name);
          return;
        }
        try {
          // Share failures are reported either through the outcome or as an exception; a
          // successful share shows the CSV open hint.
          guard->services_.app.shareService().shareFile(guard, *bytes, name, QStringLiteral("text/csv"),
                                                        [guard, name](ShareOutcome outcome) {
                                                          if (guard && outcome == ShareOutcome::failed)
                                                            guard->showSnack(QStringLiteral("Dosya kaydedilemedi: ") + name);
                                                          if (guard && outcome == ShareOutcome::shared)
                                                            showCsvOpenHint(guard->services_.messenger);
                                                        });
        } catch (...) {
          guard->showSnack(QStringLiteral("Dosya kaydedilemedi: ") + zentrova::errorText(std::current_exception()));
        }
      });
}

QString SalesScreen::bodyState() const {
  // Index 0 is loading and 1 error; otherwise the name comes from the list widget being shown.
  switch (body_->currentIndex()) {
    case 0: return QStringLiteral("loading");
    case 1: return QStringLiteral("error");
    default: break;
  }
  QWidget* w = lists_->currentWidget();
  if (w == table_) return QStringLiteral("table");
  if (w == tiles_) return QStringLiteral("tiles");
  if (w == noSales_) return QStringLiteral("none");
  return QStringLiteral("empty");
}

QString SalesScreen::errorText() const { return error_->text(); }
QString SalesScreen::emptyText() const { return empty_->title()->text(); }
QStringList SalesScreen::summaryValues() const {
  QStringList out;
  for (QLabel* l : summary_) out << l->text();
  return out;
}
// Before the side panel is built, `split_` is null and these give empty results.
QStringList SalesScreen::legendTexts() const { return split_ ? split_->legendTexts() : QStringList(); }
QString SalesScreen::splitCentreText() const { return split_ ? split_->centreText() : QString(); }
QString SalesScreen::narrowTotalText() const { return narrowTotalCaption_->text() + u' ' + narrowTotalValue_->text(); }
QString SalesScreen::pageRangeText() const { return pager_->range()->text(); }
QString SalesScreen::pageNumberText() const { return pager_->number()->text(); }
KitIconButton* SalesScreen::previousButton() const { return pager_->previous(); }
KitIconButton* SalesScreen::nextButton() const { return pager_->next(); }

}  // namespace zentrova
