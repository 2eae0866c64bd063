// Document store benchmarks on a business of 10,000 customers, 90,000 ledger entries
// (per-customer "transactions" collections) and 5,000 products.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <malloc.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>

#include "bench_support.h"
#include "platform/docstore/codec.h"
#include "platform/docstore/docstore.h"
#include "platform/docstore/sqlite_backend.h"
#include "platform/config/process_locale.h"

using namespace zentrova;
using namespace zentrova::bench;
using namespace zentrova::docstore;

namespace {

constexpr int kCustomers = 10'000;
constexpr int kEntries = 90'000;
constexpr int kProducts = 5'000;

MapValue entryData(std::mt19937& rng, int customer, std::int64_t micros) {
  std::uniform_real_distribution<double> amount(5.0, 5000.0);
  ArrayValue items;
  for (int k = 0; k < 2; ++k)
    items.emplace_back(MapValue{{"productId", productId(static_cast<int>(rng() % kProducts))},
                                {"productName", "Ürün"},
                                {"quantity", 1.0},
                                {"unit", "adet"},
                                {"unitPrice", amount(rng)},
                                {"vatRate", 20.0}});
  return MapValue{{"uid", kBusiness},
                  {"customerId", customerId(customer)},
                  {"customerName", QStringLiteral("Müşteri %1").arg(customer)},
                  {"type", (rng() % 3) ? "debt" : "payment"},
                  {"amount", amount(rng)},
                  {"date", Timestamp{micros}},
                  {"createdAt", Timestamp{micros}},
                  {"note", "Veresiye satış"},
                  {"createdByName", "Ayşe Yılmaz"},
                  {"items", Value(std::move(items))}};
}

// Builds the store once per process; every benchmark opens it.
class Fixture {
 public:
  static Fixture& get() {
    static Fixture f;
    return f;
  }
  // The store as built: read-only benchmarks use it so every run sees the same documents.
  QString dir() const { return dir_; }
  // A copy that the writing benchmarks may grow.
  QString writeDir() const { return QDir(dir_).filePath(QStringLiteral("scratch")); }
  QString rawFile() const { return QDir(dir_).filePath(QStringLiteral("raw.db")); }
  std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();

