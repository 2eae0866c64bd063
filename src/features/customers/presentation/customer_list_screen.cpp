/*
 * Shows the customer list: four figure cards, a desktop search row or a mobile bar, filter chips,
 * a bulk bar for ticked customers, then either a paged table (wide) or a card list (narrow), a
 * summary panel for one focused customer, a pager and an add button. The live providers call
 * scheduleRefresh, which gathers several changes into one refresh. refresh then calls deriveRows,
 * which filters the rows and computes the figures (off the GUI thread for long lists). Its result
 * goes to refreshRows, which puts the current page into whichever model is showing and updates the
 * chrome and the side panel. Ticks live in paging_ and focused_ names the summary's customer; bulk
 * writes go through writeEachCustomer, one customer at a time.
 */
#include "features/customers/presentation/customer_list_screen.h"

#include <QTimer>
#include <QAbstractListModel>
#include <QAbstractTableModel>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <functional>
#include <memory>

#include "core/overlays/csv_open_hint.h"
#include "core/application/active_staff_profile.h"
#include "core/application/app_context.h"
#include "core/application/feature_providers.h"
#include "core/application/session_context.h"
#include "core/application/settings_providers.h"
#include "core/data/settings/bank_account_repository.h"
#include "core/data/settings/trash_settings_repository.h"
#include "core/shell/shell_add_actions.h"
#include "core/text/csv_writer.h"
#include "core/data/error_text.h"
#include "core/text/formatters.h"
#include "core/services/off_thread.h"
#include "core/services/privacy_mode.h"
#include "core/text/text_fold.h"
#include "core/kit/app_bar.h"
#include "core/kit/app_menu_button.h"
#include "core/overlays/overlay_dialog.h"
#include "core/overlays/popups.h"
#include "core/lists/side_panel_host.h"
#include "core/lists/unreadable_notice.h"
#include "core/lists/table_columns.h"
#include "core/kit/figure_card.h"
#include "core/lists/floating_add_button.h"
#include "core/kit/kit_buttons.h"
#include "core/kit/kit_style.h"
#include "core/lists/row_keys.h"
#include "core/overlays/messenger.h"
#include "core/lists/mobile_filter_bar.h"
#include "core/kit/page_header_bar.h"
#include "core/kit/window_width.h"
#include "features/customers/application/customer_providers.h"
#include "features/customers/presentation/widgets/customer_filter_panel.h"
#include "features/customers/presentation/widgets/bulk_tag_dialog.h"
#include "features/customers/presentation/widgets/ledger_entry_sheets.h"
#include "features/customers/presentation/widgets/customer_cards.h"
#include "features/customers/presentation/widgets/customer_sheet.h"
#include "features/customers/presentation/widgets/customer_summary_panel.h"
#include "platform/share/share_service.h"

namespace zentrova {

using namespace customercards;

namespace {

// The eye button at the end of a "Durum" cell.
QRect statusEyeRect(const QRect& cell) { return QRect(cell.right() - 32, cell.center().y() - 12, 24, 24); }

// One write per customer, each on its own. `ended` hears, once every write is over, how many
// went through: a count is told only of what was written (a failure has its own snack bar).
void writeEachCustomer(const MessengerKey& messenger, const CustomerRows& rows,
                       const std::function<void(const QString& id)>& write, const QString& failedSuffix,
                       const std::function<void(int written)>& ended) {
  // `left` and `written` are shared by every callback, so all writes count down one pair. With
  // three rows, two successes and one failure, the last callback to finish brings left to 0 and
  // ended gets 2. With no rows the loop never runs, so ended is never called.
  auto left = std::make_shared<int>(static_cast<int>(rows.size()));
  auto written = std::make_shared<int>(0);
  // A success bumps written before the count goes down, so the call that reaches zero already
  // includes its own write.
  const auto over = [left, written, ended](bool ok) {
    if (ok) ++*written;
    if (--*left == 0) ended(*written);
  };
  for (const DebtorRef& ref : rows) {
    // The id is copied out of the row, so the background task holds only a string and not the row
    // reference the loop moves past.
    const QString id = ref->id;
    // The failure text is the customer's name followed by failedSuffix; both outcomes go into the
    // shared counter through over.
    runInBackground(messenger, [write, id] { write(id); }, ref->name + failedSuffix,
                    BackgroundCallbacks{[over] { over(true); }, [over](const QString&) { over(false); }});
  }
}

}  // namespace

// The rows of one page of the wide table. Amounts and phones are masked here.
class CustomerTableModel : public TickedPageModel {
 public:
  // The seven titles given below line up with Check through Status; Menu, the eighth column, has
  // no title, and ColumnCount (8) is the model's column count.
  enum Column { Check, Name, Group, Phone, Balance, LastEntry, Status, Menu, ColumnCount };

  // The view is kept so colours are read from its current theme each time data is asked for, never
  // cached.
  explicit CustomerTableModel(QWidget* view)
      : TickedPageModel({"", "Müşteri", "Grup", "Telefon", "Toplam Alacak", "Son İşlem", "Durum"}, ColumnCount,
                        view),
        view_(view) {}

  // Every field changes inside one reset, so the view never reads a page window that doesn't match
  // rows_. The focused id defaults to empty, which matches no customer.
  void setRows(CustomerRows rows, int first, int count, const CustomerDateMap& last, const QSet<QString>& selection,
               bool masked, const QString& focused = {}) {
    beginResetModel();
    setPage(first, count, selection);
    focused_ = focused;
    rows_ = std::move(rows);
    last_ = last;
    masked_ = masked;
    endResetModel();
  }
  // Maps a visible row to its customer through the page offset; a negative index (a row outside
  // the page) gives nullptr. The pointer is only good until the next setRows, which is why callers
  // here copy the customer before anything that refreshes.
  const Customer* at(int row) const {
    const int i = listIndex(row);
    return i < 0 ? nullptr : rows_[i].customer;
  }
  QString rowId(int row) const override {
    const Customer* c = at(row);
    return c ? c->id : QString();
  }

