/*
 * Builds and refreshes the collections screen, which has three figure cards, a search row with
 * filter chips, a stacked area and a pager. The stacked area holds a paged table beside a side
 * panel (wide windows) or a tile list (narrow ones), or an empty page. deriveRows copies the
 * entries, customers, query and filter into a walk that rowsWalk_ runs, off the GUI thread once
 * the list is long enough. The walk's result is stored on the screen, and refreshRows then pushes
 * it into the cards, the models, the pager and the side panel's ring and legend. The overdue card
 * updates on its own, through a coalesced call, whenever its three providers change. Row buttons,
 * tiles and row keys all end in openStatement or showMenu, and their callbacks check a QPointer so
 * that a late call after the screen is gone does nothing.
 */
#include "features/customers/presentation/collections_screen.h"

#include <algorithm>
#include <QAbstractListModel>
#include <QAbstractTableModel>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/overlays/csv_open_hint.h"
#include "core/application/app_context.h"
#include "core/application/feature_providers.h"
#include "core/application/settings_providers.h"
#include "core/data/settings/trash_settings_repository.h"
#include "core/text/csv_writer.h"
#include "core/data/error_text.h"
#include "core/text/formatters.h"
#include "core/services/privacy_mode.h"
#include "core/text/text_fold.h"
#include "core/kit/app_bar.h"
#include "core/kit/app_menu_button.h"
#include "core/kit/circular_progress_indicator.h"
#include "core/kit/figure_card.h"
#include "core/lists/floating_add_button.h"
#include "core/kit/kit_buttons.h"
#include "core/kit/kit_style.h"
#include "core/kit/text_advances.h"
#include "core/lists/list_screen_parts.h"
#include "core/lists/row_buttons_delegate.h"
#include "core/lists/row_keys.h"
#include "core/overlays/messenger.h"
#include "core/lists/mobile_filter_bar.h"
#include "core/overlays/overlay_dialog.h"
#include "core/kit/page_header_bar.h"
#include "core/overlays/popups.h"
#include "core/lists/table_columns.h"
#include "core/kit/window_width.h"
#include "features/customers/application/customer_providers.h"
#include "features/customers/presentation/widgets/customer_cards.h"
#include "features/customers/presentation/widgets/ledger_entry_sheets.h"
#include "features/customers/presentation/widgets/ledger_filter_panels.h"
#include "features/customers/presentation/widgets/ledger_review_widgets.h"
#include "features/customers/presentation/widgets/ledger_tiles.h"
#include "platform/share/share_service.h"

namespace zentrova {

namespace {

// The same placeholder serves the narrow filter bar and the wide search row, so both fields read
// alike.
const QString kSearchHint = QStringLiteral("Müşteri, telefon...");

}  // namespace

// One page of the wide table; amounts are masked here.
class CollectionTableModel : public MaskedPageModel<LedgerRows> {
 public:
  // Column order is the model's column numbering; ColumnCount goes to the base so the view sees
  // six columns, and Actions has no title because its cell is painted by
  // CollectionActionsDelegate.
  enum Column { Date, Customer, Method, Note, Amount, Actions, ColumnCount };
  explicit CollectionTableModel(QObject* parent = nullptr) : MaskedPageModel(ColumnCount, parent) {}

