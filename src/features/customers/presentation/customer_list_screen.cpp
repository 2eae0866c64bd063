#include "features/customers/presentation/customer_list_screen.h"

#include <QAbstractListModel>
#include <QAbstractTableModel>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPainter>
#include <QResizeEvent>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/application/active_staff_profile.h"
#include "core/application/app_context.h"
#include "core/application/feature_providers.h"
#include "core/application/session_context.h"
#include "core/application/settings_providers.h"
#include "core/data/settings/bank_account_repository.h"
#include "core/data/settings/trash_settings_repository.h"
#include "core/shell/shell_add_actions.h"
#include "core/utils/error_text.h"
#include "core/utils/formatters.h"
#include "core/utils/privacy_mode.h"
#include "core/utils/text_fold.h"
#include "core/widgets/confirm_dialog.h"
#include "core/widgets/floating_add_button.h"
#include "core/widgets/kit_buttons.h"
#include "core/widgets/kit_style.h"
#include "core/widgets/messenger.h"
#include "core/widgets/mobile_filter_bar.h"
#include "core/widgets/page_header_bar.h"
#include "features/customers/application/customer_providers.h"
#include "features/customers/presentation/widgets/customer_filter_panel.h"
#include "features/customers/presentation/widgets/customer_sheet.h"
#include "platform/share/share_service.h"

namespace zentrova {

namespace {

const QColor kRed(0xD3, 0x2F, 0x2F);
const QColor kGreen(0x38, 0x8E, 0x3C);
const QColor kGrey(0x75, 0x75, 0x75);

QColor balanceColor(double balance) { return balance > 0 ? kRed : balance < 0 ? kGreen : kGrey; }

QColor riskDot(CustomerRiskLevel level) {
  switch (level) {
    case CustomerRiskLevel::good: return QColor(0x4C, 0xAF, 0x50);
    case CustomerRiskLevel::moderate: return QColor(0xFF, 0xC1, 0x07);
    case CustomerRiskLevel::risky: return QColor(0xF4, 0x43, 0x36);
    case CustomerRiskLevel::none: break;
  }
  return {};
}

QString contact(bool masked, const std::optional<QString>& text) {
  if (!text || text->isEmpty()) return {};
  return maskedText(masked, *text);
}

enum Roles { IdRole = Qt::UserRole + 1, CodeRole, PhoneRole, BalanceRole, RiskRole };

}  // namespace

// The rows of one page of the wide table. Amounts and phones are masked here.
class CustomerTableModel : public QAbstractTableModel {
 public:
  enum Column { Check, Name, Group, Phone, Balance, LastEntry, Status, ColumnCount };

  using QAbstractTableModel::QAbstractTableModel;

  void setRows(CustomerRows rows, int first, int count, const CustomerDateMap& last, const QSet<QString>& selection,
               bool masked) {
    beginResetModel();
    rows_ = std::move(rows);
    first_ = first;
    count_ = count;
    last_ = last;
    selection_ = selection;
    masked_ = masked;
    endResetModel();
  }
  const Customer* at(int row) const {
    return row >= 0 && row < count_ ? rows_[first_ + row].customer : nullptr;
  }
  int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : count_; }
  int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : ColumnCount; }

  QVariant headerData(int section, Qt::Orientation o, int role) const override {
    if (o != Qt::Horizontal || role != Qt::DisplayRole) return {};
    static const QStringList titles{"", "Müşteri", "Grup", "Telefon", "Toplam Alacak", "Son İşlem", "Durum"};
    return titles.value(section);
  }

  Qt::ItemFlags flags(const QModelIndex& index) const override {
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.column() == Check) f |= Qt::ItemIsUserCheckable;
    return f;
  }

  QVariant data(const QModelIndex& index, int role) const override {
    const Customer* c = at(index.row());
    if (!c) return {};
    if (role == IdRole) return c->id;
    switch (index.column()) {
      case Check:
        if (role == Qt::CheckStateRole) return selection_.contains(c->id) ? Qt::Checked : Qt::Unchecked;
        return {};
      case Name:
        if (role == Qt::DisplayRole)
          return c->accountCode && !c->accountCode->isEmpty() ? c->name + u'\n' + *c->accountCode : c->name;
        if (role == Qt::DecorationRole) {
          const QColor dot = riskDot(c->riskLevel);
          return dot.isValid() ? dot : QVariant();
        }
        return {};
      case Group: return role == Qt::DisplayRole ? QVariant(groupOf(*c)) : QVariant();
      case Phone:
        if (role == Qt::DisplayRole) {
          const QString p = contact(masked_, c->phone);
          return p.isEmpty() ? QStringLiteral("—") : p;
        }
        return {};
      case Balance:
        if (role == Qt::DisplayRole) return maskedCurrency(masked_, c->balance);
        if (role == Qt::ForegroundRole) return balanceColor(c->balance);
        return {};
      case LastEntry:
        if (role == Qt::DisplayRole) {
          const auto it = last_.constFind(c->id);
          return it == last_.constEnd() ? QStringLiteral("—") : it->toLocalTime().toString(QStringLiteral("dd.MM.yyyy"));
        }
        return {};
      case Status:
        if (role == Qt::DisplayRole) return c->balance > 0 ? QStringLiteral("Borcu Var") : QStringLiteral("Borcu Yok");
        if (role == Qt::ForegroundRole) return c->balance > 0 ? kRed : kGreen;
        return {};
      default: return {};
    }
  }

 private:
  CustomerRows rows_;
  int first_ = 0;
  int count_ = 0;
  CustomerDateMap last_;
  QSet<QString> selection_;
  bool masked_ = false;
};

