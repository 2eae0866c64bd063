/*
 * Tests the sales logic that runs without a window: the cart and refund selection, the filter
 * state and its chips, date windows across clock changes, filtering, search and sorting with the
 * figures built on them, the kept view cache, page clamping, CSV export and exact kuruş sums.
 * Small helpers build products, lines and sales with fixed defaults so each case sets only what it
 * checks. Most tests run a table of cases under SCOPED_TRACE so a failure names its case.
 */
#include <gtest/gtest.h>

#include <QStringList>
#include <optional>

#include "core/data/kurus.h"
#include "features/sales/application/sale_cart.h"
#include "features/sales/application/sales_filter_state.h"
#include "features/sales/application/sales_list_logic.h"
#include "test_support.h"

using namespace zentrova;

namespace {

// vatRate and category stay unset unless given, which lets a cart fall back to the business rate.
Product product(const QString& id, double price, std::optional<double> vat = std::nullopt,
                std::optional<QString> category = std::nullopt) {
  Product p;
  p.id = id;
  p.name = QStringLiteral("Ürün ") + id;
  p.price = price;
  p.vatRate = vat;
  p.category = category;
  return p;
}

// Lines carry a 20 percent VAT rate and cost 10 per unit unless a price is given.
TransactionItem line(const QString& productId, double quantity, double unitPrice = 10.0) {
  return TransactionItem{productId, QStringLiteral("Ürün ") + productId, quantity, QStringLiteral("adet"), unitPrice, 20.0};
}

// Both id and saleNumber take number, and the cashier stays unset.
Sale sale(const QString& number, const QDateTime& date, double amount, PaymentMethod method = PaymentMethod::cash,
          QList<TransactionItem> items = {}) {
  Sale s;
  s.id = number;
  s.saleNumber = number;
  s.date = date;
  s.amount = amount;
  s.paymentMethod = method;
  s.items = std::move(items);
  return s;
}

void returnOf(Sale& s, double amount) {
  // One return of the given amount, dated at the sale; its other fields stay empty.
  s.returns.append(SaleReturn{{}, amount, s.date, std::nullopt});
}

QStringList numbers(const SaleRows& rows) {
  QStringList out;
  // A sale without a number shows as -, which is how the quotation's sale appears in expected
  // lists.
  for (const Sale* s : rows.rows) out << s->saleNumber.value_or(QStringLiteral("-"));
  return out;
}

// A local time, noon by default, so a zone set by ScopedLocalZone decides the instant.
QDateTime at(int y, int m, int d, int h = 12, int min = 0) { return QDateTime(QDate(y, m, d), QTime(h, min)); }

}  // namespace