  // Maps a view row of the current page to an index into the full row list; a negative index (a
  // row outside the page) yields nullptr, so every caller must check the result before use.
  const LedgerTransaction* at(int row) const {
    const int i = listIndex(row);
    return i < 0 ? nullptr : rows().pointerAt(i);
  }
  // Only horizontal display text is answered; titles.value returns an empty string for a section
  // past the list, and the Actions title is empty on purpose.
  QVariant headerData(int section, Qt::Orientation o, int role) const override {
    if (o != Qt::Horizontal || role != Qt::DisplayRole) return {};
    static const QStringList titles{"Tarih", "Müşteri", "Ödeme Tipi", "Açıklama", "Tutar", ""};
    return titles.value(section);
  }
  // Cells are enabled but neither selectable nor editable, so a click reaches the delegates'
  // buttons without moving a selection.
  Qt::ItemFlags flags(const QModelIndex&) const override { return Qt::ItemIsEnabled; }
  QVariant data(const QModelIndex& index, int role) const override {
    const LedgerTransaction* e = at(index.row());
    if (!e) return {};
    switch (index.column()) {
      // The stored instant is converted to local time before formatting, so the column shows the
      // device's clock time.
      case Date: return role == Qt::DisplayRole ? Formatters::dateTime(e->date.toLocalTime()) : QVariant();
      case Customer: return role == Qt::DisplayRole ? collectionCustomerName(*e) : QVariant();
      case Method:
        // shownMethod feeds the label, the icon and the icon colour alike, so the three never
        // disagree about the method of one row.
        if (role == Qt::DisplayRole) return label(shownMethod(*e));
        if (role == Qt::DecorationRole) return glyphIcon(paymentGlyph(shownMethod(*e)), methodColor(shownMethod(*e)));
        return {};
      case Note:
        // A missing or empty note falls back to a fixed text, so no row shows a blank description.
        if (role == Qt::DisplayRole)
          return e->note && !e->note->isEmpty() ? *e->note : QStringLiteral("Veresiye tahsilatı");
        return {};
      case Amount:
        // The amount passes through maskedCurrency with the page's masked flag; it is always
        // painted green and bold.
        if (role == Qt::DisplayRole) return maskedCurrency(masked(), e->amount);
        if (role == Qt::ForegroundRole) return kCollectionGreen;
        if (role == Qt::FontRole) {
          QFont f;
          f.setBold(true);
          return f;
        }
        return {};
      case Actions:
        // The buttons are painted: a screen reader hears what the cell offers.
        if (role == Qt::AccessibleTextRole)
          return statementShown() ? QStringLiteral("Müşteriyi Aç, Diğer") : QStringLiteral("Diğer");
        return {};
      default: return {};
    }
  }
  // Whether the row's eye button shows (a member without the customers section has nowhere to go).
  std::function<bool()> statementsOpen;
  bool statementShown() const { return !statementsOpen || statementsOpen(); }
};

namespace {

// The customer column: a round initial and the name.
class CollectionCustomerDelegate : public LedgerCellDelegate {
 public:
  using LedgerCellDelegate::LedgerCellDelegate;
  // Paints a 28 px avatar at 6 px from the left, vertically centred (centre minus 14), and the
  // elided name from x+42, i.e. 6 + 28 + 8 px gap. The generic name "Müşteri" is passed to the
  // avatar as an empty string, so the avatar gets no initial from it.
  void paint(QPainter* p, const QStyleOptionViewItem& o, const QModelIndex& index) const override {
    const kit::KitColors c = beginCell(p, o, index);
    const QString name = index.data().toString();
    p->setFont(kit::fontPx(o.font, 12));
    customercards::paintAvatar(*p, QRectF(o.rect.left() + 6, o.rect.center().y() - 14, 28, 28),
                               name == QStringLiteral("Müşteri") ? QString() : name, QColor(), c);
    p->setPen(c.strongText);
    p->setFont(kit::fontPx(o.font, 14, QFont::Medium));
    const QRect text = o.rect.adjusted(42, 0, -4, 0);
    p->drawText(text, Qt::AlignVCenter | Qt::AlignLeft, QFontMetrics(p->font()).elidedText(name, Qt::ElideRight, text.width()));
    p->restore();
  }
  QSize sizeHint(const QStyleOptionViewItem& o, const QModelIndex& index) const override {
    // Width is the 42 px text offset plus the measured name plus 8 px; a name 100 px wide asks for
    // 150 px. The 52 px height matches the row height given to addTable.
    return {42 + names_.of(kit::fontPx(o.font, 14, QFont::Medium), index.data().toString()) + 8, 52};
  }

 private:
  // Mutable because sizeHint is const; it keeps the measured widths so repeated layouts of the
  // same names do not measure them again.
  mutable kit::TextAdvances names_;  // a page's names come round again with every search
};

// Shared by the delegate's sizeHint and the fixed column in TableColumns, so the painted buttons
// and the column width agree: 8 px margin plus two 32 px buttons plus 8 px.
constexpr int kCollectionActionsWidth = 80;

// The row's two buttons, painted rather than a pair of widgets per row: the eye opens the
// customer (dimmed and inert for an entry without one), the dots open the row's menu under
// them. The keyboard has the same through the row's keys (Enter, the menu key).
class CollectionActionsDelegate : public RowButtonsDelegate {
 public:
  CollectionActionsDelegate(const CollectionTableModel* model, std::function<void(const QString& customerId)> open,
                            std::function<void(const LedgerTransaction&, const QPoint&)> menu, QObject* parent)
      : RowButtonsDelegate(parent), model_(model), open_(std::move(open)), menu_(std::move(menu)) {}

