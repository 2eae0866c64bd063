// Customer and ledger benchmarks on a business of 10,000 customers, 100,000 ledger entries
// and 5,000 products: the memory the live lists take, the eleven derived figures after one
// new entry, and posting through the repository (run last: it adds entries).
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <random>

#include "bench_support.h"
#include "features/customers/application/customer_figures.h"
#include "features/customers/application/customer_providers.h"
#include "features/customers/data/customer_repository.h"
#include "platform/docstore/docstore.h"
#include "platform/config/process_locale.h"

using namespace zentrova;
using namespace zentrova::bench;
using namespace zentrova::docstore;

namespace {

constexpr int kCustomers = 10'000;
constexpr int kEntries = 100'000;
constexpr int kProducts = 5'000;
constexpr std::int64_t kDay = 86'400'000'000LL;

// Builds the store once per process, documents as the repositories write them.
class Fixture {
 public:
  static Fixture& get() {
    static Fixture f;
    return f;
  }
  QString dir() const { return dir_; }

 private:
  Fixture() {
    dir_ = qEnvironmentVariable("ZENTROVA_BENCH_STORE", tmp_.path());
    if (QFile::exists(dir_ + QStringLiteral("/") + Database::embeddedFileName())) return;
    std::fprintf(stderr, "building %d customers, %d entries, %d products…\n", kCustomers, kEntries, kProducts);
    QElapsedTimer t;
    t.start();
    auto db = Database::openEmbedded(dir_, benchClock());
    CustomerRepository repo(*db, kBusiness);
    std::mt19937 rng(42);
    std::uniform_real_distribution<double> price(5.0, 500.0);
    WriteBatch batch = db->batch();
    auto flush = [&] {
      if (batch.size() < 2000) return;
      batch.commit();
      batch = db->batch();
    };
    for (int i = 0; i < kProducts; ++i) {
      batch.set(repo.productsCollection().doc(productId(i)),
                MapValue{{"name", QStringLiteral("Ürün %1").arg(i)}, {"price", price(rng)}, {"stock", 1e9},
                         {"unit", "adet"}, {"isService", false}, {"vatRate", 20.0}});
      flush();
    }
    std::vector<double> balances(kCustomers, 0.0);
    const std::int64_t now = benchClock()->nowMicros();
    for (int i = 0; i < kEntries; ++i) {
      const int c = static_cast<int>(rng() % kCustomers);
      const bool debt = rng() % 3 != 0;
      ArrayValue items;
      double amount = 0;
      if (debt && rng() % 2) {
        for (int k = 0; k < 2; ++k) {
          const TransactionItem line{productId(static_cast<int>(rng() % kProducts)), QStringLiteral("Ürün"), 1.0 + rng() % 3,
                                     QStringLiteral("adet"), price(rng), 20.0};
          amount += line.total();
          items.emplace_back(line.toMap());
        }
      } else {
        amount = price(rng);
      }
      const std::int64_t date = now - 365 * kDay + static_cast<std::int64_t>(i) * (365 * kDay / kEntries);
      MapValue data{{"type", debt ? "debt" : "payment"}, {"amount", amount},     {"note", Value()},
                    {"date", Timestamp{date}},             {"dueDate", Value()},  {"items", Value(std::move(items))},
                    {"customerName", QStringLiteral("Müşteri %1").arg(c)},       {"uid", kBusiness}};
      if (debt && rng() % 2) data.set(QStringLiteral("dueDate"), Timestamp{date + 30 * kDay});
      if (!debt) data.set(QStringLiteral("paymentMethod"), "cash");
      balances[static_cast<std::size_t>(c)] += debt ? amount : -amount;
      batch.set(repo.customersCollection().doc(customerId(c)).collection(QStringLiteral("transactions")).doc(), data);
      flush();
    }
    for (int i = 0; i < kCustomers; ++i) {
      batch.set(repo.customersCollection().doc(customerId(i)),
                MapValue{{"name", QStringLiteral("Müşteri %1").arg(i)}, {"customerType", "individual"},
                         {"phone", "05321234567"}, {"tags", Value(ArrayValue())}, {"deliverySameAsBilling", true},
                         {"accountCode", formatAccountCode(i + 1)}, {"balance", balances[static_cast<std::size_t>(i)]},
                         {"createdAt", Timestamp{now - 400 * kDay}}});
      flush();
    }
    batch.commit();
    std::fprintf(stderr, "built in %lld ms\n", static_cast<long long>(t.elapsed()));
  }
  QTemporaryDir tmp_;
  QString dir_;
};

void drain() {
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

std::int64_t rssBytes() {
  QFile f(QStringLiteral("/proc/self/statm"));
  if (!f.open(QIODevice::ReadOnly)) return 0;
  const QList<QByteArray> parts = f.readAll().split(' ');
  return parts.size() > 1 ? parts[1].toLongLong() * 4096 : 0;
}

std::int64_t heapBytes() {
  const struct mallinfo2 m = mallinfo2();
  return static_cast<std::int64_t>(m.uordblks + m.hblkhd);
}

// Memory of the live lists: customers, the trash of customers and every entry of the business,
// from a freshly opened store. The store's own cache of those documents (loaded by the first
// query of each) is counted apart from the lists themselves.
void BM_LiveListsMemory(benchmark::State& state) {
  auto& f = Fixture::get();
  for (auto _ : state) {
    auto db = Database::openEmbedded(f.dir(), benchClock());
    malloc_trim(0);
    const std::int64_t rss0 = rssBytes(), heap0 = heapBytes();
    CustomerRepository repo(*db, kBusiness);
    {
      // The same queries the lists run, read once: this loads the store's cache.
      benchmark::DoNotOptimize(repo.customersCollection().get().size());
      benchmark::DoNotOptimize(db->collectionGroup(QStringLiteral("transactions")).whereEqualTo(QStringLiteral("uid"), kBusiness).get().size());
    }
    const std::int64_t heap1 = heapBytes();
    CustomerProviders p(*db, kBusiness, benchClock());
    auto customers = p.customersStreamProvider();
    auto trash = p.customerTrashStreamProvider();
    auto all = p.allTransactionsStreamProvider();
    while (!(customers->get().hasValue() && trash->get().hasValue() && all->get().hasValue()))
      QCoreApplication::processEvents();
    drain();
    state.counters["store_cache_MB"] = static_cast<double>(heap1 - heap0) / 1e6;
    state.counters["lists_MB"] = static_cast<double>(heapBytes() - heap1) / 1e6;
    state.counters["rss_growth_MB"] = static_cast<double>(rssBytes() - rss0) / 1e6;
    state.counters["entries"] = static_cast<double>(all->get().value().size());
  }
}
BENCHMARK(BM_LiveListsMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

// From a freshly opened store to the live list of every entry of the business holding its
// first list: the store's first load of the 100,000 entries and their mapping into records,
// what the home dashboard and the credit feed wait for. Opening is not timed.
void BM_FirstListOfAllEntries(benchmark::State& state) {
  auto& f = Fixture::get();
  std::size_t entries = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto db = Database::openEmbedded(f.dir(), benchClock());
    state.ResumeTiming();
    CustomerRepository repo(*db, kBusiness);
    auto all = repo.watchAllTransactions();
    while (!all->get().hasValue()) QCoreApplication::processEvents();
    entries = all->get().value().size();
    state.PauseTiming();
    all.reset();
    db.reset();
    state.ResumeTiming();
  }
  state.counters["entries"] = static_cast<double>(entries);
}
BENCHMARK(BM_FirstListOfAllEntries)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3)->ReportAggregatesOnly(true);

// The entries mapped into records alone, as the first list of every entry of the business is
// mapped once the store has read them (the credit feed and the collections wait for it): one
// result read once, mapped afresh each iteration.
void BM_MapAllEntries(benchmark::State& state) {
  auto& f = Fixture::get();
  auto db = Database::openEmbedded(f.dir(), benchClock());
  CustomerRepository repo(*db, kBusiness);
  const QuerySnapshot snap = repo.allTransactionsQuery().get();
  std::size_t entries = 0;
  LedgerTransactionList list;
  for (auto _ : state) {
    list = repo.mapAllTransactions(snap);
    state.PauseTiming();
    entries = static_cast<std::size_t>(list.size());
    list = {};  // freeing the records is not the mapping's
    state.ResumeTiming();
  }
  state.counters["entries"] = static_cast<double>(entries);
}
BENCHMARK(BM_MapAllEntries)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5)->Repetitions(3)->ReportAggregatesOnly(true);

