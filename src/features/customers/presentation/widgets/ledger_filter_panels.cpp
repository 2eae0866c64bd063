/*
 * Builds the right-side filter panels for the collections list and the transactions feed.
 * LedgerFilterPanel holds a draft copy of the filter state. Every chip, the date range field and
 * the customer box apply a Changes through change(), which rebuilds the draft with copyWith and
 * redraws all sections from it. The amount bounds are read only when Apply is pressed; Apply
 * writes the draft to a shared result and closes the panel, and openPanel then gives that result
 * to the caller, or nullopt when the close carries no valid value. The two subclasses differ only
 * in the sections they pass to buildSections and in their quick chips.
 */
#include "features/customers/presentation/widgets/ledger_filter_panels.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>
#include <memory>

#include "core/kit/amount_echo.h"
#include "core/text/number_input.h"
#include "core/text/quantity_format.h"
#include "core/lists/filter_panel_widgets.h"
#include "core/kit/flow_layout.h"
#include "core/kit/kit_buttons.h"
#include "core/kit/kit_style.h"
#include "core/overlays/overlay_route.h"
#include "features/customers/presentation/widgets/customer_picker_sheet.h"
#include "features/customers/presentation/widgets/ledger_review_widgets.h"
#include "features/customers/presentation/widgets/day_range_field.h"

namespace zentrova {

namespace {



// The customer box: a person icon and the chosen name ("Tüm Müşteriler" in grey without one),
// with a small × that clears it. A click (or Enter) opens the picker.
class CustomerBox : public Tappable {
 public:
  // onPick is the Tappable's tap action. onClear is wired to the × alone.
  CustomerBox(std::function<void()> onPick, std::function<void()> onClear, QWidget* parent)
      : Tappable(std::move(onPick), parent) {
    setObjectName(QStringLiteral("customerBox"));
    setMinimumHeight(44);
    auto* h = new QHBoxLayout(this);
    h->setContentsMargins(12, 4, 4, 4);
    icon_ = new QLabel(this);
    h->addWidget(icon_);
    name_ = new QLabel(this);
    name_->setTextFormat(Qt::PlainText);
    h->addWidget(name_, 1);
    clear_ = new KitIconButton(Glyph::Close, QStringLiteral("Temizle"), true, this);
    clear_->setOnClick(std::move(onClear));
    h->addWidget(clear_);
  }
  // With no id, the box reads "Tüm Müşteriler" in the placeholder colour and hides the ×. With an
  // id but no name, it shows "Müşteri". The icon is redrawn each time in the current neutral text
  // colour.
  void setName(const std::optional<QString>& id, const std::optional<QString>& name) {
    const kit::KitColors c = kit::colorsOf(this);
    icon_->setPixmap(glyphIcon(Glyph::Search, c.neutralText).pixmap(18, 18));
    name_->setText(id ? name.value_or(QStringLiteral("Müşteri")) : QStringLiteral("Tüm Müşteriler"));
    name_->setForegroundRole(id ? QPalette::WindowText : QPalette::PlaceholderText);
    clear_->setVisible(id.has_value());
  }
  QString text() const { return name_->text(); }

 protected:
  // Draws the rounded field inset by 1 px so the border stays inside the widget. Focus thickens
  // the border to 2 px in the scheme's primary colour.
  void paintEvent(QPaintEvent*) override {
    const kit::KitColors c = kit::colorsOf(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(hasFocus() ? QColor::fromRgba(c.scheme->primary) : c.neutralBorder, hasFocus() ? 2 : 1));
    p.setBrush(c.neutralFill);
    p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 10, 10);
  }

 private:
  QLabel* icon_;
  QLabel* name_;
  KitIconButton* clear_;
};

// What both panels share: the sections' boxes, the customer box and the two bound fields.
// `State` is the panel's filter state; the subclass fills the chip boxes from `draft_`.
template <typename State>
class LedgerFilterPanel : public FilterPanelChrome {
 public:
  // The draft starts as the caller's state, and the header count starts from its activeCount.
  // result is shared with openPanel's close handler, which reads it when the panel closes.
  LedgerFilterPanel(State draft, QStringList performers, LiveAsync<CustomerList> customers,
                    std::shared_ptr<std::optional<State>> result)
      : FilterPanelChrome(QStringLiteral("Filtrele"), nullptr, draft.activeCount(), {}, {}),
        draft_(std::move(draft)),
        result_(std::move(result)),
        customers_(std::move(customers)),
        performers_(std::move(performers)) {}