  // A 32 px square 8 px in from the cell's left edge, centred on the row.
  static QRect eyeRect(const QRect& cell) { return QRect(cell.left() + 8, cell.center().y() - 15, 32, 32); }
  // Without the eye (staff without the customers) the dots take its place.
  QRect moreRect(const QRect& cell) const {
    // With the eye, the dots sit 32 px further right (left+40); without it, they move to left+8.
    return model_->statementShown() ? eyeRect(cell).translated(32, 0) : eyeRect(cell);
  }

  // The base paint draws the row's background first; the glyphs are drawn inside each 32 px rect
  // inset by 6 px, i.e. at 20 px. The eye is drawn dimmed (onSurface at 38% alpha) when the entry
  // has no customer id.
  void paint(QPainter* p, const QStyleOptionViewItem& o, const QModelIndex& index) const override {
    QStyledItemDelegate::paint(p, o, index);  // the row's ground
    const LedgerTransaction* e = model_->at(index.row());
    if (!e) return;
    const kit::KitColors c = kit::colorsOf(o.widget);
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    auto glyph = [&](Glyph g, const QRect& r, bool enabled) {
      const QColor color = enabled ? c.neutralText : kit::withAlpha(c.scheme->onSurface, 0.38);
      paintGlyph(*p, g, QRectF(r).adjusted(6, 6, -6, -6), color);
    };
    if (model_->statementShown()) glyph(Glyph::Visibility, eyeRect(o.rect), !e->customerId.isEmpty());
    glyph(Glyph::MoreVert, moreRect(o.rect), true);
    p->restore();
  }
  // The fixed 80 px width and the 52 px row height match kCollectionActionsWidth and the table's
  // row height.
  QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return {kCollectionActionsWidth, 52}; }

 protected:
  // Returns the hit areas from the same eyeRect/moreRect used in paint, so clicks land where the
  // glyphs are drawn. The eye button exists even for an entry without a customer, but its action
  // does nothing when the captured id is empty. The menu action captures a copy of the entry, not
  // the model's pointer, so a model update before the click cannot leave it dangling.
  QList<Button> buttons(const QRect& rect, const QModelIndex& index) const override {
    const LedgerTransaction* e = model_->at(index.row());
    if (!e) return {};
    QList<Button> list;
    if (model_->statementShown())
      list.append({eyeRect(rect), QStringLiteral("Müşteriyi Aç"), [open = open_, id = e->customerId](const QPoint&) {
                     if (!id.isEmpty() && open) open(id);
                   }});
    list.append({moreRect(rect), QStringLiteral("Diğer"), [menu = menu_, entry = *e](const QPoint& at) {
                   if (menu) menu(entry, at);
                 }});
    return list;
  }

 private:
  // Read at paint and click time for the page's rows and statementShown; the delegate holds no
  // rows of its own.
  const CollectionTableModel* model_;
  std::function<void(const QString&)> open_;
  std::function<void(const LedgerTransaction&, const QPoint&)> menu_;
};

}  // namespace

// The base receives the object name and the pager's page-size setting ({10, 20} with 20). The
// providers are fetched before build, and build runs before the subscriptions and start, so the
// first refresh finds every widget in place.
CollectionsScreen::CollectionsScreen(CustomerScreenServices services, QWidget* parent)
    : FilteredLedgerScreen(std::move(services), QStringLiteral("collectionsScreen"), ListPageState({10, 20}, 20),
                           parent) {
  overdueCount_ = providers().overdueCustomerCountProvider();
  overdueAmount_ = providers().overdueAmountProvider();
  overdueReady_ = providers().debtFiguresReadyProvider();
  // Shared with the walk in deriveRows, which calls authors->of on the worker side.
  authors_ = std::make_shared<AuthorNames>(true);
  build();
  // The overdue figures fill their card on their own: their arrival walks no rows again.
  onAnyChange(subscriptions_, this, [this] { overdueCall_.schedule(); }, overdueCount_, overdueAmount_,
              overdueReady_);
  // Started last, after the overdue subscription exists, so no change is missed between build and
  // the first refresh.
  start();
}

CollectionsScreen::~CollectionsScreen() = default;

