/*
 * Builds the dashboard's bottom sheets: three customer lists (receivables, all customers,
 * overdue), this month's collections with their total, and the detail of one ledger entry. Pure
 * functions filter and sort the rows. DashboardCustomerModel and CollectionModel expose those rows
 * to list views, whose delegates paint each row by hand through paintRowText. listSheetFrame gives
 * the list sheets a common frame whose stacked content shows a busy ring, a message or the list.
 * Each list sheet subscribes to its live sources and refilters on every change for as long as its
 * content widget lives, and every sheet closes itself before it navigates.
 */
#include "features/dashboard/presentation/dashboard_sheets.h"

#include <QHBoxLayout>
#include <QListView>
#include <QPainter>
#include <QPointer>
#include <QStackedLayout>
#include <QStyledItemDelegate>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "core/text/formatters.h"
#include "core/data/payment_method.h"
#include "core/text/quantity_format.h"
#include "core/text/text_fold.h"
#include "core/kit/kit_buttons.h"
#include "core/kit/kit_style.h"
#include "core/overlays/modal_sheet.h"
#include "core/overlays/overlay_route.h"
#include "core/kit/circular_progress_indicator.h"
#include "core/lists/tile_list_view.h"
#include "features/dashboard/presentation/widgets/dashboard_widgets.h"

namespace zentrova {

namespace {

// Height of each list row, answered by sizeHint. paintRowText's 10px top and bottom insets leave
// 40px for the name and subtitle halves.
constexpr int kRowHeight = 60;

// The default clock of the sheets that take a now function, used when the caller passes none.
QDateTime localNow() { return QDateTime::currentDateTime(); }

// Closes the nearest overlay route holding w; every close button and navigation here dismisses its
// sheet this way.
void closeSheetOf(QWidget* w) { OverlayRoute::popNearest(w); }

// A plain label in the palette's placeholder colour at px pixels, 13 by default.
QLabel* grey(const QString& text, QWidget* parent, qreal px = 13) {
  QLabel* l = plainLabel(text, parent);
  l->setFont(kit::fontPx(l->font(), px));
  l->setForegroundRole(QPalette::PlaceholderText);
  return l;
}

// The text side of a row of both lists, beside the round badge: the amount in `amountColor` at
// the right, the name over the subtitle, and the divider under it.
void paintRowText(QPainter* p, const QStyleOptionViewItem& option, const QString& amount, const QColor& amountColor,
                  const QString& name, const QString& subtitle, const QColor& subtitleColor) {
  // Worked widths: an amount 72px wide gives amountW 80, drawn right-aligned 4px in from the right
  // edge. On a 400px row the text block starts 52px in, past the 36px badge placed at 4px, and is
  // 400 − 52 − 80 − 12 = 256px wide.
  const QRect r = option.rect;
  const QFont bold = kit::fontPx(option.font, 14, QFont::Bold);
  const int amountW = QFontMetrics(bold).horizontalAdvance(amount) + 8;
  p->setFont(bold);
  p->setPen(amountColor);
  p->drawText(QRect(r.right() - amountW - 4, r.top(), amountW, r.height()), Qt::AlignRight | Qt::AlignVCenter, amount);
  const QRect text(r.left() + 52, r.top() + 10, r.width() - 52 - amountW - 12, r.height() - 20);
  const QFont nameFont = kit::fontPx(option.font, 14.5, QFont::DemiBold);
  p->setFont(nameFont);
  p->setPen(option.palette.color(QPalette::Text));
  // The name takes the upper half of the text block and is elided to its width so it never runs
  // into the amount; the subtitle in the lower half is only clipped.
  p->drawText(text.adjusted(0, 0, 0, -text.height() / 2), Qt::AlignLeft | Qt::AlignVCenter,
              QFontMetrics(nameFont).elidedText(name, Qt::ElideRight, text.width()));
  p->setFont(kit::fontPx(option.font, 12.5));
  p->setPen(subtitleColor);
  p->drawText(text.adjusted(0, text.height() / 2, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, subtitle);
  // A divider at 10% alpha along the row's bottom, starting under the text rather than under the
  // badge.
  p->setPen(QPen(kit::withAlpha(option.palette.color(QPalette::WindowText), 0.1), 1));
  p->drawLine(r.left() + 52, r.bottom(), r.right(), r.bottom());
}

// A row of the list sheets, kRowHeight high; paintRow draws it antialiased.
class SheetRowDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return QSize(200, kRowHeight); }
  // save and restore keep the antialiasing hint and any pen, brush or font a subclass sets from
  // carrying over into the next row.
  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    paintRow(p, option, index);
    p->restore();
  }