  const State& draft() const { return draft_; }

 protected:
  using Changes = typename State::Changes;
  using DateFilter = decltype(State::dateFilter);
  using SortOption = decltype(State::sortOption);

  // The sections after the dates: the list's own chips (none without a label), the method
  // before or after the customer and the bounds, the authors, then the orders offered.
  struct Sections {
    QString objectName;
    QString ownLabel;
    QString methodsLabel;
    // True puts the payment-method section before the customer box. False puts it after the amount
    // bounds.
    bool methodsBeforeCustomer;
    QString performersLabel;
    QList<SortOption> sorts;
    // An emptied bound field keeps the working copy's bound unless both are empty; else each
    // field sets its bound or empties it.
    bool keepEmptiedBound;
  };

  // Must run once after construction; openPanel calls build() right away. It creates every box in
  // display order, wires the footer and does the first refresh. The own section's box and the
  // authors' box exist only when ownLabel and performers are non-empty.
  void buildSections(Sections sections) {
    sections_ = std::move(sections);
    setObjectName(sections_.objectName);
    section(QStringLiteral("Hızlı Filtreler"));
    quick_ = addFlow();
    section(QStringLiteral("Temel Filtreler"));
    label(QStringLiteral("Tarih"));
    dates_ = addFlow();
    addDateField();
    if (!sections_.ownLabel.isEmpty()) {
      label(sections_.ownLabel);
      own_ = addFlow();
    }
    // Defined once and called at one of two places, so the method section's position follows
    // methodsBeforeCustomer.
    const auto methods = [this] {
      label(sections_.methodsLabel);
      methods_ = addFlow();
    };
    if (sections_.methodsBeforeCustomer) methods();
    label(QStringLiteral("Müşteri"));
    addCustomerBox();
    label(QStringLiteral("Tutar Aralığı"));
    addBounds();
    if (!sections_.methodsBeforeCustomer) methods();
    if (!performers_.isEmpty()) {
      label(sections_.performersLabel);
      performerBox_ = addFlow();
    }
    label(QStringLiteral("Sıralama"));
    sorts_ = addFlow();
    bodyLayout()->addStretch(1);
    connectFooter();
    refresh();
  }

  // The list's quick chips (into `quick_`) and its own section (`own_`).
  virtual void refreshOwn() = 0;

  // Redraws everything from draft_: the count, the customer box, the date field and every chip
  // box. quick_ is cleared here because refreshOwn only adds to it. The bound fields are not
  // touched, so typed bounds survive chip taps.
  void refresh() {
    setActiveCount(draft_.activeCount());
    if (customerBox_) customerBox_->setName(draft_.customerId, draft_.customerName);
    if (range_) range_->setRange(dayRangeField(draft_.customDateRange));
    clearBox(quick_);
    refreshOwn();
    // A preset date chip also clears any custom range, so a preset never keeps an old custom
    // range.
    fillChips<DateFilter>(
        dates_, {DateFilter::all, DateFilter::today, DateFilter::week, DateFilter::month},
        [](DateFilter f) { return zentrova::label(f); }, [this](DateFilter f) { return draft_.dateFilter == f; },
        [](DateFilter f, Changes& c) {
          c.dateFilter = f;
          c.clearCustomDateRange = true;
        });
    fillMethodsAndPerformers();
    fillChips<SortOption>(
        sorts_, sections_.sorts, [](SortOption o) { return zentrova::label(o); },
        [this](SortOption o) { return draft_.sortOption == o; }, [](SortOption o, Changes& c) { c.sortOption = o; });
  }

  // The FlowLayout is parented to box, so box->layout() returns it for the chip fillers.
  QWidget* addFlow() {
    auto* box = new QWidget(this);
    new FlowLayout(box);
    bodyLayout()->addWidget(box);
    return box;
  }
  void label(const QString& text) { bodyLayout()->addWidget(new FilterFieldLabel(text, this)); }
  void section(const QString& text) { bodyLayout()->addWidget(new FilterSectionLabel(text, this)); }

