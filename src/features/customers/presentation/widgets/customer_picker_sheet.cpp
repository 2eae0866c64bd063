/*
 * Shows customers from a live async list in a sheet, narrowed by a name search, and hands back
 * either one tapped customer or a confirmed set of ticked ones. PickerModel keeps its own copy of
 * the list plus pointers into that copy for the rows that match the query. In multi mode it also
 * keeps a set of ticked ids that stays the same when the query changes. PickerContent applies the
 * current live value, then each later one, and switches between a status label and the list. The
 * choice leaves through OverlayRoute::popNearest as a QVariant, which the openSheet callbacks
 * convert back, or report as none when the conversion fails.
 */
#include "features/customers/presentation/widgets/customer_picker_sheet.h"

#include <QAbstractListModel>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPushButton>
#include <QSet>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include "core/kit/icons.h"
#include "core/kit/kit_style.h"
#include "core/overlays/modal_sheet.h"
#include "core/overlays/overlay_route.h"
#include "core/overlays/sheet_header.h"
#include "core/text/formatters.h"
#include "core/text/text_fold.h"

namespace zentrova {

namespace {

constexpr int kRowHeight = 60;
constexpr int kAvatar = 40;

// The customers whose name holds the query, in the stream's order; with their ticks when
// several are picked.
class PickerModel final : public QAbstractListModel {
 public:
  static constexpr int kPhoneRole = Qt::UserRole + 1;
  static constexpr int kInitialRole = Qt::UserRole + 2;

  explicit PickerModel(bool checkable) : checkable_(checkable) {}

  // Ticked customer ids; filtering never touches this set, so ticks on rows hidden by the query
  // survive until the query shows them again.
  QSet<QString> ticked;

  // Assigning all_ leaves the old shown_ pointers dangling, so refilter must follow every
  // assignment, as it does here.
  void setCustomers(const CustomerList& all) {
    all_ = all;
    refilter();
  }
  void setQuery(const QString& q) {
    query_ = q;
    refilter();
  }
  // A flat list: a valid parent has no children.
  int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : static_cast<int>(shown_.size()); }
  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const Customer& c = *shown_[static_cast<size_t>(index.row())];
    switch (role) {
      case Qt::DisplayRole:
        // The ticked list draws with the standard rows: the phone goes under the name.
        if (checkable_ && c.phone && !c.phone->isEmpty()) return c.name + QStringLiteral("\n") + *c.phone;
        return c.name;
      case Qt::CheckStateRole:
        if (!checkable_) return {};
        return ticked.contains(c.id) ? Qt::Checked : Qt::Unchecked;
      case kPhoneRole:
        return c.phone ? QVariant(*c.phone) : QVariant();
      case kInitialRole:
        // The letter drawn inside the delegate's round avatar.
        return initialOf(c.name);
      default:
        return {};
    }
  }
  // Returns null for any row outside the shown range, which choose() relies on to ignore stray
  // indexes.
  const Customer* customerAt(int row) const {
    return row >= 0 && row < rowCount() ? shown_[static_cast<size_t>(row)] : nullptr;
  }
  Qt::ItemFlags flags(const QModelIndex& index) const override {
    return checkable_ ? QAbstractListModel::flags(index) | Qt::ItemIsUserCheckable : QAbstractListModel::flags(index);
  }
  // Reached when the view toggles a check box; the dataChanged it emits is what PickerContent
  // listens to for updating the count and the toggle label.
  bool setData(const QModelIndex& index, const QVariant& value, int role) override {
    if (!checkable_ || role != Qt::CheckStateRole || !index.isValid()) return false;
    const QString& id = shown_[static_cast<size_t>(index.row())]->id;
    if (value.toInt() == Qt::Checked) ticked.insert(id);
    else ticked.remove(id);
    Q_EMIT dataChanged(index, index, {Qt::CheckStateRole});
    return true;
  }
  // An empty result counts as not all ticked, so the toggle offers selecting rather than removing.
  bool allShownTicked() const {
    if (shown_.empty()) return false;
    for (const Customer* c : shown_)
      if (!ticked.contains(c->id)) return false;
    return true;
  }
  // Touches only the shown rows: with a query matching 3 of 10 customers, ticking adds those 3 ids
  // and leaves the other 7 as they were.
  void tickShown(bool on) {
    for (const Customer* c : shown_) {
      if (on) ticked.insert(c->id);
      else ticked.remove(c->id);
    }
    // One dataChanged spanning every shown row, not one signal per row.
    if (!shown_.empty()) Q_EMIT dataChanged(index(0), index(rowCount() - 1), {Qt::CheckStateRole});
  }
  // The ticked customers of the whole list, in its order.
  QList<Customer> confirmed() const {
    QList<Customer> out;
    for (const Customer& c : all_)
      if (ticked.contains(c.id)) out << c;
    return out;
  }