// The three cards are indexed in refreshRows in this order: 0 total, 1 overdue, 2 average. The
// narrow export row, the search row, the chips, the list stack, the side panel and the pager are
// added in the order they appear on screen.
void CollectionsScreen::build() {
  buildFrame(QStringLiteral("Tahsilatlar"), QStringLiteral("Tahsilatlarınızı takip edin ve yönetin."),
             {{QStringLiteral("Toplam Tahsilat"), Glyph::Savings, kCollectionGreen},
              {QStringLiteral("Vadesi Geçen"), Glyph::Timer, kWarningOrange},
              {QStringLiteral("Ortalama Tahsilat"), Glyph::BarChart, kFigureBlue}});
  QWidget* content = frame_.content;
  QVBoxLayout* v = frame_.column;
  addMobileBar(kSearchHint);
  // Only visible in narrow windows (applyWidth); wide windows export through the search row's
  // action instead.
  narrowExport_ = new QWidget(content);
  auto* nh = new QHBoxLayout(narrowExport_);
  nh->setContentsMargins(0, 0, 0, 0);
  nh->addStretch(1);
  auto* narrowExportButton = new KitButton(QStringLiteral("Dışa Aktar"), KitButton::Variant::Outlined, narrowExport_);
  narrowExportButton->setGlyph(Glyph::Share);
  narrowExportButton->setOnClick([this] { exportCsv(); });
  nh->addWidget(narrowExportButton);
  nh->addWidget(makeCsvOpenHintButton(services_.messenger, narrowExport_));
  v->addWidget(narrowExport_);

  const ListColumns main = addListColumns(content, v);
  QVBoxLayout* left = main.left;
  left->setSpacing(8);

  const ListSearchRow toolbar = makeSearchRow(content, kSearchHint);
  // The field gives up width before the export button gives up its label.
  searchRow_.field->setMinimumWidth(120);
  // The cast relies on makeSearchRow giving its row a horizontal box layout.
  auto* th = static_cast<QHBoxLayout*>(toolbar.row->layout());
  // Object names on the labelled and icon-only forms let tests find whichever form the row is
  // showing.
  auto* exportAction = new SearchRowAction(QStringLiteral("Dışa Aktar"), Glyph::Share, [this] { exportCsv(); }, toolbar.row);
  exportAction->labelled()->setObjectName(QStringLiteral("exportButton"));
  exportAction->iconOnly()->setObjectName(QStringLiteral("exportIconButton"));
  th->addWidget(exportAction);
  th->addWidget(makeCsvOpenHintButton(services_.messenger, toolbar.row));
  left->addWidget(toolbar.row);
  addChips(left);

  // makeListStack also writes the empty page into empty_; refreshRows switches the stack among
  // empty_, table_ and list_.
  lists_ = makeListStack(content, Glyph::Payments, &empty_);
  tableModel_ = new CollectionTableModel;
  // 52 px rows, matching the delegates' size hints.
  addTable(lists_, QStringLiteral("collectionTable"), tableModel_, 52);
  table_->setItemDelegateForColumn(CollectionTableModel::Customer, new CollectionCustomerDelegate(table_));
  // The table model, the delegate callbacks and the row keys keep these lambdas; the guard turns a
  // call arriving after the screen is destroyed into a no-op.
  QPointer<CollectionsScreen> guard(this);
  // Evaluated at every paint and click, so the eye appears or disappears when permission changes
  // without rebuilding the table.
  tableModel_->statementsOpen = [guard] { return guard && mayOpenStatements(guard->services_); };
  table_->setItemDelegateForColumn(
      CollectionTableModel::Actions,
      new CollectionActionsDelegate(
          tableModel_,
          [guard](const QString& customerId) {
            if (guard) openStatement(guard->services_, customerId);
          },
          [guard](const LedgerTransaction& entry, const QPoint& at) {
            if (guard) guard->showMenu(entry, at);
          },
          table_));
  using Fit = TableColumn::Fit;
  // Each column gets a fit rule; Actions is fixed at the delegate's width so the painted buttons
  // never clip.
  columns_ = new TableColumns(table_, {{CollectionTableModel::Date, Fit::Content},
                                       {CollectionTableModel::Customer, Fit::Name},
                                       {CollectionTableModel::Method, Fit::Content},
                                       {CollectionTableModel::Note, Fit::Note, TableColumns::kNameLeast, true},
                                       {CollectionTableModel::Amount, Fit::Content},
                                       {CollectionTableModel::Actions, Fit::Fixed, kCollectionActionsWidth}});
  tileModel_ = new CollectionTileModel;
  // The tiles have their own ⋮ hit area (collectionMoreRect) and reach the same showMenu as the
  // table.
  makeTiles(&collectionMoreRect, QStringLiteral("collectionList"), tileModel_, new CollectionTileDelegate,
            [this](const LedgerTransaction& e, const QPoint& at) { showMenu(e, at); }, lists_);
  // Added after the table so both views live in the same stack as the empty page.
  lists_->addWidget(list_);
  left->addWidget(lists_, 1);
  // The row's buttons are the mouse's; the keyboard has Enter and the menu key on the row.
  RowKeyActions tableKeys;
  // Enter opens the customer's statement only for an entry that has a customer id; otherwise
  // nothing happens.
  tableKeys.open = [guard](int row) {
    if (!guard) return;
    if (const LedgerTransaction* e = guard->tableModel_->at(row); e && !e->customerId.isEmpty())
      openStatement(guard->services_, e->customerId);
  };
  tableKeys.menu = [guard](int row, const QPoint& at) {
    if (!guard) return;
    // The entry is copied before showMenu so the menu does not hold a pointer into the model.
    if (const LedgerTransaction* e = guard->tableModel_->at(row)) guard->showMenu(LedgerTransaction(*e), at);
  };
  // A right click opens the row's ⋮ menu where the row is, should the table scroll sideways.
  tableKeys.rightClickMenu = true;
  installRowKeys(table_, std::move(tableKeys));
  addSidePanel(main.host, buildSidePanel(content), QStringLiteral("Tahsilat Özeti"), QStringLiteral("collections"));

  // The pager's size and page choices go back into the screen's paging, which drives refreshPage.
  pager_ = new ListPager({.name = QString(), .sizes = paging_.sizes(), .noun = QStringLiteral("tahsilat")}, [this](int size) { setPageSize(size); },
                         [this](int page) { setPage(page); }, content);
  v->addWidget(pager_);
  addAddButton(QStringLiteral("Tahsilat Ekle"), Glyph::Savings, [this] { addCollection(); }, lists_);
  // Places the floating add button next to the pager so the two do not overlap.
  addButton_->sitBeside(pager_);
}