  // The picker callback may run after the panel is gone, hence the guard. A cancelled pick (no
  // customer) changes nothing. Clearing sets clearCustomer rather than empty values.
  void addCustomerBox() {
    QPointer<LedgerFilterPanel> guard(this);
    customerBox_ = new CustomerBox(
        [this, guard] {
          showCustomerPickerSheet(this, customers_, [guard](const std::optional<Customer>& chosen) {
            if (!guard || !chosen) return;
            Changes c;
            c.customerId = chosen->id;
            c.customerName = chosen->name;
            guard->change(c);
          });
        },
        [this] {
          Changes c;
          c.clearCustomer = true;
          change(c);
        },
        this);
    bodyLayout()->addWidget(customerBox_);
  }

  // The fields start from the draft's bounds but are not tied to it afterwards. Only Apply reads
  // their text, and Clear empties them.
  void addBounds() {
    auto* bounds = new QWidget(this);
    auto* h = new QHBoxLayout(bounds);
    h->setContentsMargins(0, 0, 0, 0);
    min_ = new QLineEdit(draft_.minAmount ? formatBoundForEditing(*draft_.minAmount) : QString(), bounds);
    max_ = new QLineEdit(draft_.maxAmount ? formatBoundForEditing(*draft_.maxAmount) : QString(), bounds);
    min_->setObjectName(QStringLiteral("minAmount"));
    max_->setObjectName(QStringLiteral("maxAmount"));
    min_->setPlaceholderText(QStringLiteral("Min ₺"));
    max_->setPlaceholderText(QStringLiteral("Maks ₺"));
    min_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    max_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    h->addWidget(min_, 1);
    h->addWidget(new QLabel(QStringLiteral("—"), bounds));
    h->addWidget(max_, 1);
    bodyLayout()->addWidget(bounds);
    addAmountEcho(min_);
    addAmountEcho(max_);
    chainFilterBounds(min_, max_);
  }

  // The field shows the stored range only while the date filter is custom. Choosing a range
  // switches the filter to custom; clearing the field returns the filter to all and drops the
  // range.
  void addDateField() {
    range_ = new FilterDateRangeField(
        draft_.dateFilter == DateFilter::custom ? dayRangeField(draft_.customDateRange) : std::nullopt,
        [this](std::optional<DateRange> r) {
          Changes c;
          if (r) {
            c.dateFilter = DateFilter::custom;
            c.customDateRange = CustomerDayRange{r->start, r->end};
          } else {
            c.dateFilter = DateFilter::all;
            c.clearCustomDateRange = true;
          }
          change(c);
        },
        this);
    bodyLayout()->addWidget(range_);
  }

  // One chip per value; `selected` and `tap` decide what a tap means.
  template <typename Value>
  void fillChips(QWidget* box, const QList<Value>& values, std::function<QString(Value)> text,
                 std::function<bool(Value)> selected, std::function<void(Value, Changes&)> tap,
                 std::function<QColor(Value)> color = {}) {
    // Rebuilds the box from scratch. Each chip's tap fills a fresh Changes through tap and applies
    // it, so one tap means one copyWith and one full refresh. Chips use the brand teal unless
    // color is given.
    clearBox(box);
    for (Value v : values)
      box->layout()->addWidget(new FilterMultiSelectChip(text(v), color ? color(v) : QColor::fromRgb(kit::kBrandTeal), selected(v), [this, v, tap] {
        Changes c;
        tap(v, c);
        change(c);
      }, box));
  }

  // Adds a chip without clearing the box. refresh clears quick_ before refreshOwn calls this.
  void quickChip(QWidget* box, Glyph g, const QString& text, bool on, std::function<void(Changes&)> set) {
    box->layout()->addWidget(new FilterQuickChip(g, text, on, [this, set] {
      Changes c;
      set(c);
      change(c);
    }, box));
  }

  // The method chips (a second tap clears) and, when there is a box for them, the authors.
  void fillMethodsAndPerformers() {
    fillChips<PaymentMethod>(
        methods_, {PaymentMethod::cash, PaymentMethod::card, PaymentMethod::transfer, PaymentMethod::check},
        [](PaymentMethod m) { return zentrova::label(m); }, [this](PaymentMethod m) { return draft_.paymentMethod == m; },
        [this](PaymentMethod m, Changes& c) {
          if (draft_.paymentMethod == m) c.clearPaymentMethod = true;
          else c.paymentMethod = m;
        });
    // Authors are matched by their name string. The box exists only when performers was non-empty.
    if (performerBox_)
      fillChips<QString>(
          performerBox_, performers_, [](QString n) { return n; }, [this](QString n) { return draft_.performedBy == n; },
          [this](QString n, Changes& c) {
            if (draft_.performedBy == n) c.clearPerformedBy = true;
            else c.performedBy = n;
          });
  }