 protected:
  // Subclasses paint the whole row, badge and text, with antialiasing already switched on.
  virtual void paintRow(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const = 0;
};

// Draws one customer row: initial, name, the subtitle in dark orange or the phone, the balance.
class CustomerRowDelegate : public SheetRowDelegate {
 public:
  using SheetRowDelegate::SheetRowDelegate;

 protected:
  void paintRow(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const QRect r = option.rect;
    // Hover and selection both give the same faint tint; there is no separate selected look.
    if (option.state & (QStyle::State_MouseOver | QStyle::State_Selected))
      p->fillRect(r, kit::withAlpha(option.palette.color(QPalette::WindowText), 0.05));
    const QRectF avatar(r.left() + 4, r.center().y() - 18, 36, 36);
    p->setPen(Qt::NoPen);
    p->setBrush(kit::withAlpha(option.palette.color(QPalette::Highlight), 0.14));
    p->drawEllipse(avatar);
    p->setPen(option.palette.color(QPalette::Highlight));
    p->setFont(kit::fontPx(option.font, 15, QFont::Bold));
    // The initial comes ready-made from the model's InitialRole.
    p->drawText(avatar, Qt::AlignCenter, index.data(DashboardCustomerModel::InitialRole).toString());
    const double balance = index.data(DashboardCustomerModel::BalanceRole).toDouble();
    // Qt::UserRole tells whether the row carries a due date, which only overdueCustomerRows sets;
    // such rows get the dark orange subtitle.
    const bool overdue = index.data(Qt::UserRole).toBool();
    // A positive balance is drawn red; zero or a credit is drawn grey.
    paintRowText(p, option, index.data(DashboardCustomerModel::BalanceTextRole).toString(),
                 balance > 0 ? dash::kRed700 : dash::kGrey, index.data(DashboardCustomerModel::NameRole).toString(),
                 index.data(DashboardCustomerModel::SubtitleRole).toString(),
                 overdue ? dash::kDarkOrange : option.palette.color(QPalette::PlaceholderText));
  }
};

// Draws one collection: the green payments badge, the customer and date, the amount.
class CollectionRowDelegate : public SheetRowDelegate {
 public:
  using SheetRowDelegate::SheetRowDelegate;

 protected:
  void paintRow(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const QRect r = option.rect;
    const QRectF badge(r.left() + 4, r.center().y() - 18, 36, 36);
    p->setPen(Qt::NoPen);
    p->setBrush(kit::withAlpha(dash::kGreen, 0.14));
    p->drawEllipse(badge);
    paintGlyph(*p, Glyph::Savings, badge.adjusted(9, 9, -9, -9), dash::kGreen700);
    // The model packs the three texts into one string list. value() returns an empty string for a
    // missing part instead of failing.
    const QStringList parts = index.data(Qt::UserRole).toStringList();  // name, date, amount
    paintRowText(p, option, parts.value(2), dash::kGreen700, parts.value(0), parts.value(1),
                 option.palette.color(QPalette::PlaceholderText));
  }
};

// Lists collection entries in the order given; the row texts are formatted on each data() call.
class CollectionModel : public QAbstractListModel {
 public:
  using QAbstractListModel::QAbstractListModel;
  void setEntries(QList<LedgerTransaction> entries) {
    beginResetModel();
    entries_ = std::move(entries);
    endResetModel();
  }
  int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : static_cast<int>(entries_.size()); }
  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid() || index.row() >= entries_.size()) return {};
    const LedgerTransaction& t = entries_[index.row()];
    // An entry with no customer name, or an empty one, shows as "Müşteri".
    const QString name = t.customerName && !t.customerName->isEmpty() ? *t.customerName : QStringLiteral("Müşteri");
    if (role == Qt::DisplayRole) return name;
    // Name, date without time, and formatted amount, in the order CollectionRowDelegate reads
    // them.
    if (role == Qt::UserRole) return QStringList{name, Formatters::dateOnly(t.date), Formatters::currency(t.amount)};
    return {};
  }

 private:
  QList<LedgerTransaction> entries_;
};

