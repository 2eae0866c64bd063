/*
 * Holds the live customer and ledger state for the current business: one repository, stream
 * providers created on request, and derived values built over those streams. Streams are bound to
 * lambdas that read repository_ each time they are bound. That lets setBusinessId() swap the
 * repository and rebind the same providers, so existing subscribers keep their handles. The entry
 * figures come from one walk over all transactions, with early figures shown until that walk
 * reports its entries. The debt figures come from a second walk over the customers and due dates.
 * Every single-figure provider is a derive over one of these two walks, created on first call.
 */
#include "features/customers/application/customer_providers.h"

#include "core/services/latest_walk.h"
#include "platform/state/background_derived.h"

namespace zentrova {

using state::AsyncValue;
using LedgerList = LedgerTransactionList;

CustomerProviders::CustomerProviders(docstore::Database& db, const std::optional<QString>& businessId,
                                     std::shared_ptr<const Clock> clock,
                                     state::LivePtr<std::optional<ActiveStaffProfile>> staff)
    : db_(db), clock_(std::move(clock)), repository_(db, businessId), staff_(std::move(staff)) {
  // Without a staff source, the permissions on the repository are never set.
  if (!staff_) return;
  // The profile is applied once before subscribing, so the current value takes effect without
  // waiting for a change.
  followStaff();
  staffSubscription_ = staff_->subscribe([this](const auto&) { followStaff(); });
}

void CustomerProviders::followStaff() {
  const auto& profile = staff_->get();
  // When no one is signed in, the permissions are cleared by passing nullopt.
  repository_.setStaffPermissions(profile ? std::optional<PermissionMap>(profile->permissions) : std::nullopt);
}

CustomerProviders::~CustomerProviders() = default;

void CustomerProviders::setBusinessId(const std::optional<QString>& businessId) {
  CustomerRepository next(db_, businessId);
  // Compared by the business id the repository ends up with, so switching to the same business
  // neither rebuilds nor re-subscribes.
  if (next.businessId() == repository_.businessId()) return;
  repository_ = next;
  // The new repository starts without permissions, so the profile is reapplied before the streams
  // re-subscribe to it.
  if (staff_) followStaff();
  // The early figures were the old business's.
  if (earlyLedger_) earlyLedger_->set(nullptr);
  rebindAll();
}

template <typename T, typename Make>
LiveAsync<T> CustomerProviders::stream(std::unique_ptr<StreamProvider<T>>& slot, Make make) {
  // Created on first request and owned by the slot, so later calls get the same provider and the
  // same underlying subscription.
  if (!slot) {
    slot = std::make_unique<StreamProvider<T>>();
    // `make` receives repository_ at bind time, not a copy taken here, so a later rebind reads the
    // current repository.
    slot->bind([this, make] { return make(repository_); });
  }
  return slot->live();
}

template <typename T, typename Make>
LiveAsync<T> CustomerProviders::familyStream(Streams<T>& family, const QString& key, Make make) {
  // operator[] inserts an empty slot for a new id. The shown code never erases entries, so each id
  // requested keeps its provider.
  auto& slot = family[key];
  if (!slot) {
    slot = std::make_unique<StreamProvider<T>>();
    slot->bind([this, make, key] { return make(repository_, key); });
  }
  return slot->live();
}

void CustomerProviders::rebindAll() {
  // The same sources as on first use, now over the new repository.
  if (customers_) customers_->bind([this] { return repository_.watchCustomers(); });
  if (customerTrash_) customerTrash_->bind([this] { return repository_.watchTrashedCustomers(); });
  if (allTransactions_) allTransactions_->bind([this] { return repository_.watchAllTransactions(); });
  for (auto& [id, slot] : customer_) slot->bind([this, id = id] { return repository_.watchCustomer(id); });
  for (auto& [id, slot] : transactions_) slot->bind([this, id = id] { return repository_.watchTransactions(id); });
  for (auto& [id, slot] : trash_) slot->bind([this, id = id] { return repository_.watchTrash(id); });
}

LiveAsync<CustomerList> CustomerProviders::customersStreamProvider() {
  return stream(customers_, [](const CustomerRepository& r) { return r.watchCustomers(); });
}

LiveAsync<std::optional<Customer>> CustomerProviders::customerStreamProvider(const QString& customerId) {
  return familyStream(customer_, customerId, [](const CustomerRepository& r, const QString& id) { return r.watchCustomer(id); });
}

LiveAsync<CustomerList> CustomerProviders::customerTrashStreamProvider() {
  return stream(customerTrash_, [](const CustomerRepository& r) { return r.watchTrashedCustomers(); });
}

LiveAsync<LedgerList> CustomerProviders::transactionsStreamProvider(const QString& customerId) {
  return familyStream(transactions_, customerId,
                      [](const CustomerRepository& r, const QString& id) { return r.watchTransactions(id); });
}

LiveAsync<LedgerList> CustomerProviders::trashStreamProvider(const QString& customerId) {
  return familyStream(trash_, customerId, [](const CustomerRepository& r, const QString& id) { return r.watchTrash(id); });
}

LiveAsync<LedgerList> CustomerProviders::allTransactionsStreamProvider() {
  return stream(allTransactions_, [](const CustomerRepository& r) { return r.watchAllTransactions(); });
}

// --- derived figures: each recomputes, once per event-loop turn, when a source emits ---

void CustomerProviders::setEarlyLedger(std::shared_ptr<const EarlyLedger> early) {
  // Creates the early-ledger value on demand, so this can be called before anything reads it.
  earlyLedgerProvider()->set(std::move(early));
}

state::LivePtr<std::shared_ptr<const EarlyLedger>> CustomerProviders::earlyLedgerProvider() {
  if (!earlyLedger_) earlyLedger_ = state::Live<std::shared_ptr<const EarlyLedger>>::create(nullptr);
  return earlyLedger_;
}

state::LivePtr<LedgerFigures> CustomerProviders::ledgerFiguresProvider() {
  if (!ledgerFigures_)
    ledgerFigures_ = state::derive(
        [](const LedgerFigures& walked, const std::shared_ptr<const EarlyLedger>& early) {
          // The walked figures win once walkedEntries is non-negative, which the walk sets only
          // when the entries had arrived. Before that, the early figures are shown if present,
          // otherwise the walked ones.
          return walked.walkedEntries >= 0 || !early ? walked : early->figures;
        },
        walkedLedgerFiguresProvider(), earlyLedgerProvider());
  return ledgerFigures_;
}

state::LivePtr<LedgerFigures> CustomerProviders::walkedLedgerFiguresProvider() {
  if (!walkedLedgerFigures_)
    walkedLedgerFigures_ = state::deriveInBackground(
        [clock = clock_, calculator = std::make_shared<LedgerFiguresCalculator>()](const AsyncValue<LedgerList>& all) {
          const bool arrived = all.hasValue();
          // The outer lambda runs when the source emits and captures the list, the time and
          // whether the data had arrived. The returned closure does the walk, so `now` is when the
          // entries changed, not when the walk ran.
          return [calculator, list = dataOrEmpty(all), now = clock->now(), arrived] {
            LedgerFigures figures = calculator->compute(list, now);
            if (arrived) figures.walkedEntries = list.size();
            return figures;
          };
        },
        [](const AsyncValue<LedgerList>& all) { return dataOrEmpty(all).size() >= state::kWalkOffThreadFrom; },
        allTransactionsStreamProvider());
  return walkedLedgerFigures_;
}

state::LivePtr<bool> CustomerProviders::entryFiguresReadyProvider() {
  if (!entryFiguresReady_)
    entryFiguresReady_ = state::derive(
        [](const AsyncValue<LedgerList>& all, const LedgerFigures& figures) {
          // Once walked, a later change keeps the last figures until its own walk ends, so a
          // posting does not blank the cards; a business change starts from loading again.
          return all.hasValue() && figures.walkedEntries >= 0;
        },
        allTransactionsStreamProvider(), walkedLedgerFiguresProvider());
  return entryFiguresReady_;
}

state::LivePtr<QSet<QString>> CustomerProviders::customersBoughtThisMonthProvider() {
  // This provider and the next three each pick one field from the same ledger figures, so they
  // change together and need no walk of their own.
  if (!boughtThisMonth_)
    boughtThisMonth_ = state::derive([](const LedgerFigures& f) { return f.customersBoughtThisMonth; }, ledgerFiguresProvider());
  return boughtThisMonth_;
}

state::LivePtr<CustomerDateMap> CustomerProviders::customerLastTransactionDatesProvider() {
  if (!lastDates_)
    lastDates_ = state::derive([](const LedgerFigures& f) { return f.customerLastTransactionDates; }, ledgerFiguresProvider());
  return lastDates_;
}

state::LivePtr<CustomerDateMap> CustomerProviders::customerDueDatesProvider() {
  if (!dueDates_)
    dueDates_ = state::derive([](const LedgerFigures& f) { return f.customerDueDates; }, ledgerFiguresProvider());
  return dueDates_;
}

state::LivePtr<DebtFigures> CustomerProviders::debtFiguresProvider() {
  if (!debtFigures_)
    debtFigures_ = state::deriveInBackground(
        [clock = clock_](const AsyncValue<CustomerList>& customers, const CustomerDateMap& due, const AsyncValue<LedgerList>&,
                         const bool& entriesWalked, const std::shared_ptr<const EarlyLedger>& early) {
          // The early due dates are those of every entry: the figures hold before the walk.
          const bool known = entriesWalked || early;
          // walked is true only when the customers have arrived and the due dates come from walked
          // entries or from early figures. Without both, debtFiguresReadyProvider stays false.
          return [list = dataOrEmpty(customers), due, now = clock->now(), walked = customers.hasValue() && known] {
            DebtFigures f = debtFigures(list, due, now);
            f.walked = walked;
            return f;
          };
        },
        [](const AsyncValue<CustomerList>& customers, const CustomerDateMap&, const AsyncValue<LedgerList>&, const bool&,
           const std::shared_ptr<const EarlyLedger>&) { return dataOrEmpty(customers).size() >= LatestWalk::offThreadFrom(); },
        // The entries too: a change of them is a new "now" even when the due dates stay equal.
        customersStreamProvider(), customerDueDatesProvider(), allTransactionsStreamProvider(),
        entryFiguresReadyProvider(), earlyLedgerProvider());
  return debtFigures_;
}

state::LivePtr<bool> CustomerProviders::debtFiguresReadyProvider() {
  if (!debtFiguresReady_)
    debtFiguresReady_ = state::derive([](const DebtFigures& f) { return f.walked; }, debtFiguresProvider());
  return debtFiguresReady_;
}

state::LivePtr<int> CustomerProviders::overdueCustomerCountProvider() {
  // This provider and the ones below that read DebtFigures are slices of one debt walk; the others
  // read the shared ledger figures.
  if (!overdueCount_)
    overdueCount_ = state::derive([](const DebtFigures& f) { return f.overdueCount; }, debtFiguresProvider());
  return overdueCount_;
}

state::LivePtr<double> CustomerProviders::overdueAmountProvider() {
  if (!overdueAmount_)
    overdueAmount_ = state::derive([](const DebtFigures& f) { return f.overdueAmount; }, debtFiguresProvider());
  return overdueAmount_;
}

state::LivePtr<double> CustomerProviders::todayCollectionsProvider() {
  if (!todayCollections_)
    todayCollections_ = state::derive([](const LedgerFigures& f) { return f.todayCollections; }, ledgerFiguresProvider());
  return todayCollections_;
}

state::LivePtr<TodayTransactionsSummary> CustomerProviders::todayTransactionsSummaryProvider() {
  if (!todaySummary_)
    todaySummary_ = state::derive([](const LedgerFigures& f) { return f.todayTransactionsSummary; }, ledgerFiguresProvider());
  return todaySummary_;
}

state::LivePtr<QHash<QString, int>> CustomerProviders::customerTransactionCountsProvider() {
  if (!counts_)
    counts_ = state::derive([](const LedgerFigures& f) { return f.customerTransactionCounts; }, ledgerFiguresProvider());
  return counts_;
}

state::LivePtr<UpcomingDueEntries> CustomerProviders::upcomingDueEntriesProvider() {
  if (!upcoming_) upcoming_ = state::derive([](const DebtFigures& f) { return f.upcoming; }, debtFiguresProvider());
  return upcoming_;
}

state::LivePtr<Debtors> CustomerProviders::topDebtorsProvider() {
  if (!topDebtors_) topDebtors_ = state::derive([](const DebtFigures& f) { return f.top; }, debtFiguresProvider());
  return topDebtors_;
}

state::LivePtr<double> CustomerProviders::thisMonthCollectionsProvider() {
  if (!thisMonthCollections_)
    thisMonthCollections_ =
        state::derive([](const LedgerFigures& f) { return f.thisMonthCollections; }, ledgerFiguresProvider());
  return thisMonthCollections_;
}

}  // namespace zentrova