  // Only direct children are scheduled with deleteLater, because this runs inside a chip's own tap
  // handler by way of change() and refresh(). The old chips leave the layout once the event loop
  // deletes them.
  static void clearBox(QWidget* box) {
    for (QWidget* w : box->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) w->deleteLater();
  }

  // Every edit passes through here: the draft is replaced by its copy with c applied, and the
  // whole panel is redrawn.
  void change(const Changes& c) {
    draft_ = draft_.copyWith(c);
    refresh();
  }

  void connectFooter() {
    // Clear resets the draft to State::defaults() and empties both bound fields, but keeps the
    // panel open.
    clearButton()->setOnClick([this] {
      draft_ = State::defaults();
      min_->clear();
      max_->clear();
      refresh();
    });
    applyButton()->setOnClick([this] {
      // Text that does not parse counts as an empty bound.
      const std::optional<double> lo = parseDecimalInput(min_->text());
      const std::optional<double> hi = parseDecimalInput(max_->text());
      Changes c;
      c.minAmount = lo;
      c.maxAmount = hi;
      // Example: the draft has min 100 and max 500, and the user empties only min. With
      // keepEmptiedBound (collections), min stays 100. Without it (the feed), clearMinAmount drops
      // min. Emptying both fields sets clearAmount in the first case, and both single clears in
      // the second.
      c.clearAmount = sections_.keepEmptiedBound && !lo && !hi;
      c.clearMinAmount = !sections_.keepEmptiedBound && !lo;
      c.clearMaxAmount = !sections_.keepEmptiedBound && !hi;
      draft_ = draft_.copyWith(c);
      *result_ = draft_;
      // Closing with true carries a valid value, which openPanel's handler turns into the stored
      // result.
      closeSheet(this, true);
    });
  }

  // The working copy. Nothing reaches the caller until Apply writes it to result_.
  State draft_;
  std::shared_ptr<std::optional<State>> result_;
  Sections sections_;
  // The sections' boxes, in their order; `own_` and `performerBox_` only where shown.
  QWidget* quick_ = nullptr;
  QWidget* dates_ = nullptr;
  FilterDateRangeField* range_ = nullptr;
  QWidget* own_ = nullptr;
  QWidget* methods_ = nullptr;
  LiveAsync<CustomerList> customers_;
  CustomerBox* customerBox_ = nullptr;
  QLineEdit* min_ = nullptr;
  QLineEdit* max_ = nullptr;
  QStringList performers_;
  QWidget* performerBox_ = nullptr;
  QWidget* sorts_ = nullptr;
};

// Collections: no own section, the method before the customer, authors under "Personel", four
// sorts, and an emptied bound kept unless both are empty.
class CollectionFilterPanelContent : public LedgerFilterPanel<CollectionFilterState> {
 public:
  using LedgerFilterPanel::LedgerFilterPanel;

  void build() {
    buildSections({QStringLiteral("collectionFilterPanel"), QString(), QStringLiteral("Ödeme Tipi"), true,
                   QStringLiteral("Personel"),
                   {CollectionSortOption::newest, CollectionSortOption::oldest, CollectionSortOption::amountHigh,
                    CollectionSortOption::amountLow},
                   true});
  }

 protected:
  // Three date quick chips. Tapping the active one returns to all, tapping another sets that one,
  // and either tap clears a custom range.
  void refreshOwn() override {
    const std::pair<CollectionDateFilter, Glyph> quick[] = {{CollectionDateFilter::today, Glyph::Today},
                                                            {CollectionDateFilter::week, Glyph::DateRange},
                                                            {CollectionDateFilter::month, Glyph::CalendarMonth}};
    for (const auto& [filter, glyph] : quick) {
      const bool on = draft_.dateFilter == filter;
      quickChip(quick_, glyph, zentrova::label(filter), on, [on, f = filter](Changes& c) {
        c.dateFilter = on ? CollectionDateFilter::all : f;
        c.clearCustomDateRange = true;
      });
    }
  }
};

// The feed: a due-status section, the method after the bounds, a fifth sort by most overdue, and
// each emptied bound cleared.
class FeedFilterPanelContent : public LedgerFilterPanel<TransactionsFeedFilterState> {
 public:
  using LedgerFilterPanel::LedgerFilterPanel;