 private:
  // Rebuilds shown_ inside a model reset, in all_'s order; an empty query keeps every customer,
  // otherwise FoldedQuery::matches decides on each name.
  void refilter() {
    beginResetModel();
    shown_.clear();
    const FoldedQuery q(query_);
    for (const Customer& c : all_)
      if (q.isEmpty() || q.matches(c.name)) shown_.push_back(&c);
    endResetModel();
  }
  bool checkable_;
  CustomerList all_;
  QString query_;
  std::vector<const Customer*> shown_;
};

// A round avatar with the initial, the name, and the phone under it when there is one.
class PickerDelegate final : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  // Every row is 60 high whatever its text, matching the view's uniform item sizes.
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
    return {option.rect.width(), kRowHeight};
  }
  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    const QRect r = option.rect;
    const QPalette& pal = option.palette;
    // A tint of the highlight under the row's own text colours, readable in both themes; the
    // keyboard's row is outlined in the highlight (well over 3:1 against the sheet).
    if (option.state & (QStyle::State_MouseOver | QStyle::State_Selected))
      p->fillRect(r, kit::withAlpha(pal.color(QPalette::Highlight), option.state & QStyle::State_Selected ? 0.16 : 0.08));
    // The outline is drawn only while the list itself has focus, so a row left current after the
    // keyboard went back to the search is not outlined.
    if ((option.state & QStyle::State_HasFocus) && option.widget && option.widget->hasFocus()) {
      p->setPen(QPen(pal.color(QPalette::Highlight), 2));
      p->setBrush(Qt::NoBrush);
      p->drawRoundedRect(QRectF(r).adjusted(1, 1, -1, -1), 8, 8);
    }
    // The 40 px avatar sits 8 from the left and is centred vertically: (60 − 40) / 2 = 10 from the
    // row's top.
    const QRect avatar(r.left() + 8, r.top() + (r.height() - kAvatar) / 2, kAvatar, kAvatar);
    QColor tint = pal.color(QPalette::Highlight);
    tint.setAlpha(40);
    p->setPen(Qt::NoPen);
    p->setBrush(tint);
    p->drawEllipse(avatar);
    QFont bold = option.font;
    bold.setBold(true);
    p->setFont(bold);
    p->setPen(pal.color(QPalette::Highlight));
    p->drawText(avatar, Qt::AlignCenter, index.data(PickerModel::kInitialRole).toString());
    // Text starts 16 past the avatar's right edge and keeps 8 free at the row's end; the name is
    // elided to that width.
    const int x = avatar.right() + 16;
    const QRect text(x, r.top(), r.right() - x - 8, r.height());
    const QVariant phone = index.data(PickerModel::kPhoneRole);
    const QFontMetrics fm(option.font);
    p->setFont(option.font);
    p->setPen(pal.color(QPalette::Text));
    const QString name = fm.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, text.width());
    if (!phone.isValid()) {
      p->drawText(text, Qt::AlignVCenter | Qt::AlignLeft, name);
    } else {
      const int lineH = fm.height();
      // The name line, a 2 px gap and the phone line are centred as one block: with a 17 px line
      // height, (60 − 34 − 2) / 2 = 12 from the top.
      const int top = r.top() + (r.height() - 2 * lineH - 2) / 2;
      p->drawText(QRect(x, top, text.width(), lineH), Qt::AlignLeft | Qt::AlignVCenter, name);
      p->setPen(pal.color(QPalette::PlaceholderText));
      p->drawText(QRect(x, top + lineH + 2, text.width(), lineH), Qt::AlignLeft | Qt::AlignVCenter,
                  fm.elidedText(phone.toString(), Qt::ElideRight, text.width()));
    }
    p->restore();
  }
};