// The frame of the list sheets: title with "Kapat", the content (loading, error, empty text or
// the list), and the footer button that closes the sheet and goes to the list screen behind it.
struct ListSheet {
  // root is the widget openSheet shows; stack switches between busy (0), message (1) and list (2).
  QWidget* root;
  QStackedLayout* stack;
  QLabel* message;
  QListView* list;
};

// extraTop, when given, sits between the title row and the content, and the layout reparents it
// into the frame. target is the location the footer button goes to.
ListSheet listSheetFrame(const QString& title, const QString& footer, const QString& target,
                         const SharedDashboardServices& services, QWidget* extraTop = nullptr) {
  auto* root = new QWidget;
  root->setObjectName(QStringLiteral("dashboardSheet"));
  auto* column = new QVBoxLayout(root);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(12);
  auto* header = new QHBoxLayout;
  QLabel* t = plainLabel(title, root);
  t->setObjectName(QStringLiteral("sheetTitle"));
  t->setFont(kit::fontPx(t->font(), 22, QFont::DemiBold));
  header->addWidget(t, 1);
  auto* close = new KitIconButton(Glyph::Close, QStringLiteral("Kapat"), false, root);
  close->setOnClick([root] { closeSheetOf(root); });
  header->addWidget(close);
  column->addLayout(header);
  if (extraTop) column->addWidget(extraTop);
  auto* body = new QWidget(root);
  auto* stack = new QStackedLayout(body);
  auto* message = new QLabel(body);
  message->setTextFormat(Qt::PlainText);
  message->setAlignment(Qt::AlignCenter);
  message->setWordWrap(true);
  message->setForegroundRole(QPalette::PlaceholderText);
  auto* list = plainListView(body);
  auto* busy = new QWidget(body);
  auto* busyLayout = new QVBoxLayout(busy);
  busyLayout->addWidget(new CircularProgressIndicator(32, 3, busy), 0, Qt::AlignCenter);
  // The order of these three addWidget calls fixes the indices showState switches to: 0 busy, 1
  // message, 2 list.
  stack->addWidget(busy);
  stack->addWidget(message);
  stack->addWidget(list);
  column->addWidget(body, 1);
  auto* go = new KitButton(footer, KitButton::Variant::Outlined, root);
  go->setObjectName(QStringLiteral("footer"));
  // The footer closes the sheet first and then goes to target. navigator.go may be empty, in which
  // case the button only closes. services is captured by value for the button's lifetime.
  go->setOnClick([root, services, target] {
    closeSheetOf(root);
    if (services->navigator.go) services->navigator.go(target);
  });
  column->addWidget(go);
  return {root, stack, message, list};
}

// Shows the list, or the loading ring, the error or the empty text.
template <typename T>
bool showState(const ListSheet& s, const state::AsyncValue<T>& value, bool empty, const QString& emptyText) {
  // Checked in order: loading shows the ring; an error shows only when no data came with it; then
  // the empty text; otherwise the list. The function returns true only when the list shows.
  if (value.isLoading()) {
    s.stack->setCurrentIndex(0);
    return false;
  }
  if (value.hasError() && !value.hasValue()) {
    // The error text follows a fixed prefix in the plain-text message label.
    s.message->setText(QStringLiteral("Bir hata oluştu: ") + value.error());
    s.stack->setCurrentIndex(1);
    return false;
  }
  if (empty) {
    s.message->setText(emptyText);
    s.stack->setCurrentIndex(1);
    return false;
  }
  s.stack->setCurrentIndex(2);
  return true;
}

SheetOptions listSheetOptions() {
  SheetOptions o;
  // The sheet opens at 65% of the height, bounded between 40% and 90%.
  o.heightFraction = 0.65;
  o.minHeightFraction = 0.4;
  o.maxHeightFraction = 0.9;
  o.padding = QMargins(20, 4, 20, 20);
  return o;
}