// From the commit of one new entry to all eleven derived figures recomputed (the lists
// re-mapped and every figure's value current).
void BM_FiguresAfterOneEntry(benchmark::State& state) {
  auto& f = Fixture::get();
  auto db = Database::openEmbedded(f.dir(), benchClock());
  CustomerProviders p(*db, kBusiness, benchClock());
  int recomputed = 0;
  QElapsedTimer t;
  qint64 listNs = 0, lastFigureNs = 0;
  std::vector<state::Subscription> subs;
  auto watch = [&](auto live) {
    subs.push_back(live->subscribe([&](const auto&) {
      ++recomputed;
      lastFigureNs = t.nsecsElapsed();
    }));
  };
  auto all = p.allTransactionsStreamProvider();
  subs.push_back(all->subscribe([&](const auto&) { listNs = t.nsecsElapsed(); }));
  auto customers = p.customersStreamProvider();
  watch(p.customersBoughtThisMonthProvider());
  watch(p.customerLastTransactionDatesProvider());
  watch(p.customerDueDatesProvider());
  watch(p.overdueCustomerCountProvider());
  watch(p.overdueAmountProvider());
  watch(p.todayCollectionsProvider());
  watch(p.todayTransactionsSummaryProvider());
  watch(p.customerTransactionCountsProvider());
  watch(p.upcomingDueEntriesProvider());
  watch(p.topDebtorsProvider());
  watch(p.thisMonthCollectionsProvider());
  while (!(all->get().hasValue() && customers->get().hasValue())) QCoreApplication::processEvents();
  drain();
  const CustomerRepository& repo = p.customerRepositoryProvider();
  std::mt19937 rng(9);
  double listTotal = 0, figuresTotal = 0;
  for (auto _ : state) {
    const qsizetype before = all->get().value().size();
    benchClock()->advanceSecs(1);
    // A debt due in a week on a random customer: it changes the entry list, one balance, the
    // due dates, the day's summary and the debtor lists.
    repo.addTransaction({.customerId = customerId(static_cast<int>(rng() % kCustomers)), .type = TransactionType::debt,
                         .amount = 250.0, .dueDate = benchClock()->now().addDays(7)});
    t.start();
    while (all->get().value().size() == before) QCoreApplication::processEvents();
    QCoreApplication::processEvents();  // anything the last turn queued
    state.SetIterationTime(static_cast<double>(t.nsecsElapsed()) / 1e9);
    listTotal += static_cast<double>(listNs) / 1e6;
    figuresTotal += static_cast<double>(lastFigureNs - listNs) / 1e6;
  }
  const auto n = static_cast<double>(state.iterations());
  state.counters["figure_updates_per_entry"] = static_cast<double>(recomputed) / n;
  // Where the time goes: until the entry list is delivered (store and mapping), then the figures.
  state.counters["list_ms"] = listTotal / n;
  state.counters["figures_ms"] = figuresTotal / n;
}
BENCHMARK(BM_FiguresAfterOneEntry)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30)->Repetitions(3)->ReportAggregatesOnly(true);