  // A row with no customer answers every role with an empty value; IdRole gives the id in any
  // column.
  QVariant data(const QModelIndex& index, int role) const override {
    const Customer* c = at(index.row());
    if (!c) return {};
    if (role == IdRole) return c->id;
    if (role == Qt::BackgroundRole) {
      // The focused row over a selected one: 8 % and 4 % of the primary colour, read from the
      // view on every ask so a theme switch repaints them in the new one.
      const bool focused = c->id == focused_;
      // A row that is neither focused nor ticked returns nothing, so the view's own background
      // shows through.
      if (!focused && !isTicked(c->id)) return {};
      return kit::withAlpha(QColor::fromRgba(kit::colorsOf(view_).scheme->primary), focused ? 0.08 : 0.04);
    }
    switch (index.column()) {
      case Check:
        if (role == Qt::CheckStateRole) return checkState(c->id);
        return {};
      case Name:
        // Name and account code are joined by a newline; the name delegate splits on it to draw
        // two lines. A missing or empty code leaves one line.
        if (role == Qt::DisplayRole)
          return c->accountCode && !c->accountCode->isEmpty() ? c->name + u'\n' + *c->accountCode : c->name;
        if (role == Qt::DecorationRole) {
          // The risk colour travels as the decoration; an invalid colour (no risk mark) gives no
          // decoration at all.
          const QColor dot = riskMark(c->riskLevel);
          return dot.isValid() ? dot : QVariant();
        }
        return {};
      case Group: return role == Qt::DisplayRole ? QVariant(groupOf(*c)) : QVariant();
      case Phone:
        if (role == Qt::DisplayRole) {
          // The masked flag goes into contact; an empty result shows as a dash so the cell is
          // never blank.
          const QString p = contact(masked_, c->phone);
          return p.isEmpty() ? QStringLiteral("—") : p;
        }
        return {};
      case Balance:
        // The text follows the mask, but the colour comes from the real balance either way.
        if (role == Qt::DisplayRole) return maskedCurrency(masked_, c->balance);
        if (role == Qt::ForegroundRole) return balanceColor(c->balance);
        return {};
      case LastEntry:
        if (role == Qt::DisplayRole) {
          // A customer with no entry in the last-dates map shows a dash; otherwise the date is
          // shown in local time as day.month.year.
          const auto it = last_.constFind(c->id);
          return it == last_.constEnd() ? QStringLiteral("—") : it->toLocalTime().toString(QStringLiteral("dd.MM.yyyy"));
        }
        return {};
      case Status:
        // Only the sign decides: a balance of 0 or below reads "Borcu Yok" in green, anything
        // above 0 reads "Borcu Var" in red.
        if (role == Qt::DisplayRole) return c->balance > 0 ? QStringLiteral("Borcu Var") : QStringLiteral("Borcu Yok");
        if (role == Qt::ForegroundRole) return c->balance > 0 ? kDebtRed : kCollectionGreen;
        if (role == Qt::ToolTipRole) return QStringLiteral("Müşteri Özeti");
        return {};
      case Menu:
        if (role == Qt::ToolTipRole) return QStringLiteral("Diğer");
        return {};
      default: return {};
    }
  }

 private:
  // The full filtered row list; the page window is chosen through the offset set by setPage.
  CustomerRows rows_;
  // Customer id to the time of its last entry, as given by the last-dates provider.
  CustomerDateMap last_;
  bool masked_ = false;
  // Id of the customer shown in the summary panel; that row gets the stronger tint.
  QString focused_;
  const QWidget* view_;
};

namespace {

// A table cell painted by hand over the view's own background (tint, focus).
class CustomerCellDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

 protected:
  // Paints the cell's background, saves the painter (antialiased) and gives the theme's colours.
  kit::KitColors beginCell(QPainter* p, const QStyleOptionViewItem& o, const QModelIndex& index) const {
    // The copied option has its text, icon and decoration removed, so the style paints only the
    // row's background (tint, hover, focus). The painter is then saved, so each subclass's paint
    // must end with restore.
    QStyleOptionViewItem bg = o;
    initStyleOption(&bg, index);
    bg.text.clear();
    bg.icon = QIcon();
    bg.features &= ~QStyleOptionViewItem::HasDecoration;
    o.widget->style()->drawControl(QStyle::CE_ItemViewItem, &bg, p, o.widget);
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    return kit::colorsOf(o.widget);
  }
};

// The name column: avatar, name, and the account code under it.
class CustomerNameDelegate : public CustomerCellDelegate {
 public:
  using CustomerCellDelegate::CustomerCellDelegate;
  void paint(QPainter* p, const QStyleOptionViewItem& o, const QModelIndex& index) const override {
    const kit::KitColors c = beginCell(p, o, index);
    // The first line is the name and the optional second line the account code; value() gives an
    // empty string when there is no code.
    const QStringList lines = index.data().toString().split(u'\n');
    // The account code is never cut: a column squeezed below it and the avatar drops the avatar.
    const int code = QFontMetrics(kit::fontPx(o.font, 12)).horizontalAdvance(lines.value(1));
    // The avatar needs a 50 px lead (8 margin, 32 avatar, 10 gap) plus the code's width and 4 px.
    // For example, a code 60 px wide needs a cell of at least 114 px, or the avatar is dropped.
    const bool avatar = o.rect.width() >= 50 + code + 4;
    p->setFont(kit::fontPx(o.font, 13));
    if (avatar)
      paintAvatar(*p, QRectF(o.rect.left() + 8, o.rect.center().y() - 16, 32, 32), lines.value(0),
                  index.data(Qt::DecorationRole).value<QColor>(), c);
    // Text starts after the avatar's 50 px lead, or 8 px in when there is no avatar, and keeps a 4
    // px right margin.
    const QRectF text = QRectF(o.rect).adjusted(avatar ? 50 : 8, 0, -4, 0);
    p->setPen(c.strongText);
    p->setFont(kit::fontPx(o.font, 14, QFont::Medium));
    const QFontMetricsF fm(p->font());
    // With a code, the name sits at the bottom of the upper half and the code at the top of the
    // lower half, 2 px apart from the middle. Only the name is elided.
    if (lines.size() > 1) {
      p->drawText(text.adjusted(0, 0, 0, -text.height() / 2 + 2), Qt::AlignBottom | Qt::AlignLeft,
                  fm.elidedText(lines[0], Qt::ElideRight, text.width()));
      p->setPen(c.neutralText);
      p->setFont(kit::fontPx(o.font, 12));
      p->drawText(text.adjusted(0, text.height() / 2 + 2, 0, 0), Qt::AlignTop | Qt::AlignLeft, lines[1]);
    } else {
      p->drawText(text, Qt::AlignVCenter | Qt::AlignLeft, fm.elidedText(lines[0], Qt::ElideRight, text.width()));
    }
    p->restore();
  }
  QSize sizeHint(const QStyleOptionViewItem& o, const QModelIndex& index) const override {
    const QStringList lines = index.data().toString().split(u'\n');
    // The name is measured in the same 14 px medium font it is painted with, so the hint matches
    // the drawn width.
    const int name = QFontMetrics(kit::fontPx(o.font, 14, QFont::Medium)).horizontalAdvance(lines.value(0));
    const int code = QFontMetrics(kit::fontPx(o.font, 12)).horizontalAdvance(lines.value(1));
    // The wider of name and code plus the 50 px lead and 8 px margin; the 56 px height matches the
    // table's default row height.
    return {50 + std::max(name, code) + 8, 56};
  }
};

// A label on a tint of its colour, 24 px high, at the left of the cell; a label wider than the
// cell is cut with an ellipsis (the table shows it whole in a tooltip).
void paintCellPill(QPainter* p, const QStyleOptionViewItem& o, const QString& whole, const QColor& color,
                   const kit::KitColors& c) {
  p->setFont(kit::fontPx(o.font, 12, QFont::DemiBold));
  const QFontMetricsF fm(p->font());
  // The text gets the cell width minus 28 (4 px each side and 20 px of padding). Clamping at 0
  // keeps a very narrow cell from giving a negative width.
  const QString text = fm.elidedText(whole, Qt::ElideRight, std::max<qreal>(0, o.rect.width() - 8 - 20));
  // The pill is the elided text plus 20 px padding and 24 px high; a radius of 12 gives it fully
  // rounded ends.
  const QRectF pill(o.rect.left() + 4, o.rect.center().y() - 12, fm.horizontalAdvance(text) + 20, 24);
  p->setPen(Qt::NoPen);
  // Dark themes get a stronger tint (22 % against 12 %) and lighter text, so the pill stays
  // readable.
  p->setBrush(kit::withAlpha(color, c.dark ? 0.22 : 0.12));
  p->drawRoundedRect(pill, 12, 12);
  p->setPen(c.dark ? color.lighter(140) : color);
  p->drawText(pill, Qt::AlignCenter, text);
}

int cellPillWidth(const QStyleOptionViewItem& o, const QString& text) {
  // Uses the same offset, font and padding as paintCellPill, so a column sized by this hint shows
  // the label without an ellipsis.
  return 4 + QFontMetrics(kit::fontPx(o.font, 12, QFont::DemiBold)).horizontalAdvance(text) + 20;
}

// "Durum": the debt pill on its tint, then the eye button that focuses the customer.
class CustomerStatusDelegate : public CustomerCellDelegate {
 public:
  using CustomerCellDelegate::CustomerCellDelegate;
  void paint(QPainter* p, const QStyleOptionViewItem& o, const QModelIndex& index) const override {
    const kit::KitColors c = beginCell(p, o, index);
    // The pill takes the model's ForegroundRole colour, so red and green follow the balance.
    paintCellPill(p, o, index.data().toString(), index.data(Qt::ForegroundRole).value<QColor>(), c);
    // Drawn in statusEyeRect, the same rectangle the table's click handler tests, inset by 2 px.
    paintGlyph(*p, Glyph::Visibility, QRectF(statusEyeRect(o.rect)).adjusted(2, 2, -2, -2), c.neutralText);
    p->restore();
  }
  // The pill, a gap, and the eye button at the right edge.
  QSize sizeHint(const QStyleOptionViewItem& o, const QModelIndex& index) const override {
    // The pill, an 8 px gap, and 33 px for the 24 px eye, whose left edge sits 32 px from the
    // cell's right edge.
    return {cellPillWidth(o, index.data().toString()) + 8 + 33, 56};
  }
};

// "Grup": the customer's group in a pill of the primary colour.
class CustomerGroupDelegate : public CustomerCellDelegate {
 public:
  using CustomerCellDelegate::CustomerCellDelegate;
  void paint(QPainter* p, const QStyleOptionViewItem& o, const QModelIndex& index) const override {
    const kit::KitColors c = beginCell(p, o, index);
    // The group pill always uses the theme's primary colour; there is no per-group colour.
    paintCellPill(p, o, index.data().toString(), QColor::fromRgba(c.scheme->primary), c);
    p->restore();
  }
  QSize sizeHint(const QStyleOptionViewItem& o, const QModelIndex& index) const override {
    // The pill's width plus a 4 px right margin.
    return {cellPillWidth(o, index.data().toString()) + 4, 56};
  }
};

// The row menu's "⋮" in its 40 px column.
class CustomerMenuDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* p, const QStyleOptionViewItem& o, const QModelIndex& index) const override {
    // The default paint runs first so the row tint shows; the glyph is then drawn centred in a 20
    // px box on top.
    QStyledItemDelegate::paint(p, o, index);
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    const QRectF box(o.rect.center().x() - 10, o.rect.center().y() - 10, 20, 20);
    paintGlyph(*p, Glyph::MoreVert, box, kit::colorsOf(o.widget).neutralText);
    p->restore();
  }
};

}  // namespace