// Builds the wide side panel: a summary card holding the empty text, the ring and the legend, then
// a 2x2 grid of shortcut buttons. The legend's lines are not built here; refreshSummary adds them
// with the first sums.
QWidget* CollectionsScreen::buildSidePanel(QWidget* parent) {
  const ListSidePanel panel = makeListSidePanel(parent, QStringLiteral("collectionsSidePanel"));
  summary_ = new SideCard(QStringLiteral("Tahsilat Özeti"), panel.inner);
  summaryEmpty_ = emptyListLabel(summary_);
  summaryEmpty_->setText(QStringLiteral("Seçili aralıkta tahsilat yok"));
  summary_->column()->addWidget(summaryEmpty_);
  // As small as the ledger's ring, so the panel stands whole above the add button at 800 px.
  ring_ = new RingChart(96, 14, 30, summary_);
  summary_->column()->addWidget(ring_, 0, Qt::AlignHCenter);
  legend_ = new QWidget(summary_);
  // The layout is not kept in a member; refreshSummary reaches it through legend_->layout().
  new QVBoxLayout(legend_);
  legend_->layout()->setContentsMargins(0, 0, 0, 0);
  summary_->column()->addWidget(legend_);
  panel.column->addWidget(summary_);

  auto* shortcuts = new SideCard(QStringLiteral("Kısayollar"), panel.inner);
  auto* grid = new QGridLayout;
  grid->setSpacing(8);
  const std::pair<QString, Glyph> items[] = {{QStringLiteral("Tahsilat Ekle"), Glyph::Savings},
                                             {QStringLiteral("Borç Hareketleri"), Glyph::List},
                                             {QStringLiteral("Müşteri Listesi"), Glyph::Groups},
                                             {QStringLiteral("Gün Sonu Raporu"), Glyph::BarChart}};
  // Index i is both the grid cell (row i/2, column i%2: 0→(0,0), 1→(0,1), 2→(1,0), 3→(1,1)) and
  // the argument of openShortcut, so the order of items must match openShortcut's numbering.
  for (int i = 0; i < 4; ++i) {
    auto* b = new QToolButton(shortcuts);
    b->setText(items[i].first);
    b->setIcon(glyphIcon(items[i].second, QColor::fromRgb(kit::kBrandTeal)));
    b->setIconSize(QSize(22, 22));
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    b->setMinimumHeight(56);
    b->setAutoRaise(true);
    QObject::connect(b, &QToolButton::clicked, this, [this, i] { openShortcut(i); });
    grid->addWidget(b, i / 2, i % 2);
  }
  shortcuts->column()->addLayout(grid);
  panel.column->addWidget(shortcuts);
  return finishListSidePanel(panel);
}

