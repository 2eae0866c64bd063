/*
 * Shows every ledger entry of the shop as one feed. In narrow windows it shows tiles of the
 * filtered, sorted entries. In wide windows it shows one table row per customer beside a side
 * panel of debt distribution, top debtors and upcoming dues. The constructor takes its providers,
 * builds the widgets, then calls `start`. After that, `refresh` either takes early rows or waits
 * for the entries and calls `deriveRows`, whose walk stores `shown_` and `debtors_` before
 * `refreshRows` fills the model for the current width. The figure cards and side panel are redrawn
 * through `panelCall_`, apart from the row walks.
 */
#include "features/customers/presentation/transactions_feed_screen.h"

#include <QAbstractListModel>
#include <QAbstractTableModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHelpEvent>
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
#include <QToolTip>
#include <QVBoxLayout>
#include <QtDebug>
#include <optional>

#include "core/application/app_context.h"
#include "core/application/feature_providers.h"
#include "core/data/error_text.h"
#include "core/text/formatters.h"
#include "core/services/privacy_mode.h"
#include "core/text/text_fold.h"
#include "core/kit/app_bar.h"
#include "core/kit/app_menu_button.h"
#include "core/kit/circle_badge.h"
#include "core/kit/circular_progress_indicator.h"
#include "core/kit/figure_card.h"
#include "core/lists/floating_add_button.h"
#include "core/kit/kit_buttons.h"
#include "core/kit/kit_style.h"
#include "core/kit/text_advances.h"
#include "core/lists/list_screen_parts.h"
#include "core/lists/row_keys.h"
#include "core/overlays/messenger.h"
#include "core/lists/mobile_filter_bar.h"
#include "core/kit/page_header_bar.h"
#include "core/overlays/popups.h"
#include "core/lists/side_panel_host.h"
#include "core/lists/table_columns.h"
#include "core/kit/window_width.h"
#include "features/customers/application/customer_providers.h"
#include "features/customers/presentation/widgets/customer_cards.h"
#include "features/customers/presentation/widgets/ledger_entry_sheets.h"
#include "features/customers/presentation/widgets/ledger_filter_panels.h"
#include "features/customers/presentation/widgets/ledger_review_widgets.h"
#include "features/customers/presentation/widgets/ledger_tiles.h"

namespace zentrova {

namespace {

// Shared by the wide search row and the narrow bar, so both offer the same hint.
const QString kSearchHint = QStringLiteral("Müşteri adına göre ara");
// Extra data roles of the Customer and Balance cells, read back by `DebtorCellDelegate` when
// painting and sizing.
enum DebtorRoles { DebtorPhoneRole = Qt::UserRole + 20, DebtorTagRole, DebtorTagColorRole };



}  // namespace

// One row per customer of the wide table.
class DebtorTableModel : public QAbstractTableModel {
 public:
  // `ColumnCount` is no column: it marks the count, 5, that `columnCount` reports.
  enum Column { Customer, Last, Count, Balance, Actions, ColumnCount };
  using QAbstractTableModel::QAbstractTableModel;
  // Replaces every row at once with a model reset. `counts` and `dues` are looked up by customer
  // id, and `now` is what due dates are compared with. The narrow width passes empty values here
  // to clear the table.
  void setRows(DebtorRows rows, QHash<QString, int> counts, CustomerDateMap dues, QDateTime now, bool masked) {
    beginResetModel();
    rows_ = std::move(rows);
    counts_ = std::move(counts);
    dues_ = std::move(dues);
    now_ = std::move(now);
    masked_ = masked;
    endResetModel();
  }
  // Null for a row out of range, so each click and key handler checks the result before opening
  // anything.
  const zentrova::Customer* at(int row) const { return row >= 0 && row < rows_.size() ? rows_[row].customer : nullptr; }
  // A flat table: any valid parent has no children.
  int rowCount(const QModelIndex& p = {}) const override { return p.isValid() ? 0 : int(rows_.size()); }
  int columnCount(const QModelIndex& p = {}) const override { return p.isValid() ? 0 : ColumnCount; }
  QVariant headerData(int section, Qt::Orientation o, int role) const override {
    if (o != Qt::Horizontal || role != Qt::DisplayRole) return {};
    static const QStringList titles{"Müşteri", "Son İşlem", "Toplam İşlem", "Toplam Borç", ""};
    // `value` gives an empty string for a section past the list, as for the untitled Actions
    // column.
    return titles.value(section);
  }
  Qt::ItemFlags flags(const QModelIndex&) const override { return Qt::ItemIsEnabled | Qt::ItemIsSelectable; }
  QVariant data(const QModelIndex& index, int role) const override {
    if (index.row() < 0 || index.row() >= rows_.size()) return {};
    const DebtorRow& r = rows_[index.row()];
    const zentrova::Customer& c = *r;
    switch (index.column()) {
      case Customer:
        if (role == Qt::DisplayRole) return c.name;
        // An absent or empty phone gives an empty string, which tells the delegate to centre the
        // name alone.
        if (role == DebtorPhoneRole) return c.phone && !c.phone->isEmpty() ? maskedText(masked_, *c.phone) : QString();
        return {};
      case Last: return role == Qt::DisplayRole ? Formatters::dateTime(r.lastDate.toLocalTime()) : QVariant();
      // A customer missing from the counts shows 0.
      case Count: return role == Qt::DisplayRole ? Formatters::count(counts_.value(c.id)) : QVariant();
      case Balance: {
        if (role == Qt::DisplayRole) return maskedCurrency(masked_, c.balance);
        if (role == Qt::ForegroundRole) return balanceColor(c.balance);
        // Only a customer who owes (balance above zero) gets a due tag. A zero or credit balance
        // returns nothing for both tag roles.
        if (!(c.balance > 0)) return {};
        const auto due = dues_.constFind(c.id);
        // Overdue needs a known due date earlier than `now_`. For a balance of 500 whose due date
        // was yesterday, the tag reads overdue in red. With no due date, the debt is tagged as not
        // yet due, in green.
        const bool overdue = due != dues_.constEnd() && *due < now_;
        if (role == DebtorTagRole) return overdue ? QStringLiteral("Vadesi Geçmiş") : QStringLiteral("Vadesi Gelmedi");
        if (role == DebtorTagColorRole) return overdue ? kDebtRed : kCollectionGreen;
        return {};
      }
      default: return {};
    }
  }