// Every matching customer as a card (narrow windows); masking happens in data().
class CustomerCardModel : public QAbstractListModel {
 public:
  using QAbstractListModel::QAbstractListModel;

  void setRows(CustomerRows rows, bool masked) {
    beginResetModel();
    rows_ = std::move(rows);
    masked_ = masked;
    endResetModel();
  }
  int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(rows_.size()); }
  QVariant data(const QModelIndex& index, int role) const override {
    if (index.row() < 0 || index.row() >= rows_.size()) return {};
    const Customer& c = *rows_[index.row()];
    switch (role) {
      case Qt::DisplayRole: return c.name;
      case IdRole: return c.id;
      case CodeRole: return c.accountCode.value_or(QString());
      case PhoneRole: return contact(masked_, c.phone);
      case BalanceRole: return maskedCurrency(masked_, c.balance);
      case Qt::ForegroundRole: return balanceColor(c.balance);
      case RiskRole: return riskDot(c.riskLevel);
      default: return {};
    }
  }

 private:
  CustomerRows rows_;
  bool masked_ = false;
};

namespace {

void paintAvatar(QPainter& p, const QRectF& r, const QString& name, const QColor& dot, const kit::KitColors& c) {
  const QColor primary = QColor::fromRgba(c.scheme->primary);
  p.setPen(Qt::NoPen);
  p.setBrush(kit::withAlpha(primary, c.dark ? 0.25 : 0.12));
  p.drawEllipse(r);
  p.setPen(c.dark ? primary.lighter(150) : primary);
  QFont f = p.font();
  f.setBold(true);
  p.setFont(f);
  p.drawText(r, Qt::AlignCenter, initialOf(name));
  if (dot.isValid()) {
    p.setPen(QPen(c.surface, 2));
    p.setBrush(dot);
    p.drawEllipse(QRectF(r.right() - 11, r.bottom() - 11, 11, 11));
  }
}

// A card: avatar with its risk dot, the name over the account code and phone, the balance.
class CustomerCardDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  QSize sizeHint(const QStyleOptionViewItem& o, const QModelIndex&) const override { return {o.rect.width(), 80}; }
  void paint(QPainter* p, const QStyleOptionViewItem& o, const QModelIndex& index) const override {
    const kit::KitColors c = kit::colorsOf(o.widget);
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    const QRectF card = QRectF(o.rect).adjusted(12, 4, -12, -4);
    p->setPen(QPen(c.divider, 1));
    p->setBrush(o.state & QStyle::State_MouseOver ? kit::withAlpha(QColor::fromRgba(c.scheme->primary), 0.05)
                                                  : QBrush(c.surface));
    p->drawRoundedRect(card, 12, 12);
    if (o.state & QStyle::State_HasFocus) {
      p->setPen(QPen(QColor::fromRgba(c.scheme->primary), 2));
      p->setBrush(Qt::NoBrush);
      p->drawRoundedRect(card, 12, 12);
    }
    p->setFont(kit::fontPx(o.font, 15));
    paintAvatar(*p, QRectF(card.left() + 14, card.center().y() - 22, 44, 44), index.data().toString(),
                index.data(RiskRole).value<QColor>(), c);
    const QString balance = index.data(BalanceRole).toString();
    p->setFont(kit::fontPx(o.font, 15, QFont::DemiBold));
    const qreal balanceWidth = QFontMetricsF(p->font()).horizontalAdvance(balance) + 4;
    p->setPen(index.data(Qt::ForegroundRole).value<QColor>());
    p->drawText(QRectF(card.right() - 14 - balanceWidth, card.top(), balanceWidth, card.height()),
                Qt::AlignVCenter | Qt::AlignRight, balance);
    QStringList sub;
    if (const QString code = index.data(CodeRole).toString(); !code.isEmpty()) sub << code;
    if (const QString phone = index.data(PhoneRole).toString(); !phone.isEmpty()) sub << phone;
    const QRectF text(card.left() + 70, card.top(), card.width() - 70 - 24 - balanceWidth, card.height());
    p->setPen(c.strongText);
    p->setFont(kit::fontPx(o.font, 15, QFont::Medium));
    const QFontMetricsF fm(p->font());
    const QString name = fm.elidedText(index.data().toString(), Qt::ElideRight, text.width());
    if (sub.isEmpty()) {
      p->drawText(text, Qt::AlignVCenter | Qt::AlignLeft, name);
    } else {
      p->drawText(QRectF(text.left(), text.top() + 12, text.width(), 22), Qt::AlignVCenter | Qt::AlignLeft, name);
      p->setPen(c.neutralText);
      p->setFont(kit::fontPx(o.font, 12.5));
      p->drawText(QRectF(text.left(), text.top() + 34, text.width(), 36), Qt::AlignTop | Qt::AlignLeft,
                  sub.join(u'\n'));
    }
    p->restore();
  }
};