// Shows the narrow export row only while the window is not wide.
void CollectionsScreen::applyWidth() { narrowExport_->setVisible(!wide_); }

// Derives rows only when showEntriesState(true) reports that the list can be shown.
void CollectionsScreen::refresh() {
  if (showEntriesState(true)) deriveRows();
}

// Everything the walk needs is captured by value or shared pointer, so it can run on another
// thread without touching the screen. The result lambda runs on this screen and is the only place
// the walk's output is stored.
void CollectionsScreen::deriveRows() {
  struct Walked {
    LedgerRows shown;
    bool any = false;
    CollectionFigures figures;
    CollectionMethodSums sums;
    QStringList authors;
  };
  // dataOrEmpty gives an empty list while the entries are loading or failed, so the walk still
  // produces an empty result.
  const LedgerTransactionList all = dataOrEmpty(entries_->get());
  // Large lists (at least offThreadFrom entries) are walked off the GUI thread; smaller ones are
  // walked inline.
  rowsWalk_.run<Walked>(
      all.size() >= LatestWalk::offThreadFrom(),
      [all, customers = dataOrEmpty(customers_->get()), query = query_, filter = filter_, now = now_(),
       instants = instants_, authors = authors_, period = period_] {
        Walked w;
        w.authors = authors->of(all);
        w.shown = filterCollections(all, customers, query, filter, now, instants.get());
        // Looks at all entries, not the filtered ones: any non-debt entry means the empty page
        // should say "no match" rather than "no collections yet".
        w.any = std::any_of(all.begin(), all.end(), [](const LedgerTransaction& e) { return !e.isDebt(); });
        // The cards do not follow the search: a keystroke walks the entries once, not twice.
        // Their period moves only with the day.
        if (!period->figures || period->entries.chunks() != all.chunks() || period->dateFilter != filter.dateFilter ||
            period->range != filter.customDateRange || period->day != now.date()) {
          // The cache key is the entries' chunks, the date filter, the custom range and today's
          // date. A keystroke changes none of them, so the stored figures are reused; crossing
          // midnight changes the day and forces a new walk.
          period->figures = collectionFigures(all, filter, now, instants.get());
          period->entries = all;
          period->dateFilter = filter.dateFilter;
          period->range = filter.customDateRange;
          period->day = now.date();
        }
        w.figures = *period->figures;
        // Unlike the cards, the method sums come from the filtered rows, so the ring and legend
        // follow the search.
        w.sums = collectionMethodSums(w.shown);
        return w;
      },
      [this](Walked w) {
        // The fields are replaced together before rowsArrived and refreshRows, so those two always
        // see one walk's consistent result.
        shown_ = std::move(w.shown);
        anyRows_ = w.any;
        figures_ = w.figures;
        sums_ = w.sums;
        performers_ = std::move(w.authors);
        rowsArrived();
        refreshRows();
      });
}