// One customer chosen by a tap, or several (`initial` given) ticked and confirmed.
class PickerContent final : public QWidget {
 public:
  // multi_ is declared before model_, so it is already set when model_(multi_) runs; reordering
  // these members would hand the model an unset flag.
  PickerContent(LiveAsync<CustomerList> customers, const std::optional<QList<Customer>>& initial)
      : live_(std::move(customers)), multi_(initial.has_value()), model_(multi_) {
    setObjectName(QStringLiteral("customerPicker"));
    // Pre-ticks the initial customers by id, whether or not they are in the live list.
    if (multi_)
      for (const Customer& c : *initial) model_.ticked.insert(c.id);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (multi_) {
      // Only multi mode has the count label; single mode passes a null count to the header.
      count_ = new QLabel(this);
      count_->setStyleSheet(QStringLiteral("color: #757575;"));
    } else {
      layout->setSpacing(12);
    }
    layout->addWidget(new SheetHeader(QStringLiteral("Müşteri Seç"), count_, this));
    search_ = new QLineEdit(this);
    search_->setObjectName(QStringLiteral("search"));
    search_->setPlaceholderText(QStringLiteral("Müşteri ara"));
    search_->setClearButtonEnabled(multi_);
    if (!multi_) search_->addAction(glyphIcon(Glyph::Search, QColor(0x75, 0x75, 0x75)), QLineEdit::LeadingPosition);
    // The sheet opens with the search focused (its first field); Down goes into the list, so
    // the keyboard alone can pick.
    search_->installEventFilter(this);
    layout->addWidget(search_);
    if (multi_) {
      toggle_ = new QPushButton(this);
      toggle_->setProperty("variant", QStringLiteral("text"));
      layout->addWidget(toggle_, 0, Qt::AlignLeft);
    }
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("status"));
    status_->setAlignment(Qt::AlignCenter);
    status_->setWordWrap(!multi_);
    status_->setStyleSheet(multi_ ? QStringLiteral("color: #757575;") : QStringLiteral("color: #9E9E9E;"));
    // In single mode the status label takes the spare height, so its message sits in the middle of
    // the sheet.
    layout->addWidget(status_, multi_ ? 0 : 1);
    view_ = new QListView(this);
    view_->setObjectName(QStringLiteral("customers"));
    view_->setModel(&model_);
    view_->setUniformItemSizes(true);
    if (multi_) {
      view_->setMinimumHeight(200);
    } else {
      // The custom avatar rows and hover tracking are for single mode only; the multi list keeps
      // the standard check-box rows.
      view_->setItemDelegate(new PickerDelegate(view_));
      view_->setMouseTracking(true);
      view_->setFrameShape(QFrame::NoFrame);
      view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    }
    layout->addWidget(view_, 1);