// The name column: avatar, name, and the account code under it.
class CustomerNameDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* p, const QStyleOptionViewItem& o, const QModelIndex& index) const override {
    QStyleOptionViewItem bg = o;
    initStyleOption(&bg, index);
    bg.text.clear();
    bg.icon = QIcon();
    bg.features &= ~QStyleOptionViewItem::HasDecoration;
    o.widget->style()->drawControl(QStyle::CE_ItemViewItem, &bg, p, o.widget);
    const kit::KitColors c = kit::colorsOf(o.widget);
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    const QStringList lines = index.data().toString().split(u'\n');
    p->setFont(kit::fontPx(o.font, 13));
    paintAvatar(*p, QRectF(o.rect.left() + 8, o.rect.center().y() - 16, 32, 32), lines.value(0),
                index.data(Qt::DecorationRole).value<QColor>(), c);
    const QRectF text = QRectF(o.rect).adjusted(50, 0, -4, 0);
    p->setPen(c.strongText);
    p->setFont(kit::fontPx(o.font, 14, QFont::Medium));
    const QFontMetricsF fm(p->font());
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
};

QLabel* label(const QString& text, QWidget* parent, qreal px, int weight = QFont::Normal) {
  auto* l = new QLabel(text, parent);
  l->setTextFormat(Qt::PlainText);
  l->setFont(kit::fontPx(parent->font(), px, weight));
  return l;
}

}  // namespace

CustomerListScreen::CustomerListScreen(CustomerScreenServices services, QWidget* parent)
    : QWidget(parent), services_(std::move(services)) {
  setObjectName(QStringLiteral("customerListScreen"));
  now_ = [clock = services_.app.sharedClock()] { return clock->now().toLocalTime(); };
  CustomerProviders& providers = services_.providers.get<CustomerProviders>();
  customers_ = providers.customersStreamProvider();
  bought_ = providers.customersBoughtThisMonthProvider();
  dueDates_ = providers.customerDueDatesProvider();
  lastDates_ = providers.customerLastTransactionDatesProvider();
  todayCollections_ = providers.todayCollectionsProvider();
  masked_ = services_.app.privacyMode().amountsMasked();
  build();
  subscriptions_.push_back(customers_->subscribe([this](const auto&) { scheduleRefresh(); }));
  subscriptions_.push_back(bought_->subscribe([this](const auto&) { scheduleRefresh(); }));
  subscriptions_.push_back(dueDates_->subscribe([this](const auto&) { scheduleRefresh(); }));
  subscriptions_.push_back(lastDates_->subscribe([this](const auto&) { scheduleRefresh(); }));
  subscriptions_.push_back(todayCollections_->subscribe([this](const auto&) { scheduleRefresh(); }));
  subscriptions_.push_back(masked_->subscribe([this](bool) { scheduleRefresh(); }));
  refresh();
}

CustomerListScreen::~CustomerListScreen() = default;

void CustomerListScreen::showSnack(const QString& text) const {
  if (Messenger* m = services_.messenger.currentState()) m->showSnackBar(text);
}

CustomerList CustomerListScreen::customers() const {
  const auto& v = customers_->get();
  return v.hasValue() ? v.value() : CustomerList();
}

CustomerPage CustomerListScreen::page() const { return customerPage(int(filtered_.size()), pageSize_, page_); }

