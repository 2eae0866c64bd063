/*
 * Builds the expense list's filter panel and opens it as a right-side panel.
 * `ExpenseFilterContent` edits a private draft copy of the initial state. Every chip or range
 * change goes through `change()`, which replaces the draft by `copyWith` and calls `refresh()`;
 * `refresh()` reselects every chip, sets the range field and updates the active-count badge. The
 * amount fields stay plain text until `apply()`, which parses them into the draft, stores the
 * result in the shared slot and closes the panel with a value. `showExpenseFilterPanel` owns that
 * slot and passes it to `done` only for a close that carries a value.
 */
#include "features/expenses/presentation/widgets/expense_filter_panel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <memory>
#include <vector>

#include "core/kit/amount_echo.h"
#include "core/text/quantity_format.h"
#include "core/lists/filter_panel_widgets.h"
#include "core/kit/flow_layout.h"
#include "core/kit/kit_style.h"
#include "core/overlays/overlay_route.h"
#include "features/expenses/application/expense_list_logic.h"

namespace zentrova {

namespace {

// The accent colour given to every multi-select chip in the panel.
const QColor kFilterAccent = QColor(0x0F, 0x76, 0x6E);

// A missing bound gives empty text, so the field shows its placeholder instead of a number.
QString boundText(const std::optional<double>& bound) { return bound ? formatBoundForEditing(*bound) : QString(); }

class ExpenseFilterContent : public QWidget {
 public:
  ExpenseFilterContent(const ExpenseFilterState& initial, std::shared_ptr<std::optional<ExpenseFilterState>> result)
      : draft_(initial), result_(std::move(result)) {
    setObjectName(QStringLiteral("expenseFilterPanel"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setSpacing(10);
    chrome_ = new FilterPanelChrome(QStringLiteral("Filtrele"), body, draft_.activeCount(), [this] { clear(); },
                                    [this] { apply(); }, this);
    outer->addWidget(chrome_);

    column->addWidget(new FilterSectionLabel(QStringLiteral("Hızlı Filtreler"), chrome_->body()));
    auto* quick = flowBox(column);
    // The quick row offers only today, week and month; these filters also appear among the date
    // chips below and stay in step with them through `refresh()`.
    const std::pair<ExpenseDateFilter, Glyph> quickChips[] = {{ExpenseDateFilter::today, Glyph::Today},
                                                             {ExpenseDateFilter::week, Glyph::DateRange},
                                                             {ExpenseDateFilter::month, Glyph::CalendarMonth}};
    for (auto [value, glyph] : quickChips) {
      auto* chip = new FilterQuickChip(glyph, label(value), false, [this, value] { toggleQuick(value); }, quick);
      quick->layout()->addWidget(chip);
      quickChips_.push_back({value, chip});
    }

    column->addWidget(new FilterSectionLabel(QStringLiteral("Temel Filtreler"), chrome_->body()));
    column->addWidget(new FilterFieldLabel(QStringLiteral("Tarih"), chrome_->body()));
    auto* dates = flowBox(column);
    for (ExpenseDateFilter value : kExpenseDateFilters) {
      // The custom filter has no chip. It is set only by the range field, through `setRange`.
      if (value == ExpenseDateFilter::custom) continue;
      auto* chip = new FilterMultiSelectChip(label(value), kFilterAccent, false, [this, value] { setDate(value); }, dates);
      dates->layout()->addWidget(chip);
      dateChips_.push_back({value, chip});
    }
    rangeField_ = new FilterDateRangeField(std::nullopt, [this](std::optional<DateRange> range) { setRange(range); },
                                           chrome_->body());
    rangeField_->setObjectName(QStringLiteral("customRangeField"));
    column->addWidget(rangeField_);

    column->addWidget(new FilterFieldLabel(QStringLiteral("Kategori"), chrome_->body()));
    auto* categories = flowBox(column);
    for (ExpenseCategory value : kExpenseCategories) {
      auto* chip =
          new FilterMultiSelectChip(label(value), kFilterAccent, false, [this, value] { toggleCategory(value); }, categories);
      categories->layout()->addWidget(chip);
      categoryChips_.push_back({value, chip});
    }

    column->addWidget(new FilterFieldLabel(QStringLiteral("Tutar Aralığı"), chrome_->body()));
    auto* amounts = new QHBoxLayout;
    amounts->setSpacing(8);
    min_ = amountField(QStringLiteral("Min ₺"), QStringLiteral("minAmountField"), boundText(draft_.minAmount));
    max_ = amountField(QStringLiteral("Maks ₺"), QStringLiteral("maxAmountField"), boundText(draft_.maxAmount));
    amounts->addWidget(min_, 1);
    amounts->addWidget(new QLabel(QStringLiteral("—"), chrome_->body()));
    amounts->addWidget(max_, 1);
    column->addLayout(amounts);
    addAmountEcho(min_);
    addAmountEcho(max_);
    chainFilterBounds(min_, max_);

    column->addWidget(new FilterFieldLabel(QStringLiteral("Sıralama"), chrome_->body()));
    auto* sorts = flowBox(column);
    for (ExpenseSortOption value : kExpenseSortOptions) {
      auto* chip = new FilterMultiSelectChip(label(value), kFilterAccent, false, [this, value] { setSort(value); }, sorts);
      sorts->layout()->addWidget(chip);
      sortChips_.push_back({value, chip});
    }
    column->addStretch(1);
    // Every chip is built unselected. This single call sets all selections and the range field
    // from the initial draft.
    refresh();
  }

  FilterPanelChrome* chrome() const { return chrome_; }

 private:
  QWidget* flowBox(QVBoxLayout* column) {
    auto* box = new QWidget(chrome_->body());
    new FlowLayout(box, 8, 8);
    column->addWidget(box);
    return box;
  }

  QLineEdit* amountField(const QString& hint, const QString& name, const QString& text) {
    auto* field = new QLineEdit(text, chrome_->body());
    field->setObjectName(name);
    field->setPlaceholderText(hint);
    field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    field->setFont(kit::fontPx(font(), 13));
    return field;
  }

  void change(const ExpenseFilterState& next) {
    draft_ = next;
    refresh();
  }

  void toggleQuick(ExpenseDateFilter value) {
    ExpenseFilterState::Changes c;
    // Tapping the active quick filter turns it off. With month active, a month tap gives all and a
    // week tap gives week. Each case drops any custom range.
    c.dateFilter = draft_.dateFilter == value ? ExpenseDateFilter::all : value;
    c.clearCustomDateRange = true;
    change(draft_.copyWith(c));
  }
  void setDate(ExpenseDateFilter value) {
    ExpenseFilterState::Changes c;
    c.dateFilter = value;
    c.clearCustomDateRange = true;
    change(draft_.copyWith(c));
  }
  void setRange(std::optional<DateRange> range) {
    ExpenseFilterState::Changes c;
    // Picking a range switches the date filter to custom. Clearing the field goes back to all and
    // removes the range.
    if (range) {
      c.dateFilter = ExpenseDateFilter::custom;
      c.customDateRange = ExpenseDayRange{range->start, range->end};
    } else {
      c.dateFilter = ExpenseDateFilter::all;
      c.clearCustomDateRange = true;
    }
    change(draft_.copyWith(c));
  }
  void toggleCategory(ExpenseCategory value) {
    std::set<ExpenseCategory> next = draft_.categories;
    // `erase` returns 0 when the category was absent, so the same line removes a selected category
    // or adds an unselected one.
    if (!next.erase(value)) next.insert(value);
    ExpenseFilterState::Changes c;
    // Removing the last category, for example {rent} minus rent, is sent as `clearCategories`
    // instead of an empty set.
    if (next.empty()) c.clearCategories = true;
    else c.categories = next;
    change(draft_.copyWith(c));
  }
  void setSort(ExpenseSortOption value) {
    ExpenseFilterState::Changes c;
    c.sortOption = value;
    change(draft_.copyWith(c));
  }

  // The amount fields are cleared by hand because they are not part of the draft until `apply()`.
  // Clearing leaves the panel open.
  void clear() {
    draft_ = ExpenseFilterState::defaults();
    min_->clear();
    max_->clear();
    refresh();
  }

  void apply() {
    ExpenseFilterState applied = draft_;
    // The amount bounds are read only here, and they replace whatever bounds the draft carried
    // from `initial`.
    applied.minAmount = parseFilterAmount(min_->text());
    applied.maxAmount = parseFilterAmount(max_->text());
    *result_ = applied;
    // Closing with `true` makes `closedWith` valid in the close callback; this is how that
    // callback tells an apply from a dismissal.
    closeSheet(this, true);
  }

  void refresh() {
    for (auto& [v, chip] : quickChips_) chip->setSelected(draft_.dateFilter == v);
    for (auto& [v, chip] : dateChips_) chip->setSelected(draft_.dateFilter == v);
    for (auto& [v, chip] : categoryChips_) chip->setSelected(draft_.categories.count(v) > 0);
    for (auto& [v, chip] : sortChips_) chip->setSelected(draft_.sortOption == v);
    // The range field shows a range only when the filter is custom and a range is set; otherwise
    // it is emptied.
    if (draft_.dateFilter == ExpenseDateFilter::custom && draft_.customDateRange)
      rangeField_->setRange(DateRange{draft_.customDateRange->start, draft_.customDateRange->end});
    else
      rangeField_->setRange(std::nullopt);
    chrome_->setActiveCount(draft_.activeCount());
  }

  ExpenseFilterState draft_;
  std::shared_ptr<std::optional<ExpenseFilterState>> result_;
  FilterPanelChrome* chrome_ = nullptr;
  std::vector<std::pair<ExpenseDateFilter, FilterQuickChip*>> quickChips_;
  std::vector<std::pair<ExpenseDateFilter, FilterMultiSelectChip*>> dateChips_;
  std::vector<std::pair<ExpenseCategory, FilterMultiSelectChip*>> categoryChips_;
  std::vector<std::pair<ExpenseSortOption, FilterMultiSelectChip*>> sortChips_;
  FilterDateRangeField* rangeField_ = nullptr;
  QLineEdit* min_ = nullptr;
  QLineEdit* max_ = nullptr;
};

}  // namespace

RightFilterPanel* showExpenseFilterPanel(QWidget* context, const ExpenseFilterState& initial,
                                         std::function<void(std::optional<ExpenseFilterState>)> done) {
  // The content writes this slot and the close callback reads it. Shared ownership keeps the slot
  // alive after the content widget is gone.
  auto result = std::make_shared<std::optional<ExpenseFilterState>>();
  return openRightFilterPanel(
      context, [initial, result]() -> QWidget* { return new ExpenseFilterContent(initial, result); },
      [result, done = std::move(done)](const QVariant& closedWith) {
        if (!done) return;
        // Any close without a value reports none, even if the slot was written earlier.
        const std::optional<ExpenseFilterState> applied = closedWith.isValid() ? *result : std::nullopt;
        // An empty `done` returns above. A set one runs through `kit::invokeSafely` with a label
        // naming this panel.
        kit::invokeSafely([&] { done(applied); }, "expense filter panel closed");
      });
}

}  // namespace zentrova