CustomerListScreen::CustomerListScreen(CustomerScreenServices services, QWidget* parent)
    : PagedListScreen(services.messenger, ListPageState(), parent), services_(std::move(services)) {
  setObjectName(QStringLiteral("customerListScreen"));
  // The shared clock in local time; the filters, the figures and the CSV file name all read the
  // moment through now_.
  now_ = [clock = services_.app.sharedClock()] { return clock->now().toLocalTime(); };
  // Each provider is fetched once and kept in a member, so the subscriptions below and the later
  // reads use the same instances.
  CustomerProviders& providers = services_.providers.get<CustomerProviders>();
  customers_ = providers.customersStreamProvider();
  bought_ = providers.customersBoughtThisMonthProvider();
  dueDates_ = providers.customerDueDatesProvider();
  lastDates_ = providers.customerLastTransactionDatesProvider();
  todayCollections_ = providers.todayCollectionsProvider();
  entries_ = providers.allTransactionsStreamProvider();
  masked_ = services_.app.privacyMode().amountsMasked();
  build();
  // Each data subscription only schedules a refresh, so a write that changes several providers
  // rebuilds the list once.
  subscriptions_.push_back(customers_->subscribe([this](const auto&) { scheduleRefresh(); }));
  subscriptions_.push_back(bought_->subscribe([this](const auto&) { scheduleRefresh(); }));
  subscriptions_.push_back(dueDates_->subscribe([this](const auto&) { scheduleRefresh(); }));
  subscriptions_.push_back(lastDates_->subscribe([this](const auto&) { scheduleRefresh(); }));
  subscriptions_.push_back(todayCollections_->subscribe([this](const auto&) { scheduleRefresh(); }));
  // Entries feed only the unreadable-records notice, not the rows.
  subscriptions_.push_back(entries_->subscribe([this](const auto&) { showUnreadable(); }));
  // A privacy change rebuilds the rows so amounts and phones are masked or shown again.
  subscriptions_.push_back(masked_->subscribe([this](bool) { scheduleRefresh(); }));
  // Built before it is placed, a shop's list walks for its rows next turn: placing the page
  // and showing its rows are two turns, so the page answers its opening click sooner.
  if (parentWidget() || customers().size() < LatestWalk::offThreadFrom()) {
    refresh();
    return;
  }
  runAfterQueuedEvents(this, [this] {
    if (!rowsArrived_ && !rowsWalk_.busy()) refresh();
  });
}

CustomerList CustomerListScreen::customers() const {
  const auto& v = customers_->get();
  // While loading or on error this gives an empty list, so callers never need to check the async
  // state.
  return v.hasValue() ? v.value() : CustomerList();
}

