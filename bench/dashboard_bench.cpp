// The home dashboard on a business of 10,000 customers, 100,000 ledger entries and 20,000
// sales: from the commit of one new entry or sale to the last figure the screen watches, the
// first build of the screen with every list arrived, and one keystroke of the customer search.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <cstdio>
#include <optional>
#include <random>

#include "bench_support.h"
#include "features/customers/application/customer_providers.h"
#include "features/customers/application/transactions_feed_logic.h"
#include "features/customers/data/customer_repository.h"
#include "features/dashboard/application/dashboard_providers.h"
#include "features/dashboard/application/quick_entry_figures.h"
#include "features/dashboard/presentation/dashboard_screen.h"
#include "features/sales/application/sale_providers.h"
#include "features/sales/data/sale_repository.h"
#include "platform/docstore/docstore.h"

using namespace zentrova;
using namespace zentrova::bench;
using namespace zentrova::docstore;

namespace {

constexpr int kCustomers = 10'000;
constexpr int kEntries = 100'000;
constexpr int kSales = 20'000;
constexpr int kProducts = 500;
constexpr std::int64_t kDay = 86'400'000'000LL;

// Builds the store once per process: a year of entries and sales, customers created over the
// year before, a third of the debts with a due date.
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
    if (QFile::exists(QDir(dir_).filePath(Database::embeddedFileName()))) return;
    QDir().mkpath(dir_);
    std::fprintf(stderr, "building %d customers, %d entries, %d sales…\n", kCustomers, kEntries, kSales);
    QElapsedTimer t;
    t.start();
    auto db = Database::openEmbedded(dir_, benchClock());
    std::mt19937 rng(42);
    std::uniform_real_distribution<double> price(5.0, 500.0);
    const CollectionReference products = db->collection(businessPath() + QStringLiteral("/products"));
    const CollectionReference customers = db->collection(businessPath() + QStringLiteral("/customers"));
    const CollectionReference sales = db->collection(businessPath() + QStringLiteral("/sales"));
    WriteBatch batch = db->batch();
    auto flush = [&] {
      if (batch.size() < 2000) return;
      batch.commit();
      batch = db->batch();
    };
    const std::int64_t now = benchClock()->nowMicros();
    for (int i = 0; i < kProducts; ++i) {
      batch.set(products.doc(productId(i)), MapValue{{"name", QStringLiteral("Ürün %1").arg(i)}, {"price", price(rng)},
                                                     {"stock", 1e9}, {"unit", "adet"}, {"isService", false}});
      flush();
    }
    std::vector<double> balances(kCustomers, 0.0);
    for (int i = 0; i < kEntries; ++i) {
      const int c = static_cast<int>(rng() % kCustomers);
      const bool debt = rng() % 3 != 0;
      const double amount = price(rng);
      const std::int64_t date = now - 365 * kDay + static_cast<std::int64_t>(i) * (365 * kDay / kEntries);
      MapValue data{{"type", debt ? "debt" : "payment"}, {"amount", amount}, {"note", Value()}, {"date", Timestamp{date}},
                    {"dueDate", Value()}, {"items", Value(ArrayValue())}, {"customerName", QStringLiteral("Müşteri %1").arg(c)},
                    {"uid", kBusiness}};
      if (debt && rng() % 3 == 0) data.set(QStringLiteral("dueDate"), Timestamp{date + 30 * kDay});
      if (!debt) data.set(QStringLiteral("paymentMethod"), "cash");
      balances[static_cast<std::size_t>(c)] += debt ? amount : -amount;
      batch.set(customers.doc(customerId(c)).collection(QStringLiteral("transactions")).doc(), data);
      flush();
    }
    for (int i = 0; i < kCustomers; ++i) {
      batch.set(customers.doc(customerId(i)),
                MapValue{{"name", QStringLiteral("Müşteri %1").arg(i)}, {"phone", "05321234567"},
                         {"balance", balances[static_cast<std::size_t>(i)]},
                         {"createdAt", Timestamp{now - 400 * kDay + static_cast<std::int64_t>(i) * (400 * kDay / kCustomers)}}});
      flush();
    }
    for (int i = 0; i < kSales; ++i) {
      const TransactionItem line{productId(static_cast<int>(rng() % kProducts)), QStringLiteral("Ürün"), 1.0,
                                 QStringLiteral("adet"), price(rng), 20.0};
      ArrayValue items;
      items.emplace_back(line.toMap());
      batch.set(sales.doc(), MapValue{{"items", Value(std::move(items))}, {"amount", line.total()}, {"note", Value()},
                                      {"date", Timestamp{now - 365 * kDay + static_cast<std::int64_t>(i) * (365 * kDay / kSales)}},
                                      {"paymentMethod", "cash"}, {"saleNumber", formatSaleNumber(i + 1)},
                                      {"cashierName", "İşletmem"}});
      flush();
    }
    batch.set(db->doc(businessPath() + QStringLiteral("/settings/counters")), MapValue{{"saleSeq", kSales}});
    batch.commit();
    std::fprintf(stderr, "built in %lld ms\n", static_cast<long long>(t.elapsed()));
  }
  QTemporaryDir tmp_;
  QString dir_;
};

