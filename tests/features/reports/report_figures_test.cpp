/*
 * Tests computeReportFigures and its chart helpers against data from small builders for ledger
 * entries, sales, expenses, products and customers. Every period is resolved against the fixed
 * kNow. The tests cover period and comparison bounds, trends, sales with cancellations and
 * returns, product ranking and profit, stock bands, the running net change across daylight-saving
 * changes, equality of cached and fresh results, the net-change axes and the tooltip lookup.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

#include "core/text/formatters.h"
#include "features/reports/application/report_figures.h"
#include "test_support.h"

using namespace zentrova;

namespace {

// Defaults to midnight in 2026.
QDateTime at(int month, int day, int hour = 0, int minute = 0, int year = 2026) {
  return QDateTime(QDate(year, month, day), QTime(hour, minute));
}
const QDateTime kNow = at(3, 10, 12);  // 10 March 2026 (not a leap year), 12:00

// The id is the epoch milliseconds followed by the amount, so two entries with the same date and
// amount get the same id.
LedgerTransaction entry(TransactionType type, double amount, const QDateTime& date, const QString& customer = "c1",
                        QList<TransactionItem> items = {}) {
  LedgerTransaction t;
  t.id = QString::number(date.toMSecsSinceEpoch()) + QString::number(amount);
  t.customerId = customer;
  t.type = type;
  t.amount = amount;
  t.date = date;
  t.items = std::move(items);
  return t;
}
LedgerTransaction debt(double amount, const QDateTime& date, const QString& customer = "c1") {
  return entry(TransactionType::debt, amount, date, customer);
}
// With no method, the collection is expected to count as cash in the payment breakdown.
LedgerTransaction payment(double amount, const QDateTime& date, std::optional<PaymentMethod> method = std::nullopt) {
  auto t = entry(TransactionType::payment, amount, date);
  t.paymentMethod = method;
  return t;
}
// The name defaults to the id and the unit is always "adet". An empty id with a name stands for a
// line without a product.
TransactionItem item(const QString& id, double qty, double price, const QString& name = {}) {
  return TransactionItem{id, name.isEmpty() ? id : name, qty, "adet", price, 0};
}
// A cancelled sale is marked as cancelled at its own date.
Sale sale(double amount, const QDateTime& date, QList<TransactionItem> items = {}, bool cancelled = false,
          PaymentMethod method = PaymentMethod::cash) {
  Sale s;
  s.id = QString::number(date.toMSecsSinceEpoch());
  s.amount = amount;
  s.date = date;
  s.items = std::move(items);
  s.paymentMethod = method;
  if (cancelled) s.cancelledAt = date;
  return s;
}
Expense expense(double amount, const QDateTime& date) {
  Expense e;
  e.amount = amount;
  e.date = date;
  return e;
}
// Every product gets category "Gıda" and a name equal to its id. A missing cost keeps it out of
// the profit list.
Product product(const QString& id, double stock, std::optional<double> cost = std::nullopt, double price = 10,
                bool service = false) {
  Product p;
  p.id = id;
  p.name = id;
  p.stock = stock;
  p.costPrice = cost;
  p.price = price;
  p.isService = service;
  p.category = "Gıda";
  return p;
}

// No custom range, ranked by quantity, and comparison on unless turned off.
ReportSelection pick(ReportPeriod period, bool compare = true) { return ReportSelection{period, std::nullopt, compare, RankBasis::quantity}; }
// The period is month, but the range takes over: the expected label is "Özel Tarih Aralığı".
ReportSelection range(QDate first, QDate last) {
  return ReportSelection{ReportPeriod::month, ReportDateRange{first, last}, true, RankBasis::quantity};
}

// Calls without a cache, so each result is a fresh computation.
ReportFigures figures(const ReportSelection& sel, LedgerTransactionList entries = {}, SaleList sales = {},
                      ExpenseList expenses = {}, ProductList products = {}, CustomerList customers = {},
                      const QDateTime& now = kNow) {
  return computeReportFigures(entries, sales, expenses, products, customers, sel, now);
}

// Bounds and comparison: a debt just inside and just outside each edge.
TEST(ReportFigures, PeriodAndComparisonBounds) {
  struct Case {
    const char* name;
    ReportSelection sel;
    QDateTime start, end, previousStart;
    QString startLabel, endLabel, periodLabel;
  };
  // The end bound is exclusive. For week, month and year it lies one day after kNow. The previous
  // period has the same length and ends at start. For month, the span 1 March 00:00 to 11 March
  // 12:00 is 10.5 days, so previousStart is 18 February 12:00. For the February range, the end is
  // 1 March and previousStart is 4 January.
  const Case cases[] = {
      {"month", pick(ReportPeriod::month), at(3, 1), at(3, 11, 12), at(2, 18, 12), "01.03.2026", "10.03.2026", "Bu Ay"},
      {"week", pick(ReportPeriod::week), at(3, 4), at(3, 11, 12), at(2, 24, 12), "04.03.2026", "10.03.2026", "Bu Hafta"},
      {"year", pick(ReportPeriod::year), at(1, 1), at(3, 11, 12), at(1, 1).addMSecs(-(at(3, 11, 12).toMSecsSinceEpoch() - at(1, 1).toMSecsSinceEpoch())),
       "01.01.2026", "10.03.2026", "Bu Yıl"},
      {"february range", range(QDate(2026, 2, 1), QDate(2026, 2, 28)), at(2, 1), at(3, 1), at(1, 4), "01.02.2026", "28.02.2026",
       "Özel Tarih Aralığı"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const qint64 ms = 1;
    // Amounts are powers of two, so each sum shows which entries counted. The current period holds
    // 1 + 2 = 3. The previous period holds 8 + 16 = 24. The 4 at end and the 32 before
    // previousStart count nowhere.
    const auto f = figures(c.sel,
                           {debt(1, c.start), debt(2, c.end.addMSecs(-ms)), debt(4, c.end),  // end excluded
                            debt(8, c.start.addMSecs(-ms)), debt(16, c.previousStart), debt(32, c.previousStart.addMSecs(-ms))});
    EXPECT_EQ(f.periodLabel, c.periodLabel);
    EXPECT_EQ(f.startLabel, c.startLabel);
    EXPECT_EQ(f.endLabel, c.endLabel);
    EXPECT_EQ(f.totalDebt, 3);
    EXPECT_EQ(f.transactionCount, 2);
    ASSERT_TRUE(f.debtTrend);
    EXPECT_EQ(f.debtTrend->current, 3);
    EXPECT_EQ(f.debtTrend->previous, 24);
    EXPECT_EQ(f.countTrend->previous, 2);
  }
}

// The "all" period counts a debt dated after now and one from 2000, giving 150, yet produces no
// trends.
TEST(ReportFigures, AllAndCompareOffHaveNoTrends) {
  const LedgerTransactionList entries{debt(100, at(3, 20)), debt(50, at(1, 1, 0, 0, 2000)), payment(30, at(3, 9))};
  const auto all = figures(pick(ReportPeriod::all), entries);
  EXPECT_EQ(all.totalDebt, 150);  // the future and the distant past both count
  EXPECT_EQ(all.startLabel, "10.12.2025");  // 90 days before now
  EXPECT_EQ(all.endLabel, "10.03.2026");
  EXPECT_FALSE(all.debtTrend);
  EXPECT_FALSE(all.profitTrend);
  // The sparklines of "all" cover the last 90 days: only the collection of yesterday is in them.
  EXPECT_EQ(all.collectionSeries.size(), 10);
  EXPECT_EQ(all.collectionSeries.last(), 30);
  EXPECT_EQ(std::accumulate(all.debtSeries.begin(), all.debtSeries.end(), 0.0), 0.0);

  // With compare off, every trend optional is empty.
  const auto off = figures(pick(ReportPeriod::month, false), entries);
  EXPECT_FALSE(off.debtTrend || off.collectionTrend || off.netChangeTrend || off.countTrend || off.profitTrend);
}

// Traced: the transaction count is 5, from two collections and three sales. Revenue is 1000 + 50,
// with the cancelled 400 left out. Cash in the breakdown is 1000 less the 300 returned, plus the
// 70 collection with no method. Hour 9 holds the 9:00 and 9:30 sales; the cancelled 14:00 sale is
// absent.
TEST(ReportFigures, SalesCancellationsReturnsAndPayments) {
  Sale returned = sale(1000, at(3, 5, 9), {item("p1", 10, 100)});
  returned.returns.append(SaleReturn{{item("p1", 3, 100)}, 300, at(3, 6), std::nullopt});
  const SaleList sales{
      sale(400, at(3, 5, 14), {item("p2", 4, 100)}, true),  // cancelled
      returned,
      sale(50, at(3, 6, 9, 30), {item("p2", 0.5, 100)}, false, PaymentMethod::card),
  };
  const auto f = figures(pick(ReportPeriod::month), {payment(70, at(3, 2)), payment(5, at(3, 2), PaymentMethod::transfer)}, sales,
                         {expense(25, at(3, 3))});
  EXPECT_EQ(f.transactionCount, 5);  // the cancelled sale counts
  EXPECT_EQ(f.cashSalesRevenue, 1050);  // returns not deducted
  EXPECT_EQ(f.netProfit, 1050 + 75 - 25);
  const PaymentBreakdown expected{{PaymentMethod::cash, 700 + 70}, {PaymentMethod::card, 50}, {PaymentMethod::transfer, 5}};
  EXPECT_EQ(f.paymentBreakdown, expected);  // sales first, then collections; a collection without method is cash
  QList<int> hours(24, 0);
  hours[9] = 2;
  EXPECT_EQ(f.salesByHour, hours);
  ASSERT_EQ(f.topProducts.size(), 2);
  EXPECT_EQ(f.topProducts[0].productId, "p1");
  EXPECT_EQ(f.topProducts[0].quantity, 7);  // only what was not returned
  EXPECT_EQ(f.topProducts[1].quantity, 0.5);  // nothing of the cancelled sale
  EXPECT_EQ(std::accumulate(f.countSeries.begin(), f.countSeries.end(), 0.0), 5);
  EXPECT_EQ(std::accumulate(f.salesSeries.begin(), f.salesSeries.end(), 0.0), 1050);

  // The sale on 1 March lies before the week's start on 4 March, so every hour stays zero.
  const auto none = figures(pick(ReportPeriod::week), {}, SaleList{sale(10, at(3, 1))});
  EXPECT_EQ(none.salesByHour, QList<int>(24, 0));
}

TEST(ReportFigures, ProductAggregatesRankingAndProfit) {
  // Debts with amount 0 still bring their items. From c1 and c2 there are two debtors. Quantities
  // are gone 5, a 1 + 1 and b 2. Revenues are a 50 + 50, b 20 and gone 10.
  const LedgerTransactionList entries{
      entry(TransactionType::debt, 0, at(3, 9), "c1", {item("gone", 5, 2, "Silinen"), item("a", 1, 50)}),
      entry(TransactionType::debt, 0, at(3, 8), "c2", {item("b", 2, 10), item("a", 1, 50, "Eski ad")}),
  };
  const ProductList products{product("a", 10, 40.0, 60), product("b", 10, std::nullopt), product("c", 10, 1.0)};
  auto sel = pick(ReportPeriod::month);
  const auto f = figures(sel, entries, {}, {}, products);
  EXPECT_EQ(f.debtorCount, 2);
  ASSERT_EQ(f.topProducts.size(), 3);
  EXPECT_EQ(f.topProducts[0].productId, "gone");
  EXPECT_FALSE(f.topProducts[0].category);  // deleted from the list
  EXPECT_EQ(f.topProducts[1].name, "a");  // the name of the first item met
  EXPECT_EQ(f.topProducts[1].category, "Gıda");
  EXPECT_EQ(f.topProductsByRevenue[0].name, "a");
  EXPECT_EQ(f.topProductsByRevenue[0].value, 100);
  // Profit from today's price less cost, only where a cost is set; the deleted product is out.
  ASSERT_EQ(f.topProfitProducts.size(), 1);
  // Profit: a sells at 60 and costs 40, so (60 − 40) × 2 = 40. b has no cost, c has no sales and
  // gone is not in the product list.
  EXPECT_EQ(f.topProfitProducts[0], (ReportProductRow{"a", 2, "adet", 40}));
  sel.basis = RankBasis::revenue;
  EXPECT_EQ(figures(sel, entries, {}, {}, products).topProducts[0].productId, "a");
}

// A sale converted from a quotation carries its services as lines without a product: each
// counts under its own name, never all of them under one empty product.
TEST(ReportFigures, LinesWithoutAProductCountByName) {
  // Lines with an empty id are keyed by name. Montaj gets 1 + 2 = 3 and Nakliye 2, so both rank
  // above p1, which has 1.
  const SaleList sales{sale(560, at(3, 5, 9),
                            {item("p1", 1, 30), item("", 1, 300, "Montaj"), item("", 2, 100, "Nakliye"),
                             item("", 2, 200, "Montaj")})};
  const auto f = figures(pick(ReportPeriod::month), {}, sales);
  ASSERT_EQ(f.topProducts.size(), 3);
  QStringList names;
  for (const auto& p : f.topProducts) names << p.name;
  EXPECT_EQ(names, (QStringList{"Montaj", "Nakliye", "p1"}));
  EXPECT_EQ(f.topProducts[0].quantity, 3);
  EXPECT_EQ(f.topProducts[1].quantity, 2);
}

TEST(ReportFigures, StockBandsAndReceivables) {
  // Bands traced from the expected counts: -3 and 0 are out of stock, 2 is critical, 5 is low, 5.5
  // and 100 fall in no band, and 100.5 is overstock. The service with 0 stock is not counted as
  // out.
  const ProductList products{product("out", -3), product("zero", 0),   product("crit", 2),    product("low", 5),
                             product("mid", 5.5), product("hundred", 100), product("over", 100.5), product("svc", 0, {}, 1, true)};
  CustomerList customers{Customer{}, Customer{}};
  QList<Customer> list;
  for (double balance : {120.0, -40.0, 30.0}) {
    Customer c;
    c.balance = balance;
    list.append(c);
  }
  // Only positive balances add up: 120 + 30 = 150. The -40 is ignored.
  const auto f = figures(pick(ReportPeriod::week), {}, {}, {}, products, CustomerList(list));
  EXPECT_EQ(f.outOfStockCount, 2);
  EXPECT_EQ(f.criticalStockCount, 1);
  EXPECT_EQ(f.lowStockCount, 1);
  EXPECT_EQ(f.overstockCount, 1);
  EXPECT_EQ(f.totalReceivables, 150);
}

TEST(ReportFigures, MonthlyNetChangeRunsOverTheDays) {
  // Debts add and payments subtract, starting from the 1st of now's month. Day 0 is -30. Day 2
  // adds the debt at 23:59 and reaches 70. Day 9 adds the 18:00 debt dated after kNow, reaching
  // 77. The 28 February debt is outside.
  const LedgerTransactionList entries{debt(100, at(3, 3, 23, 59)), payment(30, at(3, 1, 8)), debt(999, at(2, 28, 23)),
                                      debt(7, at(3, 10, 18))};
  const auto f = figures(pick(ReportPeriod::all), entries);
  ASSERT_EQ(f.monthlyNetChange.size(), 10);
  EXPECT_EQ(f.monthlyNetChange[0], QPointF(0, -30));
  EXPECT_EQ(f.monthlyNetChange[2], QPointF(2, 70));
  EXPECT_EQ(f.monthlyNetChange[9], QPointF(9, 77));
  // With now on 1 March, only the first day's point remains.
  const auto first = figures(pick(ReportPeriod::all), entries, {}, {}, {}, {}, at(3, 1, 10));
  EXPECT_EQ(first.monthlyNetChange, (QList<QPointF>{QPointF(0, -30)}));
}

// The running net change has one point per calendar day, also where a day has 23 or 25 hours.
TEST(ReportFigures, MonthlyNetChangeStepsByCalendarDay) {
  struct Case {
    const char* zone;
    int month;
  };
  // Each case has a daylight-saving change inside its ten days, except Istanbul. The zone name is
  // given to ScopedLocalZone for the loop body.
  for (const Case c : {Case{"America/New_York", 11}, Case{"America/New_York", 3}, Case{"Europe/Berlin", 10},
                       Case{"Europe/Istanbul", 11}}) {
    const zentrova::testing::ScopedLocalZone zone(c.zone);
    SCOPED_TRACE(std::string(c.zone) + " month " + std::to_string(c.month));
    const int firstDay = c.month == 10 ? 20 : 1;  // Berlin changes on 25 October
    QList<LedgerTransaction> list;
    double amount = 1;
    // One debt at noon per day, doubling each day. The running sum after day d is 2^d − 1, so a
    // skipped or doubled day shifts every later point.
    for (int d = 1; d <= firstDay + 9; ++d, amount *= 2) list.append(debt(amount, at(c.month, d, 12)));
    const auto f = figures(pick(ReportPeriod::all), LedgerTransactionList(list), {}, {}, {}, {},
                           at(c.month, firstDay + 9, 18));
    ASSERT_EQ(f.monthlyNetChange.size(), firstDay + 9);
    double running = 0;
    amount = 1;
    for (int d = 1; d <= firstDay + 9; ++d, amount *= 2) {
      running += amount;
      EXPECT_EQ(f.monthlyNetChange[d - 1], QPointF(d - 1, running)) << "day " << d;
    }
  }
}

// One cache across period switches and a list that gains a chunk gives what a fresh
// computation gives, and forgets the chunks the lists no longer hold.
TEST(ReportFigures, CachedComputationMatchesAFreshOne) {
  // The data mix a return, a cancelled sale in February, an entry with an empty customer and a
  // payment by card. Grown is first plus one more chunk, built from first's own chunks.
  Sale returned = sale(1000, at(3, 5, 9), {item("p1", 10, 100)});
  returned.returns.append(SaleReturn{{item("p1", 3, 100)}, 300, at(3, 6), std::nullopt});
  const SaleList sales{sale(50, at(3, 6, 9, 30), {item("p2", 0.5, 100), item("p1", 1, 100)}), returned,
                       sale(400, at(2, 5, 14), {item("p2", 4, 100)}, true)};
  const auto first = LedgerTransactionList({
      entry(TransactionType::debt, 10, at(3, 9), "c1", {item("b", 1, 10), item("a", 2, 5)}),
      entry(TransactionType::debt, 20, at(3, 8), "", {item("a", 1, 5)}),
      payment(5, at(3, 7), PaymentMethod::card),
      entry(TransactionType::debt, 30, at(1, 8), "c2", {item("c", 1, 30)}),
  });
  auto chunks = first.chunks();
  chunks.push_back(std::make_shared<const QList<LedgerTransaction>>(QList<LedgerTransaction>{
      entry(TransactionType::debt, 40, at(3, 10, 9), "c3", {item("c", 2, 20), item("b", 1, 10)}), debt(7, at(3, 1))}));
  const auto grown = LedgerTransactionList::fromChunks(chunks);
  const ExpenseList expenses{expense(25, at(3, 3)), expense(9, at(1, 3))};
  const ProductList products{product("a", 10, 4.0), product("b", 1, 2.0)};

  ReportListCache cache;
  for (const auto& entries : {first, grown}) {
    for (const ReportSelection& sel : {pick(ReportPeriod::week), pick(ReportPeriod::month), pick(ReportPeriod::year),
                                       pick(ReportPeriod::all), range(QDate(2026, 1, 1), QDate(2026, 3, 8))}) {
      // The same cache serves every selection and both lists, and each cached result must equal
      // the uncached one.
      const ReportFigures cached = computeReportFigures(entries, sales, expenses, products, {}, sel, kNow, &cache);
      EXPECT_EQ(cached, computeReportFigures(entries, sales, expenses, products, {}, sel, kNow));
    }
  }
  EXPECT_EQ(cache.chunkCount(), 4u);  // two chunks of entries, one of sales, one of expenses
  // After two calls that hold only first's chunk and empty other lists, the cache keeps just that
  // one chunk.
  computeReportFigures(first, {}, {}, {}, {}, pick(ReportPeriod::all), kNow, &cache);
  computeReportFigures(first, {}, {}, {}, {}, pick(ReportPeriod::all), kNow, &cache);
  EXPECT_EQ(cache.chunkCount(), 1u);
}

// n points on y = step × x, starting at 0.
QList<QPointF> line(int n, double step = 10) {
  QList<QPointF> out;
  for (int i = 0; i < n; ++i) out.append(QPointF(i, i * step));
  return out;
}

// y: a fifth of the span beyond each end (100 when flat), four steps; x: days every ⌈n ÷ 5⌉.
TEST(ReportFigures, NetChangeAxes) {
  struct Case {
    QList<QPointF> points;
    double yMin, yMax;
    QStringList labels;
  };
  // Traced: line(6) runs 0 to 50, a fifth of 50 is 10, so the axis is -10 to 60, and the labels
  // come every ⌈6 ÷ 5⌉ = 2 points. line(31) steps by 7. For the flat case the span of 0.5 counts
  // as 100, so 50 − 20 and 50.5 + 20.
  const Case cases[] = {
      {line(2), -2, 12, {"1", "2"}},
      {line(5), -8, 48, {"1", "2", "3", "4", "5"}},
      {line(6), -10, 60, {"1", "3", "5"}},
      {line(10), -18, 108, {"1", "3", "5", "7", "9"}},
      {line(11), -20, 120, {"1", "4", "7", "10"}},
      {line(31), -60, 360, {"1", "8", "15", "22", "29"}},
      {{QPointF(0, 50), QPointF(1, 50.5)}, 30, 70.5, {"1", "2"}},  // a span under 1 counts as 100
      {{QPointF(0, -40), QPointF(1, -90), QPointF(2, -40)}, -100, -30, {"1", "2", "3"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.points.size());
    const NetChangeAxes axes = netChangeAxes(c.points);
    EXPECT_DOUBLE_EQ(axes.yMin, c.yMin);
    EXPECT_DOUBLE_EQ(axes.yMax, c.yMax);
    EXPECT_EQ(axes.yTickCount, 5);
    EXPECT_EQ(axes.xMax, c.points.size() - 1);
    QStringList labels;
    for (const auto& [at, text] : axes.xLabels) {
      // Labels are day numbers, so a point at index i is labelled i + 1.
      EXPECT_EQ(text, QString::number(at + 1));
      labels << text;
    }
    EXPECT_EQ(labels, c.labels);
  }
}

// The x value picks the nearest point: 0.4 gives point 0, 0.6 gives point 1 and 2.2 gives point 2.
// Values nearer an index outside the list, NaN and an empty list all give an empty string.
TEST(ReportFigures, NetChangeTooltipShowsTheNearestDaysValue) {
  const QList<QPointF> points{QPointF(0, -30), QPointF(1, 70), QPointF(2, 1234.5)};
  EXPECT_EQ(netChangeTooltip(points, 0.4), Formatters::currency(-30));
  EXPECT_EQ(netChangeTooltip(points, 0.6), Formatters::currency(70));
  EXPECT_EQ(netChangeTooltip(points, 2.2), Formatters::currency(1234.5));
  EXPECT_EQ(netChangeTooltip(points, -0.6), QString());
  EXPECT_EQ(netChangeTooltip(points, 2.6), QString());
  EXPECT_EQ(netChangeTooltip(points, std::nan("")), QString());
  EXPECT_EQ(netChangeTooltip({}, 0), QString());
}

}  // namespace