void CustomerListScreen::build() {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(16, 12, 16, 0);
  column->setSpacing(0);

  auto* trash = new KitIconButton(Glyph::DeleteOutline, QStringLiteral("Çöp Kutusu"), false, this);
  trash->setOnClick([this] { shell::openPlaceholderSheet(this, QStringLiteral("Müşteri Çöp Kutusu")); });
  header_ = new PageHeaderBar(QStringLiteral("Müşteriler"),
                              QStringLiteral("Müşterilerinizi yönetin, borç ve alışveriş bilgilerini takip edin."),
                              {trash}, this);
  column->addWidget(header_);

  body_ = new QStackedWidget(this);
  column->addWidget(body_, 1);
  auto* loading = label(QStringLiteral("Yükleniyor…"), body_, 14);
  loading->setAlignment(Qt::AlignCenter);
  loading->setObjectName(QStringLiteral("customerListStatus"));
  body_->addWidget(loading);

  auto* content = new QWidget(body_);
  body_->addWidget(content);
  auto* v = new QVBoxLayout(content);
  v->setContentsMargins(0, 12, 0, 12);
  v->setSpacing(12);

  // The four figures.
  statsGrid_ = new QWidget(content);
  auto* grid = new QGridLayout(statsGrid_);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setSpacing(12);
  const QStringList titles{"Toplam Alacak", "Toplam Müşteri", "Bugünkü Tahsilat", "Yeni Müşteri"};
  for (int i = 0; i < 4; ++i) {
    auto* card = new QFrame(statsGrid_);
    card->setObjectName(QStringLiteral("statCard"));
    card->setFrameShape(QFrame::StyledPanel);
    auto* cv = new QVBoxLayout(card);
    cv->setContentsMargins(14, 10, 14, 10);
    cv->setSpacing(2);
    cv->addWidget(label(titles[i], card, 13, QFont::Medium));
    statValues_[i] = label(QString(), card, 20, QFont::Bold);
    statValues_[i]->setObjectName(QStringLiteral("statValue%1").arg(i));
    statCaptions_[i] = label(QString(), card, 12);
    statCaptions_[i]->setForegroundRole(QPalette::PlaceholderText);
    cv->addWidget(statValues_[i]);
    cv->addWidget(statCaptions_[i]);
    grid->addWidget(card, 0, i);
  }
  v->addWidget(statsGrid_);

  // Search and filter.
  auto* filterRow = new QWidget(content);
  auto* fh = new QHBoxLayout(filterRow);
  fh->setContentsMargins(0, 0, 0, 0);
  fh->setSpacing(8);
  searchField_ = new QLineEdit(filterRow);
  searchField_->setObjectName(QStringLiteral("customerSearch"));
  searchField_->setPlaceholderText(QStringLiteral("Müşteri adı veya cari kodu ara"));
  searchField_->setClearButtonEnabled(true);
  searchField_->setMinimumHeight(40);
  QObject::connect(searchField_, &QLineEdit::textChanged, this, [this](const QString& t) { setSearchText(t); });
  fh->addWidget(searchField_, 1);
  filterButton_ = new KitButton(QStringLiteral("Filtrele"), KitButton::Variant::Outlined, filterRow);
  filterButton_->setGlyph(Glyph::FilterList);
  filterButton_->setObjectName(QStringLiteral("customerFilterButton"));
  filterButton_->setOnClick([this] { openFilterPanel(); });
  fh->addWidget(filterButton_);
  v->addWidget(filterRow);

  chips_ = new ActiveFilterChipsRow({}, [this] { setFilter(CustomerFilterState::empty()); }, content);
  v->addWidget(chips_);

  // The bulk bar, while something is selected.
  bulkBar_ = new QFrame(content);
  bulkBar_->setObjectName(QStringLiteral("customerBulkBar"));
  auto* bh = new QHBoxLayout(bulkBar_);
  bh->setContentsMargins(12, 6, 12, 6);
  bulkCount_ = label(QString(), bulkBar_, 14, QFont::DemiBold);
  bh->addWidget(bulkCount_);
  bh->addStretch(1);
  auto addBulk = [&](const QString& text, Glyph glyph, std::function<void()> action, QColor color = {}) {
    auto* b = new KitButton(text, color.isValid() ? KitButton::Variant::Filled : KitButton::Variant::Text, bulkBar_);
    b->setGlyph(glyph);
    if (color.isValid()) b->setFillColor(color);
    b->setOnClick(std::move(action));
    bh->addWidget(b);
  };
  addBulk(QStringLiteral("Dışa Aktar"), Glyph::Share, [this] { exportSelectedCsv(); });
  addBulk(QStringLiteral("Etiketle"), Glyph::Flag, [this] { openTagDialog(); });
  addBulk(QStringLiteral("Hatırlat"), Glyph::Notifications, [this] { openReminderDialog(); });
  addBulk(QStringLiteral("Sil"), Glyph::DeleteOutline, [this] {
    trashSelected([this](int count, std::int64_t days) {
      return confirmDialog(this, QStringLiteral("Müşterileri Çöp Kutusuna Taşı"),
                           QString::number(count) + QStringLiteral(" müşteri çöp kutusuna taşınsın mı? ") +
                               QString::number(days) + QStringLiteral(" gün içinde geri getirebilirsin."),
                           QStringLiteral("Çöp Kutusuna Taşı"), kRed);
    });
  }, kRed);
  auto* clear = new KitIconButton(Glyph::Close, QStringLiteral("Seçimi Temizle"), true, bulkBar_);
  clear->setOnClick([this] { clearSelection(); });
  bh->addWidget(clear);
  v->addWidget(bulkBar_);

  // The list area.
  lists_ = new QStackedWidget(content);
  emptyState_ = new QWidget(lists_);
  auto* ev = new QVBoxLayout(emptyState_);
  ev->addStretch(1);
  auto* e1 = label(QStringLiteral("Henüz müşteri eklenmedi"), emptyState_, 16, QFont::DemiBold);
  auto* e2 = label(QStringLiteral("Sağ alttaki + butonuyla ilk müşterini ekle"), emptyState_, 13);
  e1->setAlignment(Qt::AlignCenter);
  e2->setAlignment(Qt::AlignCenter);
  ev->addWidget(e1);
  ev->addWidget(e2);
  ev->addStretch(1);
  lists_->addWidget(emptyState_);

  table_ = new QTableView(lists_);
  table_->setObjectName(QStringLiteral("customerTable"));
  tableModel_ = new CustomerTableModel(table_);
  table_->setModel(tableModel_);
  table_->setItemDelegateForColumn(CustomerTableModel::Name, new CustomerNameDelegate(table_));
  table_->verticalHeader()->hide();
  table_->verticalHeader()->setDefaultSectionSize(56);
  table_->setShowGrid(false);
  table_->setSelectionMode(QAbstractItemView::NoSelection);
  table_->setWordWrap(false);
  table_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
  table_->horizontalHeader()->setSectionResizeMode(CustomerTableModel::Check, QHeaderView::Fixed);
  table_->horizontalHeader()->resizeSection(CustomerTableModel::Check, 40);
  table_->horizontalHeader()->setSectionsClickable(true);
  QObject::connect(table_->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
    if (section == CustomerTableModel::Check) toggleAllOnPage();
  });
  QObject::connect(table_, &QTableView::clicked, this, [this](const QModelIndex& index) {
    const Customer* c = tableModel_->at(index.row());
    if (!c) return;
    const QString id = c->id;  // the model is rebuilt below
    if (index.column() == CustomerTableModel::Check) toggleSelected(id);
    else openCustomer(id);
  });
  table_->setContextMenuPolicy(Qt::CustomContextMenu);
  QObject::connect(table_, &QTableView::customContextMenuRequested, this, [this](const QPoint& at) {
    const Customer* c = tableModel_->at(table_->indexAt(at).row());
    if (!c) return;
    const Customer customer = *c;
    QMenu menu(this);
    QAction* open = menu.addAction(QStringLiteral("Aç"));
    QAction* edit = menu.addAction(QStringLiteral("Düzenle"));
    QAction* chosen = menu.exec(table_->viewport()->mapToGlobal(at));
    if (chosen == open) openCustomer(customer.id);
    else if (chosen == edit) editCustomer(customer);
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
  QObject::connect(cards_, &QListView::activated, this,
                   [this](const QModelIndex& index) { openCustomer(index.data(IdRole).toString()); });
  QObject::connect(cards_, &QListView::clicked, this,
                   [this](const QModelIndex& index) { openCustomer(index.data(IdRole).toString()); });
  lists_->addWidget(cards_);
  v->addWidget(lists_, 1);

  // Paging.
  pagination_ = new QWidget(content);
  auto* ph = new QHBoxLayout(pagination_);
  ph->setContentsMargins(0, 0, 0, 0);
  totalLabel_ = label(QString(), pagination_, 13);
  ph->addWidget(totalLabel_);
  ph->addStretch(1);
  pageSizeBox_ = new QComboBox(pagination_);
  pageSizeBox_->setObjectName(QStringLiteral("customerPageSize"));
  for (int size : {10, 25, 50}) pageSizeBox_->addItem(QString::number(size), size);
  QObject::connect(pageSizeBox_, &QComboBox::activated, this,
                   [this](int i) { setPageSize(pageSizeBox_->itemData(i).toInt()); });
  ph->addWidget(pageSizeBox_);
  prev_ = new KitIconButton(Glyph::ChevronLeft, QStringLiteral("Önceki"), false, pagination_);
  prev_->setOnClick([this] { setPage(page().shownPage - 1); });
  ph->addWidget(prev_);
  pageLabel_ = label(QString(), pagination_, 14, QFont::DemiBold);
  pageLabel_->setObjectName(QStringLiteral("customerPageNumber"));
  ph->addWidget(pageLabel_);
  next_ = new KitIconButton(Glyph::ChevronRight, QStringLiteral("Sonraki"), false, pagination_);
  next_->setOnClick([this] { setPage(page().shownPage + 1); });
  ph->addWidget(next_);
  v->addWidget(pagination_);

  auto* add = new FloatingAddButton(QStringLiteral("Müşteri Ekle"), Glyph::PersonAdd, [this] { openAddSheet(); }, this);
  add->attachTo(this);
  addButton_ = add;
}

void CustomerListScreen::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const bool wide = event->size().width() >= kWideFrom;
  if (wide != wide_) {
    wide_ = wide;
    refreshLayout();
    refreshRows();
  }
}