// A live sheet: re-filters whenever its sources change, as long as its content lives.
template <typename Refresh>
void follow(QWidget* root, std::vector<state::Subscription>* subs, Refresh refresh) {
  // The shared_ptr takes ownership of subs, and the destroyed handler keeps the only lasting copy.
  // The subscriptions are therefore dropped exactly when root is destroyed, not before.
  auto holder = std::shared_ptr<std::vector<state::Subscription>>(subs);
  QObject::connect(root, &QObject::destroyed, [holder]() mutable { holder.reset(); });
  // The first refresh runs at once, so the sheet opens already filled instead of waiting for a
  // change.
  refresh();
}

enum class CustomerSheet { Receivables, Customers, Overdue };

ModalSheet* openCustomerSheet(QWidget* context, SharedDashboardServices services, CustomerSheet kind,
                              std::function<QDateTime()> now) {
  if (!now) now = localNow;
  const QString title = kind == CustomerSheet::Receivables ? QStringLiteral("Toplam Alacak")
                        : kind == CustomerSheet::Customers ? QStringLiteral("Toplam Müşteri")
                                                           : QStringLiteral("Vadesi Geçen");
  const bool overdue = kind == CustomerSheet::Overdue;
  ListSheet s = listSheetFrame(title, overdue ? QStringLiteral("Tahsilatlar'a Git") : QStringLiteral("Müşteriler'e Git"),
                               overdue ? QStringLiteral("/collections") : QStringLiteral("/customers"), services);
  auto* model = new DashboardCustomerModel(s.list);
  s.list->setModel(model);
  s.list->setItemDelegate(new CustomerRowDelegate(s.list));
  QWidget* root = s.root;
  // A click reads the row's id, closes the sheet and opens that customer's statement;
  // pushCustomerStatement drops ids the store would not accept.
  QObject::connect(s.list, &QListView::clicked, root, [root, services, model](const QModelIndex& index) {
    const QString id = model->data(index, DashboardCustomerModel::IdRole).toString();
    closeSheetOf(root);
    pushCustomerStatement(*services, id);
  });
  const QString emptyText = kind == CustomerSheet::Receivables ? QStringLiteral("Borçlu müşteri yok")
                            : kind == CustomerSheet::Customers ? QStringLiteral("Henüz müşteri eklenmedi")
                                                               : QStringLiteral("Vadesi geçen müşteri yok");
  // "Now" of the overdue sheet is the moment it opens.
  const QDateTime openedAt = now();
  // dataOrEmpty lets rows be built while the value is loading or has failed; showState then
  // decides whether they are seen.
  auto refresh = [s, services, model, kind, emptyText, openedAt] {
    const auto& value = services->data.customers->get();
    const CustomerList& list = dataOrEmpty(value);
    DashboardCustomerRows rows = kind == CustomerSheet::Receivables ? receivableCustomerRows(list)
                                 : kind == CustomerSheet::Customers
                                     ? allCustomerRows(list)
                                     : overdueCustomerRows(list, services->data.dueDates->get(), openedAt);
    // Emptiness is taken before rows is moved into the model.
    const bool empty = rows.isEmpty();
    // Only the overdue sheet passes a now, and that is what switches the subtitle from the phone
    // number to days late.
    model->setRows(std::move(rows), kind == CustomerSheet::Overdue ? std::optional<QDateTime>(openedAt) : std::nullopt);
    showState(s, value, empty, emptyText);
  };
  auto* subs = new std::vector<state::Subscription>;
  // Due dates are followed for every kind of sheet, though only the overdue rows read them.
  subs->push_back(services->data.customers->subscribe([refresh](const auto&) { refresh(); }));
  subs->push_back(services->data.dueDates->subscribe([refresh](const auto&) { refresh(); }));
  follow(root, subs, refresh);
  return openSheet(context, root, {}, listSheetOptions());
}

}  // namespace

// --- pure lists ---

