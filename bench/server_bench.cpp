// The shared store on a loopback PostgreSQL server (started here, durable settings), with its
// accounts and access rules: a debt posting with five lines, a change reaching another
// process's listener, and a fresh device loading 100,000 ledger entries, each as the accounts
// a shop uses (through the row policies) and, for the load, as the administrator beside them.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QProcess>
#include <QSet>
#include <algorithm>
#include <vector>
#include <chrono>
#include <cstdio>
#include <cstring>

#include <QFile>
#include <QTemporaryDir>

#include "core/data/business_repository.h"
#include "core/data/staff_access.h"
#include "core/data/staff_repository.h"
#include "features/customers/data/customer_repository.h"
#include "platform/auth/server_access.h"
#include "platform/auth/server_auth_service.h"
#include "platform/docstore/docstore.h"
#include "platform/docstore/postgres_backend.h"
#include "support/postgres_server.h"
#include "platform/config/process_locale.h"

using namespace zentrova;
using namespace zentrova::docstore;

namespace {

const QString kBusiness = QStringLiteral("482913");
const QString kPings = QStringLiteral("businesses/482913/notifications");
const QString kAcks = QStringLiteral("businesses/482913/notifications/ack-");
constexpr int kEntries = 100'000;
constexpr int kCustomers = 1'000;
constexpr auto kPassword = "gizli-parola-1";
constexpr auto kStaffDomain = "staff.test";

std::int64_t steadyNanos() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Who a device connects as: the administrator (past every rule), or a signed-in owner or
// staff member, whose reads and writes go through the server's row policies.
enum Who { kAdministrator, kOwner, kStaff };
const char* const kWhoNames[] = {"administrator", "owner", "staff"};

// A shop's server with accounts: one owner with the business, one staff member with the
// ledger's permissions, each a login with a password in a file, over TCP like a device.
struct Shop {
  static Shop& get() {
    static Shop s;
    return s;
  }
  Shop() {
    const QString database = server.createDatabase();
    admin = server.conninfo(database);
    docstore::ServerOptions adminOptions{admin, {}};
    auth::installServerAccess(adminOptions);
    auth::setDeviceLoginPassword(adminOptions, "cihaz-parolasi");
    const QString devicePassword = writeFile("device", "cihaz-parolasi");
    passwordFile = writeFile("account", kPassword);
    docstore::ServerOptions device{tcp(database, QStringLiteral("zentrova_device")), devicePassword};
    auto db = Database::openServer(device, clock);
    Database* raw = db.get();
    auth::ServerAuthService service(device, [raw](const QString& user, const QByteArray& password) {
      raw->switchServerLogin(user, password);
    });
    owner = service.createUserWithEmailAndPassword(QStringLiteral("sahip@dukkan.test"), QString::fromLatin1(kPassword))
                .user.uid();
    BusinessRepository(*db, [] { return kBusiness; }).ensureBusiness(QStringLiteral("Dükkan"), QStringLiteral("Sahip"), owner);
    PermissionMap permissions;
    for (const auto& key : staffPermissionKeys())
      permissions.insert(key, key == QLatin1String("customers") || key == QLatin1String("debts"));
    staff = StaffRepository(*db, service, QString::fromLatin1(kStaffDomain), clock)
                .addStaffAccount(kBusiness, QStringLiteral("Ayşe"), QString::fromLatin1(kPassword), permissions,
                                 QStringLiteral("5551111"));
    databaseName = database;
  }
  QString writeFile(const QString& name, const QByteArray& content) {
    QFile f(dir.path() + u'/' + name);
    f.open(QIODevice::WriteOnly);
    f.write(content + "\n");
    return f.fileName();
  }
  QString tcp(const QString& database, const QString& user) const {
    return QStringLiteral("host=127.0.0.1 port=%1 dbname=%2 user=%3").arg(server.port()).arg(database, user);
  }
  // A device's options for `who` on `database` (the shop's own by default).
  docstore::ServerOptions as(Who who, QString database = {}) const {
    if (database.isEmpty()) database = databaseName;
    if (who == kAdministrator) return {server.conninfo(database), {}};
    return {tcp(database, who == kOwner ? owner : staff), passwordFile};
  }

