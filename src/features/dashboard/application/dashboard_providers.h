#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/data/unreadable_records.h"
#include "features/customers/application/stream_provider.h"
#include "features/dashboard/application/dashboard_figures.h"
#include "features/dashboard/application/quick_entry_figures.h"
#include "platform/clock/clock.h"
#include "platform/state/async_value.h"
#include "platform/state/live.h"

namespace zentrova {

class CustomerProviders;

namespace docstore {
class LoadHold;
}
class SaleProviders;

// Where the dashboard's figures read from: the customer and ledger providers and the sales
// list of the application's provider owner. Asked on first use.
struct DashboardSources {
  std::function<CustomerProviders&()> customers;
  std::function<SaleProviders&()> sales;
  // The embedded store's file, read beside the store for the first figures; empty on a
  // server, where the figures wait for the entries.
  QString storeFile{};
  std::optional<QString> businessId{};
};

// The home screen's derived figures over the live customers, ledger entries and sales. A list
// that has not arrived counts as empty; the two month trends stay none until the entries
// arrive. The sources follow the business themselves, so a business change needs nothing here.
// Every figure is built on first use and lives as long as this object. GUI thread only.
class DashboardProviders {
 public:
  DashboardProviders(DashboardSources sources, std::shared_ptr<const Clock> clock);
  ~DashboardProviders();
  DashboardProviders(const DashboardProviders&) = delete;
  DashboardProviders& operator=(const DashboardProviders&) = delete;

  // The sources rebind to the new business; the figures follow them.
  void setBusinessId(const std::optional<QString>& businessId);

  // The cards' figures over the entries: until the whole list has arrived and is walked they
  // come from a read of the file that does not load every entry (QuickEntryFigures), read
  // again after each change of the customers (every posting changes a balance).
  state::LivePtr<bool> entryFiguresReadyProvider();
  state::LivePtr<double> thisMonthCollectionsProvider();
  state::LivePtr<CustomerDateMap> customerDueDatesProvider();
  state::LivePtr<int> overdueCustomerCountProvider();

  state::LivePtr<DashboardSparklines> dashboardSparklinesProvider();
  state::LivePtr<int> newCustomersThisMonthProvider();
  state::LivePtr<std::optional<MonthlyTrend>> overdueTrendProvider();
  state::LivePtr<std::optional<MonthlyTrend>> collectionsTrendProvider();
  state::LivePtr<std::optional<MonthlyTrend>> receivablesTrendProvider();
  state::LivePtr<DailySummary> dailySummaryProvider();
  // The summary counts today's sales with the entries: whole once both are in.
  state::LivePtr<bool> dailySummaryReadyProvider();
  state::LivePtr<WeeklyCollections> weeklyCollectionsChartProvider();
  // The entries newest first: the whole list once it is in, before that the newest few the
  // quick read holds for certain (loading while it holds none).
  state::LivePtr<state::AsyncValue<LedgerTransactionList>> newestEntriesProvider();
  // The customers, entries and sales the page's lists and figures could not read (none for a
  // list not yet in).
  state::LivePtr<UnreadableRecords> unreadableProvider();

 private:
  // The one walk over the entries, and the walks over customers and today's sales.
  state::LivePtr<DashboardEntryFigures> entryFigures();
  state::LivePtr<DashboardCustomerFigures> customerFigures();
  state::LivePtr<TodaySales> todaySalesFigures();
  // The quick figures while the entries' own are not walked; none before the first read.
  state::LivePtr<std::optional<QuickEntryFigures>> quickFigures();
  void readQuickFigures();

  DashboardSources sources_;
  std::shared_ptr<const Clock> clock_;
  state::LivePtr<DashboardEntryFigures> entries_;
  state::LivePtr<DashboardCustomerFigures> customers_;
  state::LivePtr<TodaySales> todaySales_;
  state::LivePtr<DashboardSparklines> sparklines_;
  state::LivePtr<int> newCustomersThisMonth_;
  state::LivePtr<std::optional<MonthlyTrend>> overdueTrend_, collectionsTrend_, receivablesTrend_;
  state::LivePtr<DailySummary> dailySummary_;
  state::LivePtr<bool> dailySummaryReady_;
  state::LivePtr<WeeklyCollections> weeklyCollections_;
  state::LivePtr<state::AsyncValue<LedgerTransactionList>> newestEntries_;
  state::LivePtr<std::optional<QuickEntryFigures>> quick_;
  state::LivePtr<bool> entryFiguresReady_;
  state::LivePtr<double> thisMonthCollections_;
  state::LivePtr<CustomerDateMap> dueDates_;
  state::LivePtr<int> overdueCount_;
  state::LivePtr<UnreadableRecords> unreadable_;
  std::vector<state::Subscription> quickSubscriptions_;
  // The entries' and the sales' loads wait while the first figures are worked out.
  std::vector<std::unique_ptr<docstore::LoadHold>> loadHolds_;
  void releaseLoadsOnceShown();
  bool heldLoads_ = false;  // only the first read holds them
  std::unique_ptr<QObject> quickContext_;  // a read's answer is dropped with it
  int quickGeneration_ = 0;  // bumped by a change of business
  bool quickReading_ = false;
  bool quickAgain_ = false;
};

}  // namespace zentrova