void drain() {
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

// Everything the screen watches, over one store.
struct World {
  std::unique_ptr<Database> db = Database::openEmbedded(Fixture::get().dir(), benchClock());
  CustomerProviders customers{*db, kBusiness, benchClock()};
  SaleProviders sales{*db, kBusiness};
  DashboardProviders dashboard{{[this]() -> CustomerProviders& { return customers; }, [this]() -> SaleProviders& { return sales; }},
                               benchClock()};

  DashboardServices services() {
    DashboardData d;
    d.customers = customers.customersStreamProvider();
    d.entries = customers.allTransactionsStreamProvider();
    d.dueDates = customers.customerDueDatesProvider();
    d.overdueCount = customers.overdueCustomerCountProvider();
    d.thisMonthCollections = customers.thisMonthCollectionsProvider();
    d.sparklines = dashboard.dashboardSparklinesProvider();
    d.newCustomersThisMonth = dashboard.newCustomersThisMonthProvider();
    d.overdueTrend = dashboard.overdueTrendProvider();
    d.collectionsTrend = dashboard.collectionsTrendProvider();
    d.dailySummary = dashboard.dailySummaryProvider();
    d.weeklyCollections = dashboard.weeklyCollectionsChartProvider();
    d.disabledModules = state::Live<state::AsyncValue<QSet<QString>>>::create(state::AsyncValue<QSet<QString>>::data({}));
    d.amountsMasked = state::Live<bool>::create(false);
    d.businessProfile = state::Live<state::AsyncValue<BusinessProfile>>::create(state::AsyncValue<BusinessProfile>::data({}));
    d.themeMode = state::Live<theme::ThemeMode>::create(theme::ThemeMode::Light);
    d.unreadNotifications = state::Live<int>::create(0);
    return DashboardServices{std::move(d), {}, {}, {}, {}, {}, {}, {}, {}, {}, {}};
  }
  void waitForLists() {
    auto a = customers.customersStreamProvider();
    auto b = customers.allTransactionsStreamProvider();
    auto c = sales.salesStreamProvider();
    while (!(a->get().hasValue() && b->get().hasValue() && c->get().hasValue())) QCoreApplication::processEvents();
    drain();
  }
};

// From the commit of one new entry (range(0) = 0) or sale (1) to the last of the figures the
// screen watches: the lists re-mapped, the customer figures and every dashboard figure current.
void BM_FiguresAfterOneWrite(benchmark::State& state) {
  World w;
  const bool sale = state.range(0) == 1;
  DashboardServices s = w.services();
  QElapsedTimer t;
  qint64 lastNs = 0;
  std::vector<state::Subscription> subs;
  auto watch = [&](auto live) { subs.push_back(live->subscribe([&](const auto&) { lastNs = t.nsecsElapsed(); })); };
  qint64 entriesNs = 0, customersNs = 0;
  double entriesTotal = 0, customersTotal = 0;
  subs.push_back(s.data.entries->subscribe([&](const auto&) { entriesNs = t.nsecsElapsed(); }));
  subs.push_back(s.data.customers->subscribe([&](const auto&) { customersNs = t.nsecsElapsed(); }));
  watch(s.data.customers);
  watch(s.data.entries);
  watch(s.data.overdueCount);
  watch(s.data.thisMonthCollections);
  watch(s.data.sparklines);
  watch(s.data.newCustomersThisMonth);
  watch(s.data.overdueTrend);
  watch(s.data.collectionsTrend);
  watch(s.data.dailySummary);
  watch(s.data.weeklyCollections);
  auto salesList = w.sales.salesStreamProvider();
  w.waitForLists();
  const CustomerRepository& repo = w.customers.customerRepositoryProvider();
  const SaleRepository& saleRepo = w.sales.saleRepositoryProvider();
  std::mt19937 rng(9);
  for (auto _ : state) {
    benchClock()->advanceSecs(1);
    const int before = w.dashboard.dailySummaryProvider()->get().transactionCount;
    if (sale)
      saleRepo.addSale({.cashierName = QStringLiteral("İşletmem"),
                        .items = {TransactionItem{productId(static_cast<int>(rng() % kProducts)), QStringLiteral("Ürün"), 1.0,
                                                  QStringLiteral("adet"), 25.0, 20.0}}});
    else
      repo.addTransaction({.customerId = customerId(static_cast<int>(rng() % kCustomers)), .type = TransactionType::payment,
                           .amount = 40.0});
    t.start();
    lastNs = entriesNs = customersNs = 0;
    while (w.dashboard.dailySummaryProvider()->get().transactionCount == before) QCoreApplication::processEvents();
    drain();  // anything the last turn queued
    state.SetIterationTime(static_cast<double>(lastNs) / 1e9);
    entriesTotal += static_cast<double>(entriesNs) / 1e6;
    customersTotal += static_cast<double>(customersNs) / 1e6;
  }
  // Where the time goes: until the lists a new entry changes are delivered (a sale changes
  // neither), then the figures.
  if (!sale) {
    const auto n = static_cast<double>(state.iterations());
    state.counters["entries_list_ms"] = entriesTotal / n;
    state.counters["customers_list_ms"] = customersTotal / n;
  }
}
BENCHMARK(BM_FiguresAfterOneWrite)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20)->Repetitions(3)->ReportAggregatesOnly(true);