void CustomerListScreen::build() {
  const ListBody list =
      buildListFrame(QStringLiteral("Müşteriler"),
                     QStringLiteral("Müşterilerinizi yönetin, borç ve alışveriş bilgilerini takip edin."),
                     trashActions([this] { openTrash(); }), QStringLiteral("customerListError"));
  QWidget* content = list.content;
  QVBoxLayout* v = list.column;

  // The four figures.
  statsGrid_ = new QWidget(content);
  auto* grid = new QGridLayout(statsGrid_);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setSpacing(12);
  // Title, glyph and accent colour for each of the four figure cards, in the order deriveRows
  // fills them.
  const FigureSpec specs[] = {{QStringLiteral("Toplam Alacak"), Glyph::Wallet, kDebtRed},
                               {QStringLiteral("Toplam Müşteri"), Glyph::Groups, kFigureBlue},
                               {QStringLiteral("Bugünkü Tahsilat"), Glyph::Savings, kCollectionGreen},
                               {QStringLiteral("Yeni Müşteri"), Glyph::PersonAdd, QColor(0x8E, 0x24, 0xAA)}};
  // Placed in one row here; refreshLayout places them again for the current width.
  for (int i = 0; i < 4; ++i) {
    statCards_[i] = new FigureCard(specs[i].title, specs[i].glyph, specs[i].accent, QStringLiteral("statCard%1").arg(i),
                                   statsGrid_);
    grid->addWidget(statCards_[i], 0, i);
  }
  v->addWidget(statsGrid_);

  // Search and filter.
  const ListSearchRow searchRow = makeListSearchRow(
      content, QStringLiteral("Müşteri adı veya cari kodu ara"), [this](const QString& t) { setSearchText(t); },
      [this] { openFilterPanel(); });
  filterRow_ = searchRow.row;
  searchField_ = searchRow.field;
  searchField_->setObjectName(QStringLiteral("customerSearch"));
  filterButton_ = searchRow.filter;
  filterButton_->setObjectName(QStringLiteral("customerFilterButton"));
  v->addWidget(filterRow_);

  MobileFilterSearchBar::Operations ops;
  ops.onFilterTap = [this] { openFilterPanel(); };
  // The toggle only opens or closes the mobile search field; the query itself arrives through
  // onQueryChanged.
  ops.onSearchToggle = [this] {
    searchOpen_ = !searchOpen_;
    mobileBar_->setSearchOpen(searchOpen_);
  };
  ops.onQueryChanged = [this](const QString& text) { setSearchText(text); };
  mobileBar_ = new MobileFilterSearchBar(false, false, {}, QStringLiteral("Müşteri adı veya cari kodu ara"),
                                         std::move(ops), content);
  v->addWidget(mobileBar_);

  // Clearing all chips resets the filter to empty, which also goes back to the first page.
  chips_ = new ActiveFilterChipsRow({}, [this] { setFilter(CustomerFilterState::empty()); }, content);
  v->addWidget(chips_);

  // The bulk bar, while something is selected.
  bulkBar_ = new QFrame(content);
  bulkBar_->setObjectName(QStringLiteral("customerBulkBar"));
  bulkBar_->hide();  // until something is selected: not polished with the page
  auto* bh = new QHBoxLayout(bulkBar_);
  bh->setContentsMargins(12, 6, 12, 6);
  bulkCount_ = kit::plainLabel(QString(), bulkBar_, 14, QFont::DemiBold);
  bh->addWidget(bulkCount_);
  bh->addStretch(1);
  // A valid colour makes a filled button in that colour; without one the button is a plain text
  // button.
  auto addBulk = [&](const QString& text, Glyph glyph, std::function<void()> action, QColor color = {}) {
    auto* b = new KitButton(text, color.isValid() ? KitButton::Variant::Filled : KitButton::Variant::Text, bulkBar_);
    b->setGlyph(glyph);
    if (color.isValid()) b->setFillColor(color);
    b->setOnClick(std::move(action));
    bh->addWidget(b);
  };
  addBulk(QStringLiteral("Dışa Aktar"), Glyph::Download, [this] { exportSelectedCsv(); });
  bh->addWidget(makeCsvOpenHintButton(messenger_, bulkBar_));
  addBulk(QStringLiteral("Etiketle"), Glyph::Label, [this] { openTagDialog(); });
  addBulk(QStringLiteral("Hatırlat"), Glyph::Notifications, [this] { openReminderDialog(); });
  // Deleting asks first; trashSelected runs only from the dialog's confirmation.
  addBulk(QStringLiteral("Sil"), Glyph::DeleteOutline, [this] {
    askTrashSelected();
  }, kDebtRed);
  auto* clear = new KitIconButton(Glyph::Close, QStringLiteral("Seçimi Temizle"), true, bulkBar_);
  clear->setOnClick([this] { clearSelection(); });
  bh->addWidget(clear);
  v->addWidget(bulkBar_);
  v->addWidget(searchRow.rule);

  // The list area.
  auto* listRow = new SidePanelHost(content);
  lists_ = new QStackedWidget(content);
  emptyState_ = new ListEmptyState(Glyph::Groups, QStringLiteral("customerEmptyTitle"), QStringLiteral("customerEmptyHint"),
                                   lists_);
  lists_->addWidget(emptyState_);

  table_ = new QTableView(lists_);
  table_->setObjectName(QStringLiteral("customerTable"));
  // The header draws the select-all box over the Check column; the sectionClicked handler below
  // does the toggling.
  table_->setHorizontalHeader(new SelectAllHeader(table_));
  tableModel_ = new CustomerTableModel(table_);
  table_->setModel(tableModel_);
  table_->setItemDelegateForColumn(CustomerTableModel::Name, new CustomerNameDelegate(table_));
  table_->setItemDelegateForColumn(CustomerTableModel::Group, new CustomerGroupDelegate(table_));
  table_->setItemDelegateForColumn(CustomerTableModel::Status, new CustomerStatusDelegate(table_));
  table_->setItemDelegateForColumn(CustomerTableModel::Menu, new CustomerMenuDelegate(table_));
  // The viewport's filter records where each click landed and whether a button is held; the click
  // and current-row handlers read both.
  table_->viewport()->installEventFilter(this);
  table_->verticalHeader()->hide();
  // 56 px matches the height every cell delegate returns.
  table_->verticalHeader()->setDefaultSectionSize(56);
  table_->setShowGrid(false);
  // Ticks are the model's check state, kept in paging_'s selection, not Qt's own selection model.
  table_->setSelectionMode(QAbstractItemView::NoSelection);
  table_->setWordWrap(false);
  // As on every list: the search row's rule above, no frame, the titles at the left.
  table_->setFrameShape(QFrame::NoFrame);
  table_->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  table_->horizontalHeader()->setHighlightSections(false);
  using Fit = TableColumn::Fit;
  tableColumns_ = new TableColumns(table_, {{CustomerTableModel::Check, Fit::Fixed, 40},
                            {CustomerTableModel::Name, Fit::Name},
                            {CustomerTableModel::Group, Fit::Note},
                            {CustomerTableModel::Phone, Fit::Content},
                            {CustomerTableModel::Balance, Fit::Content},
                            {CustomerTableModel::LastEntry, Fit::Content},
                            {CustomerTableModel::Status, Fit::Content},
                            {CustomerTableModel::Menu, Fit::Fixed, 40}});
  table_->horizontalHeader()->setSectionsClickable(true);
  // Only the Check column's header does anything: it ticks or unticks every row on the current
  // page.
  QObject::connect(table_->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
    if (section == CustomerTableModel::Check) toggleAllOnPage();
  });
  // Order matters: Check toggles the tick, Status focuses only when the click fell inside the eye,
  // and Menu opens the row menu. Any other cell focuses the customer when the summary covers the
  // list, or opens the statement otherwise.
  QObject::connect(table_, &QTableView::clicked, this, [this](const QModelIndex& index) {
    const Customer* c = tableModel_->at(index.row());
    if (!c) return;
    const Customer customer = *c;  // the model is rebuilt below
    const QRect cell = table_->visualRect(index);
    if (index.column() == CustomerTableModel::Check) toggleSelected(customer.id);
    else if (index.column() == CustomerTableModel::Status && statusEyeRect(cell).contains(lastTableClick_))
      focusCustomer(customer.id);
    else if (index.column() == CustomerTableModel::Menu)
      openRowMenu(customer, table_->viewport()->mapToGlobal(cell.bottomLeft()));
    // Over the list the summary hides the rows' eyes: a row's visible part shows that customer
    // in it instead (its statement opens from the summary's header or with Enter).
    else if (summaryOverList()) focusCustomer(customer.id);
    else openCustomer(customer.id);
  });
  table_->setContextMenuPolicy(Qt::CustomContextMenu);
  // A right click anywhere on a row opens the same row menu at the cursor; a click below the last
  // row finds no customer and does nothing.
  QObject::connect(table_, &QTableView::customContextMenuRequested, this, [this](const QPoint& at) {
    const Customer* c = tableModel_->at(table_->indexAt(at).row());
    if (!c) return;
    openRowMenu(*c, table_->viewport()->mapToGlobal(at));
  });
  RowKeyActions tableKeys;
  // Enter opens the row's statement, the toggle key ticks it, and the menu key opens the row menu
  // at the point given.
  tableKeys.open = [this](int row) {
    if (const Customer* c = tableModel_->at(row)) openCustomer(c->id);
  };
  tableKeys.toggle = [this](int row) {
    // The id is copied before the toggle, because toggling rebuilds the model that c points into.
    if (const Customer* c = tableModel_->at(row)) toggleSelected(QString(c->id));
  };
  tableKeys.menu = [this](int row, const QPoint& at) {
    // The customer is copied for the same reason: the menu must not hold a pointer into a model
    // that is reset.
    if (const Customer* c = tableModel_->at(row)) openRowMenu(Customer(*c), at);
  };
  installRowKeys(table_, std::move(tableKeys));
  // While the summary is open, the arrow keys take it from row to row.
  QObject::connect(table_->selectionModel(), &QItemSelectionModel::currentChanged, this,
                   [this](const QModelIndex& current, const QModelIndex& previous) {
                     // A press moves the current row too: the click decides what it does.
                     if (!focused_ || tablePressed_ || !previous.isValid() || current.row() == previous.row()) return;
                     // On the next turn: the summary's refresh resets the model the key press is
                     // still working on.
                     if (const Customer* c = tableModel_->at(current.row()); c && c->id != *focused_)
                       QTimer::singleShot(0, this, [this, id = QString(c->id)] { focusCustomer(id); });
                   });
  lists_->addWidget(table_);

  cards_ = new QListView(lists_);
  cards_->setObjectName(QStringLiteral("customerCards"));
  cardModel_ = new CustomerCardModel(cards_);
  cards_->setModel(cardModel_);
  cards_->setItemDelegate(new CustomerCardDelegate(cards_));
  cards_->setUniformItemSizes(true);
  cards_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  cards_->setFrameShape(QFrame::NoFrame);
  cards_->setMouseTracking(true);
  cards_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  // Both activation and a plain click open the statement; cards have no ticks and no summary.
  QObject::connect(cards_, &QListView::activated, this,
                   [this](const QModelIndex& index) { openCustomer(index.data(IdRole).toString()); });
  QObject::connect(cards_, &QListView::clicked, this,
                   [this](const QModelIndex& index) { openCustomer(index.data(IdRole).toString()); });
  RowKeyActions cardKeys;
  // The card model gives the id through IdRole; a row without one gives an empty id, which
  // openCustomer ignores.
  cardKeys.open = [this](int row) { openCustomer(cardModel_->index(row, 0).data(IdRole).toString()); };
  installRowKeys(cards_, std::move(cardKeys));
  lists_->addWidget(cards_);
  listRow->left()->addWidget(lists_, 1);

  // The focused customer's summary beside the table, or over its right edge.
  sidePanel_ = new QFrame(content);
  sidePanel_->setObjectName(QStringLiteral("customerSidePanel"));
  // A fixed 360 px summary column; the host decides whether it sits beside the table or over its
  // right edge.
  sidePanel_->setFixedWidth(360);
  sidePanel_->setStyleSheet(QStringLiteral("#customerSidePanel { border-left: 1px solid palette(mid); }"));
  auto* sv = new QVBoxLayout(sidePanel_);
  sv->setContentsMargins(1, 0, 0, 0);
  sv->setSpacing(0);
  auto* sideHeader = new QHBoxLayout;
  sideHeader->setContentsMargins(16, 8, 8, 8);
  sideHeader->addWidget(kit::plainLabel(QStringLiteral("Müşteri Özeti"), sidePanel_, 16, QFont::DemiBold), 1);
  auto sideButton = [&](Glyph glyph, const QString& tip, std::function<void()> action) {
    auto* b = new KitIconButton(glyph, tip, true, sidePanel_);
    b->setOnClick(std::move(action));
    sideHeader->addWidget(b);
  };
  // Opens the focused id. Editing below uses sideShown_ instead, the record the panel actually
  // shows.
  sideButton(Glyph::Receipt, QStringLiteral("Müşteri Sayfasını Aç"), [this] {
    if (focused_) openCustomer(*focused_);
  });
  sideButton(Glyph::Edit, QStringLiteral("Müşteriyi Düzenle"), [this] {
    if (sideShown_) editCustomer(*sideShown_);
  });
  sideButton(Glyph::Close, QStringLiteral("Kapat"), [this] { clearFocus(); });
  sv->addLayout(sideHeader);
  sv->addWidget(kit::makeDivider(sidePanel_));
  sideBody_ = new QWidget(sidePanel_);
  auto* sb = new QVBoxLayout(sideBody_);
  sb->setContentsMargins(12, 0, 4, 0);
  sv->addWidget(sideBody_, 1);
  // Hidden until refreshSidePanel finds the focused customer.
  sidePanel_->hide();
  listRow->setPanel(sidePanel_, tableColumns_);
  // Opened from a row: the names give way for it, and every row's eye stays in reach.
  listRow->setNamesGiveWay(true);
  panelHost_ = listRow;
  v->addWidget(listRow, 1);

  // Page size and page changes come back through setPageSize and setPage; the sizes offered come
  // from paging_.
  pager_ = new ListPager({.name = QStringLiteral("customer"), .sizes = paging_.sizes(), .noun = QStringLiteral("müşteri"),
                          .totalOnly = true},
                         [this](int size) { setPageSize(size); }, [this](int page) { setPage(page); }, content);
  v->addWidget(pager_);

  // The add button floats over the list and the side panel and sits beside the pager.
  addButton_ = addListAddButton(this, QStringLiteral("Müşteri Ekle"), Glyph::PersonAdd, [this] { openAddSheet(); },
                                {lists_, sidePanel_});
  addButton_->sitBeside(pager_);
  followWindowWidth();
}

