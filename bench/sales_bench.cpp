// Products, sales and quotations on a business of 10,000 customers, 100,000 ledger entries,
// 5,000 products and 20,000 sales: adding a sale through the repository against the same
// writes in raw SQLite, the live product and sales lists and the per-product sales figures
// after one new sale, and converting a 20-line quotation. Writing benchmarks work on copies.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <map>
#include <random>

#include "bench_support.h"
#include "features/customers/data/customer_repository.h"
#include "features/products/application/product_providers.h"
#include "features/quotes/data/quote_repository.h"
#include "features/sales/application/sale_providers.h"
#include "features/sales/data/sale_repository.h"
#include "platform/docstore/codec.h"
#include "platform/docstore/docstore.h"
#include "platform/config/process_locale.h"

using namespace zentrova;
using namespace zentrova::bench;
using namespace zentrova::docstore;

namespace {

// Times the sales path on one large generated store owned by Fixture, built once per store
// directory. Writing benchmarks open a fresh copy of the file, and reading benchmarks open the
// directory itself. BM_AddSale and BM_RawSqliteSale make comparable sale writes, through the
// repository and through raw SQLite on a separate copy of the file, and RatioReporter prints the
// ratio of their medians at the end. The rest time the live lists after one sale, the per-product
// sales figures from scratch and with reused chunks, and converting a quotation into a sale.
constexpr int kCustomers = 10'000;
constexpr int kEntries = 100'000;
constexpr int kProducts = 5'000;
constexpr int kSales = 20'000;
// One day in microseconds, the unit that nowMicros and Timestamp use here: 86,400 seconds ×
// 1,000,000.
constexpr std::int64_t kDay = 86'400'000'000LL;

TransactionItem lineOf(int product, double quantity, double price) {
  return TransactionItem{
      productId(product), QStringLiteral("Ürün %1").arg(product), quantity, QStringLiteral("adet"), price, 20.0};
}

class Fixture {
 public:
  // The fixture is built on first use, and every benchmark fetches it before its timed loop, so
  // the build is never timed.
  static Fixture& get() {
    static Fixture f;
    return f;
  }
  QString dir() const { return dir_; }
  // A fresh copy of the store as built, for a writing benchmark: one benchmark's writes never
  // grow the lists another measures.
  QString freshCopy() const {
    // The counter gives each copy its own scratch directory inside the store directory: scratch1,
    // then scratch2, and so on.
    static int n = 0;
    const QString dir = QDir(dir_).filePath(QStringLiteral("scratch%1").arg(++n));
    QDir().mkpath(dir);
    QFile::copy(QDir(dir_).filePath(QStringLiteral("zentrova.db")), QDir(dir).filePath(QStringLiteral("zentrova.db")));
    return dir;
  }
  // The raw benchmark's own copy of the built database, so its writes never touch the file that
  // the repository benchmarks copy from.
  QString rawFile() const { return QDir(dir_).filePath(QStringLiteral("raw.db")); }