 private:
  Fixture() {
    // ZENTROVA_BENCH_STORE keeps the built store between runs (handy when profiling).
    dir_ = qEnvironmentVariable("ZENTROVA_BENCH_STORE", tmp_.path());
    if (QFile::exists(rawFile())) return;
    QDir().mkpath(dir_);
    std::fprintf(stderr, "building a store of %d documents…\n", kCustomers + kEntries + kProducts);
    QElapsedTimer t;
    t.start();
    {
      auto db = Database::openEmbedded(dir_, clock);
      std::mt19937 rng(42);
      auto customers = db->collection(businessPath() + QStringLiteral("/customers"));
      auto products = db->collection(businessPath() + QStringLiteral("/products"));
      WriteBatch batch = db->batch();
      auto flush = [&] {
        batch.commit();
        batch = db->batch();
      };
      for (int i = 0; i < kProducts; ++i) {
        batch.set(products.doc(productId(i)), MapValue{{"name", QStringLiteral("Ürün %1").arg(i)},
                                                       {"stock", 1000.0},
                                                       {"salePrice", 49.9},
                                                       {"vatRate", 20.0},
                                                       {"isService", false},
                                                       {"barcode", QStringLiteral("869%1").arg(i, 10, 10, QLatin1Char('0'))}});
        if (batch.size() >= 1000) flush();
      }
      for (int i = 0; i < kCustomers; ++i) {
        batch.set(customers.doc(customerId(i)), MapValue{{"name", QStringLiteral("Müşteri %1").arg(i)},
                                                         {"phone", "05321234567"},
                                                         {"balance", 0.0},
                                                         {"code", i},
                                                         {"createdAt", Timestamp{clock->nowMicros()}}});
        if (batch.size() >= 1000) flush();
      }
      std::int64_t micros = clock->nowMicros() - std::int64_t(kEntries) * 60'000'000;
      for (int i = 0; i < kEntries; ++i) {
        const int c = static_cast<int>(rng() % kCustomers);
        batch.set(customers.doc(customerId(c)).collection(QStringLiteral("transactions")).doc(),
                  entryData(rng, c, micros += 60'000'000));
        if (batch.size() >= 1000) flush();
      }
      flush();
    }
    // The raw baseline and the writing benchmarks each work on a copy of the same file, made
    // by SQLite from one snapshot (a file copy misses what the log still holds while the
    // store's connections are closing) and laid out alike.
    QDir().mkpath(writeDir());
    sqlite3* source = nullptr;
    sqlite3_open(QDir(dir_).filePath(QStringLiteral("zentrova.db")).toUtf8().constData(), &source);
    sqlite3_busy_timeout(source, 5000);
    for (const QString& copy : {rawFile(), QDir(writeDir()).filePath(QStringLiteral("zentrova.db"))}) {
      const QByteArray sql = "VACUUM INTO '" + copy.toUtf8().replace('\'', "''") + "'";
      if (sqlite3_exec(source, sql.constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
        std::fprintf(stderr, "copying the store failed: %s\n", sqlite3_errmsg(source));
    }
    sqlite3_close(source);
    ::sync();  // the copies are on disk before anything is timed
    std::fprintf(stderr, "built in %lld ms\n", static_cast<long long>(t.elapsed()));
  }
  QTemporaryDir tmp_;
  QString dir_;
};

// One ledger posting: read the customer and five products, write the entry, the balance
// and five stocks, in one transaction.
void BM_PostingTransaction(benchmark::State& state) {
  auto& f = Fixture::get();
  auto db = Database::openEmbedded(f.writeDir(), f.clock);
  auto customers = db->collection(businessPath() + QStringLiteral("/customers"));
  auto products = db->collection(businessPath() + QStringLiteral("/products"));
  std::mt19937 rng(7);
  int n = 0;
  for (auto _ : state) {
    const int c = static_cast<int>(rng() % kCustomers);
    std::vector<DocumentReference> refs;
    for (int k = 0; k < 5; ++k) refs.push_back(products.doc(productId(static_cast<int>((n * 5 + k) % kProducts))));
    auto customer = customers.doc(customerId(c));
    db->runTransaction([&](Transaction& tx) {
      DocumentSnapshot cs = tx.get(customer);
      std::vector<DocumentSnapshot> ps;
      for (const auto& r : refs) ps.push_back(tx.get(r));
      MapValue entry = entryData(rng, c, f.clock->nowMicros());
      entry.set(QStringLiteral("date"), FieldValue::serverTimestamp());
      tx.set(customer.collection(QStringLiteral("transactions")).doc(), entry);
      tx.update(customer, MapValue{{"balance", cs.getDouble("balance") + 100.0}});
      for (std::size_t k = 0; k < refs.size(); ++k)
        tx.update(refs[k], MapValue{{"stock", ps[k].getDouble("stock") - 1.0}});
    });
    ++n;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PostingTransaction)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The same reads and writes with raw SQLite prepared statements in one SQLite transaction.
void BM_RawSqlitePosting(benchmark::State& state) {
  auto& f = Fixture::get();
  sqlite3* db = nullptr;
  sqlite3_open(f.rawFile().toUtf8().constData(), &db);
  sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
  sqlite3_stmt *get = nullptr, *put = nullptr;
  auto check = [&](int rc) {
    if (rc != SQLITE_OK && rc != SQLITE_ROW && rc != SQLITE_DONE) {
      state.SkipWithError(sqlite3_errmsg(db));
      return false;
    }
    return true;
  };
  if (!check(sqlite3_prepare_v3(db, "SELECT data FROM docs WHERE coll_id=?1 AND parent=?2 AND id=?3", -1,
                                SQLITE_PREPARE_PERSISTENT, &get, nullptr)) ||
      !check(sqlite3_prepare_v3(db,
                                "INSERT INTO docs(coll_id, parent, id, data) VALUES(?1, ?2, ?3, ?4) "
                                "ON CONFLICT(coll_id, parent, id) DO UPDATE SET data=excluded.data",
                                -1, SQLITE_PREPARE_PERSISTENT, &put, nullptr)))
    return;
  auto bindText = [](sqlite3_stmt* st, int i, const QByteArray& b) {
    sqlite3_bind_text(st, i, b.constData(), static_cast<int>(b.size()), SQLITE_STATIC);
  };
  auto read = [&](const QByteArray& coll, const QByteArray& parent, const QByteArray& id) {
    bindText(get, 1, coll);
    bindText(get, 2, parent);
    bindText(get, 3, id);
    QByteArray out;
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
    check(sqlite3_step(put));
    sqlite3_reset(put);
  };
  const QByteArray customersPath = (businessPath() + QStringLiteral("/customers")).toUtf8();
  const QByteArray productsPath = (businessPath() + QStringLiteral("/products")).toUtf8();
  std::mt19937 rng(7);
  int n = 0;
  for (auto _ : state) {
    const int c = static_cast<int>(rng() % kCustomers);
    sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    const QByteArray cid = customerId(c).toUtf8();
    const QByteArray cdata = read("customers", customersPath, cid);
    std::vector<std::pair<QByteArray, QByteArray>> ps;
    for (int k = 0; k < 5; ++k) {
      const QByteArray pid = productId((n * 5 + k) % kProducts).toUtf8();
      ps.emplace_back(pid, read("products", productsPath, pid));
    }
    if (cdata.isEmpty() || ps.front().second.isEmpty()) {
      state.SkipWithError("baseline read found nothing");
      break;
    }
    // Write back what was read, changed (the raw side does no field work: a byte stands for
    // the new balance and stock; written back unchanged, SQLite would skip rewriting its page),
    // plus one new encoded entry.
    const auto changed = [](QByteArray d) {
      d[d.size() - 1] = static_cast<char>(d.at(d.size() - 1) ^ 1);
      return d;
    };
    const QByteArray entry = encodeDocument(entryData(rng, c, f.clock->nowMicros()));
    write("transactions", customersPath + '/' + cid + "/transactions", generateDocumentId().toUtf8(), entry);
    write("customers", customersPath, cid, changed(cdata));
    for (const auto& [pid, d] : ps) write("products", productsPath, pid, changed(d));
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    ++n;
  }
  sqlite3_finalize(get);
  sqlite3_finalize(put);
  sqlite3_close(db);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RawSqlitePosting)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

Query feedQuery(Database& db) {
  return db.collectionGroup(QStringLiteral("transactions"))
      .whereEqualTo("uid", kBusiness)
      .orderBy("date", /*descending=*/true);
}

// The credit feed's query over all 90,000 entries, with the entries already in memory.
void BM_CollectionGroupQuery(benchmark::State& state) {
  auto& f = Fixture::get();
  auto db = Database::openEmbedded(f.dir(), f.clock);
  const Query q = feedQuery(*db);
  std::size_t rows = q.get().size();
  for (auto _ : state) {
    QuerySnapshot s = q.get();
    benchmark::DoNotOptimize(s.size());
    rows = s.size();
  }
  state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_CollectionGroupQuery)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The same query as the first thing after opening the store (loads the entries from disk).
void BM_OpenAndFirstGroupQuery(benchmark::State& state) {
  auto& f = Fixture::get();
  for (auto _ : state) {
    auto db = Database::openEmbedded(f.dir(), f.clock);
    benchmark::DoNotOptimize(feedQuery(*db).get().size());
  }
}
BENCHMARK(BM_OpenAndFirstGroupQuery)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3)->ReportAggregatesOnly(true);

// The same query asked on the GUI thread while a listener's load of the entries is handed over
// and not yet filed: the GUI thread's share (the rows are not read again).
void BM_GroupQueryWhileFiling(benchmark::State& state) {
  auto& f = Fixture::get();
  for (auto _ : state) {
    auto db = Database::openEmbedded(f.dir(), f.clock);
    const std::uint64_t before = rowsLoadedFromFiles();
    auto reg = db->collectionGroup(QStringLiteral("transactions")).addSnapshotListener([](const QuerySnapshot&) {});
    QCoreApplication::sendPostedEvents();  // starts the load
    while (rowsLoadedFromFiles() - before < std::uint64_t(kEntries)) QThread::msleep(1);
    QElapsedTimer t;
    t.start();
    benchmark::DoNotOptimize(feedQuery(*db).get().size());
    state.SetIterationTime(static_cast<double>(t.nsecsElapsed()) / 1e9);
    while (backgroundLoadsInFlight() > 0) QCoreApplication::processEvents();
  }
}
BENCHMARK(BM_GroupQueryWhileFiling)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3)->ReportAggregatesOnly(true);

// From the start of a commit to a listener on the feed query holding the new entry.
void BM_ListenerLatency(benchmark::State& state) {
  auto& f = Fixture::get();
  auto db = Database::openEmbedded(f.writeDir(), f.clock);
  std::size_t seen = 0;
  bool delivered = false;
  auto reg = feedQuery(*db).addSnapshotListener([&](const QuerySnapshot& s) {
    seen = s.size();
    delivered = true;
  });
  while (!delivered) QCoreApplication::processEvents();
  auto customers = db->collection(businessPath() + QStringLiteral("/customers"));
  std::mt19937 rng(11);
  for (auto _ : state) {
    const std::size_t before = seen;
    const int c = static_cast<int>(rng() % kCustomers);
    f.clock->advanceSecs(1);
    QElapsedTimer t;
    t.start();
    customers.doc(customerId(c)).collection(QStringLiteral("transactions")).doc().set(entryData(rng, c, f.clock->nowMicros()));
    while (seen == before) QCoreApplication::processEvents();
    state.SetIterationTime(static_cast<double>(t.nsecsElapsed()) / 1e9);
  }
}
BENCHMARK(BM_ListenerLatency)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50)->Repetitions(3)->ReportAggregatesOnly(true);

// Every field a ledger entry's record takes, read in place as the live list of all entries
// reads it (texts as the shared copies the records keep); turning times into local times is
// the record's work, not the store's, and is left out as the decoded maps left it out.
double readAsTheListDoes(const DocumentSnapshot& d) {
  struct Names {
    QString type = internFieldName("type"), amount = internFieldName("amount"), note = internFieldName("note"),
            date = internFieldName("date"), dueDate = internFieldName("dueDate"), items = internFieldName("items"),
            customerName = internFieldName("customerName"), deletedAt = internFieldName("deletedAt"),
            paymentMethod = internFieldName("paymentMethod"), createdByName = internFieldName("createdByName"),
            productId = internFieldName("productId"), productName = internFieldName("productName"),
            quantity = internFieldName("quantity"), unit = internFieldName("unit"), unitPrice = internFieldName("unitPrice"),
            vatRate = internFieldName("vatRate");
  };
  static const Names n;
  const CompactMap m = d.fields();
  double sum = m.find(n.amount).toDouble();
  qsizetype texts = 0;
  for (const QString* text : {&n.type, &n.note, &n.customerName, &n.paymentMethod, &n.createdByName})
    texts += m.find(*text).toString().size();
  for (const QString* time : {&n.date, &n.dueDate, &n.deletedAt})
    if (const CompactValue t = m.find(*time); t.type() == Value::Type::Timestamp) sum += static_cast<double>(t.toTimestamp().micros % 7);
  CompactArrayReader lines(m.find(n.items));
  while (!lines.atEnd()) {
    const CompactMap line = lines.next().toMap();
    texts += line.find(n.productId).toString().size() + line.find(n.productName).toString().size() +
             line.find(n.unit).toString().size();
    sum += line.find(n.quantity).toDouble() * line.find(n.unitPrice).toDouble() + line.find(n.vatRate).toDouble();
  }
  return sum + static_cast<double>(texts);
}

// The first full load: the feed's query over all 90,000 entries (each with two product lines)
// just after opening the store, and then every field of every entry read once, as the live
// list of all entries does. Opening and closing are not timed (BM_OpenStore times opening).
void BM_ColdLoad(benchmark::State& state) {
  auto& f = Fixture::get();
  std::size_t rows = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto db = Database::openEmbedded(f.dir(), f.clock);
    state.ResumeTiming();
    const QuerySnapshot s = feedQuery(*db).get();
    double sum = 0;
    for (const DocumentSnapshot& d : s) sum += readAsTheListDoes(d);
    benchmark::DoNotOptimize(sum);
    rows = s.size();
    state.PauseTiming();
    db.reset();
    state.ResumeTiming();
  }
  state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_ColdLoad)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(5)->ReportAggregatesOnly(true);