DashboardCustomerRows receivableCustomerRows(const CustomerList& customers) {
  std::vector<DashboardCustomerRow> rows;
  for (const Customer& c : customers)
    if (c.balance > 0) rows.push_back({&c, std::nullopt});
  // Largest balance first; stable_sort keeps equal balances in the list's order.
  std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.customer->balance > b.customer->balance; });
  // The rows point into customers, which is passed along with them.
  return DashboardCustomerRows(customers, std::move(rows));
}

DashboardCustomerRows allCustomerRows(const CustomerList& customers) {
  std::vector<DashboardCustomerRow> rows;
  rows.reserve(static_cast<std::size_t>(customers.size()));
  // Every customer in list order, whatever the balance.
  for (const Customer& c : customers) rows.push_back({&c, std::nullopt});
  return DashboardCustomerRows(customers, std::move(rows));
}

DashboardCustomerRows overdueCustomerRows(const CustomerList& customers, const CustomerDateMap& dueDates,
                                          const QDateTime& now) {
  std::vector<DashboardCustomerRow> rows;
  for (const Customer& c : customers) {
    // Written as !(balance > 0) so that zero, negative and NaN balances are all skipped.
    if (!(c.balance > 0)) continue;
    const auto it = dueDates.constFind(c.id);
    // Customers with no due date, or due at or after now, are skipped; a due date equal to now is
    // not yet overdue.
    if (it == dueDates.cend() || !(*it < now)) continue;
    rows.push_back({&c, *it});
  }
  // Oldest due date first. Every row here has its dueDate set, so the dereference holds.
  std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return *a.dueDate < *b.dueDate; });
  return DashboardCustomerRows(customers, std::move(rows));
}

QList<LedgerTransaction> thisMonthCollectionEntries(const LedgerTransactionList& entries, const QDateTime& now) {
  // Each entry's year and month are compared with those of now's local date. Debts are left out,
  // so only collections remain.
  const QDate today = now.toLocalTime().date();
  QList<LedgerTransaction> out;
  for (const LedgerTransaction& t : entries) {
    const QDate d = t.date.date();
    if (t.isDebt() || d.year() != today.year() || d.month() != today.month()) continue;
    out.append(t);
  }
  // Newest first; entries at the same moment keep their order.
  std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.date > b.date; });
  return out;
}

QString overdueDaysText(const QDateTime& dueDate, const QDateTime& now) {
  // Example: a due date 3 days and 20 hours before now gives 331200 s / 86400 = 3, so "3 gün
  // gecikti".
  const qint64 days = dueDate.secsTo(now) / (24 * 60 * 60);  // whole days, truncated
  return Formatters::count(days) + QStringLiteral(" gün gecikti");
}

QString quantityText(double quantity) { return formatQuantity(quantity); }

// --- model ---

DashboardCustomerModel::DashboardCustomerModel(QObject* parent) : QAbstractListModel(parent) {}

// A full model reset, so views drop every row and read them again. now is kept for SubtitleRole.
void DashboardCustomerModel::setRows(DashboardCustomerRows rows, std::optional<QDateTime> now) {
  beginResetModel();
  rows_ = std::move(rows);
  now_ = std::move(now);
  endResetModel();
}

int DashboardCustomerModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant DashboardCustomerModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rows_.size()) return {};
  const DashboardCustomerRow& row = rows_[index.row()];
  const Customer& c = *row.customer;
  switch (role) {
    case Qt::DisplayRole:
    case NameRole:
      return c.name;
    case SubtitleRole:
      // Days late only when the row has a due date and the model was given a now; otherwise the
      // phone, or an empty text when there is none.
      if (row.dueDate && now_) return overdueDaysText(*row.dueDate, *now_);
      return c.phone.value_or(QString());
    case Qt::UserRole:
      // Marks rows that carry a due date, for the delegate's orange subtitle.
      return row.dueDate.has_value();
    case BalanceRole:
      return c.balance;
    case BalanceTextRole:
      return Formatters::currency(c.balance);
    case IdRole:
      return c.id;
    case InitialRole:
      return initialOf(c.name);
    default:
      return {};
  }
}

// --- sheets ---

ModalSheet* showTotalReceivablesSheet(QWidget* context, SharedDashboardServices services) {
  return openCustomerSheet(context, std::move(services), CustomerSheet::Receivables, {});
}