// The figure functions alone on the plain lists, as the providers call them: one walk for the
// seven entry figures, then the four customer figures.
void BM_FigureFunctionsOnly(benchmark::State& state) {
  auto& f = Fixture::get();
  auto db = Database::openEmbedded(f.dir(), benchClock());
  CustomerRepository repo(*db, kBusiness);
  auto all = repo.watchAllTransactions();
  auto customers = repo.watchCustomers();
  while (!(all->get().hasValue() && customers->get().hasValue())) QCoreApplication::processEvents();
  const LedgerTransactionList entries = all->get().value();
  const CustomerList active = customers->get().value();
  const QDateTime now = benchClock()->now();
  for (auto _ : state) {
    const LedgerFigures figures = ledgerFigures(entries, now);
    benchmark::DoNotOptimize(overdueCustomerCount(active, figures.customerDueDates, now));
    benchmark::DoNotOptimize(overdueAmount(active, figures.customerDueDates, now));
    benchmark::DoNotOptimize(upcomingDueEntries(active, figures.customerDueDates));
    benchmark::DoNotOptimize(topDebtors(active));
  }
}
BENCHMARK(BM_FigureFunctionsOnly)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

QList<TransactionItem> fiveLines(int n) {
  QList<TransactionItem> lines;
  for (int k = 0; k < 5; ++k)
    lines.append(TransactionItem{productId((n * 5 + k) % kProducts), QStringLiteral("Ürün"), 1.0, QStringLiteral("adet"), 12.5, 20.0});
  return lines;
}

// One debt with five product lines: the transaction (customer, five products, the entry, the
// balance, five stocks) and its notification, through the repository.
void BM_PostDebtWithFiveLines(benchmark::State& state) {
  auto& f = Fixture::get();
  auto db = Database::openEmbedded(f.dir(), benchClock());
  CustomerRepository repo(*db, kBusiness);
  std::mt19937 rng(7);
  int n = 0;
  for (auto _ : state) {
    repo.addTransaction({.customerId = customerId(static_cast<int>(rng() % kCustomers)), .type = TransactionType::debt,
                         .items = fiveLines(n++), .createdByName = QStringLiteral("Ayşe")});
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PostDebtWithFiveLines)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The same with every live list and figure of the business subscribed (the application's
// situation); the listeners' work runs between iterations, untimed.
void BM_PostDebtWithFiveLinesWhileWatched(benchmark::State& state) {
  auto& f = Fixture::get();
  auto db = Database::openEmbedded(f.dir(), benchClock());
  CustomerProviders p(*db, kBusiness, benchClock());
  auto all = p.allTransactionsStreamProvider();
  auto summary = p.todayTransactionsSummaryProvider();
  auto customers = p.customersStreamProvider();
  while (!(all->get().hasValue() && customers->get().hasValue())) QCoreApplication::processEvents();
  const CustomerRepository& repo = p.customerRepositoryProvider();
  std::mt19937 rng(8);
  int n = 0;
  for (auto _ : state) {
    repo.addTransaction({.customerId = customerId(static_cast<int>(rng() % kCustomers)), .type = TransactionType::debt,
                         .items = fiveLines(n++)});
    state.PauseTiming();
    drain();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_PostDebtWithFiveLinesWhileWatched)->Unit(benchmark::kMicrosecond)->Iterations(200)->Repetitions(3)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
  pinLocalTimeZone();  // as main() of the application does
  QCoreApplication app(argc, argv);
  zentrova::pinProcessLocale();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