// Several providers change together after one write: the list is rebuilt once for them.
void CustomerListScreen::scheduleRefresh() { refreshCall_.schedule(); }

void CustomerListScreen::refresh() {
  const auto& v = customers_->get();
  // showListBody shows the loading or error state and declines. When the customer value is
  // missing, a running walk is cancelled, so rows from an older list never land.
  if (!showListBody(body_, error_, v)) {
    if (!v.hasValue()) rowsWalk_.cancel();
    return;
  }
  showUnreadable();
  // The progress ring stays until the first walk's rows arrive.
  if (!rowsArrived_) body_->setCurrentIndex(0);
  deriveRows();
}

void CustomerListScreen::showUnreadable() {
  // The figures count entries too: the records of both that could not be read are named.
  notice_->setRecords(UnreadableRecords::merged(
      {dataOrEmpty(customers_->get()).unreadable(), dataOrEmpty(entries_->get()).unreadable()}));
}

void CustomerListScreen::deriveRows() {
  struct Walked {
    CustomerRows rows;
    CustomerListFigures figures;
  };
  const CustomerList list = customers();
  // Every input is captured by value as a snapshot, so the walk can run on another thread. It goes
  // off thread only when the list has at least offThreadFrom() customers.
  rowsWalk_.run<Walked>(
      list.size() >= LatestWalk::offThreadFrom(),
      [list, bought = bought_->get(), dues = dueDates_->get(), lastDates = lastDates_->get(),
       todayCollections = todayCollections_->get(), search = search_, filter = filter_, now = now_()] {
        return Walked{applyCustomerFilters(list, bought, dues, lastDates, search, filter, now),
                      customerListFigures(list, todayCollections, now)};
      },
      [this](Walked w) {
        filtered_ = std::move(w.rows);
        figures_ = w.figures;
        // std::exchange sets rowsArrived_ and returns the old value, so only the first arrival can
        // switch from the progress view, and only if the body still shows it.
        if (!std::exchange(rowsArrived_, true) && body_->currentIndex() == 0) body_->setCurrentIndex(2);
        // Amounts on the cards follow the current privacy mode; counts are never masked.
        const bool masked = masked_->get();
        statCards_[0]->set(maskedCurrency(masked, figures_.totalReceivable),
                           Formatters::count(figures_.customerCount) + QStringLiteral(" müşteriden"));
        statCards_[1]->set(Formatters::count(figures_.customerCount), QStringLiteral("Aktif müşteri"));
        statCards_[2]->set(maskedCurrency(masked, figures_.todayCollections), QStringLiteral("Bugün alınan ödemeler"));
        statCards_[3]->set(Formatters::count(figures_.newThisMonth), QStringLiteral("Bu ay"));
        refreshRows();
        refreshLayout();
      });
}