// The same query alone: what the store does before any reader maps the documents.
void BM_ColdQueryOnly(benchmark::State& state) {
  auto& f = Fixture::get();
  for (auto _ : state) {
    state.PauseTiming();
    auto db = Database::openEmbedded(f.dir(), f.clock);
    state.ResumeTiming();
    benchmark::DoNotOptimize(feedQuery(*db).get().size());
    state.PauseTiming();
    db.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ColdQueryOnly)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(5)->ReportAggregatesOnly(true);

// The floor: raw SQLite stepping through the same rows (collection, id and fields of every
// entry) on a fresh connection to the same file.
void BM_RawSqliteColdLoad(benchmark::State& state) {
  auto& f = Fixture::get();
  std::size_t rows = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // The store's own file, as built: the writing benchmarks change only their copies.
    sqlite3* db = nullptr;
    sqlite3_open_v2(QDir(f.dir()).filePath(QStringLiteral("zentrova.db")).toUtf8().constData(), &db, SQLITE_OPEN_READONLY,
                    nullptr);
    state.ResumeTiming();
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT parent, id, data FROM docs WHERE coll_id=?1", -1, &st, nullptr);
    sqlite3_bind_text(st, 1, "transactions", -1, SQLITE_STATIC);
    std::size_t bytes = 0;
    rows = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
      bytes += static_cast<std::size_t>(sqlite3_column_bytes(st, 0)) + static_cast<std::size_t>(sqlite3_column_bytes(st, 1));
      const void* data = sqlite3_column_blob(st, 2);
      bytes += static_cast<std::size_t>(sqlite3_column_bytes(st, 2)) + (data ? 1 : 0);
      ++rows;
    }
    benchmark::DoNotOptimize(bytes);
    sqlite3_finalize(st);
    state.PauseTiming();
    sqlite3_close(db);
    state.ResumeTiming();
  }
  state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_RawSqliteColdLoad)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(5)->ReportAggregatesOnly(true);

