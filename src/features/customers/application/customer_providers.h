#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <map>
#include <memory>
#include <optional>

#include "core/application/active_staff_profile.h"
#include "core/application/actor_session.h"
#include "features/customers/application/customer_figures.h"
#include "features/customers/application/stream_provider.h"
#include "features/customers/data/customer_repository.h"
#include "platform/clock/clock.h"
#include "platform/docstore/docstore.h"
#include "platform/state/live.h"

namespace zentrova {

// The customer and ledger providers of one application: the repository for the current
// business, six stream providers (three of them families keyed by customer id) and the eleven
// derived figures. Everything is built on first use and lives as long as this object.
// setBusinessId() rebuilds the repository and re-subscribes every stream; the figures keep
// counting the previous business's lists until the new ones arrive. GUI thread only.
class CustomerProviders {
 public:
  // With `staff`, the repository writes as the staff member signed in on this device, if any.
  CustomerProviders(docstore::Database& db, const std::optional<QString>& businessId, std::shared_ptr<const Clock> clock,
                    state::LivePtr<std::optional<ActiveStaffProfile>> staff = nullptr);
  ~CustomerProviders();
  CustomerProviders(const CustomerProviders&) = delete;
  CustomerProviders& operator=(const CustomerProviders&) = delete;

  void setBusinessId(const std::optional<QString>& businessId);

  const CustomerRepository& customerRepositoryProvider() const { return repository_; }

  // --- streams ---
  LiveAsync<CustomerList> customersStreamProvider();
  LiveAsync<std::optional<Customer>> customerStreamProvider(const QString& customerId);
  LiveAsync<CustomerList> customerTrashStreamProvider();
  LiveAsync<LedgerTransactionList> transactionsStreamProvider(const QString& customerId);
  LiveAsync<LedgerTransactionList> trashStreamProvider(const QString& customerId);
  LiveAsync<LedgerTransactionList> allTransactionsStreamProvider();

  // The entry figures read before the entries have loaded (set by whoever reads them; null
  // once the entries are walked, or without such a read). Until the entries' own walk ends
  // every entry figure below shows these.
  void setEarlyLedger(std::shared_ptr<const EarlyLedger> early);
  state::LivePtr<std::shared_ptr<const EarlyLedger>> earlyLedgerProvider();

  // --- derived figures (customer_figures.h) ---
  state::LivePtr<QSet<QString>> customersBoughtThisMonthProvider();
  state::LivePtr<CustomerDateMap> customerLastTransactionDatesProvider();
  state::LivePtr<CustomerDateMap> customerDueDatesProvider();
  state::LivePtr<int> overdueCustomerCountProvider();
  // True once the entries have arrived and the figures over them are walked (off the GUI
  // thread when there are many); until then a figure summing entries is not known.
  state::LivePtr<bool> entryFiguresReadyProvider();
  state::LivePtr<double> overdueAmountProvider();
  state::LivePtr<double> todayCollectionsProvider();
  state::LivePtr<TodayTransactionsSummary> todayTransactionsSummaryProvider();
  state::LivePtr<QHash<QString, int>> customerTransactionCountsProvider();
  state::LivePtr<UpcomingDueEntries> upcomingDueEntriesProvider();
  state::LivePtr<Debtors> topDebtorsProvider();
  // The four figures above from one walk, on a pool thread for a large business (empty
  // until it ends).
  state::LivePtr<DebtFigures> debtFiguresProvider();
  // True once those figures are worked out from the arrived customers and walked entries.
  state::LivePtr<bool> debtFiguresReadyProvider();
  state::LivePtr<double> thisMonthCollectionsProvider();

 private:
  template <typename T>
  using Streams = std::map<QString, std::unique_ptr<StreamProvider<T>>>;

  template <typename T, typename Make>
  LiveAsync<T> stream(std::unique_ptr<StreamProvider<T>>& slot, Make make);
  template <typename T, typename Make>
  LiveAsync<T> familyStream(Streams<T>& family, const QString& key, Make make);
  void rebindAll();
  // The entry figures share one walk over the entries per change: the walked figures, or
  // the early ones until the first walk ends.
  state::LivePtr<LedgerFigures> ledgerFiguresProvider();
  state::LivePtr<LedgerFigures> walkedLedgerFiguresProvider();

  void followStaff();

  docstore::Database& db_;
  std::shared_ptr<const Clock> clock_;
  CustomerRepository repository_;
  state::LivePtr<std::optional<ActiveStaffProfile>> staff_;
  state::Subscription staffSubscription_;

  std::unique_ptr<StreamProvider<CustomerList>> customers_, customerTrash_;
  std::unique_ptr<StreamProvider<LedgerTransactionList>> allTransactions_;
  Streams<std::optional<Customer>> customer_;
  Streams<LedgerTransactionList> transactions_, trash_;

  state::LivePtr<LedgerFigures> ledgerFigures_, walkedLedgerFigures_;
  state::LivePtr<std::shared_ptr<const EarlyLedger>> earlyLedger_;
  state::LivePtr<bool> entryFiguresReady_, debtFiguresReady_;
  state::LivePtr<QSet<QString>> boughtThisMonth_;
  state::LivePtr<CustomerDateMap> lastDates_, dueDates_;
  state::LivePtr<int> overdueCount_;
  state::LivePtr<double> overdueAmount_, todayCollections_, thisMonthCollections_;
  state::LivePtr<TodayTransactionsSummary> todaySummary_;
  state::LivePtr<QHash<QString, int>> counts_;
  state::LivePtr<UpcomingDueEntries> upcoming_;
  state::LivePtr<Debtors> topDebtors_;
  state::LivePtr<DebtFigures> debtFigures_;
};

}  // namespace zentrova