void CustomerListScreen::refreshRows() {
  const bool masked = masked_->get();
  const CustomerPage p = page();
  if (wide_) {
    // Wide, the table gets the current page and the card model is emptied; narrow, the reverse.
    // Only the visible model holds rows.
    tableModel_->setRows(filtered_, p.first, p.count, lastDates_->get(), paging_.selection(), masked, focused_.value_or(QString()));
    cardModel_->setRows({}, masked);
    // The keyboard's row comes back by its place; with rows added or gone above it, it goes
    // back to the customer the summary shows, so Enter opens that one.
    if (focused_ && table_->hasFocus()) {
      const QModelIndex current = table_->currentIndex();
      for (int row = 0; row < tableModel_->rowCount(); ++row)
        if (tableModel_->rowId(row) == *focused_) {
          if (row != current.row()) table_->setCurrentIndex(tableModel_->index(row, current.isValid() ? current.column() : 0));
          break;
        }
    }
  } else {
    cardModel_->setRows(filtered_, masked);
    tableModel_->setRows({}, 0, 0, {}, {}, masked);
  }
  // An empty filtered list shows the empty state in either width.
  lists_->setCurrentWidget(filtered_.isEmpty() ? emptyState_ : wide_ ? static_cast<QWidget*>(table_) : cards_);
  pager_->showRows(p, paging_.pageSize(), int(filtered_.size()), wide_);
  // With customers on the books an empty list means the search or the filters found none.
  const bool noCustomers = customers().isEmpty();
  // No customers at all gives the first-customer texts; customers that the search or filters hide
  // give the no-match text.
  if (noCustomers)
    emptyState_->setTexts(QStringLiteral("Henüz müşteri eklenmedi"), QStringLiteral("Sağ alttaki + butonuyla ilk müşterini ekle"));
  else
    emptyState_->setTexts(QStringLiteral("Aramanızla eşleşen müşteri yok"));
  refreshChrome();
  refreshSidePanel();
}

// The old panel leaves at once (a click inside it may still be running) and is deleted later.
void CustomerListScreen::dropSummary() {
  // Only the direct children of the side body are removed; the panel's header and buttons are
  // outside it and stay.
  for (QWidget* old : sideBody_->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
    old->hide();
    old->setParent(nullptr);
    old->deleteLater();
  }
}

void CustomerListScreen::refreshSidePanel() {
  const Customer* shown = nullptr;
  // The panel appears only in wide mode with a focused id found in the current customers; a
  // focused customer who is gone closes it.
  if (wide_ && focused_)
    for (const Customer& c : customers())
      if (c.id == *focused_) {
        shown = &c;
        break;
      }
  if (!shown) {
    sideShown_.reset();
    dropSummary();
    sidePanel_->hide();
  } else if (!sideShown_ || !(*sideShown_ == *shown)) {
    // A new record (another customer, or this one changed) gets a fresh panel.
    dropSummary();
    sideShown_ = *shown;
    // Each panel gets that customer's own transactions stream, along with the shared mask and
    // messenger.
    auto entries = services_.providers.get<CustomerProviders>().transactionsStreamProvider(shown->id);
    sideBody_->layout()->addWidget(new CustomerSummaryPanel(*shown, entries, masked_, services_.messenger, sideBody_));
    sidePanel_->show();
  }
  // Wide, the add button gives way to the panel until the panel is closed; narrow, the
  // shell's add button does its job.
  addButton_->setVisible(wide_ && !focused_);
  if (addButton_->isVisible()) addButton_->raiseOnPage();
}

void CustomerListScreen::focusCustomer(const QString& id) {
  // Refreshing the rows repaints the focused row's tint and builds the summary panel for it.
  focused_ = id;
  refreshRows();
}

bool CustomerListScreen::summaryOverList() const {
  // True when the summary is open but not beside the table, that is, covering the right edge of
  // the list.
  return focused_ && sidePanel_->isVisible() && !panelHost_->beside();
}

void CustomerListScreen::clearFocus() {
  focused_.reset();
  refreshRows();
}

void CustomerListScreen::openTrash() {
  if (services_.openCustomerTrash) services_.openCustomerTrash(this);
}