// Several providers change together after one write: the list is rebuilt once for them.
void CustomerListScreen::scheduleRefresh() {
  if (refreshPending_) return;
  refreshPending_ = true;
  QTimer::singleShot(0, this, [this] {
    refreshPending_ = false;
    refresh();
  });
}

void CustomerListScreen::refresh() {
  const auto& v = customers_->get();
  auto* status = static_cast<QLabel*>(body_->widget(0));
  if (!v.hasValue()) {
    status->setText(v.hasError() ? QStringLiteral("Bir hata oluştu: ") + v.error() : QStringLiteral("Yükleniyor…"));
    body_->setCurrentIndex(0);
    return;
  }
  body_->setCurrentIndex(1);
  const bool masked = masked_->get();
  figures_ = customerListFigures(v.value(), todayCollections_->get(), now_());
  statValues_[0]->setText(maskedCurrency(masked, figures_.totalReceivable));
  statCaptions_[0]->setText(QString::number(figures_.customerCount) + QStringLiteral(" müşteriden"));
  statValues_[1]->setText(QString::number(figures_.customerCount));
  statCaptions_[1]->setText(QStringLiteral("Aktif müşteri"));
  statValues_[2]->setText(maskedCurrency(masked, figures_.todayCollections));
  statCaptions_[2]->setText(QStringLiteral("Bugün alınan ödemeler"));
  statValues_[3]->setText(QString::number(figures_.newThisMonth));
  statCaptions_[3]->setText(QStringLiteral("Bu ay"));
  refreshRows();
  refreshLayout();
}