// Pushes the last walk into the cards, the models, the stack and the side panel. Example: on page
// 3 of 20-row pages, a search that leaves 25 rows gives pageCount 2, so 2 > 1 and paging restarts
// at the first page.
void CollectionsScreen::refreshRows() {
  // A shorter list that no longer reaches the page goes back to the first page.
  if (paging_.storedPage() > page().pageCount - 1) paging_.restart();
  // Read once so every card and model in this pass uses the same masking.
  const bool masked = masked_->get();

  // Total card: the masked sum and the number of collections in the period.
  cards_[0]->set(maskedCurrency(masked, figures_.total), Formatters::count(figures_.count) + QStringLiteral(" tahsilat"));
  refreshOverdue();
  cards_[2]->set(maskedCurrency(masked, figures_.average), QStringLiteral("Bu dönem"));

  empty_->setTexts(anyRows_ ? QStringLiteral("Eşleşen tahsilat yok") : QStringLiteral("Henüz tahsilat yok"));
  // Only the view on screen gets the rows; the hidden view's model is emptied so it holds nothing
  // stale.
  if (wide_) tileModel_->setRows({}, masked);
  else tileModel_->setRows(shown_, masked);
  // Empty results show the empty page whatever the width; otherwise wide shows the table and
  // narrow the tiles.
  lists_->setCurrentWidget(shown_.isEmpty() ? static_cast<QWidget*>(empty_) : wide_ ? static_cast<QWidget*>(table_) : list_);
  refreshPage();
  refreshSummary();

  showFilter();
}

// Shows the card as pending until the debt figures are ready; then the overdue customer count as
// title and the masked overdue amount as caption. Called from refreshRows and from overdueCall_
// when the providers change.
void CollectionsScreen::refreshOverdue() {
  if (!overdueReady_->get()) return cards_[1]->setPending();
  cards_[1]->set(Formatters::count(overdueCount_->get()) + QStringLiteral(" müşteri"),
                 maskedCurrency(masked_->get(), overdueAmount_->get()));
}

// These three read back what the pager and the empty page display, for tests.
QString CollectionsScreen::pageRangeText() const { return pager_->range()->text(); }
QString CollectionsScreen::pageNumberText() const { return pager_->number()->text(); }
// Empty unless the empty page is the one showing.
QString CollectionsScreen::emptyText() const { return lists_->currentWidget() == empty_ ? empty_->title()->text() : QString(); }

// In wide windows the table gets only the current page's slice (p.first, p.count); in narrow ones
// it is cleared. Columns are laid out again for the new content before the pager shows the new
// counts.
void CollectionsScreen::refreshPage() {
  const CustomerPage p = page();
  const bool masked = masked_->get();
  if (wide_) tableModel_->setRows(shown_, p.first, p.count, masked);
  else tableModel_->setRows({}, 0, 0, masked);
  layoutColumns();
  pager_->showRows(p, paging_.pageSize(), int(shown_.size()), wide_);
}

// Skipped in narrow windows, where the panel is not shown. A total that is not above zero (zero,
// negative or NaN) hides the ring and legend and shows the empty text.
void CollectionsScreen::refreshSummary() {
  if (!wide_) return;
  const CollectionMethodSums& sums = sums_;
  const bool masked = masked_->get();
  const bool none = !(sums.total > 0);
  summaryEmpty_->setVisible(none);
  ring_->setVisible(!none);
  legend_->setVisible(!none);
  if (none) return;
  QList<RingChart::Section> sections;
  // The ring's sections follow chartOrder, each sized by its method's sum and coloured like the
  // table's method icons.
  for (PaymentMethod m : sums.chartOrder()) sections.append({sums.of(m), methodColor(m)});
  ring_->setSections(sections);
  ring_->setCentre(QStringLiteral("Toplam"), maskedCurrency(masked, sums.total));
  // The legend follows kPaymentMethods order; each line is created once and stored through the out
  // pointer in legendValues_, and later passes only change its text.
  for (std::size_t i = 0; i < kPaymentMethods.size(); ++i) {
    const PaymentMethod m = kPaymentMethods[i];
    const QString value = maskedCurrency(masked, sums.of(m));
    if (legendValues_[i]) legendValues_[i]->setText(value);
    else legend_->layout()->addWidget(legendLine(methodColor(m), label(m), value, legend_, QColor(), &legendValues_[i]));
  }
}

QStringList CollectionsScreen::performers() const { return performers_; }

// Exports every filtered row in shown_, not only the current page; an empty result shows a message
// instead. A failed share names the file, a completed share shows the CSV hint, and any other
// outcome says nothing. An exception thrown while building or handing over the file shows its
// text.
void CollectionsScreen::exportCsv() {
  if (shown_.isEmpty()) {
    showSnack(QStringLiteral("Dışa aktarılacak tahsilat yok"));
    return;
  }
  try {
    const QString name = collectionsCsvFileName(now_());
    QPointer<CollectionsScreen> guard(this);
    services_.app.shareService().shareFile(this, collectionsCsv(shown_), name, QStringLiteral("text/csv"),
                                           [guard, name](ShareOutcome outcome) {
                                             if (guard && outcome == ShareOutcome::failed)
                                               guard->showSnack(QStringLiteral("Dosya kaydedilemedi: ") + name);
                                             if (guard && outcome == ShareOutcome::shared)
                                               showCsvOpenHint(guard->services_.messenger);
                                           });
  } catch (...) {
    showSnack(QStringLiteral("Dosya kaydedilemedi: ") + errorText(std::current_exception()));
  }
}