    // Each keystroke resets the model and then updates the status and count.
    connect(search_, &QLineEdit::textChanged, this, [this](const QString& t) {
      model_.setQuery(t);
      refresh();
    });
    if (multi_) {
      auto* buttons = new QHBoxLayout;
      auto* cancel = new QPushButton(QStringLiteral("İptal"), this);
      cancel->setProperty("variant", QStringLiteral("outlined"));
      auto* ok = new QPushButton(QStringLiteral("Onayla"), this);
      ok->setProperty("variant", QStringLiteral("filled"));
      buttons->addWidget(cancel, 1);
      buttons->addWidget(ok, 1);
      layout->addLayout(buttons);
      // Unticks the shown rows when all of them are ticked, otherwise ticks them all.
      connect(toggle_, &QPushButton::clicked, this, [this] {
        model_.tickShown(!model_.allShownTicked());
        refresh();
      });
      connect(&model_, &QAbstractItemModel::dataChanged, this, [this] { refresh(); });
      // Popping without a value leaves the result QVariant unconvertible, so the caller hears
      // none.
      connect(cancel, &QPushButton::clicked, this, [this] { OverlayRoute::popNearest(this); });
      connect(ok, &QPushButton::clicked, this, [this] {
        // After a load error "Onayla" returns an empty list, which the caller hears as a list, not
        // as none.
        const QList<Customer> chosen = error_ ? QList<Customer>() : model_.confirmed();
        OverlayRoute::popNearest(this, QVariant::fromValue(chosen));
      });
    } else {
      // A click or Enter on a row chooses it.
      connect(view_, &QListView::activated, this, [this](const QModelIndex& i) { choose(i.row()); });
      connect(view_, &QListView::clicked, this, [this](const QModelIndex& i) { choose(i.row()); });
    }
    // Applies the value already held first, then follows later changes; the subscription lives as
    // long as sub_.
    apply(live_->get());
    sub_ = live_->subscribe([this](const state::AsyncValue<CustomerList>& v) { apply(v); });
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // Only while the list is shown and has rows; otherwise the keys reach the line edit unchanged.
    if (watched == search_ && event->type() == QEvent::KeyPress && view_->isVisible() && model_.rowCount() > 0) {
      const int key = static_cast<QKeyEvent*>(event)->key();
      const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
      // Enter takes the one customer the search left; among several it goes into the list
      // like Down, so a typed name never picks someone by chance.
      if (enter && model_.rowCount() == 1) {
        choose(0);
        return true;
      }
      if (key == Qt::Key_Down || enter) {
        view_->setCurrentIndex(model_.index(0, 0));
        view_->setFocus(Qt::TabFocusReason);
        return true;
      }
    }
    return QWidget::eventFilter(watched, event);
  }

 private:
  void choose(int row) {
    const Customer* c = model_.customerAt(row);
    if (!c) return;
    OverlayRoute::popNearest(this, QVariant::fromValue(*c));
  }
  // An error takes precedence over a value. Loading means neither a value nor an error. On error
  // the model keeps its previous rows, but the status label hides them.
  void apply(const state::AsyncValue<CustomerList>& v) {
    error_ = v.hasError() ? std::optional<QString>(v.error()) : std::nullopt;
    loading_ = !v.hasValue() && !error_;
    if (v.hasValue() && !error_) model_.setCustomers(v.value());
    refresh();
  }
  // The status text follows error, then loading, then empty; the list is shown only when none of
  // these holds.
  void refresh() {
    const bool empty = !loading_ && !error_ && model_.rowCount() == 0;
    if (error_) status_->setText(QStringLiteral("Bir hata oluştu: ") + *error_);
    else if (loading_) status_->setText(QStringLiteral("Yükleniyor…"));
    else if (empty) status_->setText(QStringLiteral("Müşteri bulunamadı"));
    const bool listed = !loading_ && !error_ && !empty;
    status_->setVisible(!listed);
    view_->setVisible(listed);
    // Single mode has no count label or toggle button, so it stops here.
    if (!multi_) return;
    // Counts every ticked id, including initial ones absent from the loaded list, while
    // confirmed() returns only those present in it.
    count_->setText(Formatters::count(model_.ticked.size()) + QStringLiteral(" seçili"));
    toggle_->setVisible(listed);
    toggle_->setText(model_.allShownTicked() ? QStringLiteral("Listedekileri Kaldır")
                                             : QStringLiteral("Listedekilerin Tümünü Seç"));
  }

  LiveAsync<CustomerList> live_;
  state::Subscription sub_;
  const bool multi_;
  PickerModel model_;
  QLabel* count_ = nullptr;
  QLineEdit* search_;
  QPushButton* toggle_ = nullptr;
  QLabel* status_;
  QListView* view_;
  std::optional<QString> error_;
  bool loading_ = true;
};

}  // namespace

// Each open builds a fresh PickerContent in single mode (no initial list) on the shared live
// source.
ModalSheet* showCustomerPickerSheet(QWidget* from, LiveAsync<CustomerList> customers,
                                    std::function<void(const std::optional<Customer>&)> chosen) {
  SheetOptions options;
  options.heightFraction = 0.7;
  options.minHeightFraction = 0.4;
  options.maxHeightFraction = 0.9;
  options.padding = QMargins(20, 4, 20, 12);
  return openSheet(
      from, [customers] { return new PickerContent(customers, std::nullopt); },
      [chosen = std::move(chosen)](const QVariant& result) {
        // An empty callback is allowed; the result is then dropped.
        if (!chosen) return;
        if (result.canConvert<Customer>()) chosen(result.value<Customer>());
        else chosen(std::nullopt);
      },
      options);
}

// Multi mode: the initial list, even an empty one, switches PickerContent to ticks, and its
// customers start ticked.
void showCustomerMultiSelectSheet(QWidget* from, LiveAsync<CustomerList> customers, const QList<Customer>& initial,
                                  std::function<void(std::optional<QList<Customer>>)> done) {
  SheetOptions options;
  options.heightFraction = 0.75;
  options.minHeightFraction = 0.40;
  options.maxHeightFraction = 0.92;
  openSheet(
      from, [customers, initial] { return new PickerContent(customers, initial); },
      [done = std::move(done)](const QVariant& result) {
        if (!done) return;
        // A confirmed empty list still converts and reaches done as a list; only closing without
        // "Onayla" gives none.
        if (result.canConvert<QList<Customer>>()) done(result.value<QList<Customer>>());
        else done(std::nullopt);
      },
      options);
}

}  // namespace zentrova
