/*
 * Checks the pure expense logic without widgets: how an ExpenseFilterState turns into chips,
 * counts and per-chip resets, how filterExpenses applies date windows, search, categories, amount
 * bounds and sort order against a fixed moment, how expenseFigures sums the month and all time,
 * and how typed amounts are checked and parsed. Every state is built by applying a Changes set to
 * ExpenseFilterState::defaults() through copyWith, so each case states only what differs from the
 * defaults. Results are compared as id lists in the order filterExpenses returns, so order counts
 * as much as membership.
 */
#include <gtest/gtest.h>

#include "core/text/number_input.h"
#include "features/expenses/application/expense_filter_state.h"
#include "features/expenses/application/expense_list_logic.h"

using namespace zentrova;

namespace {

using Changes = ExpenseFilterState::Changes;

// Lets a captureless lambda set just the fields a case needs; everything it leaves alone keeps its
// default through copyWith.
ExpenseFilterState with(void (*set)(Changes&)) {
  Changes c;
  set(c);
  return ExpenseFilterState::defaults().copyWith(c);
}

// Labels come in activeChips order, which the cases below expect to be date, categories, amount,
// sort.
QStringList chipLabels(const ExpenseFilterState& s) {
  QStringList out;
  for (const auto& chip : s.activeChips()) out << chip.label;
  return out;
}

// Payee and note default to absent rather than empty, so a case can tell the two apart.
Expense expense(const QString& id, double amount, ExpenseCategory category, const QDateTime& date,
                std::optional<QString> payee = std::nullopt, std::optional<QString> note = std::nullopt) {
  return Expense{id, amount, category, date, std::move(payee), std::move(note)};
}

// Keeps the order of the returned pointers, so these lists check sorting as well as which expenses
// pass.
QStringList ids(const std::vector<const Expense*>& shown) {
  QStringList out;
  for (const Expense* e : shown) out << e->id;
  return out;
}

// Each row gives the labels, activeCount and isEmpty expected together. A stored custom range
// counts only while dateFilter is custom. Several categories collapse into one counted chip. Min
// and max share one chip, with a blank side when one is missing, and a max of 250.6 is shown
// rounded to 251.
TEST(ExpenseFilterState, ChipsCountAndEmptiness) {
  struct Case {
    const char* name;
    ExpenseFilterState state;
    QStringList chips;
    int count;
    bool empty;
  };
  const std::vector<Case> cases{
      {"default", ExpenseFilterState::defaults(), {}, 0, true},
      {"custom range",
       with([](Changes& c) {
         c.dateFilter = ExpenseDateFilter::custom;
         c.customDateRange = ExpenseDayRange{QDate(2024, 3, 1), QDate(2024, 3, 31)};
       }),
       {"01.03.2024 - 31.03.2024"}, 1, false},
      {"custom without range", with([](Changes& c) { c.dateFilter = ExpenseDateFilter::custom; }),
       {"Özel Tarih Aralığı"}, 1, false},
      {"range alone is not a filter",
       with([](Changes& c) { c.customDateRange = ExpenseDayRange{QDate(2024, 3, 1), QDate(2024, 3, 2)}; }), {}, 0,
       true},
      {"one category", with([](Changes& c) { c.categories = std::set{ExpenseCategory::rent}; }), {"Kira"}, 1, false},
      {"three categories",
       with([](Changes& c) {
         c.categories = std::set{ExpenseCategory::rent, ExpenseCategory::tax, ExpenseCategory::other};
       }),
       {"3 kategori"}, 1, false},
      {"min and max count once",
       with([](Changes& c) {
         c.minAmount = 100;
         c.maxAmount = 250.6;
       }),
       {"Tutar: 100₺ - 251₺"}, 1, false},
      {"min alone", with([](Changes& c) { c.minAmount = 100; }), {"Tutar: 100₺ - ₺"}, 1, false},
      {"sort alone", with([](Changes& c) { c.sortOption = ExpenseSortOption::amountLow; }),
       {"Sıralama: En Düşük Tutar"}, 1, false},
      {"all four",
       with([](Changes& c) {
         c.dateFilter = ExpenseDateFilter::month;
         c.categories = std::set{ExpenseCategory::salary};
         c.maxAmount = 50;
         c.sortOption = ExpenseSortOption::oldest;
       }),
       {"Bu Ay", "Maaş", "Tutar: ₺ - 50₺", "Sıralama: En Eski"}, 4, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(chipLabels(c.state), c.chips) << c.name;
    EXPECT_EQ(c.state.activeCount(), c.count) << c.name;
    EXPECT_EQ(c.state.isEmpty(), c.empty) << c.name;
  }
}

TEST(ExpenseFilterState, ChipResetsDropOnlyTheirFilter) {
  Changes c;
  c.dateFilter = ExpenseDateFilter::custom;
  c.customDateRange = ExpenseDayRange{QDate(2024, 3, 1), QDate(2024, 3, 31)};
  c.categories = std::set{ExpenseCategory::rent};
  c.minAmount = 1;
  c.maxAmount = 2;
  c.sortOption = ExpenseSortOption::amountHigh;
  const ExpenseFilterState full = ExpenseFilterState::defaults().copyWith(c);
  const auto chips = full.activeChips();
  // Stops here if the count differs, since the indexing below assumes four chips in date,
  // categories, amount, sort order.
  ASSERT_EQ(chips.size(), 4);

  // Each reset returns the full state with only its own filter back at the default. The date chip
  // clears both dateFilter and the range, the amount chip clears both bounds, and the sort chip
  // returns to newest.
  const ExpenseFilterState noDate = chips[0].reset();
  EXPECT_EQ(noDate.dateFilter, ExpenseDateFilter::all);
  EXPECT_FALSE(noDate.customDateRange);
  EXPECT_EQ(noDate.categories, full.categories);
  const ExpenseFilterState noCategories = chips[1].reset();
  EXPECT_TRUE(noCategories.categories.empty());
  EXPECT_EQ(noCategories.customDateRange, full.customDateRange);
  const ExpenseFilterState noAmount = chips[2].reset();
  EXPECT_FALSE(noAmount.minAmount || noAmount.maxAmount);
  EXPECT_EQ(noAmount.sortOption, ExpenseSortOption::amountHigh);
  EXPECT_EQ(chips[3].reset().sortOption, ExpenseSortOption::newest);

  // A clear flag wins over a value given with it; a missing value keeps the field.
  Changes both;
  both.minAmount = 5;
  both.clearAmount = true;
  both.categories = std::set{ExpenseCategory::tax};
  both.clearCategories = true;
  // The clear flags are what empty amount and categories here, while sortOption, given no value,
  // stays amountHigh.
  const ExpenseFilterState cleared = full.copyWith(both);
  EXPECT_FALSE(cleared.minAmount || cleared.maxAmount);
  EXPECT_TRUE(cleared.categories.empty());
  EXPECT_EQ(cleared.sortOption, full.sortOption);
  // toString joins the enum type and the value with a dot.
  EXPECT_EQ(toString(ExpenseSortOption::amountHigh), "ExpenseSortOption.amountHigh");
  EXPECT_EQ(toString(ExpenseDateFilter::week), "ExpenseDateFilter.week");
}

// Sunday 17 March 2024, 15:00.
const QDateTime kSunday(QDate(2024, 3, 17), QTime(15, 0));

// All cases run with kSunday as now and oldest first. today keeps everything from that day's
// midnight on, future entries included. week starts at Monday's midnight, so one second before it
// is out. month is closed at both ends, so the next month's first day is out. A custom range takes
// the whole end day. custom with no range filters nothing.
TEST(FilterExpenses, DateWindows) {
  const ExpenseList list{
      expense("tomorrow", 1, ExpenseCategory::other, QDateTime(QDate(2024, 3, 18), QTime(9, 0))),
      expense("today-midnight", 1, ExpenseCategory::other, QDateTime(QDate(2024, 3, 17), QTime(0, 0))),
      expense("monday", 1, ExpenseCategory::other, QDateTime(QDate(2024, 3, 11), QTime(0, 0))),
      expense("last-sunday", 1, ExpenseCategory::other, QDateTime(QDate(2024, 3, 10), QTime(23, 59, 59))),
      expense("march-12-late", 1, ExpenseCategory::other, QDateTime(QDate(2024, 3, 12), QTime(23, 59))),
      expense("march-13", 1, ExpenseCategory::other, QDateTime(QDate(2024, 3, 13), QTime(0, 0))),
      expense("march-10", 1, ExpenseCategory::other, QDateTime(QDate(2024, 3, 10), QTime(0, 0))),
      expense("february", 1, ExpenseCategory::other, QDateTime(QDate(2024, 2, 29), QTime(12, 0))),
      expense("next-april", 1, ExpenseCategory::other, QDateTime(QDate(2024, 4, 1), QTime(0, 0))),
  };
  // Oldest first, so each expected list reads in date order.
  auto only = [](ExpenseDateFilter f, std::optional<ExpenseDayRange> range = std::nullopt) {
    Changes c;
    c.dateFilter = f;
    c.customDateRange = range;
    c.sortOption = ExpenseSortOption::oldest;
    return ExpenseFilterState::defaults().copyWith(c);
  };
  struct Case {
    ExpenseFilterState filter;
    QStringList shown;
  };
  const std::vector<Case> cases{
      {only(ExpenseDateFilter::today), {"today-midnight", "tomorrow", "next-april"}},
      {only(ExpenseDateFilter::week),
       {"monday", "march-12-late", "march-13", "today-midnight", "tomorrow", "next-april"}},
      {only(ExpenseDateFilter::month),
       {"march-10", "last-sunday", "monday", "march-12-late", "march-13", "today-midnight", "tomorrow"}},
      {only(ExpenseDateFilter::custom, ExpenseDayRange{QDate(2024, 3, 10), QDate(2024, 3, 12)}),
       {"march-10", "last-sunday", "monday", "march-12-late"}},
      {only(ExpenseDateFilter::custom), QStringList{"february", "march-10", "last-sunday", "monday", "march-12-late",
                                                     "march-13", "today-midnight", "tomorrow", "next-april"}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ids(filterExpenses(list, c.filter, {}, kSunday)), c.shown) << toString(c.filter.dateFilter).toStdString();
}

TEST(FilterExpenses, SearchCategoriesAmountsAndOrder) {
  const QDateTime d(QDate(2024, 3, 1), QTime(10, 0));
  const ExpenseList list{
      expense("rent", 1500, ExpenseCategory::rent, d, QString("Ahmet Bey")),
      expense("rent-note", 900, ExpenseCategory::other, d.addDays(1), std::nullopt, QString("dükkan-kirası")),
      expense("spaced", 100, ExpenseCategory::utilities, d.addDays(2), QString("Ofis kira ödemesi")),
      expense("hundred", 100, ExpenseCategory::supplies, d.addDays(3), QString("")),
      expense("literal", 99.5, ExpenseCategory::other, d.addDays(4), QString("a.b*c")),
  };
  auto search = [&](const QString& q, const ExpenseFilterState& f = ExpenseFilterState::defaults()) {
    return ids(filterExpenses(list, f, q, kSunday));
  };
  // The rent expense's payee lacks the word, so its match comes from another field. Default
  // newest-first order puts the latest day first.
  EXPECT_EQ(search("kira"), (QStringList{"spaced", "rent-note", "rent"}));
  // The query is not trimmed: with its leading space it only matches where a space comes before
  // the word.
  EXPECT_EQ(search(" kira"), (QStringList{"spaced"}));
  EXPECT_EQ(search("KİRA"), (QStringList{"spaced", "rent-note", "rent"})) << "İ folds to i";
  // Dot and star are matched as plain characters, not as a pattern, so .* finds nothing.
  EXPECT_EQ(search("a.b*c"), (QStringList{"literal"}));
  EXPECT_EQ(search(".*"), QStringList{});
  // hundred has an empty payee and no note, so this match comes from its other fields.
  EXPECT_EQ(search("tedarik"), (QStringList{"hundred"}));

  // Both bounds are inclusive: a min and max of 100 keep exactly the two 100 expenses, newest
  // first.
  Changes exact;
  exact.minAmount = 100;
  exact.maxAmount = 100;
  EXPECT_EQ(search({}, ExpenseFilterState::defaults().copyWith(exact)), (QStringList{"hundred", "spaced"}));

  Changes high;
  high.sortOption = ExpenseSortOption::amountHigh;
  high.categories = std::set{ExpenseCategory::rent, ExpenseCategory::other};
  EXPECT_EQ(search({}, ExpenseFilterState::defaults().copyWith(high)), (QStringList{"rent", "rent-note", "literal"}));
  // The two equal 100 amounts come back with spaced, the older one and the first in the list,
  // ahead of hundred.
  Changes low;
  low.sortOption = ExpenseSortOption::amountLow;
  EXPECT_EQ(search({}, ExpenseFilterState::defaults().copyWith(low)),
            (QStringList{"literal", "spaced", "hundred", "rent-note", "rent"}));
}

// The month runs from the first day's midnight to the last day's 23:59. a and b give 150.25 over
// 2. c, one minute before the month, and d, a year earlier, join only the all-time 167.25 over 4.
// An empty list equals a default ExpenseFigures.
TEST(ExpenseFigures, MonthAndAllTime) {
  EXPECT_EQ(expenseFigures(ExpenseList{}, kSunday), ExpenseFigures{});
  const ExpenseList list{
      expense("a", 100, ExpenseCategory::rent, QDateTime(QDate(2024, 3, 1), QTime(0, 0))),
      expense("b", 50.25, ExpenseCategory::rent, QDateTime(QDate(2024, 3, 31), QTime(23, 59))),
      expense("c", 10, ExpenseCategory::rent, QDateTime(QDate(2024, 2, 29), QTime(23, 59))),
      expense("d", 7, ExpenseCategory::rent, QDateTime(QDate(2023, 3, 15), QTime(12, 0))),
  };
  EXPECT_EQ(expenseFigures(list, kSunday), (ExpenseFigures{150.25, 2, 167.25, 4}));
}

// Zero, negatives, words, nan, inf and hex all give the same invalid message and no value.
TEST(ExpenseAmountCheck, TypedAmounts) {
  for (const char* bad : {"0", "-5", "abc", "nan", "inf", "0x10"}) {
    const ExpenseAmountCheck c = checkExpenseAmount(QString::fromUtf8(bad));
    EXPECT_FALSE(c.value) << bad;
    EXPECT_EQ(c.error, "Geçersiz tutar") << bad;
  }
  // Money is typed in digits: an exponent is told the form, not read as ₺1.000.
  for (const char* exponent : {"1e3", "1e999", "1e13"}) {
    const ExpenseAmountCheck c = checkExpenseAmount(QString::fromUtf8(exponent));
    EXPECT_FALSE(c.value) << exponent;
    EXPECT_EQ(c.error, kNumberFormMessage) << exponent;
  }
  // Blank or whitespace-only text asks for an amount instead of calling it invalid.
  for (const char* blank : {"", "   ", "\t"}) EXPECT_EQ(checkExpenseAmount(QString::fromUtf8(blank)).error, "Tutar gerekli");
  // Dot groups thousands and comma marks decimals, so a dot before only two digits is not a valid
  // group and gets the form message.
  EXPECT_EQ(checkExpenseAmount("1.25").error, "1.250 ya da 1.234,56 biçiminde yazın");
  EXPECT_EQ(checkExpenseAmount("1.500,50").value, 1500.5);
  EXPECT_EQ(checkExpenseAmount("12,5").value, 12.5);
  EXPECT_EQ(checkExpenseAmount(" 150 ").value, 150.0);
  // More than two decimals is told as every amount field tells it.
  for (const char* fine : {"12,345", "0,001", "1.250,125"}) {
    const ExpenseAmountCheck c = checkExpenseAmount(QString::fromUtf8(fine));
    EXPECT_FALSE(c.value) << fine;
    EXPECT_EQ(c.error, "Tutara en fazla 2 ondalık yazın") << fine;
  }

  // Empty when the text does not parse: comma decimals are taken with or without dot grouping, but
  // a lone dot decimal, words and empty text are refused.
  EXPECT_EQ(parseFilterAmount("1500,50"), 1500.5);
  EXPECT_EQ(parseFilterAmount("1.500,50"), 1500.5);
  EXPECT_FALSE(parseFilterAmount("1.5"));
  EXPECT_FALSE(parseFilterAmount("on"));
  EXPECT_FALSE(parseFilterAmount(""));

  // Whole days from kSunday's date: the first is 3650 days back, the last is the next day.
  const auto [first, last] = expenseDatePickerBounds(kSunday);
  EXPECT_EQ(first, QDate(2024, 3, 17).addDays(-3650));
  EXPECT_EQ(last, QDate(2024, 3, 18));
}

}  // namespace
