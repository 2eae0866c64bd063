/*
 * A bottom sheet where the user ticks customers from a live, searchable list and confirms the
 * chosen set. MultiSelectContent subscribes to the async customer list and passes each value to
 * CheckableCustomerModel. It redraws the count, status and toggle through refresh whenever data,
 * the search text or ticks change. Ticks are kept by customer id apart from the filter, so they
 * survive searching and list reloads. Confirming pops the route with the ticked customers, which
 * showCustomerMultiSelectSheet hands to its callback as an optional.
 */
#include "features/settings/presentation/customer_multi_select_sheet.h"

#include <QAbstractListModel>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QVBoxLayout>

#include "core/utils/text_fold.h"
#include "core/utils/formatters.h"
#include "core/widgets/modal_sheet.h"
#include "core/widgets/overlay_route.h"
#include "core/widgets/sheet_header.h"

namespace zentrova {

namespace {

// The listed customers (those whose name matches the search) with their ticks.
class CheckableCustomerModel final : public QAbstractListModel {
 public:
  // Holds ids, not rows, so ids from the initial selection stay ticked even while filtered out or
  // not yet loaded.
  QSet<QString> ticked;

  void setCustomers(const CustomerList& all) {
    all_ = all;
    refilter();
  }
  void setQuery(const QString& q) {
    query_ = q;
    refilter();
  }
  int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : static_cast<int>(shown_.size()); }
  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid()) return {};
    // shown_ points into all_; these pointers stay valid because every change of all_ is followed
    // by refilter, which rebuilds shown_.
    const Customer& c = *shown_[static_cast<size_t>(index.row())];
    // A customer with a non-empty phone shows two lines, name then phone; otherwise only the name.
    if (role == Qt::DisplayRole) return c.phone && !c.phone->isEmpty() ? c.name + QStringLiteral("\n") + *c.phone : c.name;
    if (role == Qt::CheckStateRole) return ticked.contains(c.id) ? Qt::Checked : Qt::Unchecked;
    return {};
  }
  Qt::ItemFlags flags(const QModelIndex& index) const override {
    return QAbstractListModel::flags(index) | Qt::ItemIsUserCheckable;
  }
  bool setData(const QModelIndex& index, const QVariant& value, int role) override {
    if (role != Qt::CheckStateRole || !index.isValid()) return false;
    const QString& id = shown_[static_cast<size_t>(index.row())]->id;
    // Any state other than Checked, such as PartiallyChecked, unticks the customer.
    if (value.toInt() == Qt::Checked) ticked.insert(id);
    else ticked.remove(id);
    // MultiSelectContent listens to this signal to update the selected count after a click in the
    // view.
    Q_EMIT dataChanged(index, index, {Qt::CheckStateRole});
    return true;
  }
  bool allShownTicked() const {
    // With nothing listed this returns false, so the toggle offers "select all" rather than
    // "remove".
    if (shown_.empty()) return false;
    for (const Customer* c : shown_)
      if (!ticked.contains(c->id)) return false;
    return true;
  }
  void tickShown(bool on) {
    for (const Customer* c : shown_) {
      if (on) ticked.insert(c->id);
      else ticked.remove(c->id);
    }
    // Emitting is skipped when empty, because rowCount() - 1 would be -1 and index(-1) is invalid.
    if (!shown_.empty()) Q_EMIT dataChanged(index(0), index(rowCount() - 1), {Qt::CheckStateRole});
  }
  QList<Customer> confirmed() const {
    QList<Customer> out;
    // Walking all_ keeps list order; ticked ids with no customer in the current list are left out.
    for (const Customer& c : all_)
      if (ticked.contains(c.id)) out << c;
    return out;
  }
  int shownCount() const { return static_cast<int>(shown_.size()); }

 private:
  void refilter() {
    beginResetModel();
    shown_.clear();
    // An empty query lists every customer; otherwise only names that match the folded query are
    // listed.
    const FoldedQuery q(query_);
    for (const Customer& c : all_)
      if (q.isEmpty() || q.matches(c.name)) shown_.push_back(&c);
    endResetModel();
  }
  CustomerList all_;
  QString query_;
  std::vector<const Customer*> shown_;
};