  zentrova::testing::PostgresServer server{zentrova::testing::PostgresServer::Options{true, {}, {}}};
  QTemporaryDir dir;
  std::shared_ptr<const Clock> clock = std::make_shared<SystemClock>();
  QString admin, databaseName, passwordFile, owner, staff;
};

std::unique_ptr<Database> open(const docstore::ServerOptions& options) {
  return Database::openServer(options, std::make_shared<SystemClock>());
}

void BM_ServerDebtPostingWithFiveLines(benchmark::State& state) {
  const Who who = static_cast<Who>(state.range(0));
  state.SetLabel(kWhoNames[who]);
  auto db = open(Shop::get().as(who));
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
BENCHMARK(BM_ServerDebtPostingWithFiveLines)->Arg(kOwner)->Arg(kStaff)->Unit(benchmark::kMillisecond)
    ->Iterations(200)->Repetitions(5)->ReportAggregatesOnly(true);

// The other process (this program, started with --listener): it hears of each ping through a
// listener and writes back how long after the ping's commit that was.
int runListener(const QString& conninfo, const QString& passwordFile) {
  auto db = open({conninfo, passwordFile});
  QSet<QString> heard;
  auto reg = db->collection(kPings).addSnapshotListener([&](const QuerySnapshot& s) {
    const std::int64_t now = steadyNanos();
    for (const auto& d : s) {
      if (d.id().startsWith(QLatin1String("ack-")) || heard.contains(d.id())) continue;
      heard.insert(d.id());
      const std::int64_t delay = now - d.getInt(QStringLiteral("sentAt"));
      try {
        db->doc(kAcks + d.id()).set(MapValue{{"delayNanos", delay}});
      } catch (const DatabaseException& e) {
        std::fprintf(stderr, "listener: %s\n", e.what());
        heard.remove(d.id());  // answered on the next snapshot
      }
    }
  });
  return QCoreApplication::exec();
}

// The owner writes, the staff member's device hears (notifications reach every member).
void BM_ServerChangeReachesAnotherProcess(benchmark::State& state) {
  const Shop& shop = Shop::get();
  const auto staff = shop.as(kStaff);
  QProcess listener;
  listener.setProcessChannelMode(QProcess::ForwardedChannels);
  listener.start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--listener"), staff.conninfo, staff.passwordFile});
  listener.waitForStarted();
  auto db = open(shop.as(kOwner));
  // One ping before timing: the other process has to start and connect first.
  auto ping = [&](const QString& id) {
    db->doc(kPings + u'/' + id).set(MapValue{{"sentAt", steadyNanos()}});
    std::int64_t delay = -1;
    auto reg = db->doc(kAcks + id).addSnapshotListener([&](const DocumentSnapshot& s) {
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
  std::vector<double> delays;
  for (auto _ : state) {
    const QString id = QString::number(++n);
    // Timed from before the commit: the commit itself counts too.
    const std::int64_t delay = ping(id);
    if (delay < 0) {
      state.SkipWithError("the other process did not answer");
      break;
    }
    state.SetIterationTime(static_cast<double>(delay) / 1e9);
    delays.push_back(static_cast<double>(delay) / 1e6);
  }
  // The budget is on the slowest but one in a hundred.
  if (!delays.empty()) {
    std::sort(delays.begin(), delays.end());
    state.counters["p99_ms"] = delays[std::min(delays.size() - 1, delays.size() * 99 / 100)];
    state.counters["max_ms"] = delays.back();
  }
  listener.kill();
  listener.waitForFinished();
}
BENCHMARK(BM_ServerChangeReachesAnotherProcess)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(200);

// Loaded as the administrator, the owner and the staff member: the row policies' cost is the
// difference.
void BM_ServerFreshDeviceLoads100kEntries(benchmark::State& state) {
  const Who who = static_cast<Who>(state.range(0));
  state.SetLabel(kWhoNames[who]);
  auto& shop = Shop::get();
  static bool written = false;
  if (!written) {
    written = true;
    auto db = open(shop.as(kOwner));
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
    auto db = open(shop.as(who));
    // The query the credit feed keeps: every entry of the business, newest first.
    const auto all = db->collectionGroup(QStringLiteral("transactions"))
                         .whereEqualTo(QStringLiteral("uid"), kBusiness)
                         .orderBy(QStringLiteral("date"), true)
                         .get();
    // The postings benchmark may have added a few hundred of its own.
    if (all.size() < static_cast<std::size_t>(kEntries)) state.SkipWithError("wrong count");
  }
}
BENCHMARK(BM_ServerFreshDeviceLoads100kEntries)->Arg(kAdministrator)->Arg(kOwner)->Arg(kStaff)
    ->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--listener") == 0) {
    QCoreApplication app(argc, argv);
    zentrova::pinProcessLocale();
    return runListener(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
  }
  QCoreApplication app(argc, argv);
  zentrova::pinProcessLocale();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