// Entries without a customer id are ignored, since the removal needs the customer. If the
// retention days cannot be read, no dialog is shown. The dialog callback keeps only ids and the
// guard; the removal runs in the background, and its success message goes through the messenger
// key so it can appear even after the screen is gone.
void CollectionsScreen::deleteCollection(const LedgerTransaction& entry) {
  if (entry.customerId.isEmpty()) return;
  std::int64_t days = 7;
  try {
    days = services_.providers.get<SettingsProviders>().trashSettingsRepositoryProvider().getRetentionDays();
  } catch (...) {
    return;  // no answer about the retention counts as "no"
  }
  const QString text =
      QStringLiteral("Bu tahsilat çöp kutusuna taşınsın mı? Müşteri bakiyesi bu tahsilatın etkisi geri alınacak şekilde "
                     "güncellenecek. ") +
      Formatters::count(days) + QStringLiteral(" gün içinde çöp kutusundan geri getirilebilir.");
  QPointer<CollectionsScreen> guard(this);
  const QString customerId = entry.customerId;
  const QString id = entry.id;
  openChoiceDialog(this, QStringLiteral("Tahsilatı Sil"), text, QStringLiteral("Vazgeç"), QStringLiteral("Sil"), true,
                   [guard, customerId, id](bool yes) {
                     if (!yes || !guard) return;
                     try {
                       const CustomerRepository repository =
                           guard->services_.providers.get<CustomerProviders>().customerRepositoryProvider();
                       // Copied out of the screen so onSuccess never touches the screen itself.
                       const MessengerKey messenger = guard->services_.messenger;
                       BackgroundCallbacks callbacks;
                       callbacks.onSuccess = [messenger] {
                         if (Messenger* m = messenger.currentState())
                           m->showSnackBar(QStringLiteral("Tahsilat çöp kutusuna taşındı"));
                       };
                       runInBackground(
                           messenger, [repository, customerId, id] { repository.deleteTransaction(customerId, id); },
                           QStringLiteral("Tahsilat çöp kutusuna taşınamadı"), callbacks);
                     } catch (...) {
                       guard->showSnack(QStringLiteral("Tahsilat çöp kutusuna taşınamadı: ") +
                                        errorText(std::current_exception()));
                     }
                   });
}

// Opens the add sheet for a payment entry, the type this screen lists.
void CollectionsScreen::addCollection() { addEntry(TransactionType::payment); }

// Index 0 adds a collection; 1–3 push a route, with separate paths for staff on this device.
// Without a push function, or for an index outside 1–3, nothing happens; the empty first entries
// of both arrays are never used.
void CollectionsScreen::openShortcut(int index) {
  if (index == 0) return addCollection();
  if (!services_.push) return;
  const bool staff = staffOnDevice(services_);
  static const QString owner[] = {{}, QStringLiteral("/transactions"), QStringLiteral("/customers"), QStringLiteral("/reports")};
  static const QString staffPaths[] = {
      {}, QStringLiteral("/staff-debts"), QStringLiteral("/staff-customers"), QStringLiteral("/staff-reports")};
  if (index > 0 && index < 4) services_.push(staff ? staffPaths[index] : owner[index]);
}

// The popup does not block: actions run later with the copied entry, after the models may have
// changed.
void CollectionsScreen::showMenu(const LedgerTransaction& entry, const QPoint& globalPos) {
  const LedgerTransaction copy = entry;  // the models may change while the menu is open
  QMenu* menu = newPopupMenu(this);
  menu->addAction(glyphIcon(Glyph::Receipt), QStringLiteral("Fiş Al"), this, [this, copy] { printReceipt(copy); });
  markDestructive(menu->addAction(glyphIcon(Glyph::DeleteOutline, kDeleteRed), QStringLiteral("Sil"), this,
                                  [this, copy] { deleteCollection(copy); }));
  menu->popup(globalPos);
}

}  // namespace zentrova