class MultiSelectContent final : public QWidget {
 public:
  MultiSelectContent(LiveAsync<CustomerList> customers, const QList<Customer>& initial) : live_(std::move(customers)) {
    for (const Customer& c : initial) model_.ticked.insert(c.id);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    count_ = new QLabel(this);
    count_->setStyleSheet(QStringLiteral("color: #757575;"));
    auto* header = new SheetHeader(QStringLiteral("Müşteri Seç"), count_, this);
    layout->addWidget(header);
    search_ = new QLineEdit(this);
    search_->setPlaceholderText(QStringLiteral("Müşteri ara"));
    search_->setClearButtonEnabled(true);
    layout->addWidget(search_);
    toggle_ = new QPushButton(this);
    toggle_->setProperty("variant", QStringLiteral("text"));
    layout->addWidget(toggle_, 0, Qt::AlignLeft);
    status_ = new QLabel(this);
    status_->setStyleSheet(QStringLiteral("color: #757575;"));
    status_->setAlignment(Qt::AlignCenter);
    layout->addWidget(status_);
    view_ = new QListView(this);
    view_->setModel(&model_);
    view_->setUniformItemSizes(true);
    view_->setMinimumHeight(200);
    layout->addWidget(view_, 1);
    auto* buttons = new QHBoxLayout;
    auto* cancel = new QPushButton(QStringLiteral("İptal"), this);
    cancel->setProperty("variant", QStringLiteral("outlined"));
    auto* ok = new QPushButton(QStringLiteral("Onayla"), this);
    ok->setProperty("variant", QStringLiteral("filled"));
    buttons->addWidget(cancel, 1);
    buttons->addWidget(ok, 1);
    layout->addLayout(buttons);

    connect(search_, &QLineEdit::textChanged, this, [this](const QString& t) {
      model_.setQuery(t);
      refresh();
    });
    connect(toggle_, &QPushButton::clicked, this, [this] {
      model_.tickShown(!model_.allShownTicked());
      refresh();
    });
    // Covers ticks made in the view itself, which reach the model through setData.
    connect(&model_, &QAbstractItemModel::dataChanged, this, [this] { refresh(); });
    connect(cancel, &QPushButton::clicked, this, [this] { OverlayRoute::popNearest(this); });
    connect(ok, &QPushButton::clicked, this, [this] {
      // After a load error, confirming yields an empty list rather than a cancel, so the caller
      // clears its selection.
      const QList<Customer> chosen = error_ ? QList<Customer>() : model_.confirmed();
      OverlayRoute::popNearest(this, QVariant::fromValue(chosen));
    });
    // The current value is applied before subscribing, so the sheet is filled at once and then
    // follows later updates.
    apply(live_->get());
    sub_ = live_->subscribe([this](const state::AsyncValue<CustomerList>& v) { apply(v); });
  }

 private:
  void apply(const state::AsyncValue<CustomerList>& v) {
    // On error the model keeps its previous customers; only the status label shows the error text.
    error_ = v.hasError();
    if (error_) {
      status_->setText(QStringLiteral("Bir hata oluştu: ") + v.error());
    } else if (v.hasValue()) {
      model_.setCustomers(v.value());
    }
    loading_ = v.isLoading();
    refresh();
  }
  void refresh() {
    count_->setText(Formatters::count(model_.ticked.size()) + QStringLiteral(" seçili"));
    // Empty means loaded without error but nothing listed, e.g. a search matching no name shows
    // "Müşteri bulunamadı".
    const bool empty = !loading_ && !error_ && model_.shownCount() == 0;
    if (loading_) status_->setText(QStringLiteral("Yükleniyor…"));
    else if (empty) status_->setText(QStringLiteral("Müşteri bulunamadı"));
    // The status label and the list are never shown together; the toggle follows the list.
    status_->setVisible(loading_ || error_ || empty);
    view_->setVisible(!loading_ && !error_ && !empty);
    toggle_->setVisible(!loading_ && !error_ && !empty);
    toggle_->setText(model_.allShownTicked() ? QStringLiteral("Listedekileri Kaldır")
                                             : QStringLiteral("Listedekilerin Tümünü Seç"));
  }

  LiveAsync<CustomerList> live_;
  state::Subscription sub_;
  CheckableCustomerModel model_;
  QLabel* count_;
  QLineEdit* search_;
  QPushButton* toggle_;
  QLabel* status_;
  QListView* view_;
  bool error_ = false;
  // Starts true so the loading text shows until the first apply sets it from the live value.
  bool loading_ = true;
};

}  // namespace

void showCustomerMultiSelectSheet(QWidget* from, LiveAsync<CustomerList> customers, const QList<Customer>& initial,
                                  std::function<void(std::optional<QList<Customer>>)> done) {
  SheetOptions options;
  // The sheet opens at three quarters and can be sized only between the given minimum and maximum
  // fractions.
  options.heightFraction = 0.75;
  options.minHeightFraction = 0.40;
  options.maxHeightFraction = 0.92;
  openSheet(
      from, [customers, initial] { return new MultiSelectContent(customers, initial); },
      [done = std::move(done)](const QVariant& result) {
        // A missing callback makes the result be ignored.
        if (!done) return;
        // Cancel pops without a value, which cannot convert to a customer list, so the callback
        // gets nullopt.
        if (result.canConvert<QList<Customer>>()) done(result.value<QList<Customer>>());
        else done(std::nullopt);
      },
      options);
}

}  // namespace zentrova