std::int64_t rssBytes() {
  QFile f(QStringLiteral("/proc/self/statm"));
  if (!f.open(QIODevice::ReadOnly)) return 0;
  const QList<QByteArray> parts = f.readAll().split(' ');
  return parts.size() > 1 ? parts[1].toLongLong() * 4096 : 0;
}

// The child half of BM_CachedEntryMemory: in a fresh process, the resident memory the first
// load adds, per entry held in the store's cache. Prints "<bytes> <entries>".
int measureCachedEntryMemory(const QString& dir) {
  auto db = Database::openEmbedded(dir, std::make_shared<ManualClock>());
  malloc_trim(0);
  const std::int64_t before = rssBytes();
  std::size_t entries = feedQuery(*db).get().size();  // the result goes; the cache stays
  malloc_trim(0);
  const std::int64_t after = rssBytes();
  std::printf("%lld %zu\n", static_cast<long long>(after - before), entries);
  return 0;
}

// Resident memory per cached entry with product lines, measured in a fresh process.
void BM_CachedEntryMemory(benchmark::State& state) {
  auto& f = Fixture::get();
  for (auto _ : state) {
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--cached-entry-memory"), f.dir()});
    child.waitForFinished(120000);
    const QList<QByteArray> parts = child.readAllStandardOutput().trimmed().split(' ');
    if (parts.size() != 2 || parts[1].toLongLong() == 0) {
      state.SkipWithError("the measuring process failed");
      return;
    }
    const double bytes = static_cast<double>(parts[0].toLongLong()), entries = static_cast<double>(parts[1].toLongLong());
    state.counters["bytes_per_entry"] = bytes / entries;
    state.counters["rss_growth_MB"] = bytes / 1e6;
    state.counters["entries"] = entries;
  }
}
BENCHMARK(BM_CachedEntryMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

// Opening a store of 105,000 documents.
void BM_OpenStore(benchmark::State& state) {
  auto& f = Fixture::get();
  for (auto _ : state) {
    auto db = Database::openEmbedded(f.dir(), f.clock);
    benchmark::DoNotOptimize(db.get());
  }
}
BENCHMARK(BM_OpenStore)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// Prints the posting/raw ratio of medians after the console output.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& r : runs)
      if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median") medians_[r.run_name.function_name] = r.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    auto a = medians_.find("BM_PostingTransaction"), b = medians_.find("BM_RawSqlitePosting");
    if (a != medians_.end() && b != medians_.end() && b->second > 0)
      std::printf("posting / raw SQLite (medians): %.2fx\n", a->second / b->second);
    auto d = medians_.find("BM_RawSqliteColdLoad");
    for (const char* name : {"BM_ColdQueryOnly", "BM_ColdLoad"}) {
      auto c = medians_.find(name);
      if (c != medians_.end() && d != medians_.end() && d->second > 0)
        std::printf("%s / raw SQLite (medians): %.2fx\n", name, c->second / d->second);
    }
  }

 private:
  std::map<std::string, double> medians_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--cached-entry-memory") == 0) {
    QCoreApplication app(argc, argv);
    zentrova::pinProcessLocale();
    return measureCachedEntryMemory(QString::fromLocal8Bit(argv[2]));
  }
  QCoreApplication app(argc, argv);
  zentrova::pinProcessLocale();
  // The repetitions of the benchmarks run interleaved, so a slow spell of the machine (the
  // store's files still being flushed, another process) weighs on both sides of a ratio alike.
  std::vector<char*> args(argv, argv + argc);
  static char interleaved[] = "--benchmark_enable_random_interleaving=true";
  if (std::none_of(args.begin(), args.end(), [](const char* a) { return std::strstr(a, "random_interleaving"); }))
    args.insert(args.begin() + 1, interleaved);
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