void CustomerListScreen::openRowMenu(const Customer& customer, const QPoint& globalPos) {
  // The customer is copied so the menu's actions keep the record after the model is reset; the
  // actions are tied to this screen as their context.
  const Customer copy = customer;
  QMenu* menu = newPopupMenu(this);
  menu->addAction(QStringLiteral("Aç"), this, [this, id = copy.id] { openCustomer(id); });
  menu->addAction(QStringLiteral("Düzenle"), this, [this, copy] { editCustomer(copy); });
  menu->popup(globalPos);
}

bool CustomerListScreen::eventFilter(QObject* watched, QEvent* event) {
  if (table_ && watched == table_->viewport()) {
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease) {
      const auto* mouse = static_cast<QMouseEvent*>(event);
      // Kept for the Status column, whose eye is only hit when this point falls inside
      // statusEyeRect.
      lastTableClick_ = mouse->position().toPoint();
      // Any button still down counts; a right press whose release the row menu takes ends here too.
      tablePressed_ = event->type() == QEvent::MouseButtonPress ? mouse->button() == Qt::LeftButton
                                                                : mouse->buttons() != Qt::NoButton;
    } else if (event->type() == QEvent::ContextMenu || event->type() == QEvent::FocusOut) {
      tablePressed_ = false;
    }
  }
  // The events are only watched; they are never consumed, so the table handles them as usual.
  return QWidget::eventFilter(watched, event);
}

void CustomerListScreen::refreshChrome() {
  // The filter button's badge, the chips and the mobile bar's mark are all taken from the same
  // filter state.
  const int active = filter_.activeCount();
  filterButton_->setActiveCount(active);
  QList<ActiveFilterChip> chips;
  for (const CustomerFilterChip& chip : filter_.activeChips())
    chips.append({chip.label, [this, reset = chip.reset] { setFilter(reset()); }});
  chips_->setChips(chips);
  mobileBar_->setFilterActive(!filter_.isEmpty());
  // The bulk bar shows only in wide mode with at least one tick; the count text is updated anyway.
  bulkBar_->setVisible(wide_ && !paging_.selection().isEmpty());
  bulkCount_->setText(Formatters::count(paging_.selection().size()) + QStringLiteral(" müşteri seçili"));
}

void CustomerListScreen::refreshLayout() {
  auto* grid = static_cast<QGridLayout*>(statsGrid_->layout());
  QList<QWidget*> cards;
  for (FigureCard* card : statCards_) cards << card;
  for (QWidget* c : cards) grid->removeWidget(c);
  for (int i = 0; i < 4; ++i) {
    // Wide puts the four cards in one row; narrow puts them in a 2×2 grid, so card 3 goes to row
    // 1, column 1.
    if (wide_) grid->addWidget(cards[i], 0, i);
    else grid->addWidget(cards[i], i / 2, i % 2);
  }
  // The app bar and the mobile bar show on narrow windows, and the page header and the search row
  // on wide ones.
  appBar_->setVisible(!wide_);
  header_->setVisible(wide_);
  filterRow_->setVisible(wide_);
  mobileBar_->setVisible(!wide_);
}

void CustomerListScreen::setSearchText(const QString& text) {
  // Equal text returns at once, which stops the desktop field and the mobile bar from echoing each
  // other's updates in a loop.
  if (search_ == text) return;
  search_ = text;
  if (searchField_->text() != text) searchField_->setText(text);
  mobileBar_->setQuery(text);
  // A new search goes back to the first page and scrolls the list to the top before the rows are
  // derived again.
  paging_.restart();
  showFirstRowsOf(lists_);
  deriveRows();
}

void CustomerListScreen::setFilter(const CustomerFilterState& filter) {
  // There is no equality check here, so applying the same filter still restarts paging and derives
  // the rows again.
  filter_ = filter;
  paging_.restart();
  showFirstRowsOf(lists_);
  deriveRows();
}

CustomerRows CustomerListScreen::selectedCustomers() const {
  // Ticked ids are resolved against the full customer list, not just the filtered rows.
  return zentrova::selectedCustomers(customers(), paging_.selection());
}

void CustomerListScreen::exportSelectedCsv() {
  const CustomerRows rows = selectedCustomers();
  // With nothing ticked there is nothing to write and no message.
  if (rows.isEmpty()) return;
  try {
    const QByteArray bytes = customersCsv(rows);
    // The share result may come after the screen is gone, so the callback acts only while the
    // guard still holds it.
    QPointer<CustomerListScreen> guard(this);
    services_.app.shareService().shareFile(this, bytes, customersCsvFileName(now_()), QStringLiteral("text/csv"),
                                           [guard](ShareOutcome outcome) {
                                             if (guard && outcome == ShareOutcome::failed)
                                               guard->showSnack(QStringLiteral("Dosya kaydedilemedi: Müşteri listesi"));
                                             if (guard && outcome == ShareOutcome::shared) showCsvOpenHint(guard->messenger_);
                                           });
  } catch (...) {
    showSnack(QStringLiteral("Dosya kaydedilemedi: ") + errorText(std::current_exception()));
  }
}

std::optional<CustomerListScreen::TrashBatch> CustomerListScreen::trashBatch() const {
  // The days start at 0 and are replaced by the stored retention before the batch is returned.
  TrashBatch batch{selectedCustomers(), 0};
  if (batch.rows.isEmpty()) return std::nullopt;
  try {
    // Retention is read again on each call, so the dialog and the move use the value current at
    // each moment.
    batch.days = services_.providers.get<SettingsProviders>().trashSettingsRepositoryProvider().getRetentionDays();
  } catch (...) {
    return std::nullopt;  // nothing is asked or moved when the retention cannot be read
  }
  return batch;
}

void CustomerListScreen::askTrashSelected() {
  const std::optional<TrashBatch> batch = trashBatch();
  if (!batch) return;
  QPointer<CustomerListScreen> guard(this);
  // The message gives the count and the retention; for example, 3 ticked customers with 30 days
  // reads as 3 customers movable back within 30 days.
  openChoiceDialog(this, QStringLiteral("Müşterileri Çöp Kutusuna Taşı"),
                   Formatters::count(batch->rows.size()) + QStringLiteral(" müşteri çöp kutusuna taşınsın mı? ") +
                       Formatters::count(batch->days) + QStringLiteral(" gün içinde geri getirebilirsin."),
                   QStringLiteral("Vazgeç"), QStringLiteral("Çöp Kutusuna Taşı"), true, [guard](bool yes) {
                     // The dialog has already asked, so trashSelected gets a confirm that always
                     // agrees.
                     if (guard && yes) guard->trashSelected([](int, std::int64_t) { return true; });
                   });
}

void CustomerListScreen::trashSelected(const std::function<bool(int, std::int64_t)>& confirm) {
  const std::optional<TrashBatch> batch = trashBatch();
  if (!batch) return;
  const CustomerRows& rows = batch->rows;
  QPointer<CustomerListScreen> guard(this);
  // confirm gets the count and the days; false stops before any write. The guard is checked again
  // because confirm may run UI that outlives the screen.
  if (!confirm(int(rows.size()), batch->days) || !guard) return;
  const CustomerRepository repo = services_.providers.get<CustomerProviders>().customerRepositoryProvider();
  // Each customer is deleted on its own; the snack bar counts only the ones that went through.
  writeEachCustomer(
      services_.messenger, rows, [repo](const QString& id) { repo.deleteCustomer(id); }, QStringLiteral(" taşınamadı"),
      [guard](int written) {
        if (guard && written > 0) guard->showSnack(Formatters::count(written) + QStringLiteral(" müşteri çöp kutusuna taşındı"));
      });
  // Ticks are cleared right after the writes are started; the rows themselves leave when the
  // customer stream reports the change.
  paging_.clearSelection();
  refreshRows();
}