  void build() {
    buildSections({QStringLiteral("feedFilterPanel"), QStringLiteral("Vade Durumu"), QStringLiteral("Ödeme Türü"), false,
                   QStringLiteral("İşlemi Yapan"),
                   {TransactionSortOption::newest, TransactionSortOption::oldest, TransactionSortOption::amountHigh,
                    TransactionSortOption::amountLow, TransactionSortOption::mostOverdue},
                   false});
  }

 protected:
  void refreshOwn() override {
    const auto type = draft_.typeFilter;
    const auto due = draft_.dueStatus;
    // type and due are captured when the chips are built. Every change redraws the chips, so the
    // captured values match the draft at tap time. The type chips toggle between their type and
    // all.
    quickChip(quick_, Glyph::ArrowUpward, QStringLiteral("Borç"), type == TransactionTypeFilter::debt, [type](Changes& c) {
      c.typeFilter = type == TransactionTypeFilter::debt ? TransactionTypeFilter::all : TransactionTypeFilter::debt;
    });
    quickChip(quick_, Glyph::ArrowDownward, QStringLiteral("Tahsilat"), type == TransactionTypeFilter::payment,
              [type](Changes& c) {
                c.typeFilter =
                    type == TransactionTypeFilter::payment ? TransactionTypeFilter::all : TransactionTypeFilter::payment;
              });
    // The due quick chips toggle between their status and all. The due-status section below sets
    // any status directly.
    quickChip(quick_, Glyph::Timer, QStringLiteral("Vadesi Geçenler"), due == TransactionDueStatus::overdue,
              [due](Changes& c) {
                c.dueStatus = due == TransactionDueStatus::overdue ? TransactionDueStatus::all : TransactionDueStatus::overdue;
              });
    quickChip(quick_, Glyph::Today, QStringLiteral("Bugün Vadesi Dolacaklar"), due == TransactionDueStatus::dueToday,
              [due](Changes& c) {
                c.dueStatus =
                    due == TransactionDueStatus::dueToday ? TransactionDueStatus::all : TransactionDueStatus::dueToday;
              });
    fillChips<TransactionDueStatus>(
        own_,
        {TransactionDueStatus::all, TransactionDueStatus::notYetDue, TransactionDueStatus::dueToday,
         TransactionDueStatus::overdue, TransactionDueStatus::noDueDate},
        [](TransactionDueStatus s) { return zentrova::label(s); },
        [this](TransactionDueStatus s) { return draft_.dueStatus == s; },
        [](TransactionDueStatus s, Changes& c) { c.dueStatus = s; });
  }
};

template <typename Content, typename State>
RightFilterPanel* openPanel(QWidget* context, const State& current, const QStringList& performers,
                            LiveAsync<CustomerList> customers, std::function<void(std::optional<State>)> onResult) {
  // The result starts empty and is shared between the content and the close handler. The caller
  // gets the applied state for a valid close value, and nullopt otherwise.
  auto result = std::make_shared<std::optional<State>>();
  return openRightFilterPanel(
      context,
      [current, performers, customers, result] {
        auto* content = new Content(current, performers, customers, result);
        content->build();
        return content;
      },
      [result, onResult = std::move(onResult)](const QVariant& v) {
        if (onResult) onResult(v.isValid() ? *result : std::nullopt);
      });
}

}  // namespace

RightFilterPanel* showLedgerFilterPanel(QWidget* context, const CollectionFilterState& current,
                                            const QStringList& performers, LiveAsync<CustomerList> customers,
                                            std::function<void(std::optional<CollectionFilterState>)> onResult) {
  // The collections overload: the type of current picks the panel class.
  return openPanel<CollectionFilterPanelContent>(context, current, performers, std::move(customers), std::move(onResult));
}

RightFilterPanel* showLedgerFilterPanel(QWidget* context, const TransactionsFeedFilterState& current,
                                                  const QStringList& performers, LiveAsync<CustomerList> customers,
                                                  std::function<void(std::optional<TransactionsFeedFilterState>)> onResult) {
  // The feed overload, with the same flow as the collections one.
  return openPanel<FeedFilterPanelContent>(context, current, performers, std::move(customers), std::move(onResult));
}

}  // namespace zentrova
