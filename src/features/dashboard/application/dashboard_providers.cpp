/*
 * Builds the home screen's figures as live values over the customer, entry and sales streams, each
 * created the first time it is asked for. While the full entry list has not yet been walked, a
 * background read of the store file supplies quick entry figures, and walkedOrQuick switches each
 * card to the walked value once it is ready. quickFigures wires three subscriptions: a customer
 * change triggers a new read, each quick value is handed to the customer screens, and the walked
 * figures, once ready, drop the quick ones. readQuickFigures runs one read at a time and queues a
 * repeat with a flag. A generation counter discards answers meant for an earlier business, and
 * load holds delay the entry and sales lists until the first figures and the customers are shown.
 */
#include "features/dashboard/application/dashboard_providers.h"

#include <utility>

#include "features/customers/application/customer_providers.h"
#include "features/sales/application/sale_providers.h"
#include "platform/docstore/group_scan.h"

namespace zentrova {

using state::AsyncValue;

DashboardProviders::DashboardProviders(DashboardSources sources, std::shared_ptr<const Clock> clock)
    : sources_(std::move(sources)), clock_(std::move(clock)), quickContext_(std::make_unique<QObject>()) {}

// Defined here rather than in the header because loadHolds_ holds unique_ptrs to the
// forward-declared LoadHold, which must be a complete type wherever they are destroyed.
DashboardProviders::~DashboardProviders() = default;

void DashboardProviders::setBusinessId(const std::optional<QString>& businessId) {
  // The same business changes nothing, so no read starts and any holds stay.
  if (businessId == sources_.businessId) return;
  sources_.businessId = businessId;
  // Before quickFigures is first asked for, there is nothing to refresh; that first call will read
  // for the new business.
  if (!quick_) return;
  // What a read under way brings belongs to the old business.
  ++quickGeneration_;
  // Releasing the holds lets the lists load for the new business; heldLoads_ stays true, so no
  // later read holds them again.
  loadHolds_.clear();
  quick_->set(std::nullopt);
  if (quickReading_)
    quickAgain_ = true;
  else
    readQuickFigures();
}

state::LivePtr<std::optional<QuickEntryFigures>> DashboardProviders::quickFigures() {
  if (!quick_) {
    quick_ = state::Live<std::optional<QuickEntryFigures>>::create(std::nullopt);
    // Without a store file, quick_ stays none for good and no subscriptions are made, so every
    // figure waits for the entries' own walk.
    if (sources_.storeFile.isEmpty()) return quick_;
    readQuickFigures();
    // Every posting, edit, trash and restore of an entry changes its customer's balance in the
    // same commit: while the quick figures stand, a change of the customers reads them again.
    // Their first arrival is no change: the read under way already sees what they show.
    quickSubscriptions_.push_back(sources_.customers().customersStreamProvider()->subscribe(
        [this, arrived = false](const state::AsyncValue<CustomerList>& customers) mutable {
          // Either a customer delivery or a quick value may be the event that meets both
          // conditions for releasing the holds.
          releaseLoadsOnceShown();
          if (!customers.hasValue()) return;
          // exchange returns the old flag: false on the first value with data, so only later
          // customer changes trigger a new read.
          if (std::exchange(arrived, true)) readQuickFigures();
        }));
    quickSubscriptions_.push_back(quick_->subscribe([this](const std::optional<QuickEntryFigures>& q) {
      releaseLoadsOnceShown();
      // The customers' screens show them too until the entries are walked.
      sources_.customers().setEarlyLedger(q ? q->early : nullptr);
    }));
    // Once the entries' own figures are walked the quick ones are never shown again (every
    // figure above prefers the walked one): what they hold, a date per customer, is let go.
    quickSubscriptions_.push_back(sources_.customers().entryFiguresReadyProvider()->subscribe([this](const bool& walked) {
      if (!walked || !quick_->get()) return;
      // The bump makes a read still in flight drop its answer, so the quick figures cannot come
      // back after the walk.
      ++quickGeneration_;
      loadHolds_.clear();
      quick_->set(std::nullopt);
    }));
  }
  return quick_;
}

void DashboardProviders::releaseLoadsOnceShown() {
  if (loadHolds_.empty()) return;
  const auto& customers = sources_.customers().customersStreamProvider()->get();
  // The holds are released only once the customers have arrived or failed and a quick value is
  // shown.
  if ((customers.hasValue() || customers.hasError()) && quick_ && quick_->get()) loadHolds_.clear();
}

void DashboardProviders::readQuickFigures() {
  if (sources_.storeFile.isEmpty() || !sources_.businessId) return;
  // Once the walked figures are ready, quick ones would never be shown, so no read starts.
  if (sources_.customers().entryFiguresReadyProvider()->get()) return;
  // One read at a time; a change meanwhile reads again once it is back, so the figures it
  // brings are shown at once and the change follows.
  if (quickReading_) {
    quickAgain_ = true;
    return;
  }
  quickReading_ = true;
  // Until the customers and the first of these figures are in, the lists the first figures do
  // not need (the entries' load would read the same rows again; the sales) leave them the cores.
  if (!std::exchange(heldLoads_, true)) {
    loadHolds_.push_back(std::make_unique<docstore::LoadHold>(QStringLiteral("transactions")));
    loadHolds_.push_back(std::make_unique<docstore::LoadHold>(QStringLiteral("sales")));
  }
  // If a business change or the walk bumps the counter before the answer arrives, the answer is
  // dropped.
  const int generation = quickGeneration_;
  readQuickEntryFigures(sources_.storeFile, *sources_.businessId, clock_->now(), quickContext_.get(),
                        [this, generation](std::optional<QuickEntryFigures> figures) {
                          // Cleared first, so the repeat read below starts a new read instead of
                          // queuing yet another repeat.
                          quickReading_ = false;
                          // A failed read leaves the figures to the entries' own walk.
                          if (generation == quickGeneration_ && figures) quick_->set(std::move(figures));
                          // None: the figures wait for the lists, which must not wait.
                          if (!figures) loadHolds_.clear();
                          if (std::exchange(quickAgain_, false)) readQuickFigures();
                        });
}

state::LivePtr<bool> DashboardProviders::entryFiguresReadyProvider() {
  if (!entryFiguresReady_)
    entryFiguresReady_ = state::derive(
        [](const bool& full, const std::optional<QuickEntryFigures>& quick) { return full || quick.has_value(); },
        sources_.customers().entryFiguresReadyProvider(), quickFigures());
  return entryFiguresReady_;
}

namespace {

// The entries' own figure once walked, the quick one until then.
template <typename T, typename Pick>
state::LivePtr<T> walkedOrQuick(state::LivePtr<bool> walkedReady, state::LivePtr<T> walked,
                                state::LivePtr<std::optional<QuickEntryFigures>> quick, Pick pick) {
  return state::derive(
      [pick](const bool& full, const T& value, const std::optional<QuickEntryFigures>& q) {
        // Before the walk, with quick figures present, the card shows pick(*q); with no quick
        // value it shows the walked value, whatever that stream holds yet.
        return full || !q ? value : pick(*q);
      },
      std::move(walkedReady), std::move(walked), std::move(quick));
}

}  // namespace

state::LivePtr<double> DashboardProviders::thisMonthCollectionsProvider() {
  if (!thisMonthCollections_) {
    CustomerProviders& customers = sources_.customers();
    thisMonthCollections_ =
        walkedOrQuick(customers.entryFiguresReadyProvider(), customers.thisMonthCollectionsProvider(), quickFigures(),
                      [](const QuickEntryFigures& q) { return q.ledger.thisMonthCollections; });
  }
  return thisMonthCollections_;
}

state::LivePtr<CustomerDateMap> DashboardProviders::customerDueDatesProvider() {
  if (!dueDates_) {
    CustomerProviders& customers = sources_.customers();
    dueDates_ = walkedOrQuick(customers.entryFiguresReadyProvider(), customers.customerDueDatesProvider(), quickFigures(),
                              [](const QuickEntryFigures& q) { return q.ledger.customerDueDates; });
  }
  return dueDates_;
}

state::LivePtr<int> DashboardProviders::overdueCustomerCountProvider() {
  if (!overdueCount_)
    overdueCount_ = state::derive(
        [clock = clock_](const AsyncValue<CustomerList>& customers, const CustomerDateMap& due,
                         const AsyncValue<LedgerTransactionList>&) {
          // The clock is read at each recompute, so a due date that passes between two changes is
          // counted at the next change.
          return overdueCustomerCount(dataOrEmpty(customers), due, clock->now());
        },
        // The entries too: a change of them is a new "now" even when the due dates stay equal.
        sources_.customers().customersStreamProvider(), customerDueDatesProvider(),
        sources_.customers().allTransactionsStreamProvider());
  return overdueCount_;
}

state::LivePtr<DashboardEntryFigures> DashboardProviders::entryFigures() {
  if (!entries_)
    entries_ = state::derive(
        [clock = clock_](const AsyncValue<LedgerTransactionList>& all, const std::optional<QuickEntryFigures>& quick) {
          // The quick entries stand in only while the list has no value, whether loading or
          // failed, and a quick read has answered.
          if (!all.hasValue() && quick) return quick->entries;
          // loaded follows the list's arrival, so with no list and no quick value the walk over an
          // empty list reports not loaded and the trends stay none.
          return dashboardEntryFigures(dataOrEmpty(all), clock->now(), all.hasValue());
        },
        sources_.customers().allTransactionsStreamProvider(), quickFigures());
  return entries_;
}

state::LivePtr<DashboardCustomerFigures> DashboardProviders::customerFigures() {
  if (!customers_)
    customers_ = state::derive(
        [clock = clock_](const AsyncValue<CustomerList>& customers) {
          // The date for "today" and "this month" is taken when the customers last changed, not at
          // display time.
          return dashboardCustomerFigures(dataOrEmpty(customers), clock->now());
        },
        sources_.customers().customersStreamProvider());
  return customers_;
}

state::LivePtr<TodaySales> DashboardProviders::todaySalesFigures() {
  if (!todaySales_)
    todaySales_ = state::derive(
        [clock = clock_](const AsyncValue<SaleList>& sales) { return todaySales(dataOrEmpty(sales), clock->now()); },
        sources_.sales().salesStreamProvider());
  return todaySales_;
}

state::LivePtr<DashboardSparklines> DashboardProviders::dashboardSparklinesProvider() {
  if (!sparklines_)
    sparklines_ = state::derive(
        [](const DashboardEntryFigures& e, const DashboardCustomerFigures& c, const int& overdue) {
          return dashboardSparklines(e, c, overdue);
        },
        entryFigures(), customerFigures(), overdueCustomerCountProvider());
  return sparklines_;
}

state::LivePtr<int> DashboardProviders::newCustomersThisMonthProvider() {
  if (!newCustomersThisMonth_)
    newCustomersThisMonth_ =
        state::derive([](const DashboardCustomerFigures& c) { return c.newThisMonth; }, customerFigures());
  return newCustomersThisMonth_;
}

state::LivePtr<std::optional<MonthlyTrend>> DashboardProviders::overdueTrendProvider() {
  if (!overdueTrend_) {
    CustomerProviders& customers = sources_.customers();
    overdueTrend_ = state::derive(
        [clock = clock_](const AsyncValue<CustomerList>& list, const CustomerDateMap& due) {
          // Always engaged, unlike the entry trends; the due dates may still come from the quick
          // read.
          return std::optional<MonthlyTrend>(overdueTrend(dataOrEmpty(list), due, clock->now()));
        },
        customers.customersStreamProvider(), customerDueDatesProvider());
  }
  return overdueTrend_;
}

state::LivePtr<std::optional<MonthlyTrend>> DashboardProviders::collectionsTrendProvider() {
  if (!collectionsTrend_)
    collectionsTrend_ =
        state::derive([](const DashboardEntryFigures& e) { return collectionsTrend(e); }, entryFigures());
  return collectionsTrend_;
}

state::LivePtr<std::optional<MonthlyTrend>> DashboardProviders::receivablesTrendProvider() {
  if (!receivablesTrend_)
    receivablesTrend_ =
        state::derive([](const DashboardEntryFigures& e) { return receivablesTrend(e); }, entryFigures());
  return receivablesTrend_;
}

state::LivePtr<DailySummary> DashboardProviders::dailySummaryProvider() {
  if (!dailySummary_)
    dailySummary_ = state::derive(
        [](const DashboardEntryFigures& e, const TodaySales& s, const DashboardCustomerFigures& c) {
          return dailySummary(e, s, c);
        },
        entryFigures(), todaySalesFigures(), customerFigures());
  return dailySummary_;
}

state::LivePtr<bool> DashboardProviders::dailySummaryReadyProvider() {
  if (!dailySummaryReady_)
    dailySummaryReady_ = state::derive(
        [](const bool& entries, const AsyncValue<SaleList>& sales, const AsyncValue<CustomerList>& customers) {
          // A failed sales or customer list also counts as finished: only loading holds the
          // summary back.
          return entries && !sales.isLoading() && !customers.isLoading();
        },
        entryFiguresReadyProvider(), sources_.sales().salesStreamProvider(),
        sources_.customers().customersStreamProvider());
  return dailySummaryReady_;
}

state::LivePtr<AsyncValue<LedgerTransactionList>> DashboardProviders::newestEntriesProvider() {
  if (!newestEntries_)
    newestEntries_ = state::derive(
        [](const AsyncValue<LedgerTransactionList>& all, const std::optional<QuickEntryFigures>& quick) {
          // The quick head is used only while the list is still loading; quickEntryFigures sets
          // newest only when at least kNewestEntryCount entries lead the window, and an error
          // passes through unchanged.
          if (!all.isLoading() || !quick || !quick->newest) return all;
          return AsyncValue<LedgerTransactionList>::data(*quick->newest);
        },
        sources_.customers().allTransactionsStreamProvider(), quickFigures());
  return newestEntries_;
}

state::LivePtr<WeeklyCollections> DashboardProviders::weeklyCollectionsChartProvider() {
  if (!weeklyCollections_)
    weeklyCollections_ =
        state::derive([](const DashboardEntryFigures& e) { return weeklyCollectionsChart(e); }, entryFigures());
  return weeklyCollections_;
}

state::LivePtr<UnreadableRecords> DashboardProviders::unreadableProvider() {
  if (!unreadable_)
    unreadable_ = state::derive(
        [](const AsyncValue<CustomerList>& customers, const AsyncValue<LedgerTransactionList>& entries,
           const AsyncValue<SaleList>& sales) {
          return UnreadableRecords::merged({dataOrEmpty(customers).unreadable(), dataOrEmpty(entries).unreadable(),
                                            dataOrEmpty(sales).unreadable()});
        },
        sources_.customers().customersStreamProvider(), sources_.customers().allTransactionsStreamProvider(),
        sources_.sales().salesStreamProvider());
  return unreadable_;
}

}  // namespace zentrova