 private:
  Fixture() {
    // ZENTROVA_BENCH_STORE names a directory that keeps the store between runs; without it the
    // store lives in the temporary directory, which is deleted along with the fixture.
    dir_ = qEnvironmentVariable("ZENTROVA_BENCH_STORE", tmp_.path());
    // raw.db is the last file the build writes, so finding it means an earlier build finished; the
    // build is then skipped and the existing store is used.
    if (QFile::exists(rawFile())) return;
    QDir().mkpath(dir_);
    std::fprintf(stderr, "building %d customers, %d entries, %d products, %d sales…\n", kCustomers, kEntries, kProducts,
                 kSales);
    QElapsedTimer t;
    t.start();
    {
      // The database lives in its own scope, so it is closed before the file is checkpointed and
      // copied.
      auto db = Database::openEmbedded(dir_, benchClock());
      std::mt19937 rng(42);
      std::uniform_real_distribution<double> price(5.0, 500.0);
      const CollectionReference products = db->collection(businessPath() + QStringLiteral("/products"));
      const CollectionReference customers = db->collection(businessPath() + QStringLiteral("/customers"));
      const CollectionReference sales = db->collection(businessPath() + QStringLiteral("/sales"));
      WriteBatch batch = db->batch();
      // flush commits once the batch holds 2,000 writes or more and then starts a new batch;
      // whatever remains is committed together with the counters at the end.
      auto flush = [&] {
        if (batch.size() < 2000) return;
        batch.commit();
        batch = db->batch();
      };
      for (int i = 0; i < kProducts; ++i) {
        batch.set(products.doc(productId(i)),
                  MapValue{{"name", QStringLiteral("Ürün %1").arg(i)},
                           {"price", price(rng)},
                           {"stock", 1e9},
                           {"unit", "adet"},
                           {"barcode", QStringLiteral("869%1").arg(i, 10, 10, QLatin1Char('0'))},
                           {"category", Value()},
                           {"isService", false},
                           {"costPrice", Value()},
                           {"productCode", formatProductCode(i + 1)},
                           {"createdAt", Timestamp{benchClock()->nowMicros() - 400 * kDay}},
                           {"supplier", Value()},
                           {"expiryDate", Value()},
                           {"vatRate", 20.0}});
        flush();
      }
      const std::int64_t now = benchClock()->nowMicros();
      for (int i = 0; i < kCustomers; ++i) {
        batch.set(customers.doc(customerId(i)),
                  MapValue{{"name", QStringLiteral("Müşteri %1").arg(i)}, {"balance", 0.0}});
        flush();
      }
      for (int i = 0; i < kEntries; ++i) {
        const int c = static_cast<int>(rng() % kCustomers);
        const bool debt = rng() % 3 != 0;
        ArrayValue items;
        double amount = price(rng);
        // About half the debts carry two item lines, and for those the amount is the sum of the
        // line totals instead of a random price.
        if (debt && rng() % 2) {
          amount = 0;
          for (int k = 0; k < 2; ++k) {
            const TransactionItem l = lineOf(static_cast<int>(rng() % kProducts), 1.0 + rng() % 3, price(rng));
            amount += l.total();
            items.emplace_back(l.toMap());
          }
        }
        // Entry dates are spread evenly over the past year: 365 days / 100,000 is 315,360,000 µs,
        // so entries lie about 315 seconds apart, the newest just under one step before now.
        const std::int64_t date = now - 365 * kDay + static_cast<std::int64_t>(i) * (365 * kDay / kEntries);
        batch.set(customers.doc(customerId(c)).collection(QStringLiteral("transactions")).doc(),
                  MapValue{{"type", debt ? "debt" : "payment"},
                           {"amount", amount},
                           {"note", Value()},
                           {"date", Timestamp{date}},
                           {"dueDate", Value()},
                           {"items", Value(std::move(items))},
                           {"customerName", QStringLiteral("Müşteri %1").arg(c)},
                           {"uid", kBusiness}});
        flush();
      }
      for (int i = 0; i < kSales; ++i) {
        ArrayValue items;
        double amount = 0;
        // Each sale has 1 to 4 lines, and its amount is the sum of their totals.
        const int lines = 1 + static_cast<int>(rng() % 4);
        for (int k = 0; k < lines; ++k) {
          const TransactionItem l = lineOf(static_cast<int>(rng() % kProducts), 1.0 + rng() % 3, price(rng));
          amount += l.total();
          items.emplace_back(l.toMap());
        }
        MapValue data{{"items", Value(std::move(items))},
                      {"amount", amount},
                      {"note", Value()},
                      {"date", Timestamp{now - 365 * kDay + static_cast<std::int64_t>(i) * (365 * kDay / kSales)}},
                      {"paymentMethod", "cash"},
                      {"saleNumber", formatSaleNumber(i + 1)},
                      {"cashierName", "İşletmem"}};
        // Every 25th sale, starting with the first, is marked cancelled one day before now.
        if (i % 25 == 0) data.set(QStringLiteral("cancelledAt"), Timestamp{now - kDay});
        batch.set(sales.doc(), data);
        flush();
      }
      // The counters document is set to the numbers of sales, products and customers just written.
      batch.set(db->doc(businessPath() + QStringLiteral("/settings/counters")),
                MapValue{{"saleSeq", kSales}, {"productSeq", kProducts}, {"customerSeq", kCustomers}});
      batch.commit();
    }
    sqlite3* raw = nullptr;
    sqlite3_open(QDir(dir_).filePath(QStringLiteral("zentrova.db")).toUtf8().constData(), &raw);
    // A TRUNCATE checkpoint moves the write-ahead log into the main file, so copying zentrova.db
    // on its own captures every write.
    sqlite3_exec(raw, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr);
    sqlite3_close(raw);
    QFile::copy(QDir(dir_).filePath(QStringLiteral("zentrova.db")), rawFile());
    std::fprintf(stderr, "built in %lld ms\n", static_cast<long long>(t.elapsed()));
  }
  QTemporaryDir tmp_;
  QString dir_;
};

void drain() {
  // Processes events three times, so deliveries queued by earlier events also get to run.
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

QList<TransactionItem> saleLines(int lines, int n) {
  QList<TransactionItem> out;
  // Line k of sale n uses product (n × lines + k) mod 5,000 at quantity 1 and price 12.5, so
  // consecutive sales touch different products; with 5 lines, sale 2 uses products 10 to 14.
  for (int k = 0; k < lines; ++k) out.append(lineOf((n * lines + k) % kProducts, 1.0, 12.5));
  return out;
}

// One sale through the repository: the products and the counter read, the sale, the counter
// and every stock written in one transaction, then the "Yeni Satış" notification.
void BM_AddSale(benchmark::State& state) {
  auto& f = Fixture::get();
  // Runs on a fresh copy, so the sales it adds never grow the lists that other benchmarks read.
  auto db = Database::openEmbedded(f.freshCopy(), benchClock());
  SaleRepository sales(*db, kBusiness);
  const int lines = static_cast<int>(state.range(0));
  int n = 0;
  // n advances on every iteration, so each sale writes a different block of products.
  for (auto _ : state) sales.addSale({.cashierName = QStringLiteral("İşletmem"), .items = saleLines(lines, n++)});
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AddSale)->Arg(5)->Arg(10)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The same reads and writes with raw SQLite prepared statements in one SQLite transaction:
// the products and the counter read, the new sale and the notification encoded and written,
// the counter and the products written back (no field work on the raw side).
void BM_RawSqliteSale(benchmark::State& state) {
  auto& f = Fixture::get();
  sqlite3* db = nullptr;
  sqlite3_open(f.rawFile().toUtf8().constData(), &db);
  // Sets WAL journaling and synchronous NORMAL on this connection before any statement is
  // prepared.
  sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
  sqlite3_stmt *get = nullptr, *put = nullptr;
  // Both statements are prepared once as persistent and reused on every iteration; documents are
  // addressed by collection, parent path and id.
  sqlite3_prepare_v3(db, "SELECT data FROM docs WHERE coll_id=?1 AND parent=?2 AND id=?3", -1,
                     SQLITE_PREPARE_PERSISTENT, &get, nullptr);
  sqlite3_prepare_v3(db,
                     "INSERT INTO docs(coll_id, parent, id, data) VALUES(?1, ?2, ?3, ?4) "
                     "ON CONFLICT(coll_id, parent, id) DO UPDATE SET data=excluded.data",
                     -1, SQLITE_PREPARE_PERSISTENT, &put, nullptr);
  // If either statement fails to prepare, for example on a file without the docs table, the
  // benchmark is skipped with SQLite's error message.
  if (!get || !put) {
    state.SkipWithError(sqlite3_errmsg(db));
    return;
  }
  auto bindText = [](sqlite3_stmt* st, int i, const QByteArray& b) {
    // SQLITE_STATIC binds the bytes without copying them, so each array must live until the
    // statement is reset; read and write bind, step and reset within one call, and that keeps it
    // true.
    sqlite3_bind_text(st, i, b.constData(), static_cast<int>(b.size()), SQLITE_STATIC);
  };
  auto read = [&](const QByteArray& coll, const QByteArray& parent, const QByteArray& id) {
    bindText(get, 1, coll);
    bindText(get, 2, parent);
    bindText(get, 3, id);
    QByteArray out;
    // A missing row yields an empty array, and the reset afterwards lets the statement be bound
    // again.
    if (sqlite3_step(get) == SQLITE_ROW)
      out = QByteArray(static_cast<const char*>(sqlite3_column_blob(get, 0)), sqlite3_column_bytes(get, 0));
    sqlite3_reset(get);
    return out;
  };
  auto write = [&](const QByteArray& coll, const QByteArray& parent, const QByteArray& id, const QByteArray& data) {
    bindText(put, 1, coll);
    bindText(put, 2, parent);
    bindText(put, 3, id);
    sqlite3_bind_blob(put, 4, data.constData(), static_cast<int>(data.size()), SQLITE_STATIC);
    sqlite3_step(put);
    sqlite3_reset(put);
  };
  const QByteArray business = businessPath().toUtf8();
  // Each path is the value for the parent column: the business path followed by the collection
  // name.
  const QByteArray productsPath = business + "/products", salesPath = business + "/sales",
                   settingsPath = business + "/settings", notificationsPath = business + "/notifications";
  const int lines = static_cast<int>(state.range(0));
  int n = 0;
  for (auto _ : state) {
    const QList<TransactionItem> items = saleLines(lines, n++);
    // BEGIN IMMEDIATE takes the write lock before the reads, so the reads and writes of one sale
    // share a single transaction.
    sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    std::vector<std::pair<QByteArray, QByteArray>> ps;
    for (const TransactionItem& item : items)
      ps.emplace_back(item.productId.toUtf8(), read("products", productsPath, item.productId.toUtf8()));
    const QByteArray counters = read("settings", settingsPath, "counters");
    // Only the first product and the counters are checked. An empty read means the raw file lacks
    // the seeded data, so the transaction is rolled back and the loop stops.
    if (ps.front().second.isEmpty() || counters.isEmpty()) {
      state.SkipWithError("baseline read found nothing");
      sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
      break;
    }
    ArrayValue maps;
    for (const TransactionItem& item : items) maps.emplace_back(item.toMap());
    // Each sale's row uses a newly generated id.
    write("sales", salesPath, generateDocumentId().toUtf8(),
          encodeDocument(MapValue{{"items", Value(std::move(maps))},
                                  {"amount", 12.5 * lines},
                                  {"note", Value()},
                                  {"date", Timestamp{benchClock()->nowMicros()}},
                                  {"paymentMethod", "cash"},
                                  {"saleNumber", "SAT-99999"},
                                  {"cashierName", "İşletmem"}}));
    // The counters and the products are written back with the bytes just read, so the raw side
    // pays for the writes without changing any field.
    write("settings", settingsPath, "counters", counters);
    for (const auto& [pid, d] : ps) write("products", productsPath, pid, d);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    // The notification, a write of its own as in the repository.
    sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    write("notifications", notificationsPath, generateDocumentId().toUtf8(),
          encodeDocument(MapValue{{"type", "sale"},
                                  {"title", "Yeni Satış"},
                                  {"body", "₺62,50 tutarında satış yapıldı — İşletmem"},
                                  {"relatedId", "x"},
                                  {"read", false},
                                  {"createdAt", Timestamp{benchClock()->nowMicros()}}}));
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  }
  sqlite3_finalize(get);
  sqlite3_finalize(put);
  sqlite3_close(db);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RawSqliteSale)->Arg(5)->Arg(10)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// From the commit of one new sale to the sales list, the product list and the per-product
// sales figures (over every ledger entry and every sale) delivered again.
void BM_ListsAndFiguresAfterOneSale(benchmark::State& state) {
  auto& f = Fixture::get();
  auto db = Database::openEmbedded(f.freshCopy(), benchClock());
  CustomerRepository customers(*db, kBusiness);
  SaleProviders saleProviders(*db, kBusiness);
  auto allEntries = customers.watchAllTransactions();
  auto sales = saleProviders.salesStreamProvider();
  // The product providers receive the same entries and sales live values through these lambdas, so
  // their figures follow the very streams measured here.
  ProductProviders productProviders(*db, kBusiness, {[&] { return allEntries; }, [&] { return sales; }});
  auto products = productProviders.productsStreamProvider();
  auto stats = productProviders.productSalesStatsProvider();
  QElapsedTimer t;
  qint64 salesNs = 0, productsNs = 0, statsNs = 0;
  std::vector<state::Subscription> subs;
  // Each subscriber stores the time since t.start() of its latest delivery. The loop resets these
  // to zero before it waits, so a zero means no delivery has come yet.
  subs.push_back(sales->subscribe([&](const auto&) { salesNs = t.nsecsElapsed(); }));
  subs.push_back(products->subscribe([&](const auto&) { productsNs = t.nsecsElapsed(); }));
  subs.push_back(stats->subscribe([&](const auto&) { statsNs = t.nsecsElapsed(); }));
  // Waits for the first deliveries and then drains the follow-ups before timing, so the first
  // timed wait sees only the effects of its own sale.
  while (!(allEntries->get().hasValue() && sales->get().hasValue() && products->get().hasValue()))
    QCoreApplication::processEvents();
  drain();
  const SaleRepository& repo = saleProviders.saleRepositoryProvider();
  double salesTotal = 0, productsTotal = 0, statsTotal = 0;
  int n = 0;
  for (auto _ : state) {
    const qsizetype before = sales->get().value().size();
    // The bench clock moves on one second per sale, so each new sale is dated after the previous
    // one.
    benchClock()->advanceSecs(1);
    repo.addSale({.cashierName = QStringLiteral("İşletmem"), .items = saleLines(5, 100'000 + n++)});
    // The timer starts after addSale returns, so the timing covers the deliveries but not the
    // write itself.
    t.start();
    salesNs = productsNs = statsNs = 0;
    while (sales->get().value().size() == before || statsNs == 0) QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    // With manual time, each iteration records the whole wait; the separate delivery times go into
    // the counters below.
    state.SetIterationTime(static_cast<double>(t.nsecsElapsed()) / 1e9);
    salesTotal += static_cast<double>(salesNs) / 1e6;
    productsTotal += static_cast<double>(productsNs) / 1e6;
    statsTotal += static_cast<double>(statsNs) / 1e6;
  }
  const auto iterations = static_cast<double>(state.iterations());
  // Each counter is the mean delivery time in milliseconds after the commit, taken over all
  // iterations.
  state.counters["sales_list_ms"] = salesTotal / iterations;
  state.counters["product_list_ms"] = productsTotal / iterations;
  state.counters["stats_ms"] = statsTotal / iterations;
  state.counters["sales"] = static_cast<double>(sales->get().value().size());
}
BENCHMARK(BM_ListsAndFiguresAfterOneSale)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(30)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

// The per-product sales figures alone, on the plain lists.
void BM_ProductSalesStatsOnly(benchmark::State& state) {
  auto& f = Fixture::get();
  // Reads the built store directly; nothing is written, so no copy is needed.
  auto db = Database::openEmbedded(f.dir(), benchClock());
  auto entries = CustomerRepository(*db, kBusiness).watchAllTransactions();
  auto sales = SaleRepository(*db, kBusiness).watchSales();
  while (!(entries->get().hasValue() && sales->get().hasValue())) QCoreApplication::processEvents();
  const LedgerTransactionList e = entries->get().value();
  const SaleList s = sales->get().value();
  // Only the computation is timed; both lists were copied out of the live values beforehand.
  for (auto _ : state) benchmark::DoNotOptimize(productSalesStats(e, s));
  // One more untimed computation reports how many products have figures.
  state.counters["products"] = static_cast<double>(productSalesStats(e, s).size());
}
BENCHMARK(BM_ProductSalesStatsOnly)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// As the provider recomputes it after a change: every chunk but the changed one summed before.
void BM_ProductSalesStatsReusingChunks(benchmark::State& state) {
  auto& f = Fixture::get();
  auto db = Database::openEmbedded(f.dir(), benchClock());
  auto entries = CustomerRepository(*db, kBusiness).watchAllTransactions();
  auto sales = SaleRepository(*db, kBusiness).watchSales();
  while (!(entries->get().hasValue() && sales->get().hasValue())) QCoreApplication::processEvents();
  const LedgerTransactionList e = entries->get().value();
  const SaleList s = sales->get().value();
  // The newest chunk of sales is new each time, as after one sale.
  std::vector<SaleList::ChunkPtr> chunks = s.chunks();
  ProductSalesStatsCalculator calculator;
  // One untimed computation primes the calculator with every chunk of both lists.
  calculator.compute(e, s);
  for (auto _ : state) {
    // The front chunk is replaced by a copy of the same sales, which gives it a new pointer but
    // the same content, so only that chunk differs from what the calculator saw before.
    chunks.front() = std::make_shared<const QList<Sale>>(*chunks.front());
    const SaleList changed = SaleList::fromChunks(chunks);
    benchmark::DoNotOptimize(calculator.compute(e, changed));
  }
}
BENCHMARK(BM_ProductSalesStatsReusingChunks)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// Converting a quotation of 20 product lines into a sale (read, 20 products, the sale, 20
// stocks and the quotation written in one transaction).
void BM_ConvertQuote20Lines(benchmark::State& state) {
  auto& f = Fixture::get();
  auto db = Database::openEmbedded(f.freshCopy(), benchClock());
  QuoteRepository quotes(*db, kBusiness);
  int n = 0;
  for (auto _ : state) {
    // Building and adding the quotation are untimed, so only convertToSale is measured.
    state.PauseTiming();
    QuoteInput q;
    q.customerName = QStringLiteral("Ayşe Yılmaz");
    q.date = benchClock()->now();
    for (int k = 0; k < 20; ++k)
      q.items.append(QuoteItem{productId((n * 20 + k) % kProducts), QStringLiteral("Ürün"), 2.0, QStringLiteral("adet"),
                               50.0, QuoteItemType::product, 10.0, 20.0});
    const QString id = quotes.addQuotation(q);
    ++n;
    state.ResumeTiming();
    benchmark::DoNotOptimize(quotes.convertToSale(id));
  }
}
BENCHMARK(BM_ConvertQuote20Lines)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// Prints the repository/raw ratio of the medians per line count.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  // Records the median real time of each aggregated run under its name, then prints the runs as
  // usual.
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& r : runs)
      if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median")
        medians_[r.run_name.str()] = r.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    // For each line count, looks for median names that start with BM_AddSale/ or BM_RawSqliteSale/
    // followed by that count; rfind at position 0 works as a prefix test, and when several names
    // match, the last in map order wins.
    for (const char* lines : {"5", "10"}) {
      std::string a, b;
      for (const auto& [name, value] : medians_) {
        if (name.rfind(std::string("BM_AddSale/") + lines, 0) == 0) a = name;
        if (name.rfind(std::string("BM_RawSqliteSale/") + lines, 0) == 0) b = name;
      }
      // Prints only when both medians were found and the raw one is above zero; 150 against 100
      // prints 1.50x.
      if (!a.empty() && !b.empty() && medians_[b] > 0)
        std::printf("sale of %s lines / raw SQLite (medians): %.2fx\n", lines, medians_[a] / medians_[b]);
    }
  }

 private:
  std::map<std::string, double> medians_;
};

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  zentrova::pinProcessLocale();
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  // Passing the custom reporter routes every run through it, so the ratio lines appear after the
  // console output.
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
