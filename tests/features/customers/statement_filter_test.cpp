/*
 * Pins the statement's date, type and search filters and the ledger cart to fixed entries and a
 * fixed now, with no store or widgets involved. The entry helper builds bare transactions, and ids
 * turns filtered pointers back into ids in the order returned, so expectations check order as well
 * as membership. Each table-driven test passes every case through one call: matchesStatementDate
 * for a single entry, filterStatement for the whole list with hidden ids, hasActiveFilter for the
 * filter alone. The cart test chains its calls on one cart, so each expectation rests on the steps
 * before it.
 */
#include "features/customers/application/statement_filter.h"

#include <gtest/gtest.h>

#include "features/customers/application/ledger_cart.h"

namespace zentrova {
namespace {

// Sets only id, type, date, amount, note and due date; every other field keeps its default, and
// the amount defaults to 100.
LedgerTransaction entry(const QString& id, TransactionType type, const QDateTime& date, double amount = 100,
                        std::optional<QString> note = std::nullopt, std::optional<QDateTime> due = std::nullopt) {
  LedgerTransaction e;
  e.id = id;
  e.type = type;
  e.date = date;
  e.amount = amount;
  e.note = std::move(note);
  e.dueDate = due;
  return e;
}

// Wednesday 11 March 2026, 15:00.
const QDateTime kNow(QDate(2026, 3, 11), QTime(15, 0));

std::vector<QString> ids(const std::vector<const LedgerTransaction*>& shown) {
  std::vector<QString> out;
  for (const auto* e : shown) out.push_back(e->id);
  return out;
}

// With now at Wednesday 11 March 15:00, today starts at 00:00 on the 11th, the week on Monday the
// 9th (Sunday 23:59 fails) and the month on 1 March of the same year, so last year's March fails.
// A date in April still passes the week filter: in these cases only the week's start bounds it.
TEST(StatementFilterTest, DateFiltersOnTheirEdges) {
  const auto debt = TransactionType::debt;
  struct Case {
    const char* what;
    LedgerTransaction e;
    StatementDateFilter filter;
    std::optional<StatementDayRange> range;
    bool passes;
  };
  // A custom range takes whole days at both ends: 3 March 23:59 passes, 4 March 00:00 does not,
  // and custom with no range lets a 2020 entry through.
  const StatementDayRange march1to3{QDate(2026, 3, 1), QDate(2026, 3, 3)};
  // Overdue takes a debt due at or before today's start: due at 00:00 today passes, tomorrow does
  // not, and a collection or a debt with no due date is not overdue, however old.
  const Case cases[] = {
      {"today early", entry("a", debt, QDateTime(QDate(2026, 3, 11), QTime(0, 0))), StatementDateFilter::today, {}, true},
      {"yesterday late", entry("a", debt, QDateTime(QDate(2026, 3, 10), QTime(23, 59))), StatementDateFilter::today, {}, false},
      {"Monday 00:00", entry("a", debt, QDateTime(QDate(2026, 3, 9), QTime(0, 0))), StatementDateFilter::week, {}, true},
      {"Sunday 23:59", entry("a", debt, QDateTime(QDate(2026, 3, 8), QTime(23, 59))), StatementDateFilter::week, {}, false},
      {"next month, week", entry("a", debt, QDateTime(QDate(2026, 4, 2), QTime(9, 0))), StatementDateFilter::week, {}, true},
      {"month start", entry("a", debt, QDateTime(QDate(2026, 3, 1), QTime(0, 0))), StatementDateFilter::month, {}, true},
      {"last year's March", entry("a", debt, QDateTime(QDate(2025, 3, 11), QTime(9, 0))), StatementDateFilter::month, {}, false},
      {"range end 23:59", entry("a", debt, QDateTime(QDate(2026, 3, 3), QTime(23, 59))), StatementDateFilter::custom, march1to3, true},
      {"after range 00:00", entry("a", debt, QDateTime(QDate(2026, 3, 4), QTime(0, 0))), StatementDateFilter::custom, march1to3, false},
      {"range start", entry("a", debt, QDateTime(QDate(2026, 3, 1), QTime(0, 0))), StatementDateFilter::custom, march1to3, true},
      {"custom without range", entry("a", debt, QDateTime(QDate(2020, 1, 1), QTime(0, 0))), StatementDateFilter::custom, {}, true},
      {"due today 00:00", entry("a", debt, kNow.addDays(-30), 100, {}, QDateTime(QDate(2026, 3, 11), QTime(0, 0))),
       StatementDateFilter::overdue, {}, true},
      {"due tomorrow", entry("a", debt, kNow.addDays(-30), 100, {}, QDateTime(QDate(2026, 3, 12), QTime(0, 0))),
       StatementDateFilter::overdue, {}, false},
      {"collection with old due date", entry("a", TransactionType::payment, kNow, 100, {}, QDateTime(QDate(2020, 1, 1), QTime(0, 0))),
       StatementDateFilter::overdue, {}, false},
      {"debt without due date", entry("a", debt, kNow.addDays(-400)), StatementDateFilter::overdue, {}, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(matchesStatementDate(c.e, c.filter, c.range, kNow), c.passes) << c.what;
}

// The search is trimmed and case-folded and matches the type's words (ödeme for payments, borç and
// veresiye for debts), the note, and the amount in currency form, so 1250.5 is found as 1.250,50
// but not as a bare 1250. Hidden ids drop d1 before the debt filter leaves d2.
TEST(StatementFilterTest, TypeSearchAndHiddenCombineInTheListsOrder) {
  // d1 and p2 share 1250.5, so one amount search must return a debt and a payment, in list order.
  const LedgerTransactionList list{
      entry("d1", TransactionType::debt, kNow, 1250.5, QStringLiteral("Çimento 10 torba")),
      entry("p1", TransactionType::payment, kNow.addDays(-1), 80, QStringLiteral("Elden")),
      entry("d2", TransactionType::debt, kNow.addDays(-2), 99.9),
      entry("p2", TransactionType::payment, kNow.addDays(-3), 1250.5),
  };
  struct Case {
    StatementTypeFilter type;
    QString search;
    QSet<QString> hidden;
    std::vector<QString> shown;
  };
  const Case cases[] = {
      {StatementTypeFilter::all, "", {}, {"d1", "p1", "d2", "p2"}},
      {StatementTypeFilter::debt, "", {}, {"d1", "d2"}},
      {StatementTypeFilter::payment, "", {}, {"p1", "p2"}},
      {StatementTypeFilter::all, "  ödeme ", {}, {"p1", "p2"}},
      {StatementTypeFilter::all, "BORÇ", {}, {"d1", "d2"}},
      {StatementTypeFilter::all, "veresiye", {}, {"d1", "d2"}},
      // The amount is searched as the currency form writes it.
      {StatementTypeFilter::all, "1.250,50", {}, {"d1", "p2"}},
      {StatementTypeFilter::all, "1250", {}, {}},
      {StatementTypeFilter::all, "99,9", {}, {"d2"}},
      {StatementTypeFilter::all, "ÇİMENTO", {}, {"d1"}},  // "İ" folds to "i"
      {StatementTypeFilter::all, "çimento", {}, {"d1"}},
      {StatementTypeFilter::debt, "", {"d1"}, {"d2"}},
  };
  for (const Case& c : cases) {
    StatementFilter f;
    f.type = c.type;
    f.search = c.search;
    EXPECT_EQ(ids(filterStatement(list, f, c.hidden, kNow)), c.shown) << c.search.toStdString();
  }
}

// Blank search text does not count as active once trimmed, while a non-default date counts on its
// own.
TEST(StatementFilterTest, ActiveFilter) {
  StatementFilter f;
  EXPECT_FALSE(f.hasActiveFilter());
  f.search = "   ";
  EXPECT_FALSE(f.hasActiveFilter()) << "blanks are no search";
  f.search = " a";
  EXPECT_TRUE(f.hasActiveFilter());
  f = {};
  f.date = StatementDateFilter::overdue;
  EXPECT_TRUE(f.hasActiveFilter());
}

Product product(const QString& id, double price, std::optional<double> vat = std::nullopt) {
  Product p;
  p.id = id;
  p.name = "Ürün " + id;
  p.price = price;
  p.vatRate = vat;
  return p;
}

// add merges by product id and keeps the first price: a at 10 then at 99 gives one line of 2 at
// 10. mergeScanned raises b to 1.5, merges c's 2.5 and 1 into 3.5 and adds no line for d's zero.
TEST(LedgerCartTest, StepsMergesAndRates) {
  LedgerCart cart;
  cart.add(product("a", 10, 8));
  cart.add(product("b", 2.5));
  cart.add(product("a", 99));  // the same product: +1 at the price it came in with
  ASSERT_EQ(cart.lines.size(), 2u);
  EXPECT_EQ(cart.lines[0].quantity, 2);
  EXPECT_EQ(cart.lines[0].unitPrice, 10);

  cart.mergeScanned({{product("b", 2.5), 0.5}, {product("c", 4, 1), 2.5}, {product("c", 4, 1), 1}, {product("d", 1), 0}});
  ASSERT_EQ(cart.lines.size(), 3u) << "a zero quantity adds nothing";
  EXPECT_EQ(cart.lines[1].quantity, 1.5);
  EXPECT_EQ(cart.lines[2].quantity, 3.5);
  // 20 + 3.75 + 14 is 2 × 10, 1.5 × 2.5 and 3.5 × 4, each line at its unit price.
  EXPECT_DOUBLE_EQ(cart.total(), 20 + 3.75 + 14);

  // 1.5 → 0.5 → gone.
  cart.step(1, -1);
  EXPECT_EQ(cart.lines[1].quantity, 0.5);
  // 0.5 minus one would go below zero, so the line goes and c moves up to index 1.
  cart.step(1, -1);
  ASSERT_EQ(cart.lines.size(), 2u);
  EXPECT_EQ(cart.lines[1].productId, "c");
  // Index 7 is past both lines: step and remove leave the cart as it is.
  cart.step(7, -1);  // out of range: nothing
  cart.remove(7);
  EXPECT_EQ(cart.lines.size(), 2u);

  // Its own rate, else the default of the moment.
  const auto items = cart.items(18);
  // a keeps its own 8 and c its 1, so the default of 18 passed here is used by neither.
  ASSERT_EQ(items.size(), 2);
  EXPECT_EQ(items[0].vatRate, 8);
  EXPECT_EQ(items[1].vatRate, 1);
  LedgerCart plain;
  plain.add(product("x", 5));
  // A line with no rate of its own takes whatever default is passed: the fallback constant gives
  // 20, and 10 gives 10.
  EXPECT_EQ(plain.items(kFallbackVatRate)[0].vatRate, 20);
  EXPECT_EQ(plain.items(10)[0].vatRate, 10);

  // A stored line keeps its price and rate.
  TransactionItem stored{"s", "Eski", 2, "kg", 7.5, 8};
  // A cart rebuilt from a stored item keeps its 7.5 price and 8 rate; adding the same product at
  // 100 with rate 20 only raises the quantity from 2 to 3.
  LedgerCart edited = LedgerCart::fromItems({stored});
  edited.add(product("s", 100, 20));
  EXPECT_EQ(edited.items(20)[0], (TransactionItem{"s", "Eski", 3, "kg", 7.5, 8}));
}

}  // namespace
}  // namespace zentrova