void CustomerListScreen::refreshRows() {
  const CustomerList list = customers();
  filtered_ = applyCustomerFilters(list, bought_->get(), dueDates_->get(), lastDates_->get(), search_, filter_, now_());
  const bool masked = masked_->get();
  const CustomerPage p = page();
  if (wide_) {
    tableModel_->setRows(filtered_, p.first, p.count, lastDates_->get(), selection_, masked);
    cardModel_->setRows({}, masked);
  } else {
    cardModel_->setRows(filtered_, masked);
    tableModel_->setRows({}, 0, 0, {}, {}, masked);
  }
  lists_->setCurrentWidget(filtered_.isEmpty() ? emptyState_ : wide_ ? static_cast<QWidget*>(table_) : cards_);
  totalLabel_->setText(QStringLiteral("Toplam ") + QString::number(filtered_.size()) + QStringLiteral(" müşteri"));
  pageLabel_->setText(QString::number(p.shownPage + 1));
  prev_->setEnabled(p.shownPage >= 1);
  next_->setEnabled(p.shownPage < p.pageCount - 1);
  pageSizeBox_->setCurrentIndex(pageSizeBox_->findData(pageSize_));
  pagination_->setVisible(wide_ && !filtered_.isEmpty());
  refreshChrome();
}

void CustomerListScreen::refreshChrome() {
  const int active = filter_.activeCount();
  filterButton_->setText(active ? QStringLiteral("Filtrele (%1)").arg(active) : QStringLiteral("Filtrele"));
  QList<ActiveFilterChip> chips;
  for (const CustomerFilterChip& chip : filter_.activeChips())
    chips.append({chip.label, [this, reset = chip.reset] { setFilter(reset()); }});
  chips_->setChips(chips);
  bulkBar_->setVisible(wide_ && !selection_.isEmpty());
  bulkCount_->setText(QString::number(selection_.size()) + QStringLiteral(" müşteri seçili"));
}

void CustomerListScreen::refreshLayout() {
  auto* grid = static_cast<QGridLayout*>(statsGrid_->layout());
  QList<QWidget*> cards;
  for (int i = 0; i < 4; ++i) cards << statValues_[i]->parentWidget();
  for (QWidget* c : cards) grid->removeWidget(c);
  for (int i = 0; i < 4; ++i) {
    if (wide_) grid->addWidget(cards[i], 0, i);
    else grid->addWidget(cards[i], i / 2, i % 2);
  }
  header_->setVisible(true);
}

void CustomerListScreen::setSearchText(const QString& text) {
  if (search_ == text) return;
  search_ = text;
  if (searchField_->text() != text) searchField_->setText(text);
  page_ = 0;
  refreshRows();
}

void CustomerListScreen::setFilter(const CustomerFilterState& filter) {
  filter_ = filter;
  page_ = 0;
  refreshRows();
}

void CustomerListScreen::setPageSize(int size) {
  pageSize_ = (size == 25 || size == 50) ? size : 10;
  page_ = 0;
  refreshRows();
}