void CustomerListScreen::tagSelected(const QStringList& add, const QStringList& remove) {
  const CustomerRows rows = selectedCustomers();
  // Nothing happens without ticks or without a tag to add or remove.
  if (rows.isEmpty() || (add.isEmpty() && remove.isEmpty())) return;
  const CustomerRepository repo = services_.providers.get<CustomerProviders>().customerRepositoryProvider();
  QPointer<CustomerListScreen> guard(this);
  // Merged into the stored tags, not the row's: the row may not show another device's change yet.
  writeEachCustomer(
      services_.messenger, rows,
      [repo, add, remove](const QString& id) {
        // changeTags is given a merge over the stored tags, so the add and remove lists are
        // applied to whatever the store holds at write time.
        repo.changeTags(id, [&](const QStringList& stored) { return mergeTags(stored, add, remove); });
      },
      QStringLiteral(" güncellenemedi"),
      [guard](int written) {
        if (guard && written > 0) guard->showSnack(Formatters::count(written) + QStringLiteral(" müşteri güncellendi"));
      });
  paging_.clearSelection();
  refreshRows();
}

void CustomerListScreen::openTagDialog() {
  const CustomerRows rows = selectedCustomers();
  if (rows.isEmpty()) return;
  QPointer<CustomerListScreen> guard(this);
  // The dialog gets only the count; the ticked rows are read again when it answers, so a change in
  // between is picked up.
  openBulkTagDialog(this, int(rows.size()), [guard](const QStringList& add, const QStringList& remove) {
    if (guard) guard->tagSelected(add, remove);
  });
}

void CustomerListScreen::openReminderDialog() {
  const CustomerRows rows = selectedCustomers();
  if (rows.isEmpty()) return;
  std::optional<BankInfo> bank;
  const auto& accounts = services_.providers.get<SettingsProviders>().bankAccountsStreamProvider()->get();
  // Bank details come from the default account only when the accounts have loaded; otherwise the
  // reminders go out without them.
  if (accounts.hasValue())
    if (const BankAccount* account = resolveDefaultBankAccount(accounts.value())) bank = account->toBankInfo();
  // In the window, not a window of its own: the message sheet opens over the whole window, above
  // it, and the dialog stays under it for the next customer.
  auto* body = new DialogBody(Formatters::count(rows.size()) + QStringLiteral(" Müşteriye Borç Hatırlatma"));
  body->setObjectName(QStringLiteral("bulkReminderDialog"));
  auto* list = new QWidget;
  auto* v = new QVBoxLayout(list);
  v->setContentsMargins(0, 0, 0, 0);
  int withoutPhone = 0;
  // A customer counts as without a phone when the phone is missing or only whitespace.
  for (const DebtorRef& ref : rows) withoutPhone += !(ref->phone && !ref->phone->trimmed().isEmpty());
  if (withoutPhone > 0) {
    auto* note = kit::plainLabel(Formatters::count(withoutPhone) +
                           QStringLiteral(" müşterinin kayıtlı telefonu yok, listede gösterilmiyor."), list, 13);
    note->setStyleSheet(QStringLiteral("color: #E65100;"));
    note->setWordWrap(true);
    v->addWidget(note);
  }
  // When every ticked customer lacks a phone, a line says so, under the note above.
  if (withoutPhone == int(rows.size())) {
    auto* none = kit::plainLabel(QStringLiteral("Telefonu olan seçili müşteri yok."), list, 13);
    none->setForegroundRole(QPalette::PlaceholderText);
    v->addWidget(none);
  }
  // Only customers with a phone get a row; each row's button sends for that one customer and
  // leaves the dialog open.
  for (const DebtorRef& ref : rows) {
    if (!(ref->phone && !ref->phone->trimmed().isEmpty())) continue;
    const Customer customer = *ref;
    auto* row = new QWidget(list);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    auto* texts = new QVBoxLayout;
    texts->addWidget(kit::plainLabel(customer.name, row, 14, QFont::Medium));
    texts->addWidget(kit::plainLabel(Formatters::currency(customer.balance), row, 12));  // the real amount: this is the message
    h->addLayout(texts, 1);
    auto* send = new KitIconButton(Glyph::Chat, QStringLiteral("WhatsApp'tan Gönder"), false, row);
    send->setColor(QColor(0x25, 0xD3, 0x66));
    // body is passed so the message sheet opens over this dialog; a missing sender makes the
    // button do nothing.
    send->setOnClick([this, customer, bank, body] {
      if (services_.sendWhatsappReminder) services_.sendWhatsappReminder(body, customer, bank);
    });
    h->addWidget(send);
    v->addWidget(row);
  }
  body->addContent(list);
  KitButton* close = body->addAction(QStringLiteral("Kapat"), true);
  // Opened over the whole window; the close button pops it.
  auto* dialog = new OverlayDialog(window(), body);
  close->setOnClick([dialog] { dialog->pop(); });
  dialog->open();
}

void CustomerListScreen::openFilterPanel() {
  const CustomerList list = customers();
  QPointer<CustomerListScreen> guard(this);
  // The groups offered come from the full list, not from the filtered rows; a cancelled panel
  // gives no value and changes nothing.
  openPanelSafely([&] {
    showCustomerFilterPanel(this, list, filter_, customerGroups(list), [guard](std::optional<CustomerFilterState> f) {
      if (guard && f) guard->setFilter(*f);
    });
  });
}

void CustomerListScreen::openAddSheet() {
  try {
    // An error while opening the sheet is shown as a snack bar, not passed on.
    showAddCustomerSheet(this, services_);
  } catch (...) {
    showSnack(QStringLiteral("Açılamadı: ") + errorText(std::current_exception()));
  }
}

void CustomerListScreen::editCustomer(const Customer& customer) {
  try {
    // The same sheet as adding, given the customer so it opens to edit that record.
    showAddCustomerSheet(this, services_, customer);
  } catch (...) {
    showSnack(QStringLiteral("Açılamadı: ") + errorText(std::current_exception()));
  }
}

void CustomerListScreen::openCustomer(const QString& id) {
  // An empty id or a missing push does nothing.
  if (id.isEmpty() || !services_.push) return;
  // The statement path depends on whether a staff profile is active.
  const bool staff = services_.session.activeStaffProfile()->get().has_value();
  services_.push(customerDetailPath(staff, id));
}

QWidget* buildCustomerListScreen(CustomerScreenServices services) {
  // The list is built without a parent, so its constructor defers the first rows of a long list
  // until queued events have run.
  return new CustomerListScreen(std::move(services));
}

}  // namespace zentrova