// The dashboard's own figure functions on the plain lists, as its providers call them after one
// change: the walk over the newest entries, the walk over the customers, today's sales and the
// overdue trend. The rest of a write's path is the lists and the customer figures.
void BM_DashboardFigureFunctions(benchmark::State& state) {
  World w;
  w.waitForLists();
  auto due = w.customers.customerDueDatesProvider();
  drain();
  const LedgerTransactionList entries = w.customers.allTransactionsStreamProvider()->get().value();
  const CustomerList customers = w.customers.customersStreamProvider()->get().value();
  const SaleList sales = w.sales.salesStreamProvider()->get().value();
  const CustomerDateMap dueDates = due->get();
  const QDateTime now = benchClock()->now();
  for (auto _ : state) {
    benchmark::DoNotOptimize(dashboardEntryFigures(entries, now));
    benchmark::DoNotOptimize(dashboardCustomerFigures(customers, now));
    benchmark::DoNotOptimize(todaySales(sales, now));
    benchmark::DoNotOptimize(overdueTrend(customers, dueDates, now));
  }
}
BENCHMARK(BM_DashboardFigureFunctions)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

// The customer figures' walk over every entry, which a new entry also waits for.
void BM_CustomerLedgerFigures(benchmark::State& state) {
  World w;
  w.waitForLists();
  const LedgerTransactionList entries = w.customers.allTransactionsStreamProvider()->get().value();
  const CustomerList customers = w.customers.customersStreamProvider()->get().value();
  const QDateTime now = benchClock()->now();
  for (auto _ : state) {
    const LedgerFigures f = ledgerFigures(entries, now);
    benchmark::DoNotOptimize(overdueCustomerCount(customers, f.customerDueDates, now));
    benchmark::DoNotOptimize(overdueAmount(customers, f.customerDueDates, now));
  }
}
BENCHMARK(BM_CustomerLedgerFigures)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

