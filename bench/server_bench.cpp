// The shared store on a loopback PostgreSQL server (started here, durable settings): a debt
// posting with five lines, a change reaching another process's listener, and a fresh device
// loading 100,000 ledger entries.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QProcess>
#include <QSet>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "features/customers/data/customer_repository.h"
#include "platform/docstore/docstore.h"
#include "platform/docstore/postgres_backend.h"
#include "support/postgres_server.h"

using namespace zentrova;
using namespace zentrova::docstore;

namespace {

const QString kBusiness = QStringLiteral("482913");
constexpr int kEntries = 100'000;
constexpr int kCustomers = 1'000;

std::int64_t steadyNanos() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::unique_ptr<Database> open(const QString& conninfo) {
  return Database::openServer(ServerOptions{conninfo, {}}, std::make_shared<SystemClock>());
}

struct Shop {
  static Shop& get() {
    static Shop s;
    return s;
  }
  zentrova::testing::PostgresServer server{zentrova::testing::PostgresServer::Options{true}};
  QString conninfo = server.conninfo(server.createDatabase());
};

void BM_ServerDebtPostingWithFiveLines(benchmark::State& state) {
  auto db = open(Shop::get().conninfo);
  CustomerRepository repo(*db, kBusiness);
  const QString customer = repo.addCustomer(NewCustomer{QStringLiteral("Ayşe Yılmaz")});
  QList<TransactionItem> items;
  for (int i = 0; i < 5; ++i) {
    const QString id = QStringLiteral("p%1").arg(i);
    repo.productsCollection().doc(id).set(MapValue{{"name", id}, {"stock", 1e9}, {"price", 10.0}});
    items << TransactionItem{id, id, 1.0, QStringLiteral("adet"), 10.0, 20.0};
  }
  for (auto _ : state) {
    repo.addTransaction(NewLedgerEntry{customer, TransactionType::debt, std::nullopt, items});
    QCoreApplication::processEvents();
  }
}
BENCHMARK(BM_ServerDebtPostingWithFiveLines)->Unit(benchmark::kMillisecond)->Iterations(200)->Repetitions(5)
    ->ReportAggregatesOnly(true);

// The other process (this program, started with --listener): it hears of each ping through a
// listener and writes back how long after the ping's commit that was.
int runListener(const QString& conninfo) {
  auto db = open(conninfo);
  QSet<QString> heard;
  auto reg = db->collection(QStringLiteral("pings")).addSnapshotListener([&](const QuerySnapshot& s) {
    const std::int64_t now = steadyNanos();
    for (const auto& d : s) {
      if (heard.contains(d.id())) continue;
      heard.insert(d.id());
      const std::int64_t delay = now - d.getInt(QStringLiteral("sentAt"));
      db->doc(QStringLiteral("acks/") + d.id()).set(MapValue{{"delayNanos", delay}});
    }
  });
  return QCoreApplication::exec();
}

void BM_ServerChangeReachesAnotherProcess(benchmark::State& state) {
  const QString conninfo = Shop::get().conninfo;
  QProcess listener;
  listener.setProcessChannelMode(QProcess::ForwardedChannels);
  listener.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--listener"), conninfo});
  listener.waitForStarted();
  auto db = open(conninfo);
  // One ping before timing: the other process has to start and connect first.
  auto ping = [&](const QString& id) {
    db->doc(QStringLiteral("pings/") + id).set(MapValue{{"sentAt", steadyNanos()}});
    std::int64_t delay = -1;
    auto reg = db->doc(QStringLiteral("acks/") + id).addSnapshotListener([&](const DocumentSnapshot& s) {
      if (s.exists()) delay = s.getInt(QStringLiteral("delayNanos"));
    });
    const auto deadline = steadyNanos() + 30'000'000'000LL;
    while (delay < 0 && steadyNanos() < deadline) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    return delay;
  };
  // Ids new in every repetition: an old ping's ack must not answer a new one.
  static int n = 0;
  if (ping(QStringLiteral("warm-up-%1").arg(++n)) < 0) {
    state.SkipWithError("the other process did not start");
    return;
  }
  for (auto _ : state) {
    const QString id = QString::number(++n);
    // Timed from before the commit: the commit itself counts too.
    const std::int64_t delay = ping(id);
    if (delay < 0) {
      state.SkipWithError("the other process did not answer");
      break;
    }
    state.SetIterationTime(static_cast<double>(delay) / 1e9);
  }
  listener.kill();
  listener.waitForFinished();
}
BENCHMARK(BM_ServerChangeReachesAnotherProcess)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50)
    ->Repetitions(3)->ReportAggregatesOnly(true);

void BM_ServerFreshDeviceLoads100kEntries(benchmark::State& state) {
  auto& shop = Shop::get();
  const QString conninfo = shop.server.conninfo(shop.server.createDatabase());
  {
    auto db = open(conninfo);
    for (int start = 0; start < kEntries; start += 5000) {
      WriteBatch batch = db->batch();
      for (int i = start; i < start + 5000; ++i)
        batch.set(db->doc(QStringLiteral("businesses/%1/customers/c%2/transactions/t%3").arg(kBusiness).arg(i % kCustomers).arg(i)),
                  MapValue{{"uid", kBusiness},
                           {"type", "debt"},
                           {"amount", 12.5 + i % 100},
                           {"note", QStringLiteral("Veresiye %1").arg(i)},
                           {"date", Timestamp{1'700'000'000'000'000LL + i * 1'000'000LL}},
                           {"items", ArrayValue{MapValue{{"productId", "p1"}, {"quantity", 1.0}, {"unitPrice", 12.5}}}}});
      batch.commit();
    }
  }
  for (auto _ : state) {
    auto db = open(conninfo);
    // The query the credit feed keeps: every entry of the business, newest first.
    const auto all = db->collectionGroup(QStringLiteral("transactions"))
                         .whereEqualTo(QStringLiteral("uid"), kBusiness)
                         .orderBy(QStringLiteral("date"), true)
                         .get();
    if (all.size() != static_cast<std::size_t>(kEntries)) state.SkipWithError("wrong count");
  }
}
BENCHMARK(BM_ServerFreshDeviceLoads100kEntries)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--listener") == 0) {
    QCoreApplication app(argc, argv);
    return runListener(QString::fromLocal8Bit(argv[2]));
  }
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