ModalSheet* showTotalCustomersSheet(QWidget* context, SharedDashboardServices services) {
  return openCustomerSheet(context, std::move(services), CustomerSheet::Customers, {});
}

// When given, now fixes the moment the sheet counts overdue from and the days-late subtitles it
// shows.
ModalSheet* showOverdueCustomersSheet(QWidget* context, SharedDashboardServices services, std::function<QDateTime()> now) {
  return openCustomerSheet(context, std::move(services), CustomerSheet::Overdue, std::move(now));
}

ModalSheet* showThisMonthCollectionsSheet(QWidget* context, SharedDashboardServices services,
                                          std::function<QDateTime()> now) {
  if (!now) now = localNow;
  // The total row is built here and handed to the frame as extraTop, so it sits above the list.
  auto* totalRow = new QWidget;
  auto* totalLine = new QHBoxLayout(totalRow);
  totalLine->setContentsMargins(4, 0, 4, 0);
  QLabel* totalTitle = plainLabel(QStringLiteral("Toplam"), totalRow);
  totalTitle->setFont(kit::fontPx(totalTitle->font(), 14, QFont::DemiBold));
  totalLine->addWidget(totalTitle, 1);
  QLabel* total = plainLabel(QString(), totalRow);
  total->setObjectName(QStringLiteral("total"));
  total->setFont(kit::fontPx(total->font(), 16, QFont::Bold));
  total->setStyleSheet(QStringLiteral("color: %1").arg(dash::kGreen700.name()));
  totalLine->addWidget(total);
  ListSheet s = listSheetFrame(QStringLiteral("Bu Ay Tahsilat"), QStringLiteral("Veresiyeler'e Git"),
                               QStringLiteral("/transactions"), services, totalRow);
  auto* model = new CollectionModel(s.list);
  s.list->setModel(model);
  s.list->setItemDelegate(new CollectionRowDelegate(s.list));
  const QDateTime openedAt = now();
  // Each change to the entries refilters this month's collections against the opening moment and
  // sums them again. The total is set before showState, whatever state that picks.
  auto refresh = [s, services, model, total, openedAt] {
    const auto& value = services->data.entries->get();
    QList<LedgerTransaction> entries = thisMonthCollectionEntries(dataOrEmpty(value), openedAt);
    double sum = 0;
    for (const auto& t : entries) sum += t.amount;
    total->setText(Formatters::currency(sum));
    const bool empty = entries.isEmpty();
    model->setEntries(std::move(entries));
    showState(s, value, empty, QStringLiteral("Bu ay henüz tahsilat yok"));
  };
  auto* subs = new std::vector<state::Subscription>;
  subs->push_back(services->data.entries->subscribe([refresh](const auto&) { refresh(); }));
  follow(s.root, subs, refresh);
  return openSheet(context, s.root, {}, listSheetOptions());
}