void CustomerListScreen::setPage(int page) {
  page_ = page;
  refreshRows();
}

void CustomerListScreen::toggleSelected(const QString& id) {
  if (!selection_.remove(id)) selection_.insert(id);
  refreshRows();
}

void CustomerListScreen::toggleAllOnPage() {
  const CustomerPage p = page();
  if (p.count == 0) return;
  bool all = true;
  for (int i = 0; i < p.count; ++i) all = all && selection_.contains(filtered_[p.first + i]->id);
  for (int i = 0; i < p.count; ++i) {
    const QString& id = filtered_[p.first + i]->id;
    if (all) selection_.remove(id);
    else selection_.insert(id);
  }
  refreshRows();
}

void CustomerListScreen::clearSelection() {
  selection_.clear();
  refreshRows();
}

CustomerRows CustomerListScreen::selectedCustomers() const {
  return zentrova::selectedCustomers(customers(), selection_);
}

void CustomerListScreen::exportSelectedCsv() {
  const CustomerRows rows = selectedCustomers();
  if (rows.isEmpty()) return;
  try {
    const QByteArray bytes = customersCsv(rows);
    const ShareOutcome outcome =
        services_.app.shareService().shareFile(this, bytes, customersCsvFileName(now_()), QStringLiteral("text/csv"));
    if (outcome == ShareOutcome::failed) showSnack(QStringLiteral("Dosya kaydedilemedi: Müşteri listesi"));
  } catch (...) {
    showSnack(QStringLiteral("Dosya kaydedilemedi: ") + errorText(std::current_exception()));
  }
}

void CustomerListScreen::trashSelected(const std::function<bool(int, std::int64_t)>& confirm) {
  const CustomerRows rows = selectedCustomers();
  if (rows.isEmpty()) return;
  std::int64_t days = 7;
  try {
    days = services_.providers.get<SettingsProviders>().trashSettingsRepositoryProvider().getRetentionDays();
  } catch (...) {
    return;  // nothing is asked or moved when the retention cannot be read
  }
  QPointer<CustomerListScreen> guard(this);
  if (!confirm(int(rows.size()), days) || !guard) return;
  const CustomerRepository repo = services_.providers.get<CustomerProviders>().customerRepositoryProvider();
  for (const DebtorRef& ref : rows) {
    const QString id = ref->id;
    runInBackground(services_.messenger, [repo, id] { repo.deleteCustomer(id); },
                    ref->name + QStringLiteral(" taşınamadı"));
  }
  selection_.clear();
  refreshRows();
  showSnack(QString::number(rows.size()) + QStringLiteral(" müşteri çöp kutusuna taşındı"));
}

void CustomerListScreen::tagSelected(const QStringList& add, const QStringList& remove) {
  const CustomerRows rows = selectedCustomers();
  if (rows.isEmpty() || (add.isEmpty() && remove.isEmpty())) return;
  const CustomerRepository repo = services_.providers.get<CustomerProviders>().customerRepositoryProvider();
  for (const DebtorRef& ref : rows) {
    const QString id = ref->id;
    const QStringList tags = mergeTags(ref->tags, add, remove);
    runInBackground(services_.messenger, [repo, id, tags] { repo.updateCustomer(id, tags); },
                    ref->name + QStringLiteral(" güncellenemedi"));
  }
  selection_.clear();
  refreshRows();
  showSnack(QString::number(rows.size()) + QStringLiteral(" müşteri güncellendi"));
}

void CustomerListScreen::openTagDialog() {
  const CustomerRows rows = selectedCustomers();
  if (rows.isEmpty()) return;
  QDialog dialog(this);
  dialog.setWindowTitle(QString::number(rows.size()) + QStringLiteral(" Müşteriye Etiket Uygula"));
  auto* v = new QVBoxLayout(&dialog);
  v->addWidget(label(QStringLiteral("Eklenecek etiketler (virgülle ayırın)"), &dialog, 13));
  auto* addField = new QLineEdit(&dialog);
  addField->setPlaceholderText(QStringLiteral("VIP, Toptancı, Düzenli, Riskli, İnşaat"));
  v->addWidget(addField);
  v->addWidget(label(QStringLiteral("Kaldırılacak etiketler (virgülle ayırın)"), &dialog, 13));
  auto* removeField = new QLineEdit(&dialog);
  v->addWidget(removeField);
  auto* buttons = new QDialogButtonBox(&dialog);
  buttons->addButton(QStringLiteral("Vazgeç"), QDialogButtonBox::RejectRole);
  QPushButton* apply = buttons->addButton(QStringLiteral("Uygula"), QDialogButtonBox::AcceptRole);
  v->addWidget(buttons);
  dialog.setMinimumWidth(380);
  auto split = [](const QString& text) {
    QStringList out;
    for (const QString& part : text.split(u',')) {
      const QString t = part.trimmed();
      if (t.isEmpty()) continue;
      bool seen = false;
      for (const QString& o : out) seen = seen || lowerInvariant(o) == lowerInvariant(t);
      if (!seen) out << t;
    }
    return out;
  };
  auto update = [&] { apply->setEnabled(!split(addField->text()).isEmpty() || !split(removeField->text()).isEmpty()); };
  QObject::connect(addField, &QLineEdit::textChanged, &dialog, update);
  QObject::connect(removeField, &QLineEdit::textChanged, &dialog, update);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  update();
  QPointer<CustomerListScreen> guard(this);
  if (dialog.exec() != QDialog::Accepted || !guard) return;
  tagSelected(split(addField->text()), split(removeField->text()));
}

