/*
 * Checks that the dashboard providers, built from getters for the customer and sale providers and
 * the fixture's clock, start empty and then follow ledger entries and sales as they are written.
 * The month trends stay unset until the first snapshot arrives, while the daily summary, the
 * weekly chart and the sparklines react to the same writes.
 */
#include "features/customers/application/customer_providers.h"
#include "features/customers/ledger_fixture.h"
#include "features/dashboard/application/dashboard_providers.h"
#include "features/sales/application/sale_providers.h"

using namespace zentrova;
using zentrova::testing::waitUntil;

namespace {

class DashboardProvidersTest : public zentrova::testing::LedgerFixture {};

TEST_F(DashboardProvidersTest, FiguresFollowEntriesAndSalesAndTrendsWaitForTheEntries) {
  putCustomer("c1", "Ali", 0);
  putProduct("p1", "Çay", 50);
  CustomerProviders customers(*db, kBusiness, clock);
  SaleProviders sales(*db, kBusiness);
  // The providers reach the two provider sets through lambdas that return references, so customers
  // and sales must outlive p.
  DashboardProviders p({[&]() -> CustomerProviders& { return customers; }, [&]() -> SaleProviders& { return sales; }},
                       clock);
  auto collections = p.collectionsTrendProvider();
  auto receivables = p.receivablesTrendProvider();
  auto summary = p.dailySummaryProvider();
  auto chart = p.weeklyCollectionsChartProvider();
  auto sparklines = p.dashboardSparklinesProvider();
  auto overdue = p.overdueTrendProvider();

  // Before the first snapshot: no month trend, everything else empty.
  EXPECT_FALSE(collections->get());
  EXPECT_FALSE(receivables->get());
  EXPECT_EQ(summary->get(), DailySummary{});
  EXPECT_TRUE(overdue->get().has_value());
  // The collections trend gets its value asynchronously; waitUntil polls until it is set, and with
  // no entries it equals a zeroed MonthlyTrend.
  ASSERT_TRUE(waitUntil([&] { return collections->get().has_value(); }));
  EXPECT_EQ(*collections->get(), MonthlyTrend{});

  repo.addTransaction({.customerId = "c1", .type = TransactionType::debt, .amount = 80.0});
  repo.addTransaction({.customerId = "c1", .type = TransactionType::payment, .amount = 30.0});
  SaleRepository(*db, kBusiness).addSale({.items = {line("p1", 2, 10)}});
  // Two ledger entries and one sale were written, so a count of 3 means both the entries and the
  // sales have reached the summary.
  ASSERT_TRUE(waitUntil([&] { return summary->get().transactionCount == 3; }));
  // Read against the writes: 20 from the sale of 2 at 10, 30 collected, 80 given as debt, then 0
  // and the count of 3.
  EXPECT_EQ(summary->get(), (DailySummary{20, 30, 80, 0, 3}));
  EXPECT_EQ(*collections->get(), (MonthlyTrend{30, 0}));
  // The receivables trend is the debt less the payment, 80 − 30 = 50, which is also the last
  // sparkline point.
  EXPECT_EQ(*receivables->get(), (MonthlyTrend{50, 0}));
  EXPECT_EQ(chart->get().back().amount, 30);
  EXPECT_EQ(sparklines->get().receivableChange.back(), 50);
}

}  // namespace