TEST(SaleCart, MergesLinesAndTakesTheRateHeldAtSaveTime) {
  SaleCart cart;
  for (int i = 0; i < 3; ++i) cart.add(product("a", 12.5));
  // Three adds made one line of 3; merging 2 more of a gives 5 at its first price 12.5, and b
  // joins as a new line of 0.5.
  cart.mergeScanned({{product("a", 99), 2}, {product("b", 4, 0.0), 0.5}});
  ASSERT_EQ(cart.lines.size(), 2u);
  EXPECT_EQ(cart.lines[0].quantity, 5);
  EXPECT_EQ(cart.lines[0].unitPrice, 12.5);  // the line keeps the product it was made from
  // 62.5 for a plus 0.5 × 4 for b.
  EXPECT_DOUBLE_EQ(cart.total(), 5 * 12.5 + 2);
  cart.step(1, -1);  // 0.5 lowered goes
  EXPECT_EQ(cart.lines.size(), 1u);

  struct Case {
    const char* name;
    state::AsyncValue<double> defaultRate;
    std::optional<double> productRate;
    double stored;
  };
  // A product's own rate is stored as it is; without one the rate comes from saleFallbackVatRate:
  // the loaded business default, or 20 while it loads or after it fails.
  const std::vector<Case> cases = {
      {"the business default", state::AsyncValue<double>::data(10), std::nullopt, 10},
      {"20 before it loads", state::AsyncValue<double>::loading(), std::nullopt, 20},
      {"20 when it failed", state::AsyncValue<double>::failure(QStringLiteral("x")), std::nullopt, 20},
      {"a product's own 0 stays 0", state::AsyncValue<double>::data(10), 0.0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SaleCart one;
    one.add(product("p", 5, c.productRate));
    const NewSale s = one.toSale(QStringLiteral("Ayşe"), QStringLiteral("  "), PaymentMethod::check,
                                 saleFallbackVatRate(c.defaultRate));
    ASSERT_EQ(s.items.size(), 1);
    EXPECT_EQ(s.items[0].vatRate, c.stored);
    // A note of blanks becomes no note.
    EXPECT_FALSE(s.note.has_value());
    EXPECT_EQ(s.paymentMethod, PaymentMethod::check);
  }
  // With no staff profile the cashier is İşletmem.
  EXPECT_EQ(saleCashierName(std::nullopt), "İşletmem");
  ActiveStaffProfile staff;
  staff.name = QStringLiteral("Mehmet");
  EXPECT_EQ(saleCashierName(staff), "Mehmet");
}

TEST(RefundSelection, StepsWithinWhatIsLeftAndReturnsAtRateZero) {
  Sale sold;
  sold.items = {line("a", 2, 12.5), line("b", 2.5, 4)};
  sold.amount = 35;
  RefundSelection r(sold);
  // Nothing is chosen at first, so no line can be lowered.
  EXPECT_FALSE(r.canLower(0));
  r.step(0, 1);
  r.step(0, 1);
  r.step(0, 1);
  // The third raise is held at 2, all that was sold of a.
  EXPECT_EQ(r.chosen(0), 2);
  EXPECT_FALSE(r.canRaise(0));
  QList<double> seen;
  for (int i = 0; i < 3; ++i) {
    r.step(1, 1);
    seen << r.chosen(1);
  }
  // Whole steps give 1 and 2, and the third is cut to the 2.5 sold.
  EXPECT_EQ(seen, (QList<double>{1, 2, 2.5}));
  r.step(1, -1);
  r.step(1, -1);
  r.step(1, -1);
  EXPECT_EQ(r.chosen(1), 0);  // 0.5 lowered gives 0
  // Only a is chosen: 2 × 12.5 = 25.
  EXPECT_DOUBLE_EQ(r.total(), 25);
  const QList<TransactionItem> items = r.items();
  ASSERT_EQ(items.size(), 1);
  EXPECT_EQ(items[0].quantity, 2);
  // Lines with nothing chosen are left out, and the returned line has VAT rate 0, not the sold 20.
  EXPECT_EQ(items[0].vatRate, 0);
  // Blanks and line breaks alone count as no text.
  EXPECT_EQ(optionalText(QStringLiteral("  \n")), std::nullopt);
}

TEST(SalesFilterState, ChipsCountsAndResets) {
  using S = SalesFilterState;
  struct Case {
    const char* name;
    S state;
    QStringList chips;
    int count;
  };
  // Each case gives the chip labels in display order and the active count; a min and max amount
  // share one chip, and 200.4 shows as 200₺.
  const std::vector<Case> cases = {
      {"default", S{}, {}, 0},
      {"custom range", S{}.copyWith({.dateFilter = SaleDateFilter::custom,
                                     .customDateRange = SaleDayRange{QDate(2024, 3, 1), QDate(2024, 3, 31)}}),
       {"01.03.2024 - 31.03.2024"}, 1},
      {"custom without range", S{}.copyWith({.dateFilter = SaleDateFilter::custom}), {"Özel Tarih Aralığı"}, 1},
      {"one status", S{}.copyWith({.statuses = std::set{SaleStatus::cancelled}}), {"Durum: İptal"}, 1},
      {"two statuses", S{}.copyWith({.statuses = returnStatuses()}), {"Durum: 2 durum"}, 1},
      {"bounds count once", S{}.copyWith({.minAmount = 100.0, .maxAmount = 200.4}), {"Tutar: 100₺ - 200₺"}, 1},
      {"minimum alone", S{}.copyWith({.minAmount = 100.0}), {"Tutar: 100₺ - ₺"}, 1},
      {"sort only", S{}.copyWith({.sortOption = SaleSortOption::oldest}), {"Sıralama: En Eski"}, 1},
      {"everything in order",
       S{}.copyWith({.paymentMethod = PaymentMethod::card,
                     .dateFilter = SaleDateFilter::yesterday,
                     .productId = QStringLiteral("p1"),
                     .productName = QStringLiteral("Çay"),
                     .category = QStringLiteral("İçecek"),
                     .cashierName = QStringLiteral("Ali")}),
       {"Dün", "Ödeme: Kart", "Ürün: Çay", "Kategori: İçecek", "Kasiyer: Ali"}, 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QStringList labels;
    for (const SalesFilterChip& chip : c.state.activeChips()) {
      labels << chip.label;
      // Resetting a single chip must lower the count by exactly one, so each chip clears only its
      // own fields.
      const S without = chip.reset();
      EXPECT_EQ(without.activeCount(), c.count - 1) << chip.label.toStdString();
    }
    EXPECT_EQ(labels, c.chips);
    EXPECT_EQ(c.state.activeCount(), c.count);
    EXPECT_EQ(c.state.isEmpty(), c.count == 0);
  }
  // A clear flag wins; null keeps; the product clears whole.
  const S product = S{}.copyWith({.productId = QStringLiteral("p"), .productName = QStringLiteral("Çay")});
  // Here clearProduct beats the productId q given in the same call, and the name goes too.
  const S cleared = product.copyWith({.productId = QStringLiteral("q"), .clearProduct = true});
  EXPECT_FALSE(cleared.productId || cleared.productName);
  EXPECT_EQ(product.copyWith({}).productName, QStringLiteral("Çay"));
  const S range = S{}.copyWith({.dateFilter = SaleDateFilter::custom, .customDateRange = SaleDayRange{}});
  // A custom filter with an empty range still makes a chip, and resetting it gives the plain
  // defaults.
  EXPECT_EQ(range.activeChips()[0].reset(), S::defaults());
  // The quick chips toggle their set.
  EXPECT_EQ(toggledStatuses(returnStatuses(), returnStatuses()), std::set<SaleStatus>{});
  // From returned alone, toggling the return set selects all of it; toggling a different set
  // replaces the choice.
  EXPECT_EQ(toggledStatuses({SaleStatus::returned}, returnStatuses()), returnStatuses());
  EXPECT_EQ(toggledStatuses(returnStatuses(), cancelStatuses()), cancelStatuses());
  // Values print as type name and value joined by a dot.
  EXPECT_EQ(toString(SaleDateFilter::week), "SaleDateFilter.week");
  EXPECT_EQ(toString(SaleSortOption::amountHigh), "SaleSortOption.amountHigh");
}

// The same windows in the zone the tests run in and in two with a clock change in March 2026
// (New York on the 8th, Berlin on the 29th): a day is a calendar day of 23, 24 or 25 hours.
TEST(SalesPipeline, DateWindowsAtFixedTimes) {
  for (const char* zoneName : {"", "America/New_York", "Europe/Berlin"}) {
    std::optional<zentrova::testing::ScopedLocalZone> zone;
    // The empty name keeps the tests' own zone; the others are installed for this pass of the loop
    // only.
    if (*zoneName) zone.emplace(zoneName);
    SCOPED_TRACE(zoneName);
    struct Case {
      const char* name;
      QDateTime now;
      SaleDateFilter filter;
      std::optional<SaleDayRange> range;
      QDateTime date;
      bool passes;
    };
    // Ten past midnight on Monday the 9th, so yesterday is the 8th, the New York clock-change day.
    const QDateTime monday = at(2026, 3, 9, 0, 10);  // a Monday, 00:10
    const QDateTime sunday = at(2026, 3, 15, 18);
    const SaleDayRange first3{QDate(2026, 3, 1), QDate(2026, 3, 3)};
    // Windows include their start and exclude their end; today has no upper bound, week starts at
    // Monday midnight, month is the calendar month, and a custom range covers its end day whole.
    // On 30 March yesterday is the 29th, 23 hours long in Berlin: counting 24 hours back from
    // midnight would reach 23:00 on the 28th and let 23:30 through. 1 November is the 25-hour day
    // in New York.
    const std::vector<Case> cases = {
        {"yesterday at 00:10 from midnight before", monday, SaleDateFilter::yesterday, {}, at(2026, 3, 8, 0, 0), true},
        {"yesterday excludes today's midnight", monday, SaleDateFilter::yesterday, {}, at(2026, 3, 9, 0, 0), false},
        {"yesterday excludes the day before", monday, SaleDateFilter::yesterday, {}, at(2026, 3, 7, 23, 59), false},
        {"today takes later today", monday, SaleDateFilter::today, {}, at(2026, 3, 9, 23, 0), true},
        {"today takes the future", monday, SaleDateFilter::today, {}, at(2026, 4, 1), true},
        {"today excludes yesterday", monday, SaleDateFilter::today, {}, at(2026, 3, 8, 23, 59), false},
        {"week on Monday starts that midnight", monday, SaleDateFilter::week, {}, at(2026, 3, 9, 0, 0), true},
        {"week on Monday excludes Sunday", monday, SaleDateFilter::week, {}, at(2026, 3, 8, 23, 59), false},
        {"week on Sunday starts six days earlier", sunday, SaleDateFilter::week, {}, at(2026, 3, 9, 0, 0), true},
        {"week on Sunday excludes the Sunday before", sunday, SaleDateFilter::week, {}, at(2026, 3, 8, 22), false},
        {"month by calendar", sunday, SaleDateFilter::month, {}, at(2026, 3, 31, 23), true},
        {"month excludes the last one", sunday, SaleDateFilter::month, {}, at(2026, 2, 28, 23), false},
        {"custom end day whole", sunday, SaleDateFilter::custom, first3, at(2026, 3, 3, 23, 59), true},
        {"custom after its end day", sunday, SaleDateFilter::custom, first3, at(2026, 3, 4, 0, 0), false},
        {"custom start midnight", sunday, SaleDateFilter::custom, first3, at(2026, 3, 1, 0, 0), true},
        {"custom without a range", sunday, SaleDateFilter::custom, {}, at(2020, 1, 1), true},
        {"a 25-hour custom day keeps its last hour", sunday, SaleDateFilter::custom,
         SaleDayRange{QDate(2026, 11, 1), QDate(2026, 11, 1)}, at(2026, 11, 1, 23, 30), true},
        {"yesterday after a 23-hour day", at(2026, 3, 30, 9), SaleDateFilter::yesterday, {}, at(2026, 3, 28, 23, 30),
         false},
        {"yesterday is the 29th", at(2026, 3, 30, 9), SaleDateFilter::yesterday, {}, at(2026, 3, 29, 0, 30), true},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(c.name);
      // contains compares instants in milliseconds since the epoch, not wall-clock fields.
      EXPECT_EQ(SaleDateWindow(c.filter, c.range, c.now).contains(c.date.toMSecsSinceEpoch()), c.passes);
    }
  }
}

TEST(SalesPipeline, FiltersSearchAndSort) {
  const QDateTime now = at(2026, 3, 15);
  Sale a = sale("SAT-0012", at(2026, 3, 10), 100, PaymentMethod::card, {line("p1", 1), line("p2", 1)});
  a.cashierName = QStringLiteral("Ayşe");
  returnOf(a, 30);
  Sale b = sale("SAT-0013", at(2026, 3, 11), 250, PaymentMethod::cash, {line("p3", 1)});
  b.cashierName = QStringLiteral("ali");
  Sale c = sale("SAT-0014", at(2026, 3, 12), 40, PaymentMethod::cash, {line("gone", 1)});
  c.cancelledAt = at(2026, 3, 12, 13);
  Sale quote;  // from a quotation: no number, no cashier
  quote.id = QStringLiteral("q");
  quote.date = at(2026, 3, 9);
  quote.amount = 75;
  // Given out of order; the default sort puts the newest first and the quotation's sale from the
  // 9th last.
  const SaleList sales({c, b, a, quote});
  const QHash<QString, QString> categories{{"p1", "İçecek"}, {"p3", "Gıda"}};

  struct Case {
    const char* name;
    SalesFilterState filter;
    QString query;
    QStringList expected;
  };
  using S = SalesFilterState;
  // Search is trimmed, case-folded and literal, over sale numbers and cashier names; the cashier
  // filter is exact, so Ali misses ali; amount bounds use the gross amount, so a, 100 with 30
  // returned, lies in 90 to 110; product and category must hold on one line, and a has p2 and
  // İçecek only on different lines. By amount the order is 250, 100, 75, 40.
  const std::vector<Case> cases = {
      {"all newest first", S{}, {}, {"SAT-0014", "SAT-0013", "SAT-0012", "-"}},
      {"lower-case search", S{}, QStringLiteral(" sat-00 "), {"SAT-0014", "SAT-0013", "SAT-0012"}},
      {"search is literal", S{}, QStringLiteral("sat.00"), {}},
      {"cashier search folds case", S{}, QStringLiteral("AYŞE"), {"SAT-0012"}},
      {"cashier filter is exact", S{}.copyWith({.cashierName = QStringLiteral("Ali")}), {}, {}},
      {"gross amount range", S{}.copyWith({.minAmount = 90.0, .maxAmount = 110.0}), {}, {"SAT-0012"}},
      {"inclusive bounds", S{}.copyWith({.minAmount = 40.0, .maxAmount = 40.0}), {}, {"SAT-0014"}},
      {"returns", S{}.copyWith({.statuses = returnStatuses()}), {}, {"SAT-0012"}},
      {"payment", S{}.copyWith({.paymentMethod = PaymentMethod::card}), {}, {"SAT-0012"}},
      {"category", S{}.copyWith({.category = QStringLiteral("İçecek")}), {}, {"SAT-0012"}},
      {"product and category on one line", S{}.copyWith({.productId = QStringLiteral("p2"), .category = QStringLiteral("İçecek")}),
       {}, {}},
      {"amount high", S{}.copyWith({.sortOption = SaleSortOption::amountHigh}), {}, {"SAT-0013", "SAT-0012", "-", "SAT-0014"}},
      {"oldest", S{}.copyWith({.sortOption = SaleSortOption::oldest}), {}, {"-", "SAT-0012", "SAT-0013", "SAT-0014"}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    EXPECT_EQ(numbers(filterSales(sales, k.filter, categories, k.query, now)), k.expected);
  }

  // Figures: a cancelled sale adds 0 to net figures and all of its amount to the returns.
  const SaleRows all = filterSales(sales, S{}, categories, {}, now);
  const SalesSummary sum = salesSummary(all);
  // Gross is 100 + 250 + 40 + 75 = 465; a counts 70 in net and c 0, and the average divides net by
  // all four rows.
  EXPECT_DOUBLE_EQ(sum.gross, 465);
  EXPECT_DOUBLE_EQ(sum.net, 70 + 250 + 75);
  EXPECT_DOUBLE_EQ(sum.returned, 30 + 40);
  EXPECT_EQ(sum.count, 4);
  EXPECT_DOUBLE_EQ(sum.average, 395.0 / 4);
  const PaymentSplit split = paymentSplit(all);
  ASSERT_EQ(split.shares.size(), 2u);
  EXPECT_EQ(split.shares[0].method, PaymentMethod::cash);
  // The quotation's 75 joins b's 250 in cash, and card holds a's net 70.
  EXPECT_DOUBLE_EQ(split.shares[0].amount, 325);
  EXPECT_DOUBLE_EQ(split.shares[1].amount, 70);
  EXPECT_DOUBLE_EQ(split.total, 395);
  // With only the cancelled sale left every net share is 0 and none is listed.
  EXPECT_TRUE(paymentSplit(filterSales(sales, S{}.copyWith({.statuses = cancelStatuses()}), {}, {}, now)).shares.empty());

  const SalesStats stats = salesStats(sales, at(2026, 3, 12, 18));  // a Thursday
  // The only sale on the 12th is the cancelled c: nothing in net, yet it counts once.
  EXPECT_DOUBLE_EQ(stats.today, 0);
  EXPECT_EQ(stats.todayCount, 1);
  EXPECT_DOUBLE_EQ(stats.week, 395);  // from Monday 9 March
  EXPECT_EQ(stats.weekCount, 4);
  EXPECT_EQ(stats.count, 4);
  EXPECT_DOUBLE_EQ(stats.highest, 250);
  EXPECT_EQ(stats.highestDate, b.date);
  EXPECT_FALSE(salesStats(SaleList(), now).highestDate.has_value());

  // Without a number a sale shows an em dash here, and without a cashier İşletmem.
  EXPECT_EQ(saleNumberText(quote), "—");
  EXPECT_EQ(saleCashierText(quote), "İşletmem");
  const SalesCatalog catalog = salesCatalog(ProductList({product("z", 1, {}, QStringLiteral("zeytin")),
                                                         product("c", 1, {}, QStringLiteral("Çay")),
                                                         product("a", 1, {}, QStringLiteral("Ayran")),
                                                         product("e", 1, {}, QString())}));
  // Sorted as words, not by code point, which would put zeytin before Çay; the empty category is
  // dropped.
  EXPECT_EQ(catalog.categories, (QStringList{"Ayran", "Çay", "zeytin"}));
  // Case is ignored, so ali precedes Ayşe, and sales without a cashier, c and the quotation's, add
  // no name.
  EXPECT_EQ(saleCashierNames(sales), (QStringList{"ali", "Ayşe"}));
}

// The screen keeps its index and catalog between turns: after the lists change (a sale added
// in a new chunk, a chunk replaced, a product's category changed) every search and order must
// read as from a fresh start, never from what the cache read of the old lists.
TEST(SalesPipeline, AKeptIndexFollowsChangedLists) {
  const QDateTime now = at(2026, 3, 15);
  Sale a = sale("SAT-0001", at(2026, 3, 10), 100, PaymentMethod::cash, {line("p1", 1)});
  a.cashierName = QStringLiteral("Ayşe");
  Sale b = sale("SAT-0002", at(2026, 3, 11), 300, PaymentMethod::card, {line("p2", 1)});
  b.cashierName = QStringLiteral("Ali");
  auto chunk = [](QList<Sale> sales) { return std::make_shared<const QList<Sale>>(std::move(sales)); };
  const auto first = chunk({a, b});
  Sale c = sale("SAT-0003", at(2026, 3, 14), 200, PaymentMethod::cash, {line("p1", 1)});
  c.cashierName = QStringLiteral("Işıl");
  Sale bRenamed = b;
  bRenamed.cashierName = QStringLiteral("Veli");
  bRenamed.date = at(2026, 3, 9);

  const ProductList before({product("p1", 1, {}, QStringLiteral("Gıda")), product("p2", 1, {}, QStringLiteral("Çay"))});
  const ProductList after({product("p1", 1, {}, QStringLiteral("Çay")), product("p2", 1, {}, QStringLiteral("Çay"))});
  // Turn 1 adds a chunk holding c, turn 2 replaces the first chunk with b renamed Veli and moved
  // to the 9th, and turn 3 moves p1 from Gıda to Çay.
  const std::vector<std::pair<SaleList, ProductList>> turns = {
      {SaleList::fromChunks({first}), before},
      {SaleList::fromChunks({first, chunk({c})}), before},          // one new chunk
      {SaleList::fromChunks({chunk({a, bRenamed}), chunk({c})}), before},  // a chunk replaced
      {SaleList::fromChunks({chunk({a, bRenamed}), chunk({c})}), after},
  };
  using S = SalesFilterState;
  // Searches for ali and veli match only before or only after the rename, ışıl only once c
  // arrives, and the category and week asks follow the moved product and date.
  const std::vector<std::pair<S, QString>> asks = {
      {S{}, {}},
      {S{}, QStringLiteral("ışıl")},
      {S{}, QStringLiteral("ali")},
      {S{}, QStringLiteral("veli")},
      {S{}.copyWith({.sortOption = SaleSortOption::oldest}), {}},
      {S{}.copyWith({.sortOption = SaleSortOption::amountHigh}), QStringLiteral("sat")},
      {S{}.copyWith({.category = QStringLiteral("Çay")}), {}},
      {S{}.copyWith({.dateFilter = SaleDateFilter::week}), {}},
  };
  // One cache serves every turn, so anything kept from an earlier list would differ from the
  // computation made without it.
  SalesViewCache cache;
  for (std::size_t t = 0; t < turns.size(); ++t) {
    const auto sales = state::AsyncValue<SaleList>::data(turns[t].first);
    const auto products = state::AsyncValue<ProductList>::data(turns[t].second);
    for (const auto& [filter, query] : asks) {
      SCOPED_TRACE(::testing::Message() << "turn " << t << ", search \"" << query.toStdString() << '"');
      SalesViewInputs in;
      in.filter = filter;
      in.query = query;
      const SalesView kept = computeSalesView(sales, products, in, now, cache);
      const SalesView fresh = computeSalesView(sales, products, in, now);
      EXPECT_EQ(numbers(kept.filtered), numbers(fresh.filtered));
      EXPECT_EQ(kept.cashiers, fresh.cashiers);
      EXPECT_EQ(kept.categories, fresh.categories);
      EXPECT_EQ(kept.stats.weekCount, fresh.stats.weekCount);
    }
  }
  // The last turn really is different from the first: the test would pass on a stale cache otherwise.
  SalesViewInputs veli;
  veli.query = QStringLiteral("veli");
  // Veli exists only since turn 2.
  EXPECT_EQ(numbers(computeSalesView(state::AsyncValue<SaleList>::data(turns.back().first),
                                     state::AsyncValue<ProductList>::data(after), veli, now, cache)
                        .filtered),
            QStringList{"SAT-0002"});
}

TEST(SalesPipeline, PagesClampAndRestore) {
  struct Case {
    int count, size, stored, shown, first, rows, pages;
  };
  // pageCount is count / size rounded up, at least 1; first is shownPage × size and rows what is
  // left, up to size. A stored page past the last is not shown, yet the caller keeps passing it,
  // so when 45 rows return page 2 shows again.
  const std::vector<Case> cases = {
      {45, 20, 2, 2, 40, 5, 3},  // rows 41 to 45 of 45, page 3 of 3
      {45, 10, 0, 0, 0, 10, 5},
      {5, 20, 2, 0, 0, 5, 1},    // a search leaves 5: page 1 of 1
      {45, 20, 2, 2, 40, 5, 3},  // cleared: the stored page shows again
      {0, 20, 3, 0, 0, 0, 1},
  };
  for (const auto& c : cases) {
    const CustomerPage p = customerPage(c.count, c.size, c.stored);
    EXPECT_EQ(p.shownPage, c.shown);
    EXPECT_EQ(p.first, c.first);
    EXPECT_EQ(p.count, c.rows);
    EXPECT_EQ(p.pageCount, c.pages);
  }
}

namespace {

// Reads ";" separated rows back as a spreadsheet would: quoted fields may hold anything.
QList<QStringList> parseCsv(const QString& text) {
  // A row is emitted only at a newline outside quotes, so every row, the last too, must end with
  // one; a \r stays in the field.
  QList<QStringList> rows;
  QStringList row;
  QString field;
  bool quoted = false;
  for (int i = 0; i < text.size(); ++i) {
    const QChar ch = text[i];
    if (quoted) {
      // Inside quotes a doubled quote is one literal quote, and a lone one closes the quoting.
      if (ch == u'"' && i + 1 < text.size() && text[i + 1] == u'"') {
        field += u'"';
        ++i;
      } else if (ch == u'"') {
        quoted = false;
      } else {
        field += ch;
      }
    } else if (ch == u'"') {
      quoted = true;
    } else if (ch == u';') {
      row << field;
      field.clear();
    } else if (ch == u'\n') {
      row << field;
      rows << row;
      row.clear();
      field.clear();
    } else {
      field += ch;
    }
  }
  return rows;
}

}  // namespace

TEST(SalesCsv, ReadsBackWithEveryRowAndNoHostileCell) {
  QList<Sale> list;
  // SAT-0000 to SAT-0044 from 2026, newer than the rest, so they fill rows 1 to 45.
  for (int i = 0; i < 45; ++i) list << sale(QStringLiteral("SAT-%1").arg(i, 4, 10, QChar(u'0')), at(2026, 3, 1, 9, 5), 10);
  Sale partial = sale("SAT-0100", at(2024, 3, 5, 9, 7), 100, PaymentMethod::transfer, {line("a", 1), line("b", 2)});
  returnOf(partial, 30);
  // The cashier reads as a formula, and the note holds ;, a line break and a carriage return.
  partial.cashierName = QStringLiteral("=HYPERLINK(\"x\";\"y\")");
  partial.note = QStringLiteral("kırık;\nkutu\r");
  list << partial;
  // The copy keeps partial's date, lines and return, so its row differs in status, net, cashier
  // and note.
  Sale cancelled = partial;
  cancelled.cancelledAt = at(2024, 3, 6);
  cancelled.cashierName = QStringLiteral("-5+3");
  cancelled.note.reset();
  list << cancelled;
  Sale quote;
  quote.date = at(2024, 3, 5);
  quote.amount = 75;
  list << quote;
  const SaleList sales(list);
  // An empty filter and no query keep all 48 sales.
  const QByteArray bytes = salesCsv(filterSales(sales, {}, {}, {}, at(2026, 3, 15)));
  ASSERT_TRUE(bytes.startsWith("\xEF\xBB\xBF\"Satış No\";\"Tarih\";"));
  // mid(3) drops the three byte-order-mark bytes.
  const QList<QStringList> rows = parseCsv(QString::fromUtf8(bytes.mid(3)));
  ASSERT_EQ(rows.size(), 1 + 48);
  EXPECT_EQ(rows[0].join(u';'),
            "Satış No;Tarih;Kasiyer;Ürün Sayısı;Tutar;İade Tutarı;Net Tutar;Ödeme Tipi;Durum;Not");
  // Ten fields on every row: the note's ; and line break come out as kırık, kutu, so they cannot
  // split it, and the \r stays.
  for (const QStringList& r : rows) EXPECT_EQ(r.size(), 10);
  // Newest first: the 45, then the quotation's sale, the partial one and its cancelled copy.
  EXPECT_EQ(rows[46].mid(0, 3), (QStringList{"", "05.03.2024 12:00", ""}));
  // A text a spreadsheet would run as a formula starts with a visible apostrophe; a sign before
  // figures alone can give nothing but a number and goes out as it is.
  EXPECT_EQ(rows[47], (QStringList{"SAT-0100", "05.03.2024 09:07", "'=HYPERLINK(\"x\";\"y\")", "2", "100,00", "30,00",
                                   "70,00", "Havale/EFT", "Kısmi İade", "kırık, kutu\r"}));
  // The cancelled copy nets 0,00 with status İptal; its item count 2 counts lines, not the 3
  // units, as in the row above.
  EXPECT_EQ(rows[48].mid(2), (QStringList{"-5+3", "2", "100,00", "30,00", "0,00", "Havale/EFT", "İptal", ""}));
  // Named satislar_ then date and time as yyyyMMdd_HHmm.
  EXPECT_EQ(salesCsvFileName(at(2024, 3, 5, 9, 7)), "satislar_20240305_0907.csv");
}

// The figures are sums of what the rows show: added in kuruş, they come out exact however
// many sales there are, where doubles drift (a thousand sales of ₺0,10 do not add up to 100).
TEST(SalesFigures, AreExactSumsOfTheRowsInKurus) {
  // Sale i is i minutes before 18:00 on 12 March, so even the 999th, at 01:21, is in the same day
  // and month.
  const QDateTime now = QDateTime(QDate(2026, 3, 12), QTime(18, 0));
  QList<Sale> list;
  std::int64_t gross = 0, net = 0, card = 0;
  for (int i = 0; i < 1000; ++i) {
    // i = 0 gives 10 and i = 1 gives 47.
    const std::int64_t kurus = 10 + (i * 37) % 2000;  // ₺0,10 … ₺20,09
    Sale s = sale(QStringLiteral("SAT-%1").arg(i), now.addSecs(-60 * i), limits::liraOf(kurus),
                  i % 3 ? PaymentMethod::cash : PaymentMethod::card);
    std::int64_t back = 0;
    if (i % 4 == 0) {
      // A third, rounded down in kuruş: 10 gives 3.
      back = kurus / 3;
      s.returns.append(SaleReturn{{}, limits::liraOf(back), now, std::nullopt});
    }
    gross += kurus;
    net += kurus - back;
    if (i % 3 == 0) card += kurus - back;
    list.append(s);
  }
  const SaleList sales(list);
  const SaleRows all = filterSales(sales, SalesFilterState{}, {}, {}, now);
  const SalesSummary sum = salesSummary(all);
  // EXPECT_EQ on doubles: each figure must equal liraOf of the integer kuruş total exactly.
  EXPECT_EQ(sum.gross, limits::liraOf(gross));
  EXPECT_EQ(sum.net, limits::liraOf(net));
  EXPECT_EQ(sum.returned, limits::liraOf(gross - net));
  const PaymentSplit split = paymentSplit(all);
  EXPECT_EQ(split.total, limits::liraOf(net));
  ASSERT_EQ(split.shares.size(), 2u);
  // shares[0] is cash: net less card.
  EXPECT_EQ(split.shares[0].amount, limits::liraOf(net - card));
  EXPECT_EQ(split.shares[1].amount, limits::liraOf(card));
  const SalesStats stats = salesStats(sales, now);
  EXPECT_EQ(stats.month, limits::liraOf(net)) << "every sale lies within the last 17 hours";
}