void CustomerListScreen::openReminderDialog() {
  const CustomerRows rows = selectedCustomers();
  if (rows.isEmpty()) return;
  std::optional<BankInfo> bank;
  const auto& accounts = services_.providers.get<SettingsProviders>().bankAccountsStreamProvider()->get();
  if (accounts.hasValue())
    if (const BankAccount* account = resolveDefaultBankAccount(accounts.value())) bank = account->toBankInfo();
  QDialog dialog(this);
  dialog.setObjectName(QStringLiteral("bulkReminderDialog"));
  dialog.setWindowTitle(QString::number(rows.size()) + QStringLiteral(" Müşteriye Borç Hatırlatma"));
  dialog.setMinimumWidth(420);
  auto* v = new QVBoxLayout(&dialog);
  int withoutPhone = 0;
  for (const DebtorRef& ref : rows) withoutPhone += !(ref->phone && !ref->phone->trimmed().isEmpty());
  if (withoutPhone > 0) {
    auto* note = label(QString::number(withoutPhone) +
                           QStringLiteral(" müşterinin kayıtlı telefonu yok, listede gösterilmiyor."), &dialog, 13);
    note->setStyleSheet(QStringLiteral("color: #E65100;"));
    note->setWordWrap(true);
    v->addWidget(note);
  }
  if (withoutPhone == int(rows.size())) {
    auto* none = label(QStringLiteral("Telefonu olan seçili müşteri yok."), &dialog, 13);
    none->setForegroundRole(QPalette::PlaceholderText);
    v->addWidget(none);
  }
  for (const DebtorRef& ref : rows) {
    if (!(ref->phone && !ref->phone->trimmed().isEmpty())) continue;
    const Customer customer = *ref;
    auto* row = new QWidget(&dialog);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    auto* texts = new QVBoxLayout;
    texts->addWidget(label(customer.name, row, 14, QFont::Medium));
    texts->addWidget(label(Formatters::currency(customer.balance), row, 12));  // the real amount: this is the message
    h->addLayout(texts, 1);
    auto* send = new KitIconButton(Glyph::Chat, QStringLiteral("WhatsApp'tan Gönder"), false, row);
    send->setColor(QColor(0x25, 0xD3, 0x66));
    send->setOnClick([this, customer, bank, &dialog] {
      if (services_.sendWhatsappReminder) services_.sendWhatsappReminder(&dialog, customer, bank);
      else shell::openPlaceholderSheet(&dialog, QStringLiteral("WhatsApp Mesajı"));
    });
    h->addWidget(send);
    v->addWidget(row);
  }
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, &dialog);
  buttons->button(QDialogButtonBox::Close)->setText(QStringLiteral("Kapat"));
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  v->addWidget(buttons);
  dialog.exec();
}

void CustomerListScreen::openFilterPanel() {
  const CustomerList list = customers();
  QPointer<CustomerListScreen> guard(this);
  try {
    showCustomerFilterPanel(this, list, filter_, customerGroups(list), [guard](std::optional<CustomerFilterState> f) {
      if (guard && f) guard->setFilter(*f);
    });
  } catch (...) {
    showSnack(QStringLiteral("Filtre açılamadı: ") + errorText(std::current_exception()));
  }
}

void CustomerListScreen::openAddSheet() {
  try {
    showAddCustomerSheet(this, services_);
  } catch (...) {
    showSnack(QStringLiteral("Açılamadı: ") + errorText(std::current_exception()));
  }
}

void CustomerListScreen::editCustomer(const Customer& customer) {
  try {
    showAddCustomerSheet(this, services_, customer);
  } catch (...) {
    showSnack(QStringLiteral("Açılamadı: ") + errorText(std::current_exception()));
  }
}

void CustomerListScreen::openCustomer(const QString& id) {
  if (id.isEmpty() || !services_.push) return;
  const bool staff = services_.session.activeStaffProfile()->get().has_value();
  services_.push(customerDetailPath(staff, id));
}

QWidget* buildCustomerListScreen(CustomerScreenServices services) {
  return new CustomerListScreen(std::move(services));
}

}  // namespace zentrova
