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

#include "core/application/app_context.h"
#include "core/application/feature_providers.h"
#include "core/utils/error_text.h"
#include "core/utils/formatters.h"
#include "core/utils/privacy_mode.h"
#include "core/utils/text_fold.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/app_menu_button.h"
#include "core/widgets/circular_progress_indicator.h"
#include "core/widgets/figure_card.h"
#include "core/widgets/floating_add_button.h"
#include "core/widgets/kit_buttons.h"
#include "core/widgets/kit_style.h"
#include "core/widgets/list_screen_parts.h"
#include "core/widgets/row_keys.h"
#include "core/widgets/messenger.h"
#include "core/widgets/mobile_filter_bar.h"
#include "core/widgets/page_header_bar.h"
#include "core/widgets/popups.h"
#include "core/widgets/table_columns.h"
#include "core/widgets/window_width.h"
#include "features/customers/application/customer_providers.h"
#include "features/customers/presentation/widgets/customer_cards.h"
#include "features/customers/presentation/widgets/ledger_entry_sheets.h"
#include "features/customers/presentation/widgets/ledger_filter_panels.h"
#include "features/customers/presentation/widgets/ledger_review_widgets.h"
#include "features/customers/presentation/widgets/ledger_tiles.h"

namespace zentrova {

namespace {

const QString kSearchHint = QStringLiteral("Müşteri adına göre ara");
enum Roles { PhoneRole = Qt::UserRole + 20, TagRole, TagColorRole };


QLabel* plain(const QString& text, QWidget* parent, qreal px, int weight = QFont::Normal) {
  auto* l = new QLabel(text, parent);
  l->setTextFormat(Qt::PlainText);
  l->setFont(kit::fontPx(parent->font(), px, weight));
  return l;
}

}  // namespace

// One row per customer of the wide table.
class DebtorTableModel : public QAbstractTableModel {
 public:
  enum Column { Customer, Last, Count, Balance, Actions, ColumnCount };
  using QAbstractTableModel::QAbstractTableModel;
  void setRows(DebtorRows rows, QHash<QString, int> counts, CustomerDateMap dues, QDateTime now, bool masked) {
    beginResetModel();
    rows_ = std::move(rows);
    counts_ = std::move(counts);
    dues_ = std::move(dues);
    now_ = std::move(now);
    masked_ = masked;
    endResetModel();
  }
  const zentrova::Customer* at(int row) const { return row >= 0 && row < rows_.size() ? rows_[row].customer : nullptr; }
  int rowCount(const QModelIndex& p = {}) const override { return p.isValid() ? 0 : int(rows_.size()); }
  int columnCount(const QModelIndex& p = {}) const override { return p.isValid() ? 0 : ColumnCount; }
  QVariant headerData(int section, Qt::Orientation o, int role) const override {
    if (o != Qt::Horizontal || role != Qt::DisplayRole) return {};
    static const QStringList titles{"Müşteri", "Son İşlem", "Toplam İşlem", "Toplam Borç", ""};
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
        if (role == PhoneRole) return c.phone && !c.phone->isEmpty() ? maskedText(masked_, *c.phone) : QString();
        return {};
      case Last: return role == Qt::DisplayRole ? Formatters::dateTime(r.lastDate.toLocalTime()) : QVariant();
      case Count: return role == Qt::DisplayRole ? Formatters::count(counts_.value(c.id)) : QVariant();
      case Balance: {
        if (role == Qt::DisplayRole) return maskedCurrency(masked_, c.balance);
        if (role == Qt::ForegroundRole) return customercards::balanceColor(c.balance);
        if (!(c.balance > 0)) return {};
        const auto due = dues_.constFind(c.id);
        const bool overdue = due != dues_.constEnd() && *due < now_;
        if (role == TagRole) return overdue ? QStringLiteral("Vadesi Geçmiş") : QStringLiteral("Vadesi Gelmedi");
        if (role == TagColorRole) return overdue ? kDebtRed : kCollectionGreen;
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

constexpr int kActionWidth = 132;

// The three action icons of a debtor row, right-aligned in the action column.
QRect actionRect(const QRect& cell, int i) {
  return QRect(cell.right() - (3 - i) * 40 - 4, cell.center().y() - 18, 36, 36);
}
const Glyph kActionGlyphs[] = {Glyph::Savings, Glyph::Receipt, Glyph::MoreVert};
const QString kActionTips[] = {QStringLiteral("Tahsilat Yap"), QStringLiteral("Hareketler"), QStringLiteral("Diğer")};

// A member who may not open statements sees only the payment icon: the other two lead there.
class DebtorCellDelegate : public QStyledItemDelegate {
 public:
  DebtorCellDelegate(std::function<bool()> statementsOpen, QObject* parent)
      : QStyledItemDelegate(parent), statementsOpen_(std::move(statementsOpen)) {}
  int actionsShown() const { return statementsOpen_() ? 3 : 1; }
  void paint(QPainter* p, const QStyleOptionViewItem& o, const QModelIndex& index) const override {
    if (index.column() == DebtorTableModel::Last || index.column() == DebtorTableModel::Count)
      return QStyledItemDelegate::paint(p, o, index);
    QStyleOptionViewItem bg = o;
    initStyleOption(&bg, index);
    bg.text.clear();
    o.widget->style()->drawControl(QStyle::CE_ItemViewItem, &bg, p, o.widget);
    const kit::KitColors c = kit::colorsOf(o.widget);
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    const QRect r = o.rect;
    switch (index.column()) {
      case DebtorTableModel::Customer: {
        const QString name = index.data().toString();
        p->setFont(kit::fontPx(o.font, 13));
        customercards::paintAvatar(*p, QRectF(r.left() + 6, r.center().y() - 16, 32, 32), name, QColor(), c);
        const QString phone = index.data(PhoneRole).toString();
        const QRect text = r.adjusted(46, 0, -4, 0);
        p->setPen(c.strongText);
        p->setFont(kit::fontPx(o.font, 14, QFont::Medium));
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
        const QString tag = index.data(TagRole).toString();
        p->setFont(kit::fontPx(o.font, 14, QFont::Bold));
        QColor color = index.data(Qt::ForegroundRole).value<QColor>();
        if (c.dark) color = color.lighter(140);
        p->setPen(color);
        const QRect text = r.adjusted(4, 0, -4, 0);
        p->drawText(tag.isEmpty() ? text : text.adjusted(0, 6, 0, -text.height() / 2),
                    (tag.isEmpty() ? Qt::AlignVCenter : Qt::AlignBottom) | Qt::AlignLeft, index.data().toString());
        if (!tag.isEmpty()) {
          const QColor tagColor = index.data(TagColorRole).value<QColor>();
          p->setFont(kit::fontPx(o.font, 11, QFont::Medium));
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
        for (int i = 0; i < actionsShown(); ++i)
          paintGlyph(*p, kActionGlyphs[i], QRectF(actionRect(r, i)).adjusted(8, 8, -8, -8),
                     i == 0 ? kCollectionGreen : c.neutralText);
        break;
      default: break;
    }
    p->restore();
  }
  QSize sizeHint(const QStyleOptionViewItem& o, const QModelIndex& index) const override {
    switch (index.column()) {
      case DebtorTableModel::Customer: {
        const int name = QFontMetrics(kit::fontPx(o.font, 14, QFont::Medium)).horizontalAdvance(index.data().toString());
        const int phone = QFontMetrics(kit::fontPx(o.font, 12)).horizontalAdvance(index.data(PhoneRole).toString());
        return {46 + std::max(name, phone) + 8, 60};
      }
      case DebtorTableModel::Balance: {
        const int amount = QFontMetrics(kit::fontPx(o.font, 14, QFont::Bold)).horizontalAdvance(index.data().toString());
        const QString tag = index.data(TagRole).toString();
        const int pill = tag.isEmpty() ? 0 : QFontMetrics(kit::fontPx(o.font, 11, QFont::Medium)).horizontalAdvance(tag) + 12;
        return {4 + std::max(amount, pill) + 8, 60};
      }
      case DebtorTableModel::Actions: return {kActionWidth, 60};
      default: return QStyledItemDelegate::sizeHint(o, index);
    }
  }
  bool helpEvent(QHelpEvent* e, QAbstractItemView* view, const QStyleOptionViewItem& o, const QModelIndex& index) override {
    if (index.column() == DebtorTableModel::Actions)
      for (int i = 0; i < actionsShown(); ++i)
        if (actionRect(o.rect, i).contains(e->pos())) {
          QToolTip::showText(e->globalPos(), kActionTips[i], view);
          return true;
        }
    return QStyledItemDelegate::helpEvent(e, view, o, index);
  }

 private:
  std::function<bool()> statementsOpen_;
};

// A line of a side card that opens something when clicked.
class ClickLine : public QFrame {
 public:
  ClickLine(std::function<void()> onTap, QWidget* parent) : QFrame(parent), onTap_(std::move(onTap)) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
  }

 protected:
  void mouseReleaseEvent(QMouseEvent* e) override {
    if (e->button() == Qt::LeftButton && rect().contains(e->pos()) && onTap_) onTap_();
  }
  void keyPressEvent(QKeyEvent* e) override {
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Space) && onTap_) onTap_();
    else QFrame::keyPressEvent(e);
  }

 private:
  std::function<void()> onTap_;
};

// A round badge: the rank in its colour, or a calendar in red.
class RoundBadge : public QWidget {
 public:
  RoundBadge(int size, const QColor& color, const QString& text, QWidget* parent)
      : QWidget(parent), color_(color), text_(text) {
    setFixedSize(size, size);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(kit::withAlpha(color_, 0.15));
    p.drawEllipse(rect());
    if (text_.isEmpty()) {
      paintGlyph(p, Glyph::CalendarMonth, QRectF(rect()).adjusted(7, 7, -7, -7), color_);
      return;
    }
    QFont f = font();
    f.setPixelSize(11);
    f.setBold(true);
    p.setFont(f);
    p.setPen(color_);
    p.drawText(rect(), Qt::AlignCenter, text_);
  }

 private:
  QColor color_;
  QString text_;
};

const QColor kDistribution[] = {QColor(0x25, 0x63, 0xEB), QColor(0xDC, 0x26, 0x26), QColor(0x16, 0xA3, 0x4A),
                                QColor(0xD9, 0x46, 0xEF), QColor(0xF5, 0x9E, 0x0B)};
const QColor kRanks[] = {QColor(0xF5, 0x9E, 0x0B), QColor(0x9C, 0xA3, 0xAF), QColor(0xEA, 0x58, 0x0C)};

}  // namespace

TransactionsFeedScreen::TransactionsFeedScreen(CustomerScreenServices services, QWidget* parent)
    : QWidget(parent), services_(std::move(services)) {
  setObjectName(QStringLiteral("transactionsFeedScreen"));
  now_ = [clock = services_.app.sharedClock()] { return clock->now().toLocalTime(); };
  CustomerProviders& p = services_.providers.get<CustomerProviders>();
  entries_ = p.allTransactionsStreamProvider();
  customers_ = p.customersStreamProvider();
  dueDates_ = p.customerDueDatesProvider();
  counts_ = p.customerTransactionCountsProvider();
  overdueAmount_ = p.overdueAmountProvider();
  overdueCount_ = p.overdueCustomerCountProvider();
  today_ = p.todayTransactionsSummaryProvider();
  topDebtors_ = p.topDebtorsProvider();
  upcomingDues_ = p.upcomingDueEntriesProvider();
  masked_ = services_.app.privacyMode().amountsMasked();
  build();
  onAnyChange(subscriptions_, this, [this] { scheduleRefresh(); }, entries_, customers_, dueDates_, counts_,
              overdueAmount_, overdueCount_, today_, topDebtors_, upcomingDues_, masked_);
  followWideLayout(this, &wide_, [this] {
    applyLayout();
    refresh();
  });
  applyLayout();
  refresh();
}

TransactionsFeedScreen::~TransactionsFeedScreen() = default;

void TransactionsFeedScreen::showSnack(const QString& text) const {
  if (Messenger* m = services_.messenger.currentState()) m->showSnackBar(text);
}

void TransactionsFeedScreen::build() {
  frame_ = buildListScreenFrame(
      this, QStringLiteral("Veresiyeler"), QStringLiteral("Tüm borç ve tahsilat hareketlerini tek yerden takip edin."));
  QWidget* content = frame_.content;
  QVBoxLayout* v = frame_.column;

  stats_ = addFigureRow(content, v,
                        {{QStringLiteral("Toplam Borç"), Glyph::ArrowUpward, kDebtRed},
                         {QStringLiteral("Toplam Alacak"), Glyph::ArrowDownward, kCollectionGreen},
                         {QStringLiteral("Vadesi Geçen"), Glyph::Timer, QColor(0xF5, 0x7C, 0x00)},
                         {QStringLiteral("Bugünkü İşlem"), Glyph::Receipt, QColor(0x25, 0x63, 0xEB)}},
                        cards_);

  searchRow_ = new QWidget(content);
  auto* sr = new QHBoxLayout(searchRow_);
  sr->setContentsMargins(0, 0, 0, 0);
  sr->setSpacing(8);
  search_ = new QLineEdit(searchRow_);
  search_->setObjectName(QStringLiteral("searchField"));
  search_->setMinimumHeight(40);
  search_->setPlaceholderText(kSearchHint);
  search_->addAction(glyphIcon(Glyph::Search, QPalette::PlaceholderText), QLineEdit::LeadingPosition);
  search_->setClearButtonEnabled(true);
  QObject::connect(search_, &QLineEdit::textChanged, this, [this](const QString& t) { setSearchText(t); });
  sr->addWidget(search_, 1);
  filterButton_ = new FilterButton(0, [this] { openFilterPanel(); }, searchRow_);
  sr->addWidget(filterButton_);
  v->addWidget(searchRow_);

  mobileBar_ = buildMobileBar(content, kSearchHint, &searchOpen_, [this] { openFilterPanel(); },
                              [this](const QString& text) { setSearchText(text); });
  v->addWidget(mobileBar_);

  chips_ = new ActiveFilterChipsRow({}, [this] { setFilter(TransactionsFeedFilterState::defaults()); }, content);
  v->addWidget(chips_);
  v->addWidget(kit::makeDivider(content));

  QPointer<TransactionsFeedScreen> guard(this);
  lists_ = new QStackedWidget(content);
  narrowStack_ = new QStackedWidget(lists_);
  narrowEmpty_ = emptyListLabel(narrowStack_);
  narrowStack_->addWidget(narrowEmpty_);
  auto* tiles = new LedgerTileList(&feedReceiptRect, narrowStack_);
  list_ = tiles;
  list_->setObjectName(QStringLiteral("feedList"));
  tileModel_ = new FeedTileModel(list_);
  list_->setModel(tileModel_);
  list_->setItemDelegate(new FeedTileDelegate(list_));
  tiles->open = [guard](int row) {
    if (!guard) return;
    if (const LedgerTransaction* e = guard->tileModel_->at(row)) openStatement(guard->services_, e->customerId);
  };
  tiles->onAction = [guard](int row, const QPoint&) {
    if (!guard) return;
    if (const LedgerTransaction* e = guard->tileModel_->at(row)) guard->printReceipt(*e);
  };
  narrowStack_->addWidget(list_);
  lists_->addWidget(narrowStack_);

  wideBody_ = new QWidget(lists_);
  auto* wh = new QHBoxLayout(wideBody_);
  wh->setContentsMargins(0, 0, 0, 0);
  wh->setSpacing(16);
  wideStack_ = new QStackedWidget(wideBody_);
  wideEmpty_ = emptyListLabel(wideStack_);
  wideStack_->addWidget(wideEmpty_);
  table_ = new QTableView(wideStack_);
  table_->setObjectName(QStringLiteral("debtorTable"));
  tableModel_ = new DebtorTableModel(table_);
  table_->setModel(tableModel_);
  table_->setItemDelegate(new DebtorCellDelegate([guard] { return guard && mayOpenStatements(guard->services_); }, table_));
  setUpLedgerTable(table_, 60);
  using Fit = TableColumn::Fit;
  columns_ = new TableColumns(table_, {{DebtorTableModel::Customer, Fit::Fill, 180},
                                       {DebtorTableModel::Last, Fit::Content, 0, 1},
                                       {DebtorTableModel::Count, Fit::Content, 0, 2},
                                       {DebtorTableModel::Balance, Fit::Content},
                                       {DebtorTableModel::Actions, Fit::Fixed, kActionWidth}});
  QObject::connect(table_, &QTableView::clicked, this, [guard](const QModelIndex& index) {
    if (!guard) return;
    const Customer* c = guard->tableModel_->at(index.row());
    if (!c) return;
    const Customer customer = *c;
    if (index.column() != DebtorTableModel::Actions) return openStatement(guard->services_, customer.id);
    const QPoint at = guard->table_->viewport()->mapFromGlobal(QCursor::pos());
    const QRect cell = guard->table_->visualRect(index);
    const bool statements = mayOpenStatements(guard->services_);
    if (actionRect(cell, 0).contains(at)) {
      showAddTransactionSheet(guard, guard->services_, customer.id, TransactionType::payment);
    } else if (!statements) {
      return;  // only the payment icon is shown
    } else if (actionRect(cell, 1).contains(at)) {
      openStatement(guard->services_, customer.id);
    } else if (actionRect(cell, 2).contains(at)) {
      QMenu* menu = newPopupMenu(guard);
      QAction* open = menu->addAction(QStringLiteral("Müşteriyi Aç"), guard.data(),
                                      [guard, id = customer.id] { openStatement(guard->services_, id); });
      open->setData(QStringLiteral("open"));
      menu->popup(QCursor::pos());
    } else {
      openStatement(guard->services_, customer.id);
    }
  });
  QObject::connect(table_, &QTableView::activated, this, [guard](const QModelIndex& index) {
    if (!guard) return;
    if (const Customer* c = guard->tableModel_->at(index.row())) openStatement(guard->services_, c->id);
  });
  wideStack_->addWidget(table_);
  RowKeyActions tableKeys;
  tableKeys.open = [guard](int row) {
    if (!guard) return;
    if (const Customer* c = guard->tableModel_->at(row)) openStatement(guard->services_, QString(c->id));
  };
  installRowKeys(table_, std::move(tableKeys));
  wh->addWidget(wideStack_, 1);
  side_ = buildSidePanel(wideBody_);
  wh->addWidget(side_);
  columns_->yieldSidePanel(side_, wh->spacing());
  lists_->addWidget(wideBody_);
  v->addWidget(lists_, 1);

  addButton_ = new FloatingAddButton(QStringLiteral("Veresiye Ekle"), Glyph::Wallet, [this] { addDebt(); }, this);
  addButton_->attachTo(this);
  addButton_->keepClear(wideStack_);
  addButton_->keepClear(side_);
}

QWidget* TransactionsFeedScreen::buildSidePanel(QWidget* parent) {
  const ListSidePanel panel = makeListSidePanel(parent, QStringLiteral("feedSidePanel"));
  QWidget* inner = panel.inner;
  QVBoxLayout* v = panel.column;
  distribution_ = new SideCard(QStringLiteral("Borç Dağılımı"), inner);
  top_ = new SideCard(QStringLiteral("En Çok Borçlu Müşteriler"), inner);
  upcoming_ = new SideCard(QStringLiteral("Yaklaşan Vade"), inner);
  v->addWidget(distribution_);
  v->addWidget(top_);
  v->addWidget(upcoming_);
  return finishListSidePanel(panel);
}

void TransactionsFeedScreen::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  layoutColumns();
}

void TransactionsFeedScreen::applyLayout() {
  wide_ = isWideWindow(this);
  frame_.appBar->setVisible(!wide_);
  frame_.header->setVisible(wide_);
  stats_->setVisible(wide_);
  searchRow_->setVisible(wide_);
  mobileBar_->setVisible(!wide_);
  addButton_->setVisible(wide_);
  lists_->setCurrentWidget(wide_ ? wideBody_ : static_cast<QWidget*>(narrowStack_));
  if (wide_) addButton_->raiseOnPage();
}

void TransactionsFeedScreen::layoutColumns() {
  if (columns_) columns_->fit();
}

void TransactionsFeedScreen::scheduleRefresh() { refreshCall_.schedule(); }

void TransactionsFeedScreen::refresh() {
  const auto& v = entries_->get();
  if (v.hasError() && !reportedError_) {
    reportedError_ = true;
    qWarning().noquote() << "--- Veresiyeler sorgu hatası ---";
    qWarning().noquote() << v.error();
    qWarning().noquote() << "--- /Veresiyeler sorgu hatası ---";
  }
  if (!v.hasError()) reportedError_ = false;
  if (!v.hasValue() || v.hasError()) {
    if (v.hasError()) frame_.error->setText(QStringLiteral("Bir hata oluştu: ") + v.error());
    frame_.body->setCurrentIndex(v.hasError() ? 1 : 0);
    return;
  }
  frame_.body->setCurrentIndex(2);
  refreshRows();
  if (wide_) {
    refreshFigures();
    refreshSidePanel();
  }
}

void TransactionsFeedScreen::refreshRows() {
  const LedgerTransactionList& all = dataOrEmpty(entries_->get());
  const QDateTime now = now_();
  // The filtered rows keep the live list's order, which the rows per customer walk fastest.
  const LedgerRows filtered = filterFeed(all, query_, filter_, now, &instants_);
  shown_ = sortFeed(filtered, filter_.sortOption, &instants_);
  const bool masked = masked_->get();
  const QString none = all.isEmpty() ? QStringLiteral("Henüz hiç hareket yok") : QStringLiteral("Eşleşen hareket bulunamadı");
  if (wide_) {
    debtors_ = debtorRows(filtered, dataOrEmpty(customers_->get()), dueDates_->get(), filter_.sortOption);
    tableModel_->setRows(debtors_, counts_->get(), dueDates_->get(), now, masked);
    tileModel_->setRows({}, masked);
    wideEmpty_->setText(none);
    wideStack_->setCurrentWidget(debtors_.isEmpty() ? static_cast<QWidget*>(wideEmpty_) : table_);
    layoutColumns();
  } else {
    debtors_ = {};
    tableModel_->setRows({}, {}, {}, now, masked);
    tileModel_->setRows(shown_, masked);
    narrowEmpty_->setText(none);
    narrowStack_->setCurrentWidget(shown_.isEmpty() ? static_cast<QWidget*>(narrowEmpty_) : list_);
  }
  chips_->setChips(
      filterChipsOf<TransactionsFeedFilterState>(filter_, this, [this](const auto& f) { setFilter(f); }));
  filterButton_->setActiveCount(filter_.activeCount());
  mobileBar_->setFilterActive(!filter_.isEmpty());
}

void TransactionsFeedScreen::refreshFigures() {
  const bool masked = masked_->get();
  const FeedBalanceFigures f = feedBalanceFigures(dataOrEmpty(customers_->get()));
  cards_[0]->set(maskedCurrency(masked, f.debtTotal), Formatters::count(f.debtors) + QStringLiteral(" müşteriden"));
  cards_[1]->set(maskedCurrency(masked, f.creditTotal), Formatters::count(f.creditors) + QStringLiteral(" müşteriden"));
  cards_[2]->set(maskedCurrency(masked, overdueAmount_->get()),
                      Formatters::count(overdueCount_->get()) + QStringLiteral(" müşteriden"));
  const TodayTransactionsSummary today = today_->get();
  cards_[3]->set(maskedCurrency(masked, today.total), Formatters::count(today.count) + QStringLiteral(" işlem"));
}

void TransactionsFeedScreen::refreshSidePanel() {
  const bool masked = masked_->get();
  const DebtSidePanel panel = debtSidePanel(topDebtors_->get(), upcomingDues_->get());
  QPointer<TransactionsFeedScreen> guard(this);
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
  ring_ = nullptr;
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

  top_->clear();
  if (panel.top.empty()) top_->column()->addWidget(grey(QStringLiteral("Borçlu müşteri yok"), top_));
  for (std::size_t i = 0; i < panel.top.size(); ++i) {
    const Customer* c = panel.top[i];
    auto* line = new ClickLine(opener(c->id), top_);
    auto* h = new QHBoxLayout(line);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(8);
    h->addWidget(new RoundBadge(22, kRanks[i], Formatters::count(i + 1), line));
    auto* name = plain(c->name, line, 13.5, QFont::DemiBold);
    name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    h->addWidget(name, 1);
    auto* amount = plain(maskedCurrency(masked, c->balance), line, 13.5, QFont::Bold);
    amount->setStyleSheet(QStringLiteral("color: #D32F2F"));
    h->addWidget(amount);
    top_->column()->addWidget(line);
  }

  upcoming_->clear();
  upcoming_->setLink(panel.upcomingLink(), [this] { openAllDues(); });
  if (panel.upcoming.empty()) upcoming_->column()->addWidget(grey(QStringLiteral("Yaklaşan vade yok"), upcoming_));
  for (const UpcomingDueEntry& due : panel.upcoming) {
    auto* line = new ClickLine(opener(due.customer->id), upcoming_);
    auto* h = new QHBoxLayout(line);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(8);
    h->addWidget(new RoundBadge(30, kDebtRed, QString(), line));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    auto* name = plain(due.customer->name, line, 13.5, QFont::DemiBold);
    name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    texts->addWidget(name);
    auto* date = plain(Formatters::dateOnly(due.dueDate.toLocalTime()), line, 12);
    date->setForegroundRole(QPalette::PlaceholderText);
    texts->addWidget(date);
    h->addLayout(texts, 1);
    auto* amount = plain(maskedCurrency(masked, due.customer->balance), line, 13.5, QFont::Bold);
    amount->setStyleSheet(QStringLiteral("color: #D32F2F"));
    h->addWidget(amount);
    upcoming_->column()->addWidget(line);
  }
}

QString TransactionsFeedScreen::statValue(int card) const { return cards_[card]->value(); }
QString TransactionsFeedScreen::statCaption(int card) const { return cards_[card]->caption(); }
QString TransactionsFeedScreen::errorText() const { return frame_.body->currentIndex() == 1 ? frame_.error->text() : QString(); }
QString TransactionsFeedScreen::emptyText() const {
  if (wide_) return wideStack_->currentWidget() == wideEmpty_ ? wideEmpty_->text() : QString();
  return narrowStack_->currentWidget() == narrowEmpty_ ? narrowEmpty_->text() : QString();
}

void TransactionsFeedScreen::setSearchText(const QString& text) {
  if (query_ == text) return;
  query_ = text;
  if (search_->text() != text) search_->setText(text);
  mobileBar_->setQuery(text);
  refreshRows();
}

void TransactionsFeedScreen::setFilter(const TransactionsFeedFilterState& filter) {
  filter_ = filter;
  refreshRows();
}

void TransactionsFeedScreen::openFilterPanel() {
  QPointer<TransactionsFeedScreen> guard(this);
  try {
    showTransactionsFeedFilterPanel(this, filter_, performerNames(dataOrEmpty(entries_->get())), customers_,
                                    [guard](std::optional<TransactionsFeedFilterState> f) {
                                      if (guard && f) guard->setFilter(*f);
                                    });
  } catch (...) {
    showSnack(QStringLiteral("Filtre açılamadı: ") + zentrova::errorText(std::current_exception()));
  }
}

void TransactionsFeedScreen::addDebt() {
  try {
    addEntryThroughPicker(this, services_, TransactionType::debt);
  } catch (...) {
    showSnack(QStringLiteral("Açılamadı: ") + zentrova::errorText(std::current_exception()));
  }
}

void TransactionsFeedScreen::printReceipt(const LedgerTransaction& entry) {
  if (receiptBusy_) return;
  receiptBusy_ = true;
  QPointer<TransactionsFeedScreen> guard(this);
  printEntryReceipt(this, services_, receiptOf(entry, entry.customerName.value_or(QString())),
                 [guard](bool failed, const QString& error) {
                   if (!guard) return;
                   guard->receiptBusy_ = false;
                   if (failed) guard->showSnack(QStringLiteral("Fiş oluşturulamadı: ") + error);
                 });
}

void TransactionsFeedScreen::openAllDues() {
  if (services_.push)
    services_.push(staffOnDevice(services_) ? QStringLiteral("/staff-collections") : QStringLiteral("/collections"));
}

}  // namespace zentrova