ModalSheet* showTransactionDetailSheet(QWidget* context, SharedDashboardServices services, const LedgerTransaction& entry) {
  // Debts get red and the add-card badge; collections get green and the savings badge.
  const bool debt = entry.isDebt();
  const QColor colour = debt ? dash::kRed700 : dash::kGreen700;
  // The record's lines scroll between its header and "Müşteriye Git", however many products it holds.
  auto* root = new SheetBody(10);
  root->setObjectName(QStringLiteral("transactionDetail"));
  QVBoxLayout* column = root->middle();
  auto* header = new QHBoxLayout;
  header->setSpacing(12);
  header->addWidget(new IconBadge(debt ? Glyph::AddCard : Glyph::Savings, colour, 44, IconBadge::Shape::Circle, root));
  auto* who = new QVBoxLayout;
  who->setSpacing(0);
  who->addWidget(grey(debt ? QStringLiteral("Veresiye") : QStringLiteral("Tahsilat"), root, 12));
  QLabel* name = plainLabel(entry.customerName && !entry.customerName->isEmpty() ? *entry.customerName
                                                                                  : QStringLiteral("Müşteri"),
                            root);
  name->setObjectName(QStringLiteral("customerName"));
  name->setFont(kit::fontPx(name->font(), 18, QFont::Bold));
  who->addWidget(name);
  header->addLayout(who, 1);
  auto* close = new KitIconButton(Glyph::Close, QStringLiteral("Kapat"), false, root);
  close->setOnClick([root] { closeSheetOf(root); });
  header->addWidget(close);
  root->top()->addLayout(header);
  root->top()->addWidget(kit::makeDivider(root));

  // Appends a label and value line to the scrolling middle; an invalid valueColour leaves the
  // value in the palette's colour. It captures by reference, so it is only called inside this
  // function.
  auto addRow = [&](const QString& label, const QString& value, const QColor& valueColour = QColor()) {
    auto* line = new QHBoxLayout;
    QLabel* l = grey(label, root, 13.5);
    l->setFixedWidth(110);
    l->setObjectName(QStringLiteral("rowLabel"));
    line->addWidget(l);
    QLabel* v = plainLabel(value, root);
    v->setObjectName(QStringLiteral("rowValue"));
    v->setWordWrap(true);
    v->setFont(kit::fontPx(v->font(), 14, QFont::DemiBold));
    if (valueColour.isValid()) v->setStyleSheet(QStringLiteral("color: %1").arg(valueColour.name()));
    line->addWidget(v, 1);
    column->addLayout(line);
  };
  addRow(QStringLiteral("Tutar"), Formatters::currency(entry.amount), colour);
  addRow(QStringLiteral("Tarih"), Formatters::dateTime(entry.date));
  // The payment method shows only for collections; a due date and a non-empty note show for either
  // kind.
  if (!debt && entry.paymentMethod) addRow(QStringLiteral("Ödeme Yöntemi"), label(*entry.paymentMethod));
  if (entry.dueDate) addRow(QStringLiteral("Vade Tarihi"), Formatters::dateOnly(*entry.dueDate));
  if (entry.note && !entry.note->isEmpty()) addRow(QStringLiteral("Not"), *entry.note);
  if (entry.hasItems()) {
    QLabel* heading = plainLabel(QStringLiteral("Ürünler"), root);
    heading->setFont(kit::fontPx(heading->font(), 14.5, QFont::Bold));
    column->addSpacing(4);
    column->addWidget(heading);
    double vat = 0;
    // Each product line shows name, quantity and unit, with a total of quantity × unitPrice: 2.5
    // at 40 gives 100.
    for (const TransactionItem& item : entry.items) {
      auto* line = new QHBoxLayout;
      QLabel* left = plainLabel(item.productName + QStringLiteral(" (") + quantityText(item.quantity) + QLatin1Char(' ') +
                                    item.unit + QLatin1Char(')'),
                                root);
      left->setObjectName(QStringLiteral("itemName"));
      left->setWordWrap(true);
      line->addWidget(left, 1);
      QLabel* right = plainLabel(Formatters::currency(item.quantity * item.unitPrice), root);
      right->setObjectName(QStringLiteral("itemTotal"));
      line->addWidget(right);
      column->addLayout(line);
      vat += item.vatAmount();
    }
    // VAT summed over the items shows only above 0.01, so rounding leftovers add no row. It lands
    // after the product lines because addRow appends to the same column.
    if (vat > 0.01) addRow(QStringLiteral("KDV (fiyata dahil)"), Formatters::currency(vat));
  }
  auto* go = new KitButton(QStringLiteral("Müşteriye Git"), KitButton::Variant::Filled, root);
  go->setObjectName(QStringLiteral("toCustomer"));
  go->setGlyph(Glyph::Groups);
  // The id is copied because the click lambda outlives the entry reference; an empty id disables
  // the button.
  const QString customerId = entry.customerId;
  go->setEnabled(!customerId.isEmpty());
  go->setOnClick([root, services, customerId] {
    closeSheetOf(root);
    pushCustomerStatement(*services, customerId);
  });
  root->foot()->addWidget(go);
  SheetOptions options;
  options.padding = QMargins(20, 4, 20, 20);
  // Default sheet sizing with the same padding as the list sheets.
  return openSheet(context, root, {}, options);
}

}  // namespace zentrova