// The first build of the screen, every list already arrived: construction, the first layout
// and paint of a 1280 × 800 window.
void BM_FirstScreenBuild(benchmark::State& state) {
  World w;
  DashboardServices s = w.services();
  w.waitForLists();
  for (auto _ : state) {
    auto screen = std::make_unique<DashboardScreen>(s);
    screen->resize(1280, 800);
    screen->show();
    QCoreApplication::processEvents();
    benchmark::DoNotOptimize(screen->grab());
    state.PauseTiming();
    screen.reset();
    drain();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_FirstScreenBuild)->Unit(benchmark::kMillisecond)->Iterations(10)->Repetitions(3)->ReportAggregatesOnly(true);

// One keystroke in the customer search over 10,000 customers: the matches found and the
// result box rebuilt and laid out.
void BM_SearchKeystroke(benchmark::State& state) {
  World w;
  DashboardServices s = w.services();
  w.waitForLists();
  DashboardScreen screen(s);
  screen.resize(1280, 800);
  screen.show();
  drain();
  QLineEdit* input = screen.header()->search()->input();
  const QStringList queries{QStringLiteral("m"), QStringLiteral("mü"), QStringLiteral("müş"), QStringLiteral("müşteri 9"),
                            QStringLiteral("müşteri 99"), QStringLiteral("müşteri 999"), QStringLiteral("yok")};
  int i = 0;
  for (auto _ : state) {
    input->setText(queries[i++ % queries.size()]);
    QCoreApplication::processEvents();
  }
}
BENCHMARK(BM_SearchKeystroke)->Unit(benchmark::kMillisecond)->Iterations(50)->Repetitions(3)->ReportAggregatesOnly(true);

// The file's early read, which the cards and the credit feed's wide rows show before the
// entries have loaded: every entry's stored form visited (each customer's count, newest date
// and place counted), the recent ones read as records. Five times the shop's entries take five
// times this; the entries' own load, map and walk take several times more.
void BM_EarlyReadOfTheEntries(benchmark::State& state) {
  const QString file = QDir(Fixture::get().dir()).filePath(Database::embeddedFileName());
  std::size_t customers = 0;
  for (auto _ : state) {
    bool answered = false;
    std::optional<QuickEntryFigures> got;
    QObject context;
    readQuickEntryFigures(file, kBusiness, benchClock()->now(), &context, [&](std::optional<QuickEntryFigures> f) {
      got = std::move(f);
      answered = true;
    });
    while (!answered) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    if (!got || !got->early) {
      state.SkipWithError("no early figures");
      return;
    }
    customers = got->early->customersByNewest.size();
  }
  state.counters["customers"] = static_cast<double>(customers);
}
BENCHMARK(BM_EarlyReadOfTheEntries)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(3)->ReportAggregatesOnly(true);

// The credit feed's wide rows from the early read (what its first opening walks while the
// entries load), over the shop's customers.
void BM_EarlyDebtorRows(benchmark::State& state) {
  World w;
  w.waitForLists();
  const CustomerList customers = w.customers.customersStreamProvider()->get().value();
  bool answered = false;
  std::optional<QuickEntryFigures> got;
  QObject context;
  readQuickEntryFigures(QDir(Fixture::get().dir()).filePath(Database::embeddedFileName()), kBusiness,
                        benchClock()->now(), &context, [&](std::optional<QuickEntryFigures> f) {
                          got = std::move(f);
                          answered = true;
                        });
  while (!answered) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  if (!got || !got->early) {
    state.SkipWithError("no early figures");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(earlyDebtorRows(customers, *got->early).size());
}
BENCHMARK(BM_EarlyDebtorRows)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) { return zentrova::bench::runWidgetBenchmarks(argc, argv); }