 private:
  DebtorRows rows_;
  QHash<QString, int> counts_;
  CustomerDateMap dues_;
  QDateTime now_;
  bool masked_ = false;
};

namespace {

// Fixed width of the Actions column, and its size hint. Three 40px slots plus the 4px right margin
// take 124px of it.
constexpr int kActionWidth = 132;

// The three action icons of a debtor row, right-aligned in the action column.
QRect actionRect(const QRect& cell, int i) {
  // Slot `i` is a 36px square at a 40px pitch, ending 4px inside the cell's right edge. With
  // `cell.right()` at 500, the squares start at x 376, 416 and 456.
  return QRect(cell.right() - (3 - i) * 40 - 4, cell.center().y() - 18, 36, 36);
}
// Both arrays are indexed like `actionRect`: 0 is payment, 1 the entries, 2 the more menu.
const Glyph kActionGlyphs[] = {Glyph::Savings, Glyph::Receipt, Glyph::MoreVert};
const QString kActionTips[] = {QStringLiteral("Tahsilat Yap"), QStringLiteral("Hareketler"), QStringLiteral("Diğer")};

// A member who may not open statements loses the last two icons (they lead there); one who
// may not take collections loses the payment icon. The others keep their places.
class DebtorCellDelegate : public LedgerCellDelegate {
 public:
  DebtorCellDelegate(std::function<bool()> statementsOpen, std::function<bool()> paymentsOpen, QObject* parent)
      : LedgerCellDelegate(parent), statementsOpen_(std::move(statementsOpen)), paymentsOpen_(std::move(paymentsOpen)) {}
  // Asked on every paint, hover and click, so a change of permission shows at the next repaint.
  bool actionShown(int i) const { return i == 0 ? paymentsOpen_() : statementsOpen_(); }
  void paint(QPainter* p, const QStyleOptionViewItem& o, const QModelIndex& index) const override {
    // The date and count columns need no custom look and use the default painting.
    if (index.column() == DebtorTableModel::Last || index.column() == DebtorTableModel::Count)
      return QStyledItemDelegate::paint(p, o, index);
    const kit::KitColors c = beginCell(p, o, index);
    const QRect r = o.rect;
    switch (index.column()) {
      case DebtorTableModel::Customer: {
        const QString name = index.data().toString();
        p->setFont(kit::fontPx(o.font, 13));
        // The 32px avatar sits 6px from the left. The text starts at 46 (6 + 32 + 8), the offset
        // `sizeHint` uses too.
        customercards::paintAvatar(*p, QRectF(r.left() + 6, r.center().y() - 16, 32, 32), name, QColor(), c);
        const QString phone = index.data(DebtorPhoneRole).toString();
        const QRect text = r.adjusted(46, 0, -4, 0);
        p->setPen(c.strongText);
        p->setFont(kit::fontPx(o.font, 14, QFont::Medium));
        // With a phone, the name takes the upper half, aligned to its bottom, and the phone starts
        // 2px below the middle.
        const QRect nameRect = phone.isEmpty() ? text : text.adjusted(0, 6, 0, -text.height() / 2);
        p->drawText(nameRect, (phone.isEmpty() ? Qt::AlignVCenter : Qt::AlignBottom) | Qt::AlignLeft,
                    QFontMetrics(p->font()).elidedText(name, Qt::ElideRight, text.width()));
        if (!phone.isEmpty()) {
          p->setPen(c.neutralText);
          p->setFont(kit::fontPx(o.font, 12));
          p->drawText(text.adjusted(0, text.height() / 2 + 2, 0, 0), Qt::AlignTop | Qt::AlignLeft, phone);
        }
        break;
      }
      case DebtorTableModel::Balance: {
        const QString tag = index.data(DebtorTagRole).toString();
        p->setFont(kit::fontPx(o.font, 14, QFont::Bold));
        QColor color = index.data(Qt::ForegroundRole).value<QColor>();
        // Dark themes lighten the balance colour so it stays readable on the dark cell.
        if (c.dark) color = color.lighter(140);
        p->setPen(color);
        const QRect text = r.adjusted(4, 0, -4, 0);
        p->drawText(tag.isEmpty() ? text : text.adjusted(0, 6, 0, -text.height() / 2),
                    (tag.isEmpty() ? Qt::AlignVCenter : Qt::AlignBottom) | Qt::AlignLeft, index.data().toString());
        if (!tag.isEmpty()) {
          const QColor tagColor = index.data(DebtorTagColorRole).value<QColor>();
          p->setFont(kit::fontPx(o.font, 11, QFont::Medium));
          // The pill is the tag's text width plus 12px of padding and 18px high. A corner radius
          // of 9 gives it fully round ends.
          const QRect tagRect(text.left(), text.center().y() + 4, QFontMetrics(p->font()).horizontalAdvance(tag) + 12, 18);
          p->setPen(Qt::NoPen);
          p->setBrush(kit::withAlpha(tagColor, 0.14));
          p->drawRoundedRect(tagRect, 9, 9);
          p->setPen(c.dark ? tagColor.lighter(150) : tagColor);
          p->drawText(tagRect, Qt::AlignCenter, tag);
        }
        break;
      }
      case DebtorTableModel::Actions:
        for (int i = 0; i < 3; ++i)
          if (actionShown(i))
            paintGlyph(*p, kActionGlyphs[i], QRectF(actionRect(r, i)).adjusted(8, 8, -8, -8),
                       i == 0 ? kCollectionGreen : c.neutralText);
        break;
      default: break;
    }
    // Ends the cell begun by `beginCell`. The early return for the date and count columns never
    // reaches it.
    p->restore();
  }
  QSize sizeHint(const QStyleOptionViewItem& o, const QModelIndex& index) const override {
    switch (index.column()) {
      case DebtorTableModel::Customer: {
        const int name = names_.of(kit::fontPx(o.font, 14, QFont::Medium), index.data().toString());
        const int phone = phones_.of(kit::fontPx(o.font, 12), index.data(DebtorPhoneRole).toString());
        // The wider of name and phone, plus the 46px text offset and an 8px margin. A 120px name
        // over a 90px phone asks for 174px. The height 60 matches the row height given to
        // `addTable`.
        return {46 + std::max(name, phone) + 8, 60};
      }
      case DebtorTableModel::Balance: {
        const int amount = amounts_.of(kit::fontPx(o.font, 14, QFont::Bold), index.data().toString());
        const QString tag = index.data(DebtorTagRole).toString();
        const int pill = tag.isEmpty() ? 0 : tags_.of(kit::fontPx(o.font, 11, QFont::Medium), tag) + 12;
        // The tag pill counts with its 12px padding, so the column fits whichever of amount and
        // pill is wider.
        return {4 + std::max(amount, pill) + 8, 60};
      }
      case DebtorTableModel::Actions: return {kActionWidth, 60};
      default: return QStyledItemDelegate::sizeHint(o, index);
    }
  }
  bool helpEvent(QHelpEvent* e, QAbstractItemView* view, const QStyleOptionViewItem& o, const QModelIndex& index) override {
    // A tooltip shows only over an icon that is painted. Elsewhere the default help handling
    // applies.
    if (index.column() == DebtorTableModel::Actions)
      for (int i = 0; i < 3; ++i)
        if (actionShown(i) && actionRect(o.rect, i).contains(e->pos())) {
          QToolTip::showText(e->globalPos(), kActionTips[i], view);
          return true;
        }
    return QStyledItemDelegate::helpEvent(e, view, o, index);
  }

 private:
  std::function<bool()> statementsOpen_;
  std::function<bool()> paymentsOpen_;
  // Sizing the columns asks for the same names and amounts at every search.
  mutable kit::TextAdvances names_, phones_, amounts_, tags_;
};

// Colours of the distribution ring and legend, taken by position in the panel's distribution list.
const QColor kDistribution[] = {QColor(0x25, 0x63, 0xEB), QColor(0xDC, 0x26, 0x26), QColor(0x16, 0xA3, 0x4A),
                                QColor(0xD9, 0x46, 0xEF), QColor(0xF5, 0x9E, 0x0B)};
// Badge colours of the top debtors list, taken by rank.
const QColor kRanks[] = {QColor(0xF5, 0x9E, 0x0B), QColor(0x9C, 0xA3, 0xAF), QColor(0xEA, 0x58, 0x0C)};

}  // namespace

TransactionsFeedScreen::TransactionsFeedScreen(CustomerScreenServices services, QWidget* parent)
    : FilteredLedgerScreen(std::move(services), QStringLiteral("transactionsFeedScreen"), ListPageState(), parent) {
  CustomerProviders& p = providers();
  // These providers must be set before `start`, which follows `dueDates_`, `counts_` and `early_`
  // for refreshes.
  early_ = p.earlyLedgerProvider();
  dueDates_ = p.customerDueDatesProvider();
  counts_ = p.customerTransactionCountsProvider();
  overdueAmount_ = p.overdueAmountProvider();
  overdueCount_ = p.overdueCustomerCountProvider();
  overdueReady_ = p.debtFiguresReadyProvider();
  today_ = p.todayTransactionsSummaryProvider();
  topDebtors_ = p.topDebtorsProvider();
  upcomingDues_ = p.upcomingDueEntriesProvider();
  // Made before the first walk, which captures this shared pointer.
  authors_ = std::make_shared<AuthorNames>(false);
  // Builds every widget before `start`, whose first `refresh` fills them.
  build();
  // The debt figures are worked out on their own (off the GUI thread in a large shop): their
  // arrival fills the cards and the side panel and walks no rows again (a walk in flight would
  // be dropped for a new one).
  onAnyChange(subscriptions_, this, [this] { panelCall_.schedule(); }, overdueAmount_, overdueCount_, overdueReady_,
              today_, topDebtors_, upcomingDues_);
  start(dueDates_, counts_, early_);
}

TransactionsFeedScreen::~TransactionsFeedScreen() = default;

void TransactionsFeedScreen::build() {
  // The cards are created in this order, and `refreshFigures` fills `cards_[0]` to `cards_[3]` by
  // the same order.
  buildFrame(QStringLiteral("Veresiyeler"), QStringLiteral("Tüm borç ve tahsilat hareketlerini tek yerden takip edin."),
             {{QStringLiteral("Toplam Borç"), Glyph::ArrowUpward, kDebtRed},
              {QStringLiteral("Toplam Alacak"), Glyph::ArrowDownward, kCollectionGreen},
              {QStringLiteral("Vadesi Geçen"), Glyph::Timer, kWarningOrange},
              {QStringLiteral("Bugünkü İşlem"), Glyph::Receipt, kFigureBlue}});
  QWidget* content = frame_.content;
  QVBoxLayout* v = frame_.column;
  v->addWidget(makeSearchRow(content, kSearchHint).row);
  addMobileBar(kSearchHint);
  addChips(v);

  QPointer<TransactionsFeedScreen> guard(this);
  // Two pages: the narrow stack of tiles and the wide host of the table and side panel.
  // `applyWidth` switches between them.
  lists_ = new QStackedWidget(content);
  narrowStack_ = makeListStack(lists_, Glyph::Receipt, &narrowEmpty_);
  tileModel_ = new FeedTileModel;
  // A tile's button prints that entry's receipt. `makeTiles` leaves its list in `list_`, added
  // next as the stack's page after the empty state.
  makeTiles(&feedReceiptRect, QStringLiteral("feedList"), tileModel_, new FeedTileDelegate,
            [this](const LedgerTransaction& e, const QPoint&) { printReceipt(e); }, narrowStack_);
  narrowStack_->addWidget(list_);
  lists_->addWidget(narrowStack_);

  auto* wideHost = new SidePanelHost(lists_);
  wideBody_ = wideHost;
  wideStack_ = makeListStack(wideBody_, Glyph::Receipt, &wideEmpty_);
  tableModel_ = new DebtorTableModel;
  addTable(wideStack_, QStringLiteral("debtorTable"), tableModel_, 60);
  // The permission callbacks hold a guard and report false once the screen is gone.
  table_->setItemDelegate(new DebtorCellDelegate([guard] { return guard && mayOpenStatements(guard->services_); },
                                                 [guard] { return guard && mayTakePayments(guard->services_); }, table_));
  using Fit = TableColumn::Fit;
  // Only the customer column fits names. The actions column stays at the 132px its icons need.
  columns_ = new TableColumns(table_, {{DebtorTableModel::Customer, Fit::Name},
                                       {DebtorTableModel::Last, Fit::Content},
                                       {DebtorTableModel::Count, Fit::Content},
                                       {DebtorTableModel::Balance, Fit::Content},
                                       {DebtorTableModel::Actions, Fit::Fixed, kActionWidth}});
  // The row's ⋮ menu, also where the row is (a right click, the menu key), should the table
  // scroll sideways.
  const auto rowMenu = [guard](const QString& id, const QPoint& at) {
    if (!guard) return;
    QMenu* menu = newPopupMenu(guard);
    // The menu's single action opens that customer's statement. The data tag names the action
    // apart from its text.
    QAction* open = menu->addAction(QStringLiteral("Müşteriyi Aç"), guard.data(),
                                    [guard, id] { openStatement(guard->services_, id); });
    open->setData(QStringLiteral("open"));
    menu->popup(at);
  };
  QObject::connect(table_, &QTableView::clicked, this, [guard, rowMenu](const QModelIndex& index) {
    if (!guard) return;
    const Customer* c = guard->tableModel_->at(index.row());
    if (!c) return;
    // Copied out of the model, since a later `setRows` replaces the rows the pointer points into.
    const Customer customer = *c;
    // A click on any column but Actions opens the customer.
    if (index.column() != DebtorTableModel::Actions) return openStatement(guard->services_, customer.id);
    // `clicked` carries no point, so the cursor is mapped into the viewport, the same coordinates
    // `visualRect` gives.
    const QPoint at = guard->table_->viewport()->mapFromGlobal(QCursor::pos());
    const QRect cell = guard->table_->visualRect(index);
    const bool statements = mayOpenStatements(guard->services_);
    if (actionRect(cell, 0).contains(at)) {
      // Without the payment permission the icon is hidden, and a click on its place does nothing.
      if (mayTakePayments(guard->services_))
        showAddTransactionSheet(guard, guard->services_, customer.id, TransactionType::payment);
    } else if (!statements) {
      return;  // the statement icons are not shown
    } else if (actionRect(cell, 1).contains(at)) {
      openStatement(guard->services_, customer.id);
    } else if (actionRect(cell, 2).contains(at)) {
      // The menu opens at the global cursor position, where the click was.
      rowMenu(customer.id, QCursor::pos());
    } else {
      // A click between or beside the icons still opens the customer.
      openStatement(guard->services_, customer.id);
    }
  });
  QObject::connect(table_, &QTableView::activated, this, [guard](const QModelIndex& index) {
    if (!guard) return;
    // Activation opens the customer from any column, the icons included.
    if (const Customer* c = guard->tableModel_->at(index.row())) openStatement(guard->services_, c->id);
  });
  RowKeyActions tableKeys;
  tableKeys.open = [guard](int row) {
    if (!guard) return;
    if (const Customer* c = guard->tableModel_->at(row)) openStatement(guard->services_, QString(c->id));
  };
  tableKeys.menu = [guard, rowMenu](int row, const QPoint& at) {
    // Gated by the statements permission exactly as the painted ⋮ icon is.
    if (!guard || !mayOpenStatements(guard->services_)) return;  // the ⋮ is not shown
    if (const Customer* c = guard->tableModel_->at(row)) rowMenu(QString(c->id), at);
  };
  tableKeys.rightClickMenu = true;
  installRowKeys(table_, std::move(tableKeys));
  // Stretch 1 gives the table all height the side panel does not take.
  wideHost->left()->addWidget(wideStack_, 1);
  addSidePanel(wideHost, buildSidePanel(wideBody_), QStringLiteral("Borç Dağılımı"), QStringLiteral("credit"));
  lists_->addWidget(wideBody_);
  v->addWidget(lists_, 1);
  // The button opens the debt entry flow and is kept clear of the table's stack.
  addAddButton(QStringLiteral("Veresiye Ekle"), Glyph::Wallet, [this] { addDebt(); }, wideStack_);
}

QWidget* TransactionsFeedScreen::buildSidePanel(QWidget* parent) {
  const ListSidePanel panel = makeListSidePanel(parent, QStringLiteral("feedSidePanel"));
  // Each card is stored in its member so `refreshSidePanel` can clear and refill it.
  const std::pair<SideCard**, QString> cards[] = {{&distribution_, QStringLiteral("Borç Dağılımı")},
                                                  {&top_, QStringLiteral("En Çok Borçlu Müşteriler")},
                                                  {&upcoming_, QStringLiteral("Yaklaşan Vade")}};
  for (const auto& [card, title] : cards) {
    *card = new SideCard(title, panel.inner);
    panel.column->addWidget(*card);
  }
  return finishListSidePanel(panel);
}

void TransactionsFeedScreen::applyWidth() {
  // `wide_` comes from the width tracking set up in `start`.
  lists_->setCurrentWidget(wide_ ? wideBody_ : static_cast<QWidget*>(narrowStack_));
}

void TransactionsFeedScreen::refresh() {
  // Early rows stand in while the entries load. Otherwise the entries' state decides whether rows
  // can be walked yet.
  if (!showEarlyRows()) {
    // While the entries load or have failed, this returns before scheduling the figures.
    if (!showEntriesState(false)) return;
    deriveRows();
  }
  // Once, on a later turn, however many of the figures' providers change with this write.
  panelCall_.schedule();
}

bool TransactionsFeedScreen::showEarlyRows() {
  const auto& entries = entries_->get();
  // Early rows only help before the entries have loaded or failed. Afterwards the real walk is
  // taken.
  if (entries.hasValue() || entries.hasError()) return false;
  const std::shared_ptr<const EarlyLedger> early = early_->get();
  const auto& customers = customers_->get();
  // The early rows are per-customer table rows and hold no entries. They therefore serve only the
  // wide table, with no search, filter or sort other than newest.
  if (!wide_ || !early || !customers.hasValue() || !query_.isEmpty() || !filter_.isEmpty() ||
      filter_.sortOption != TransactionSortOption::newest)
    return false;
  // Loading five times a busy shop's entries takes seconds; the rows per customer are known
  // from the early figures before them, and the walk over the entries gives the same rows.
  rowsWalk_.run<DebtorRows>(
      customers.value().size() >= LatestWalk::offThreadFrom(),
      [early, list = customers.value()] { return earlyDebtorRows(list, *early); },
      [this](DebtorRows rows) {
        // Early rows give the narrow list nothing, so the entries shown are cleared.
        shown_ = {};
        debtors_ = std::move(rows);
        walkedWide_ = true;
        // Tells `refreshRows` to take counts and dues from the early figures.
        earlyRows_ = true;
        rowsArrived();
        frame_.body->setCurrentIndex(2);  // the loading page a search showed meanwhile goes too
        refreshRows();
      });
  // True tells `refresh` that the rows are on their way, so it skips the entries' state.
  return true;
}

void TransactionsFeedScreen::deriveRows() {
  // A search or filter before the entries are in waits for them (or takes the early rows).
  if (!entries_->get().hasValue()) {
    // `refresh` decides between early rows and the loading state until the entries arrive.
    refresh();
    return;
  }
  struct Walked {
    LedgerRows shown;
    DebtorRows debtors;
    QStringList authors;
    // Checked by `refreshRows`, which shows rows only when the walk's width matches the current
    // one.
    bool wide = false;  // the debtors are walked for the wide table only
  };
  // The walk captures copies and shared pointers only, so a worker reads nothing that the GUI
  // thread changes.
  const LedgerTransactionList all = dataOrEmpty(entries_->get());
  // The filtered rows keep the live list's order, which the rows per customer walk fastest.
  rowsWalk_.run<Walked>(
      all.size() >= LatestWalk::offThreadFrom(),
      [all, customers = dataOrEmpty(customers_->get()), dues = dueDates_->get(), query = query_, filter = filter_,
       now = now_(), wide = wide_, instants = instants_, authors = authors_, places = places_] {
        Walked w;
        w.wide = wide;
        w.authors = authors->of(all);
        // The wide table's rows are gathered in the same walk as the entries shown.
        std::optional<DebtorCollector> debtors;
        // Only the wide table needs per-customer rows, so a narrow walk skips gathering them.
        if (wide) debtors.emplace(customers, dues, filter.sortOption, places.get());
        // The collector, when present, sees each entry as the filter walks it, so one pass yields
        // both row sets.
        const LedgerRows filtered = filterFeed(all, query, filter, now, instants.get(), debtors ? &*debtors : nullptr);
        w.shown = sortFeed(filtered, filter.sortOption, instants.get());
        if (debtors) w.debtors = debtors->finish();
        return w;
      },
      [this](Walked w) {
        shown_ = std::move(w.shown);
        debtors_ = std::move(w.debtors);
        performers_ = std::move(w.authors);
        walkedWide_ = w.wide;
        // Real rows replace any early ones, so `refreshRows` goes back to the providers' counts
        // and dues.
        earlyRows_ = false;
        rowsArrived();
        refreshRows();
      });
}

void TransactionsFeedScreen::refreshRows() {
  // When the width changed after the walk started, these rows are for the other view. For example,
  // rows walked narrow leave `debtors_` empty, so the wide table waits for the walk the width
  // change starts.
  if (wide_ != walkedWide_) return;  // the walk for this width shows its rows
  const LedgerTransactionList& all = dataOrEmpty(entries_->get());
  const QDateTime now = now_();
  const bool masked = masked_->get();
  // The empty text tells a shop with no entries at all from a search or filter that matched none.
  const QString none = all.isEmpty() ? QStringLiteral("Henüz hiç hareket yok") : QStringLiteral("Eşleşen hareket bulunamadı");
  if (wide_) {
    // Early rows take the early figures' counts and dues, which the providers pass on a turn later.
    const std::shared_ptr<const EarlyLedger> early = earlyRows_ ? early_->get() : nullptr;
    // Early rows read counts and dues from the early figures, since the providers pass them on a
    // turn later.
    tableModel_->setRows(debtors_, early ? early->figures.customerTransactionCounts : counts_->get(),
                         early ? early->figures.customerDueDates : dueDates_->get(), now, masked);
    // The hidden view's model is emptied, so only one view holds rows.
    tileModel_->setRows({}, masked);
    wideEmpty_->setTexts(none);
    wideStack_->setCurrentWidget(debtors_.isEmpty() ? static_cast<QWidget*>(wideEmpty_) : table_);
    // Column widths are fitted again to the new names and amounts.
    layoutColumns();
  } else {
    tableModel_->setRows({}, {}, {}, now, masked);
    tileModel_->setRows(shown_, masked);
    narrowEmpty_->setTexts(none);
    narrowStack_->setCurrentWidget(shown_.isEmpty() ? static_cast<QWidget*>(narrowEmpty_) : list_);
  }
  showFilter();
}

void TransactionsFeedScreen::refreshFigures() {
  const bool masked = masked_->get();
  // The debt and credit cards come from the customers' balances, with the count of customers
  // behind each total.
  const FeedBalanceFigures f = feedBalanceFigures(dataOrEmpty(customers_->get()));
  cards_[0]->set(maskedCurrency(masked, f.debtTotal), Formatters::count(f.debtors) + QStringLiteral(" müşteriden"));
  cards_[1]->set(maskedCurrency(masked, f.creditTotal), Formatters::count(f.creditors) + QStringLiteral(" müşteriden"));
  // The overdue card stays pending until the debt figures are ready, rather than showing a zero.
  if (overdueReady_->get())
    cards_[2]->set(maskedCurrency(masked, overdueAmount_->get()), Formatters::count(overdueCount_->get()) + QStringLiteral(" müşteriden"));
  else
    cards_[2]->setPending();
  const TodayTransactionsSummary today = today_->get();
  // The today card shows the day's total with its count of entries.
  cards_[3]->set(maskedCurrency(masked, today.total), Formatters::count(today.count) + QStringLiteral(" işlem"));
}

void TransactionsFeedScreen::refreshSidePanel() {
  const bool masked = masked_->get();
  const DebtSidePanel panel = debtSidePanel(topDebtors_->get(), upcomingDues_->get());
  QPointer<TransactionsFeedScreen> guard(this);
  // Gives each line its own guarded callback bound to its customer's id.
  auto opener = [guard](const QString& id) {
    return [guard, id] {
      if (guard) openStatement(guard->services_, id);
    };
  };
  auto grey = [](const QString& text, QWidget* parent) {
    QLabel* l = emptyListLabel(parent);
    l->setText(text);
    l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return l;
  };

  distribution_->clear();
  // Nulled along with clearing the card that held the ring, so nothing keeps the old one.
  ring_ = nullptr;
  top_->clear();
  upcoming_->clear();
  // Until the debt figures are worked out nobody is known to owe: pending, as the overdue card.
  if (!overdueReady_->get()) {
    // A pending panel offers no link to all dues.
    upcoming_->setLink({}, {});
    for (SideCard* card : {distribution_, top_, upcoming_}) card->column()->addWidget(grey(QStringLiteral("…"), card));
    return;
  }
  if (panel.distribution.empty()) {
    distribution_->column()->addWidget(grey(QStringLiteral("Henüz borçlu müşteri yok"), distribution_));
  } else {
    // The ring above its legend, as on the collections' summary: the names get the card's width.
    auto* row = new QWidget(distribution_);
    auto* h = new QVBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(12);
    ring_ = new RingChart(96, 14, 30, row);
    QList<RingChart::Section> sections;
    auto* legend = new QVBoxLayout;
    legend->setSpacing(6);
    // Ring sections and legend lines share an index, so each name gets the same colour as its
    // slice.
    for (std::size_t i = 0; i < panel.distribution.size(); ++i) {
      const Customer* c = panel.distribution[i];
      sections.append({c->balance, kDistribution[i]});
      legend->addWidget(legendLine(kDistribution[i], c->name, maskedCurrency(masked, c->balance), row));
    }
    ring_->setSections(sections);
    ring_->setCentre(QStringLiteral("Toplam"), maskedCurrency(masked, panel.total));
    h->addWidget(ring_, 0, Qt::AlignHCenter);
    h->addLayout(legend);
    distribution_->column()->addWidget(row);
  }

  if (panel.top.empty()) top_->column()->addWidget(grey(QStringLiteral("Borçlu müşteri yok"), top_));
  for (std::size_t i = 0; i < panel.top.size(); ++i) {
    const Customer* c = panel.top[i];
    auto* line = new Tappable(opener(c->id), top_);
    auto* h = new QHBoxLayout(line);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(8);
    // The badge shows the rank, 1 for the top debtor.
    h->addWidget((new CircleBadge(22, kRanks[i], 0.15, line))->withText(Formatters::count(i + 1), 11));
    auto* name = plainText(c->name, line, 13.5, QFont::DemiBold);
    // An ignored horizontal policy lets a long name shrink instead of widening the card.
    name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    h->addWidget(name, 1);
    auto* amount = plainText(maskedCurrency(masked, c->balance), line, 13.5, QFont::Bold);
    setLabelColor(amount, kDebtRed);
    h->addWidget(amount);
    top_->column()->addWidget(line);
  }

  // The link's text comes from the panel, and a tap opens the page of all dues.
  upcoming_->setLink(panel.upcomingLink(), [this] { openAllDues(); });
  if (panel.upcoming.empty()) upcoming_->column()->addWidget(grey(QStringLiteral("Yaklaşan vade yok"), upcoming_));
  for (const UpcomingDueEntry& due : panel.upcoming) {
    auto* line = new Tappable(opener(due.customer->id), upcoming_);
    auto* h = new QHBoxLayout(line);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(8);
    h->addWidget((new CircleBadge(30, kDebtRed, 0.15, line))->withGlyph(Glyph::CalendarMonth, 16));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    auto* name = plainText(due.customer->name, line, 13.5, QFont::DemiBold);
    name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    texts->addWidget(name);
    auto* date = plainText(Formatters::dateOnly(due.dueDate.toLocalTime()), line, 12);
    date->setForegroundRole(QPalette::PlaceholderText);
    texts->addWidget(date);
    h->addLayout(texts, 1);
    auto* amount = plainText(maskedCurrency(masked, due.customer->balance), line, 13.5, QFont::Bold);
    setLabelColor(amount, kDebtRed);
    h->addWidget(amount);
    upcoming_->column()->addWidget(line);
  }
}

// Body page 1 is the error page. Any other page gives no error text.
QString TransactionsFeedScreen::errorText() const { return frame_.body->currentIndex() == 1 ? frame_.error->text() : QString(); }
QString TransactionsFeedScreen::emptyText() const {
  // Reports the empty state's title only while the current width shows it.
  if (wide_) return wideStack_->currentWidget() == wideEmpty_ ? wideEmpty_->title()->text() : QString();
  return narrowStack_->currentWidget() == narrowEmpty_ ? narrowEmpty_->title()->text() : QString();
}

QStringList TransactionsFeedScreen::performers() const { return performers_; }

void TransactionsFeedScreen::addDebt() { addEntry(TransactionType::debt); }

void TransactionsFeedScreen::openAllDues() {
  // Without a navigation callback this does nothing. Otherwise the route depends on whether staff
  // are on the device.
  if (services_.push)
    services_.push(staffOnDevice(services_) ? QStringLiteral("/staff-collections") : QStringLiteral("/collections"));
}

}  // namespace zentrova
