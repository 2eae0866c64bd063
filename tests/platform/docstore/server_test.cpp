// The shared store on a server: several devices, the change feed, the server's clock and its
// version checks, connection loss, configuration and schema creation.
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <arpa/inet.h>
#include <libpq-fe.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <chrono>
#include <functional>
#include <map>
#include <numeric>
#include <thread>

#include "docstore_fixture.h"
#include "platform/docstore/postgres_backend.h"

namespace zentrova::docstore::testing {
namespace {

using zentrova::testing::drainEvents;
using zentrova::testing::PostgresServer;
using zentrova::testing::waitUntil;

std::int64_t realMicros() { return QDateTime::currentMSecsSinceEpoch() * 1000; }

// Two devices of one shop: each its own Database (own cache, own connection), one database.
class TwoDevicesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    database = server().createDatabase();
    a = open("device-a", clockA);
    b = open("device-b", clockB);
  }
  virtual PostgresServer& server() { return PostgresServer::shared(); }
  ServerOptions options(const QString& name) {
    ServerOptions o;
    o.conninfo = server().conninfo(database) + " application_name=" + name;
    o.reconnectFirstMs = 50;
    o.reconnectMaxMs = 200;
    o.stateDirectory = state.path();
    return o;
  }
  std::unique_ptr<Database> open(const QString& name, std::shared_ptr<ManualClock> clock) {
    return Database::openServer(options(name), std::move(clock));
  }
  // Ends the device's connections (its own and its loader's) from the server side, as a
  // network cut or a server restart would.
  void cutConnection(const QString& name) {
    server().execute(QStringLiteral("postgres"),
                     QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
                                    "WHERE application_name IN ('%1', '%1-loads')")
                         .arg(name));
  }

  QString database;
  zentrova::testing::TempDir state;
  // Wildly wrong device clocks: the server's clock orders the entries.
  std::shared_ptr<ManualClock> clockA = std::make_shared<ManualClock>(kStartMicros);
  std::shared_ptr<ManualClock> clockB = std::make_shared<ManualClock>(kStartMicros + 86'400'000'000LL * 400);
  std::unique_ptr<Database> a, b;
};

TEST_F(TwoDevicesTest, AnotherDevicesWritesReachListenersOnceEachAndInOrder) {
  std::vector<std::int64_t> seen;
  std::vector<std::vector<std::string>> lists;
  auto docReg = b->doc("shops/1/counters/c").addSnapshotListener([&](const DocumentSnapshot& s) {
    seen.push_back(s.exists() ? s.getInt("n") : -1);
  });
  auto listReg = b->collection("shops/1/customers").orderBy("name").addSnapshotListener([&](const QuerySnapshot& s) {
    lists.push_back(idsOf(s));
  });
  ASSERT_TRUE(waitUntil([&] { return !seen.empty() && !lists.empty(); }));

  a->doc("shops/1/counters/c").set(MapValue{{"n", 0}});
  for (int i = 1; i <= 20; ++i) {
    a->doc("shops/1/counters/c").update(MapValue{{"n", FieldValue::increment(1)}});
    // Let some notifications arrive in between, others pile up.
    if (i % 7 == 0) drainEvents();
  }
  a->doc("shops/1/customers/x").set(MapValue{{"name", "Zeynep"}});
  a->doc("shops/1/customers/y").set(MapValue{{"name", "Ahmet"}});
  a->doc("shops/1/customers/x").remove();
  ASSERT_TRUE(waitUntil([&] { return seen.back() == 20 && lists.back() == std::vector<std::string>{"y"}; }));
  drainEvents();
  // Never a value twice, never backwards, ending at the last one.
  EXPECT_EQ(seen.front(), -1);
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end())) << ::testing::PrintToString(seen);
  EXPECT_EQ(std::adjacent_find(seen.begin(), seen.end()), seen.end()) << ::testing::PrintToString(seen);
  EXPECT_EQ(b->doc("shops/1/counters/c").get().getInt("n"), 20);
}

TEST_F(TwoDevicesTest, ALargeImportReachesTheOtherDeviceWhole) {
  std::size_t count = 0;
  int deliveries = 0;
  auto reg = b->collection("shops/1/products").addSnapshotListener([&](const QuerySnapshot& s) {
    count = s.size();
    ++deliveries;
  });
  ASSERT_TRUE(waitUntil([&] { return deliveries == 1; }));
  // One batch of 10,000 and a burst of 200 small commits.
  auto batch = a->batch();
  for (int i = 0; i < 10'000; ++i)
    batch.set(a->doc(QStringLiteral("shops/1/products/p%1").arg(i)), MapValue{{"name", QStringLiteral("Ürün %1").arg(i)}, {"stock", 5}});
  batch.commit();
  for (int i = 0; i < 200; ++i)
    a->doc(QStringLiteral("shops/1/products/q%1").arg(i)).set(MapValue{{"stock", i}});
  ASSERT_TRUE(waitUntil([&] { return count == 10'200; })) << count;
  // A fresh device loads the same.
  auto c = Database::openServer(options("device-c"), clockA);
  EXPECT_EQ(c->collection("shops/1/products").get().size(), 10'200u);
}

TEST_F(TwoDevicesTest, ALargeGroupLoadReadsEveryDocumentAndFailsWholeOnACorruptOne) {
  // Enough rows that the load decodes them on several threads.
  constexpr int kCollections = 40, kEach = 150;
  auto batch = a->batch();
  for (int c = 0; c < kCollections; ++c)
    for (int i = 0; i < kEach; ++i)
      batch.set(a->doc("shops/s" + QString::number(c) + "/entries/e" + QString::number(i)),
                MapValue{{"c", c}, {"i", i}, {"items", ArrayValue{MapValue{{"q", i * 0.5}}}}});
  batch.commit();
  // One already in the cache, written again since: the load keeps the newer one.
  ASSERT_EQ(b->doc("shops/s5/entries/e7").get().getInt("i"), 7);
  a->doc("shops/s5/entries/e7").set(MapValue{{"c", 5}, {"i", -7}});
  ASSERT_TRUE(waitUntil([&] { return b->doc("shops/s5/entries/e7").get().getInt("i") == -7; }));
  const QuerySnapshot all = b->collectionGroup("entries").orderBy("c").orderBy("i").get();
  ASSERT_EQ(all.size(), std::size_t{kCollections * kEach});
  EXPECT_EQ(all[5 * kEach].path(), "shops/s5/entries/e7");
  for (std::size_t k = 0; k < all.size(); ++k) {
    const int c = static_cast<int>(k) / kEach, i = static_cast<int>(k) % kEach;
    if (c == 5 && i <= 7) continue;  // e7 went first
    ASSERT_EQ(all[k].path(), "shops/s" + QString::number(c) + "/entries/e" + QString::number(i));
    ASSERT_EQ(all[k].getArray("items")[0].toMap().value("q").toDouble(), i * 0.5);
  }

  server().execute(database, QStringLiteral("BEGIN; SELECT docstore_commit_begin(gen_random_uuid()); SELECT docstore_commit_finish(gen_random_uuid()); "
                                            "UPDATE docs SET data = '\\x00'::bytea WHERE parent = "
                                            "convert_to('shops/s17/entries', 'UTF8') AND id = convert_to('e99', 'UTF8'); "
                                            "COMMIT"));
  auto c = open("device-c", clockA);
  EXPECT_EQ(errorCode([&] { (void)c->collectionGroup("entries").get(); }), "data-loss");
  EXPECT_EQ(errorCode([&] { (void)c->collectionGroup("entries").get(); }), "data-loss") << "nothing half loaded";
  EXPECT_EQ(c->collection("shops/s3/entries").get().size(), std::size_t{kEach});
}

// Relays connections to the server over loopback TCP, and can cut them partway through a reply
// from the server, as a network failing in the middle of a large load would, hold the rest of
// a reply back until released, or take new connections and never answer them.
class CuttingProxy {
 public:
  explicit CuttingProxy(int serverPort) : serverPort_(serverPort) {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr = loopback(0);
    socklen_t size = sizeof addr;
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(listener_, 8) != 0 || ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &size) != 0)
      throw std::runtime_error("proxy: no listening socket");
    port_ = ntohs(addr.sin_port);
    relay_ = std::thread([this] { run(); });
  }
  ~CuttingProxy() {
    stop_ = true;
    relay_.join();
    ::close(listener_);
    for (int fd : stalled_) ::close(fd);
  }
  int port() const { return port_; }
  // The server's next `bytes` bytes go through, then every connection is cut.
  void cutAfter(std::int64_t bytes) { cutAfter_ = bytes; }
  int cuts() const { return cuts_; }
  // The server's next `bytes` bytes go through, then nothing more from it until release().
  void holdAfter(std::int64_t bytes) { holdAfter_ = bytes; }
  bool holding() const { return holding_; }
  void release() { holding_ = false; }
  int connections() const { return connections_; }
  // Connections being relayed now.
  int relayed() const { return relayed_; }
  // While set, new connections are taken and left unanswered (a cancel request then waits);
  // cleared, those are closed.
  void stallNew(bool stall) { stallNew_ = stall; }

 private:
  static sockaddr_in loopback(int port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    return a;
  }
  static bool sendAll(int fd, const char* data, std::size_t n) {
    while (n > 0) {
      const ssize_t sent = ::send(fd, data, n, MSG_NOSIGNAL);
      if (sent <= 0) return false;
      data += sent;
      n -= static_cast<std::size_t>(sent);
    }
    return true;
  }
  void run() {
    struct Pair {
      int device, server;
    };
    std::vector<Pair> pairs;
    char buffer[16384];
    while (!stop_) {
      relayed_ = static_cast<int>(pairs.size());
      if (!stallNew_) {
        for (int fd : stalled_) ::close(fd);
        stalled_.clear();
      }
      std::vector<pollfd> fds{{listener_, POLLIN, 0}};
      for (const Pair& p : pairs) {
        fds.push_back({p.device, POLLIN, 0});
        fds.push_back({p.server, static_cast<short>(holding_ ? 0 : POLLIN), 0});
      }
      if (::poll(fds.data(), fds.size(), 20) <= 0) continue;
      std::vector<std::size_t> closed;
      bool cut = false;
      for (std::size_t i = 0; i < pairs.size(); ++i) {
        for (int fromServer = 0; fromServer < 2; ++fromServer) {
          if (!(fds[1 + 2 * i + fromServer].revents & (POLLIN | POLLHUP | POLLERR))) continue;
          const int from = fromServer ? pairs[i].server : pairs[i].device;
          const int to = fromServer ? pairs[i].device : pairs[i].server;
          if (fromServer && holding_) continue;
          std::int64_t want = sizeof buffer;
          if (fromServer && holdAfter_ > 0) want = std::min<std::int64_t>(want, holdAfter_);
          const ssize_t n = ::read(from, buffer, static_cast<std::size_t>(want));
          auto size = static_cast<std::size_t>(std::max<ssize_t>(n, 0));
          if (fromServer && n > 0 && cutAfter_ >= 0) {
            if (static_cast<std::int64_t>(size) >= cutAfter_) {
              size = static_cast<std::size_t>(cutAfter_);
              cut = true;
            } else {
              cutAfter_ -= n;
            }
          }
          if (fromServer && n > 0 && holdAfter_ > 0 && (holdAfter_ -= n) == 0) {
            holdAfter_ = -1;
            holding_ = true;
          }
          if (n <= 0 || !sendAll(to, buffer, size) || cut) {
            closed.push_back(i);
            break;
          }
        }
        if (cut) break;
      }
      if (cut) {
        cutAfter_ = -1;
        ++cuts_;
        closed.clear();
        for (std::size_t i = 0; i < pairs.size(); ++i) closed.push_back(i);
      }
      for (auto it = closed.rbegin(); it != closed.rend(); ++it) {
        ::close(pairs[*it].device);
        ::close(pairs[*it].server);
        pairs.erase(pairs.begin() + static_cast<std::ptrdiff_t>(*it));
      }
      if ((fds[0].revents & POLLIN) && stallNew_) {
        if (const int device = ::accept(listener_, nullptr, nullptr); device >= 0) stalled_.push_back(device);
      } else if (fds[0].revents & POLLIN) {
        const int device = ::accept(listener_, nullptr, nullptr);
        const int server = ::socket(AF_INET, SOCK_STREAM, 0);
        // A small window: a reply held back here soon holds the server up too.
        const int window = 16384;
        if (server >= 0) ::setsockopt(server, SOL_SOCKET, SO_RCVBUF, &window, sizeof window);
        const sockaddr_in to = loopback(serverPort_);
        if (device >= 0 && server >= 0 && ::connect(server, reinterpret_cast<const sockaddr*>(&to), sizeof to) == 0) {
          pairs.push_back({device, server});
          ++connections_;
        } else {
          if (device >= 0) ::close(device);
          if (server >= 0) ::close(server);
        }
      }
    }
    for (const Pair& p : pairs) {
      ::close(p.device);
      ::close(p.server);
    }
  }

  int serverPort_, port_ = 0, listener_ = -1;
  std::atomic<bool> stop_{false};
  std::atomic<std::int64_t> cutAfter_{-1}, holdAfter_{-1};
  std::atomic<bool> holding_{false};
  std::atomic<int> cuts_{0}, connections_{0}, relayed_{0};
  std::atomic<bool> stallNew_{false};
  std::vector<int> stalled_;  // the relay's thread only, then the destructor
  std::thread relay_;
};

// A device reaching the server through a proxy, and enough entries (about 9 MB of rows, more than
// the socket buffers on the way hold) that a load of them is still streaming when the proxy acts.
class StreamedLoadTest : public TwoDevicesTest {
 protected:
  static constexpr int kCollections = 20, kEach = 600;
  static QString noteOf(int i) { return QStringLiteral("Veresiye kaydı %1, ").arg(i).repeated(35); }
  void SetUp() override {
    TwoDevicesTest::SetUp();
    for (int col = 0; col < kCollections; ++col) {
      auto batch = a->batch();
      for (int i = 0; i < kEach; ++i)
        batch.set(a->doc("shops/s" + QString::number(col) + "/entries/e" + QString::number(i)),
                  MapValue{{"c", col}, {"i", i}, {"note", noteOf(i)}});
      batch.commit();
    }
    const QString password = dir.file("password");
    QFile f(password);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(PostgresServer::kPassword) + "\n");
    f.close();
    ServerOptions o = options("device-c");
    o.conninfo = QStringLiteral("host=127.0.0.1 port=%1 user=%2 dbname=%3 sslmode=disable application_name=%4")
                     .arg(proxy.port())
                     .arg(QString::fromLatin1(PostgresServer::kUser), database, QStringLiteral("device-c"));
    o.passwordFile = password;
    c = Database::openServer(o, clockA);
  }
  // Every entry, whole and in order.
  void expectEveryEntry() {
    const QuerySnapshot all = c->collectionGroup("entries").orderBy("c").orderBy("i").get();
    ASSERT_EQ(all.size(), std::size_t{kCollections * kEach});
    for (std::size_t k = 0; k < all.size(); ++k) {
      const int col = static_cast<int>(k) / kEach, i = static_cast<int>(k) % kEach;
      ASSERT_EQ(all[k].path(), "shops/s" + QString::number(col) + "/entries/e" + QString::number(i));
      ASSERT_EQ(all[k].getString("note"), noteOf(i));
    }
  }

  CuttingProxy proxy{server().port()};
  zentrova::testing::TempDir dir;
  std::unique_ptr<Database> c;
};

TEST_F(StreamedLoadTest, AConnectionCutInTheMiddleKeepsNothingOfTheLoadAndItSucceedsOnceBack) {
  ASSERT_EQ(c->doc("shops/s19/entries/e599").get().getInt("i"), 599);

  // The cut comes after the first few hundred rows have been read.
  proxy.cutAfter(300'000);
  EXPECT_EQ(errorCode([&] { (void)c->collectionGroup("entries").get(); }), "unavailable");
  EXPECT_EQ(proxy.cuts(), 1);
  EXPECT_FALSE(c->isOnline());
  // Offline: what was cached before still reads; what came before the cut was not kept.
  EXPECT_EQ(c->doc("shops/s19/entries/e599").get().getInt("i"), 599);
  EXPECT_EQ(errorCode([&] { (void)c->doc("shops/s0/entries/e1").get(); }), "unavailable");

  ASSERT_TRUE(waitUntil([&] { return c->isOnline(); }));
  expectEveryEntry();
  // The stream leaves the new connection ready for what follows.
  a->doc("shops/s0/entries/e1").update(MapValue{{"i", -1}});
  EXPECT_TRUE(waitUntil([&] { return c->doc("shops/s0/entries/e1").get().getInt("i") == -1; }));
  EXPECT_EQ(proxy.cuts(), 1);
}

TEST_F(StreamedLoadTest, AServerErrorInTheMiddleKeepsNothingOfTheLoadAndTheConnectionReadsOn) {
  ASSERT_EQ(proxy.connections(), 1);
  // The reply stops partway while the server cancels the statement; the rows it had sent
  // arrive, then the error.
  proxy.holdAfter(300'000);
  std::thread canceller([&] {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!proxy.holding() && std::chrono::steady_clock::now() < giveUp) std::this_thread::yield();
    server().execute(QStringLiteral("postgres"),
                     QStringLiteral("SELECT pg_cancel_backend(pid) FROM pg_stat_activity "
                                    "WHERE application_name = 'device-c' AND state = 'active'"));
    proxy.release();
  });
  const std::string code = errorCode([&] { (void)c->collectionGroup("entries").get(); });
  canceller.join();
  EXPECT_EQ(code, "unavailable");
  EXPECT_TRUE(c->isOnline());
  // The same connection goes on: a single read, then the whole load.
  EXPECT_EQ(c->doc("shops/s3/entries/e3").get().getInt("i"), 3);
  expectEveryEntry();
  EXPECT_EQ(proxy.connections(), 1);
  EXPECT_EQ(proxy.cuts(), 0);
}

// Letting the loader go (a close, a sign-in's switch) cancels the load under way. A network slow
// to take the cancel must not keep the loading thread from finishing and closing its connection.
TEST_F(StreamedLoadTest, ALoaderLetGoClosesItsConnectionWhileItsCancelHangs) {
  ASSERT_TRUE(waitUntil([&] { return proxy.relayed() == 1; }));
  proxy.holdAfter(300'000);
  auto reg = c->collectionGroup("entries").addSnapshotListener([](const QuerySnapshot&) {});
  ASSERT_TRUE(waitUntil([&] { return proxy.holding() && proxy.relayed() == 2; })) << "the load is under way";
  proxy.stallNew(true);  // the cancel request is taken and never answered
  reg.remove();
  c.reset();
  proxy.release();
  EXPECT_TRUE(waitUntil([&] { return proxy.relayed() == 0; }));
  proxy.stallNew(false);
}

// A listener's first load runs on a worker over a connection of its own. A change another
// device commits after the load read the server, and that this device hears of before the load
// is filed (here: its own commit reads the feed), is applied over the load, not lost; the
// result is what a synchronous read on a fresh device finds.
TEST_F(TwoDevicesTest, ABackgroundLoadMissesNothingCommittedWhileItWasUnderWay) {
  using Rows = std::map<std::string, std::pair<std::int64_t, std::uint64_t>>;
  auto rowsOf = [](const QuerySnapshot& s) {
    Rows rows;
    for (const auto& d : s) rows[d.path().toStdString()] = {d.getInt("n"), d.version()};
    return rows;
  };
  // Waits, without turning this thread's event loop (which would file the load), until the
  // device's loading connection has finished its read.
  auto loadRead = [&](const QString& device) {
    PGconn* su = PQconnectdb(server().superuserConninfo(database).toUtf8().constData());
    const QByteArray sql = "SELECT count(*) FROM pg_stat_activity WHERE application_name = '" + device.toUtf8() +
                           "-loads' AND state = 'idle' AND query = 'COMMIT'";
    bool done = false;
    for (int i = 0; i < 6000 && !done; ++i) {
      PGresult* r = PQexec(su, sql.constData());
      done = PQresultStatus(r) == PGRES_TUPLES_OK && QByteArray(PQgetvalue(r, 0, 0)) == "1";
      PQclear(r);
      if (!done) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    PQfinish(su);
    return done;
  };
  struct Case {
    const char* what;
    std::function<Query(Database&)> query;
  };
  const Case cases[] = {
      {"a collection", [](Database& db) { return db.collection("shops/1/customers"); }},
      {"a collection group", [](Database& db) { return db.collectionGroup("members"); }},
  };
  const QString places[] = {"shops/1/customers", "shops/2/members", "shops/3/members"};
  for (const QString& place : places)
    for (int i = 0; i < 50; ++i) b->doc(place + QStringLiteral("/d%1").arg(i)).set(MapValue{{"n", i}});
  int round = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ++round;
    const QString device = QStringLiteral("device-a%1").arg(round);
    a = open(device, clockA);
    std::optional<Rows> seen;
    auto reg = c.query(*a).addSnapshotListener([&](const QuerySnapshot& s) { seen = rowsOf(s); });
    ASSERT_TRUE(loadRead(device));
    // After the load's read: a change, a new document and a deletion, in each place.
    auto batch = b->batch();
    for (const QString& place : places) {
      batch.set(b->doc(place + "/d1"), MapValue{{"n", 100 * round}});
      batch.set(b->doc(place + QStringLiteral("/new%1").arg(round)), MapValue{{"n", -round}});
      batch.remove(b->doc(place + QStringLiteral("/d%1").arg(1 + round)));
    }
    batch.commit();
    // This device's own commit reads the feed, the other's commit in it, before the load is in.
    a->doc("shops/9/notes/n").set(MapValue{{"n", round}});
    ASSERT_TRUE(waitUntil([&] { return seen.has_value() && backgroundLoadsInFlight() == 0; }));
    drainEvents();
    auto fresh = open("device-c", clockA);
    const Rows expected = rowsOf(c.query(*fresh).get());
    EXPECT_EQ(*seen, expected);
    const std::string covered = (round == 1 ? places[0] : places[1]).toStdString();
    ASSERT_TRUE(expected.count(covered + "/d1"));
    EXPECT_EQ(expected.at(covered + "/d1").first, 100 * round);
    EXPECT_TRUE(expected.count(covered + "/new" + std::to_string(round)));
    EXPECT_FALSE(expected.count(covered + "/d" + std::to_string(1 + round)));
    reg.remove();
  }
}

// The application's start waits for no server: the store opens at once, counts as online
// while its first connection is on the way, answers once it is there, and says so when it
// cannot get one.
TEST_F(TwoDevicesTest, AStoreConnectingInTheBackgroundAnswersOnceThereAndSaysWhenItCannot) {
  b->doc("shops/1/customers/c").set(MapValue{{"n", 5}});
  ServerOptions o = options("device-bg");
  o.connectInBackground = true;
  auto db = Database::openServer(o, clockA);
  EXPECT_TRUE(db->isOnline());
  std::optional<std::int64_t> seen;
  auto reg = db->collection("shops/1/customers").addSnapshotListener([&](const QuerySnapshot& s) {
    if (s.size() == 1) seen = s.begin()->getInt("n");
  });
  ASSERT_TRUE(waitUntil([&] { return seen == 5; }));
  EXPECT_TRUE(db->isOnline());

  ServerOptions nowhere = options("device-nowhere");
  nowhere.conninfo = QStringLiteral("host=127.0.0.1 port=1 dbname=yok user=yok connect_timeout=2");
  nowhere.connectInBackground = true;
  std::unique_ptr<Database> lost;
  ASSERT_NO_THROW(lost = Database::openServer(nowhere, clockA));
  EXPECT_TRUE(waitUntil([&] { return !lost->isOnline(); }));
}

// A document a screen watches is read on a worker too, before the first connection is there
// and after it: the listener gets nothing until it is in, then the document (or that there
// is none), and later changes as any listener does.
TEST_F(TwoDevicesTest, AWatchedDocumentIsReadOnAWorkerAndFollowsChanges) {
  b->doc("shops/1/settings/business").set(MapValue{{"n", 5}});
  ServerOptions o = options("device-doc");
  o.connectInBackground = true;
  auto db = Database::openServer(o, clockA);
  std::optional<std::int64_t> seen;
  std::optional<bool> missingExists;
  auto reg = db->doc("shops/1/settings/business").addSnapshotListener([&](const DocumentSnapshot& s) {
    seen = s.exists() ? s.getInt("n") : -1;
  });
  auto none = db->doc("shops/1/settings/none").addSnapshotListener([&](const DocumentSnapshot& s) {
    missingExists = s.exists();
  });
  EXPECT_GE(backgroundLoadsInFlight(), 2);
  ASSERT_TRUE(waitUntil([&] { return seen == 5 && missingExists.has_value(); }));
  EXPECT_FALSE(*missingExists);
  b->doc("shops/1/settings/business").set(MapValue{{"n", 6}});
  ASSERT_TRUE(waitUntil([&] { return seen == 6; }));
  // Once in memory it is answered at once: no load for a second listener.
  std::optional<std::int64_t> again;
  auto second = db->doc("shops/1/settings/business").addSnapshotListener([&](const DocumentSnapshot& s) {
    again = s.getInt("n");
  });
  EXPECT_EQ(backgroundLoadsInFlight(), 0);
  ASSERT_TRUE(waitUntil([&] { return again == 6; }));
}

// Switching to a login nothing was made ahead for (a sign-out) connects on a worker: the store
// stays online meanwhile, reads wait for that attempt, and it ends with one connection.
TEST_F(TwoDevicesTest, SwitchingLoginWithNothingMadeAheadConnectsOnAWorker) {
  b->doc("shops/1/customers/c").set(MapValue{{"n", 5}});
  auto backend = std::make_unique<PostgresBackend>(options("device-out"));
  PostgresBackend* store = backend.get();
  auto db = std::make_unique<Database>(std::move(backend), clockA);
  store->switchLogin(QString(), QByteArray());
  EXPECT_TRUE(store->isOnline());
  std::optional<std::int64_t> seen;
  auto reg = db->collection("shops/1/customers").addSnapshotListener([&](const QuerySnapshot& s) {
    if (s.size() == 1) seen = s.begin()->getInt("n");
  });
  ASSERT_TRUE(waitUntil([&] { return seen == 5; }));
  EXPECT_EQ(db->doc("shops/1/customers/c").get().getInt("n"), 5);
  b->doc("shops/1/customers/c").set(MapValue{{"n", 7}});
  ASSERT_TRUE(waitUntil([&] { return seen == 7; }));
  PGconn* su = PQconnectdb(server().superuserConninfo(database).toUtf8().constData());
  EXPECT_TRUE(waitUntil([&] {
    PGresult* r = PQexec(su, "SELECT count(*) FROM pg_stat_activity WHERE application_name = 'device-out'");
    const bool one = QByteArray(PQgetvalue(r, 0, 0)) == "1";
    PQclear(r);
    return one;
  }));
  PQfinish(su);
}

// A sign-in's worker connects as the account ahead; switching the store to that account then
// takes that connection, and a connection made for another login is never taken.
TEST_F(TwoDevicesTest, SwitchingLoginTakesTheConnectionMadeAheadForThatLoginOnly) {
  b->doc("shops/1/customers/c").set(MapValue{{"n", 5}});
  auto backend = std::make_unique<PostgresBackend>(options("device-switch"));
  PostgresBackend* store = backend.get();
  auto db = std::make_unique<Database>(std::move(backend), clockA);
  const auto slot = store->preparedLogin();
  const QString user = QString::fromLatin1(PostgresServer::kUser);

  PostgresBackend::prepareLogin(options("device-switch"), *slot, user, "a");
  ASSERT_NE(slot->conn, nullptr);
  const int ahead = PQbackendPID(slot->conn);
  store->switchLogin(user, "b");  // another password: not that connection
  EXPECT_EQ(slot->conn, nullptr);
  PGconn* su = PQconnectdb(server().superuserConninfo(database).toUtf8().constData());
  auto alive = [&](int pid) {
    const QByteArray sql = QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE pid = %1").arg(pid).toUtf8();
    PGresult* r = PQexec(su, sql.constData());
    const bool there = QByteArray(PQgetvalue(r, 0, 0)) == "1";
    PQclear(r);
    return there;
  };
  EXPECT_TRUE(waitUntil([&] { return !alive(ahead); }));

  PostgresBackend::prepareLogin(options("device-switch"), *slot, user, "a");
  ASSERT_NE(slot->conn, nullptr);
  const int taken = PQbackendPID(slot->conn);
  store->switchLogin(user, "a");
  EXPECT_EQ(slot->conn, nullptr);
  EXPECT_TRUE(store->isOnline());
  // The store's one connection (once the ones it closed are gone) is the one made ahead.
  EXPECT_TRUE(waitUntil([&] {
    PGresult* r = PQexec(su, "SELECT pid FROM pg_stat_activity WHERE application_name = 'device-switch'");
    const bool only = PQntuples(r) == 1 && QByteArray(PQgetvalue(r, 0, 0)).toInt() == taken;
    PQclear(r);
    return only;
  }));
  EXPECT_EQ(db->doc("shops/1/customers/c").get().getInt("n"), 5);
  PQfinish(su);
}

// Taking a connection made ahead asks the server nothing on the caller's thread: the server
// process behind it is stopped while the switch runs, and the store still knows the server's
// clock and where the feed stands, so what another device commits later reaches it.
TEST_F(TwoDevicesTest, SwitchingToAConnectionMadeAheadWaitsForNoRoundTrip) {
  b->doc("shops/1/customers/c").set(MapValue{{"n", 5}});
  auto backend = std::make_unique<PostgresBackend>(options("device-ahead"));
  PostgresBackend* store = backend.get();
  auto db = std::make_unique<Database>(std::move(backend), clockA);
  const auto slot = store->preparedLogin();
  const QString user = QString::fromLatin1(PostgresServer::kUser);
  PostgresBackend::prepareLogin(options("device-ahead"), *slot, user, "a");
  ASSERT_NE(slot->conn, nullptr);
  const pid_t serverProcess = PQbackendPID(slot->conn);
  ASSERT_EQ(::kill(serverProcess, SIGSTOP), 0);
  // Should the switch ask anyway, the process is let go after a while, and the test says so.
  std::mutex mutex;
  std::condition_variable wake;
  bool released = false, switched = false;
  std::thread release([&] {
    std::unique_lock lock(mutex);
    if (!wake.wait_for(lock, std::chrono::seconds(30), [&] { return switched; })) released = true;
    ::kill(serverProcess, SIGCONT);
  });
  store->switchLogin(user, "a");
  bool answeredWhileStopped = false;
  {
    std::lock_guard lock(mutex);
    switched = true;
    answeredWhileStopped = !released;
  }
  wake.notify_all();
  release.join();
  EXPECT_TRUE(answeredWhileStopped);
  EXPECT_TRUE(store->isOnline());
  EXPECT_LE(std::abs(db->serverNow().micros - realMicros()), 60'000'000);

  std::optional<std::int64_t> seen;
  auto reg = db->collection("shops/1/customers").addSnapshotListener([&](const QuerySnapshot& s) {
    if (s.size() == 1) seen = s.begin()->getInt("n");
  });
  ASSERT_TRUE(waitUntil([&] { return seen == 5; }));
  b->doc("shops/1/customers/c").set(MapValue{{"n", 8}});
  ASSERT_TRUE(waitUntil([&] { return seen == 8; }));
}

TEST_F(TwoDevicesTest, TransactionsCheckWhatTheyReadOnTheServerNotInTheCache) {
  auto counterA = a->doc("shops/1/counters/sale");
  counterA.set(MapValue{{"next", 1}});
  auto counterB = b->doc("shops/1/counters/sale");
  ASSERT_EQ(counterB.get().getInt("next"), 1);  // now in b's cache

  // Both devices take numbers; b's cache is stale each time (no events run in between).
  std::vector<std::int64_t> taken;
  auto take = [&](Database& db) {
    taken.push_back(db.runTransaction([&](Transaction& tx) {
      const auto n = tx.get(db.doc("shops/1/counters/sale")).getInt("next");
      tx.update(db.doc("shops/1/counters/sale"), MapValue{{"next", n + 1}});
      tx.set(db.doc(QStringLiteral("shops/1/sales/s%1").arg(n)), MapValue{{"no", n}});
      return n;
    }));
  };
  for (int i = 0; i < 10; ++i) {
    take(*a);
    take(*b);
  }
  std::vector<std::int64_t> expected(20);
  std::iota(expected.begin(), expected.end(), 1);
  EXPECT_EQ(taken, expected);
  EXPECT_EQ(a->collection("shops/1/sales").get().size(), 20u);

  // The other device commits between the body and the commit: the body runs again.
  int runs = 0;
  b->setBeforeTransactionCommitHook([&](int attempt) {
    if (attempt == 1) counterA.update(MapValue{{"next", FieldValue::increment(100)}});
  });
  const auto n = b->runTransaction([&](Transaction& tx) {
    ++runs;
    const auto next = tx.get(counterB).getInt("next");
    tx.update(counterB, MapValue{{"next", next + 1}});
    return next;
  });
  EXPECT_EQ(runs, 2);
  EXPECT_EQ(n, 121);
  EXPECT_EQ(counterB.get().getInt("next"), 122);
}

// Another login's commits take their own business's turn, so a document every business shares
// (the barcode catalogue) can change between what a commit read and its number. The second to
// take its number must start again on what landed, never write over it.
TEST_F(TwoDevicesTest, ASharedDocumentChangedBeforeTheNumberIsNotWrittenOver) {
  const QString login = QStringLiteral("kasa_%1").arg(database);
  server().administer(database, QStringLiteral(
      "CREATE ROLE %1 LOGIN; GRANT SELECT, INSERT, UPDATE ON docs TO %1; GRANT SELECT ON docstore_head, docstore_meta TO %1; "
      "GRANT EXECUTE ON FUNCTION docstore_commit_begin(uuid), docstore_commit_finish(uuid), "
      "docstore_commit_check(bytea, bigint), docstore_commit_landed(uuid) TO %1").arg(login));
  ServerOptions o = options("device-c");
  o.conninfo += " user=" + login;
  auto backend = std::make_unique<PostgresBackend>(o);
  PostgresBackend* c = backend.get();
  Database other(std::move(backend), clockA);

  auto entry = a->doc("barcodeCatalog/8690000000001");
  entry.set(MapValue{{"name", "Çay"}, {"uses", 0}});
  auto mine = other.doc("barcodeCatalog/8690000000001");
  ASSERT_TRUE(mine.get().exists());

  // The other business's commit lands after this one read the entry, before its number:
  // by hand, at exactly that moment, on the first try only.
  struct Case {
    const char* name;
    std::function<void()> between;
    std::function<void()> write;
  };
  int tries = 0;
  const Case cases[] = {
      {"a merge of other fields",
       [&] { entry.set(MapValue{{"unit", "kg"}}, SetOptions::Merge()); },
       [&] { mine.set(MapValue{{"category", "İçecek"}}, SetOptions::Merge()); }},
      {"a transaction over the read entry",
       [&] { entry.update(MapValue{{"uses", FieldValue::increment(1)}}); },
       [&] {
         other.runTransaction([&](Transaction& tx) {
           const auto n = tx.get(mine).getInt("uses");
           tx.update(mine, MapValue{{"uses", n + 10}});
           return n;
         });
       }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    tries = 0;
    c->setBeforeNumberHook([&] {
      if (tries++ == 0) k.between();
    });
    k.write();
    c->setBeforeNumberHook({});
    EXPECT_EQ(tries, 2);
  }
  // Both businesses' changes are on the server, whoever reads it.
  Database fresh(std::make_unique<PostgresBackend>(options("device-d")), clockB);
  const DocumentSnapshot landed = fresh.doc("barcodeCatalog/8690000000001").get();
  EXPECT_EQ(landed.getString("name"), "Çay");
  EXPECT_EQ(landed.getString("unit"), "kg");
  EXPECT_EQ(landed.getString("category"), "İçecek");
  EXPECT_EQ(landed.getInt("uses"), 11);
}

// Another device that commits changes to one document as fast as the server lets it: each
// commit bumps the document's version under the commit lock, as a device's commit would.
class BusyDevice {
 public:
  BusyDevice(const QString& conninfo, const QString& path) {
    thread_ = std::thread([this, conninfo, path] {
      PGconn* conn = PQconnectdb(conninfo.toUtf8().constData());
      const QByteArray sql =
          "BEGIN; SELECT docstore_commit_begin(gen_random_uuid()); SELECT docstore_commit_finish(gen_random_uuid()); UPDATE docs SET data = data "
          "WHERE h = sha256(convert_to('" + path.toUtf8() + "', 'UTF8')); COMMIT";
      while (!stop_ && PQstatus(conn) == CONNECTION_OK) {
        PGresult* r = PQexec(conn, sql.constData());
        if (PQresultStatus(r) == PGRES_COMMAND_OK) ++commits_;
        PQclear(r);
      }
      PQfinish(conn);
    });
  }
  ~BusyDevice() {
    stop_ = true;
    thread_.join();
  }
  int commits() const { return commits_; }

 private:
  std::atomic<bool> stop_{false};
  std::atomic<int> commits_{0};
  std::thread thread_;
};

TEST_F(TwoDevicesTest, ATransactionThatLostOnceWinsItsRetryAgainstABusyDevice) {
  auto counter = a->doc("shops/1/counters/sale");
  counter.set(MapValue{{"next", 1}});
  BusyDevice busy(server().conninfo(database), "shops/1/counters/sale");
  ASSERT_TRUE(waitUntil([&] { return busy.commits() > 0; }));
  // Whoever waits for the commit lock while a stale attempt holds it must not get in
  // before the retry: the retry runs on what the server has, under the same lock.
  int most = 0;
  for (int i = 0; i < 30; ++i) {
    int runs = 0;
    const auto n = a->runTransaction([&](Transaction& tx) {
      ++runs;
      const auto next = tx.get(counter).getInt("next");
      tx.update(counter, MapValue{{"next", next + 1}});
      return next;
    });
    EXPECT_EQ(n, i + 1);
    most = std::max(most, runs);
  }
  EXPECT_LE(most, 2);
  EXPECT_GT(busy.commits(), 0);
  EXPECT_EQ(b->doc("shops/1/counters/sale").get().getInt("next"), 31);
}

TEST_F(TwoDevicesTest, IncrementsFromBothDevicesAddUpWithoutReadingFirst) {
  a->doc("shops/1/customers/c").set(MapValue{{"balance", 0.0}});
  ASSERT_TRUE(b->doc("shops/1/customers/c").get().exists());
  for (int i = 0; i < 25; ++i) {
    a->doc("shops/1/customers/c").update(MapValue{{"balance", FieldValue::increment(2.5)}});
    b->batch().update(b->doc("shops/1/customers/c"), MapValue{{"balance", FieldValue::increment(-1.0)}}).commit();
  }
  // Each cache follows once the other's last change has arrived.
  EXPECT_TRUE(waitUntil([&] {
    return a->doc("shops/1/customers/c").get().getDouble("balance") == 25 * 1.5 &&
           b->doc("shops/1/customers/c").get().getDouble("balance") == 25 * 1.5;
  }));
}

TEST_F(TwoDevicesTest, CommitTimesComeFromTheServersClockInCommitOrder) {
  const std::int64_t before = realMicros();
  std::vector<DocumentReference> refs;
  for (int i = 0; i < 6; ++i) {
    Database& db = i % 2 ? *b : *a;
    refs.push_back(db.collection("shops/1/entries").add(MapValue{{"i", i}, {"at", FieldValue::serverTimestamp()}}));
  }
  const std::int64_t after = realMicros();
  std::int64_t last = 0;
  for (const auto& ref : refs) {
    const auto at = a->doc(ref.path()).get().getTimestamp("at");
    ASSERT_TRUE(at);
    // The test server runs on this machine: its clock is this machine's.
    EXPECT_GE(at->micros, before - 1'000'000);
    EXPECT_LE(at->micros, after + 1'000'000);
    // Whole milliseconds, as the embedded store keeps them and serverNow() tells them.
    EXPECT_EQ(at->micros % 1000, 0);
    EXPECT_GE(at->micros, last);
    last = at->micros;
  }
  // Each device knows the server's time, whatever its own clock says.
  for (Database* db : {a.get(), b.get()}) {
    EXPECT_NEAR(db->serverNow().micros, realMicros(), 2'000'000);
    EXPECT_EQ(db->serverNow().micros % 1000, 0);
  }
  // A device's time after a commit is never before that commit's stamp.
  const auto stamp = a->doc("shops/1/entries/last");
  stamp.set(MapValue{{"at", FieldValue::serverTimestamp()}});
  EXPECT_LE(stamp.get().getTimestamp("at")->micros, a->serverNow().micros);
}

TEST_F(TwoDevicesTest, ACutConnectionGoesOfflineKeepsTheCacheReconnectsAndCatchesUp) {
  auto customer = b->doc("shops/1/customers/c");
  a->doc("shops/1/customers/c").set(MapValue{{"balance", 10.0}});
  std::vector<bool> states;
  b->setConnectionListener([&](bool online) { states.push_back(online); });
  std::vector<double> balances;
  auto reg = customer.addSnapshotListener([&](const DocumentSnapshot& s) { balances.push_back(s.getDouble("balance")); });
  ASSERT_TRUE(waitUntil([&] { return !balances.empty(); }));

  cutConnection("device-b");
  // The next use finds out at the latest; reading the socket usually tells first.
  ASSERT_TRUE(waitUntil([&] {
    if (b->isOnline()) {
      try {
        b->doc("shops/1/other/x").set(MapValue{{"n", 1}});
      } catch (const DatabaseException&) {
      }
    }
    return !b->isOnline();
  }));
  // Offline: the cache still reads, writes fail in Turkish, nothing is written.
  EXPECT_DOUBLE_EQ(customer.get().getDouble("balance"), 10.0);
  try {
    customer.update(MapValue{{"balance", 0.0}});
    ADD_FAILURE() << "wrote while offline";
  } catch (const DatabaseException& e) {
    EXPECT_EQ(e.code(), ErrorCode::Unavailable);
    EXPECT_TRUE(e.message().contains(QStringLiteral("Sunucuya bağlanılamıyor"))) << e.message().toStdString();
  }
  // Meanwhile the other device goes on.
  a->doc("shops/1/customers/c").update(MapValue{{"balance", FieldValue::increment(5.0)}});
  a->doc("shops/1/customers/d").set(MapValue{{"balance", 1.0}});

  ASSERT_TRUE(waitUntil([&] { return b->isOnline() && balances.back() == 15.0; }));
  EXPECT_EQ(states, (std::vector<bool>{false, true}));
  EXPECT_EQ(balances, (std::vector<double>{10.0, 15.0}));
  EXPECT_EQ(b->collection("shops/1/customers").get().size(), 2u);
  customer.update(MapValue{{"balance", FieldValue::increment(1.0)}});
  EXPECT_TRUE(waitUntil([&] { return a->doc("shops/1/customers/c").get().getDouble("balance") == 16.0; }));
}

// "x=1, y=2" from a list of documents with an integer field "n".
std::string namesAndNumbers(const QuerySnapshot& s) {
  std::string out;
  for (const auto& d : s) out += (out.empty() ? "" : ", ") + d.id().toStdString() + "=" + std::to_string(d.getInt("n"));
  return out;
}

TEST_F(TwoDevicesTest, PrunedDeletionsMakeADeviceThatWasAwayTooLongReadEverythingAgain) {
  // Deletions stay in the feed for three commits only, pruned at every commit.
  server().execute(database, QStringLiteral("INSERT INTO docstore_meta VALUES ('keep_deletions', '3'), ('prune_every', '1')"));
  a->doc("shops/1/customers/gone").set(MapValue{{"n", 1}});
  a->doc("shops/1/customers/stays").set(MapValue{{"n", 2}});
  std::string listB;
  bool goneExists = true;
  auto listReg = b->collection("shops/1/customers").addSnapshotListener([&](const QuerySnapshot& s) {
    listB = namesAndNumbers(s);
  });
  auto docReg = b->doc("shops/1/customers/gone").addSnapshotListener([&](const DocumentSnapshot& s) {
    goneExists = s.exists();
  });
  ASSERT_TRUE(waitUntil([&] { return listB == "gone=1, stays=2"; }));

  // b is away while a deletes one and goes on long enough for that deletion to leave the feed.
  cutConnection("device-b");
  a->doc("shops/1/customers/gone").remove();
  for (int i = 0; i < 5; ++i) a->doc(QStringLiteral("shops/1/other/o%1").arg(i)).set(MapValue{{"n", i}});
  a->doc("shops/1/customers/new").set(MapValue{{"n", 3}});
  server().execute(database, QStringLiteral("DO $$ BEGIN IF EXISTS (SELECT 1 FROM docs WHERE data IS NULL) THEN "
                                            "RAISE 'a deletion was kept'; END IF; END $$"));

  EXPECT_TRUE(waitUntil([&] { return b->isOnline() && listB == "new=3, stays=2" && !goneExists; })) << listB;
  EXPECT_EQ(namesAndNumbers(b->collection("shops/1/customers").get()), "new=3, stays=2");
  EXPECT_FALSE(b->doc("shops/1/customers/gone").get().exists());
  // Back on the feed: later changes arrive one by one again.
  a->doc("shops/1/customers/stays").update(MapValue{{"n", 20}});
  EXPECT_TRUE(waitUntil([&] { return listB == "new=3, stays=20"; })) << listB;
}

// A store whose records cannot be true (deletions pruned past its last commit): every read
// that would need them is refused in Turkish, at once, and reads work again once mended.
TEST_F(TwoDevicesTest, AnImpossibleStoreStateIsReportedNotReadWithoutEnd) {
  a->doc("shops/1/customers/c").set(MapValue{{"n", 1}});
  server().execute(database, QStringLiteral("INSERT INTO docstore_meta VALUES ('pruned', '999999')"));
  const std::vector<std::pair<const char*, std::function<void()>>> reads = {
      {"document", [&] { (void)b->doc("shops/1/customers/c").get(); }},
      {"collection", [&] { (void)b->collection("shops/1/customers").get(); }},
      {"group", [&] { (void)b->collectionGroup("customers").get(); }},
      {"commit", [&] { b->doc("shops/1/customers/d").set(MapValue{{"n", 2}}); }},
  };
  for (const auto& [name, read] : reads) {
    SCOPED_TRACE(name);
    try {
      read();
      ADD_FAILURE() << "read an impossible store";
    } catch (const DatabaseException& e) {
      EXPECT_EQ(e.code(), ErrorCode::DataLoss);
      EXPECT_TRUE(e.message().contains(QStringLiteral("Sunucudaki veri tutarsız"))) << e.message().toStdString();
    }
  }
  server().execute(database, QStringLiteral("DELETE FROM docstore_meta WHERE key = 'pruned'"));
  EXPECT_EQ(b->doc("shops/1/customers/c").get().getInt("n"), 1);
  EXPECT_FALSE(b->doc("shops/1/customers/d").get().exists());
}

// The server numbers, times and keys every commit: a commit id it has seen is not begun
// again, and rows written outside a commit, or with keys of the writer's choosing, are not.
TEST_F(TwoDevicesTest, CommitsAreNumberedOnceByTheServer) {
  PGconn* conn = PQconnectdb(server().conninfo(database).toUtf8().constData());
  ASSERT_EQ(PQstatus(conn), CONNECTION_OK);
  auto one = [&](const char* sql) {
    PGresult* r = PQexec(conn, sql);
    const bool good = PQresultStatus(r) == PGRES_TUPLES_OK || PQresultStatus(r) == PGRES_COMMAND_OK;
    std::string v = good && PQntuples(r) == 1 ? PQgetvalue(r, 0, 0) : (good ? "" : "error");
    PQclear(r);
    if (PQtransactionStatus(conn) == PQTRANS_INERROR) PQclear(PQexec(conn, "ROLLBACK"));
    return v;
  };
  const char* kId = "'6f0c2a52-3f0e-4d4b-9c55-0d2f7f1c9a01'";
  struct Step {
    std::string sql, expected;
  };
  const std::vector<Step> steps = {
      {"INSERT INTO docs(parent, id, data) VALUES ('shops/1/x', 'a', '\\x0100') RETURNING 1", "error"},
      {std::string("BEGIN; SELECT landed FROM docstore_commit_begin(") + kId + ")", "f"},
      {std::string("SELECT seq > 0 FROM docstore_commit_finish(") + kId + ")", "t"},
      {"INSERT INTO docs(h, parent, id, data) VALUES ('\\x00', 'shops/1/x', 'a', '\\x0100') "
       "RETURNING h = sha256('shops/1/x/a') AND version = (SELECT seq FROM docstore_head)",
       "t"},
      {"COMMIT", ""},
      {std::string("SELECT landed FROM docstore_commit_begin(") + kId + ")", "t"},
      {std::string("SELECT docstore_commit_landed(") + kId + ")", "t"},
      {"SELECT docstore_commit_landed(gen_random_uuid())", "f"},
  };
  for (const Step& step : steps) EXPECT_EQ(one(step.sql.c_str()), step.expected) << step.sql;
  PQfinish(conn);
  EXPECT_TRUE(waitUntil([&] { return b->doc("shops/1/x/a").get().exists(); }));
}

TEST_F(TwoDevicesTest, ARestoredBackupMakesEveryDeviceReadEverythingAgain) {
  const QString backup = database + "_backup";
  auto closeBoth = [&] {
    cutConnection("device-a");
    cutConnection("device-b");
  };
  // Writes on a, once it is back from whatever the operator did.
  auto writeOnA = [&](const std::function<void()>& write) {
    return waitUntil(
        [&] {
          try {
            write();
            return true;
          } catch (const DatabaseException& e) {
            if (e.code() != ErrorCode::Unavailable) throw;
            return false;
          }
        });
  };
  struct Case {
    const char* name;
    std::function<void()> takeBackup, restore;
  };
  const Case cases[] = {
      {"a dump restored into a new database of the same name",
       [&] {
         // A database is copied only while nobody uses it, and the devices come back on their own:
         // cut them again until a copy gets in between.
         ASSERT_TRUE(waitUntil([&] {
           closeBoth();
           try {
             server().execute("postgres", QStringLiteral("CREATE DATABASE %1 TEMPLATE %2").arg(backup, database));
             return true;
           } catch (const std::runtime_error&) {
             return false;
           }
         }));
       },
       [&] {
         closeBoth();
         server().execute("postgres", QStringLiteral("DROP DATABASE %1 WITH (FORCE)").arg(database));
         server().execute("postgres", QStringLiteral("ALTER DATABASE %1 RENAME TO %2").arg(backup, database));
       }},
      {"the rows put back in place, the commit counter left where it was, and the store marked",
       [&] {
         server().execute(database, "CREATE TABLE docs_backup AS SELECT * FROM docs");
       },
       [&] {
         server().execute(database, "BEGIN; DELETE FROM docs; INSERT INTO docs SELECT * FROM docs_backup; "
                                    "DROP TABLE docs_backup; COMMIT");
         PostgresBackend::markRestored(options("operator"));
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    database = server().createDatabase();
    a = open("device-a", clockA);
    b = open("device-b", clockB);
    a->doc("shops/1/customers/x").set(MapValue{{"n", 1}});
    std::string listA, listB;
    auto regA = a->collection("shops/1/customers").addSnapshotListener([&](const QuerySnapshot& s) {
      listA = namesAndNumbers(s);
    });
    auto regB = b->collection("shops/1/customers").addSnapshotListener([&](const QuerySnapshot& s) {
      listB = namesAndNumbers(s);
    });
    ASSERT_TRUE(waitUntil([&] { return listB == "x=1"; }));
    c.takeBackup();
    for (int i = 0; i < 5; ++i)
      ASSERT_TRUE(writeOnA([&] { a->doc("shops/1/customers/x").update(MapValue{{"n", FieldValue::increment(1)}}); }));
    a->doc("shops/1/customers/y").set(MapValue{{"n", 7}});
    ASSERT_TRUE(waitUntil([&] { return listA == "x=6, y=7" && listB == "x=6, y=7"; })) << listB;

    c.restore();
    EXPECT_TRUE(waitUntil([&] { return listA == "x=1" && listB == "x=1"; })) << listA << " / " << listB;
    // The restored store's commits reach both, whatever numbers the devices had seen before.
    ASSERT_TRUE(writeOnA([&] { a->doc("shops/1/customers/z").set(MapValue{{"n", 9}}); }));
    EXPECT_TRUE(waitUntil([&] { return listB == "x=1, z=9"; })) << listB;
    EXPECT_EQ(namesAndNumbers(b->collection("shops/1/customers").get()), "x=1, z=9");
  }
}

// Its own server, so that restarting it disturbs no other test.
class ServerRestartTest : public TwoDevicesTest {
 protected:
  PostgresServer& server() override { return own; }
  PostgresServer own;
};

TEST_F(ServerRestartTest, BothDevicesGoOfflineAndConvergeAfterARestart) {
  a->doc("shops/1/customers/c").set(MapValue{{"balance", 1.0}});
  std::vector<std::string> listB;
  auto reg = b->collection("shops/1/customers").addSnapshotListener([&](const QuerySnapshot& s) { listB = idsOf(s); });
  ASSERT_TRUE(waitUntil([&] { return listB.size() == 1; }));

  own.stop();
  ASSERT_TRUE(waitUntil([&] { return !a->isOnline() && !b->isOnline(); }));
  EXPECT_EQ(errorCode([&] { a->doc("shops/1/customers/d").set(MapValue{{"balance", 2.0}}); }), "unavailable");
  EXPECT_EQ(errorCode([&] { (void)a->collection("shops/1/never-read").get(); }), "unavailable");
  EXPECT_EQ(b->collection("shops/1/customers").get().size(), 1u);

  own.start();
  ASSERT_TRUE(waitUntil([&] { return a->isOnline() && b->isOnline(); }));
  a->doc("shops/1/customers/d").set(MapValue{{"balance", 2.0}});
  ASSERT_TRUE(waitUntil([&] { return listB.size() == 2; }));
  EXPECT_EQ(a->collection("shops/1/customers").get().size(), 2u);
}

// A commit whose connection ends after it was sent: the server kept it (the commit waits for a
// standby that never answers, already stored) or did not (its write waits for a row lock).
// Either way the device finds out when it is back, tells the user once, and the writes are in
// the store exactly once, or not at all when what they were made from changed meanwhile.
class LostCommitTest : public ServerRestartTest {
 protected:
  // A connection of the administrator's own that never waits for a standby.
  struct Admin {
    explicit Admin(const QString& conninfo)
        : conn(PQconnectdb((conninfo + " options='-c synchronous_commit=local'").toUtf8().constData())) {}
    ~Admin() { PQfinish(conn); }
    std::string run(const QString& sql) {
      PGresult* r = PQexec(conn, sql.toUtf8().constData());
      const auto status = PQresultStatus(r);
      std::string v = status == PGRES_TUPLES_OK && PQntuples(r) == 1 ? PQgetvalue(r, 0, 0)
                      : status == PGRES_TUPLES_OK || status == PGRES_COMMAND_OK ? ""
                                                                                 : "error: " + std::string(PQerrorMessage(conn));
      PQclear(r);
      return v;
    }
    PGconn* conn;
  };
  // Whether a commit on a fresh connection now waits for the standby: the setting reached
  // the server's processes. (A probe left waiting is let go when the setting is reset.)
  bool commitsWaitForTheStandby(Admin& watcher) {
    for (int attempt = 0; attempt < 100; ++attempt) {
      PGconn* probe = PQconnectdb((own.conninfo(database) + " application_name=probe").toUtf8().constData());
      PQsendQuery(probe, "CREATE TEMP TABLE probe(a int)");
      bool waiting = false;
      for (int i = 0; i < 200 && !waiting; ++i) {
        waiting = watcher.run("SELECT count(*) FROM pg_stat_activity WHERE application_name = 'probe' AND "
                              "wait_event = 'SyncRep'") != "0";
        if (!waiting && PQconsumeInput(probe) && !PQisBusy(probe)) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
      if (!waiting) {
        while (PGresult* r = PQgetResult(probe)) PQclear(r);
      }
      PQfinish(probe);
      if (waiting) return true;
    }
    return false;
  }
};

TEST_F(LostCommitTest, TheDeviceSaysWhetherALostCommitLandedAndNeverWritesItTwice) {
  enum class Stall { standby, rowLock, rowLockAndChanged };
  struct Case {
    const char* name;
    Stall stall;
    bool closedMeanwhile;  // the application was closed before the server was back
    double balance;        // on the server afterwards
    const char* notice;
  };
  const Case cases[] = {
      {"stored, then the connection ended", Stall::standby, false, 15.0, "sunucuya ulaşmış ve kaydedilmiş"},
      {"ended before it was stored", Stall::rowLock, false, 15.0, "yeniden gönderildi ve kaydedildi"},
      {"ended before, and what it read changed meanwhile", Stall::rowLockAndChanged, false, 10.0, "kaydedilemedi"},
      {"stored, then closed", Stall::standby, true, 15.0, "sunucuya ulaşmış ve kaydedilmiş"},
      {"not stored, then closed", Stall::rowLock, true, 15.0, "yeniden gönderildi ve kaydedildi"},
      {"not stored, closed, and what it read changed", Stall::rowLockAndChanged, true, 10.0, "kaydedilemedi"},
  };
  auto keptFiles = [&] {
    return QDir(state.path()).entryList({"server-unsettled-*"}, QDir::Files | QDir::Hidden | QDir::System);
  };
  int round = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString shop = QStringLiteral("shops/%1").arg(++round);
    a->doc(shop + "/customers/c").set(MapValue{{"balance", 10.0}});
    a->doc(shop + "/customers/r").set(MapValue{{"rate", 1.0}});
    Admin killer(own.superuserConninfo(database)), locker(own.conninfo(database)),
        gate(own.superuserConninfo("postgres"));
    ASSERT_EQ(PQstatus(killer.conn), CONNECTION_OK);
    const QString waitsOn = c.stall == Stall::standby ? "wait_event = 'SyncRep'" : "wait_event_type = 'Lock'";
    if (c.stall == Stall::standby) {
      ASSERT_EQ(killer.run("ALTER SYSTEM SET synchronous_standby_names = 'nobody'"), "");
      ASSERT_EQ(killer.run("SELECT pg_reload_conf()"), "t");
      ASSERT_TRUE(commitsWaitForTheStandby(killer));
    } else {
      ASSERT_EQ(locker.run("BEGIN"), "");
      ASSERT_EQ(locker.run("SELECT 1 FROM docs WHERE h = sha256(convert_to('" + shop + "/customers/c', 'UTF8')) FOR UPDATE"),
                "1");
    }
    // Ends device a's connection while its commit waits; nobody connects to the database until
    // whatever else this case does is done.
    std::thread cut([&] {
      const QString waiting = "SELECT pid FROM pg_stat_activity WHERE application_name = 'device-a' AND " + waitsOn;
      std::string pid;
      for (int i = 0; i < 3000 && (pid.empty() || pid.rfind("error", 0) == 0); ++i) {
        pid = killer.run(waiting);
        if (pid.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
      gate.run("ALTER DATABASE " + database + " ALLOW_CONNECTIONS false");
      killer.run(QString::fromStdString("SELECT pg_terminate_backend(" + pid + ")"));
      killer.run("ALTER SYSTEM RESET synchronous_standby_names");
      killer.run("SELECT pg_reload_conf()");
      locker.run("ROLLBACK");
      if (c.stall == Stall::rowLockAndChanged)
        killer.run("BEGIN; SELECT docstore_commit_begin(gen_random_uuid()); SELECT docstore_commit_finish(gen_random_uuid()); INSERT INTO docs(parent, id, data) "
                   "SELECT parent, id, data FROM docs WHERE h = sha256(convert_to('" + shop + "/customers/r', 'UTF8')) "
                   "ON CONFLICT (h) DO UPDATE SET data = EXCLUDED.data; COMMIT");
      gate.run("ALTER DATABASE " + database + " ALLOW_CONNECTIONS true");
    });
    try {
      a->runTransaction([&](Transaction& tx) {
        const double rate = tx.get(a->doc(shop + "/customers/r")).getDouble("rate");
        const double balance = tx.get(a->doc(shop + "/customers/c")).getDouble("balance");
        tx.update(a->doc(shop + "/customers/c"), MapValue{{"balance", balance + 5.0 * rate}});
      });
      ADD_FAILURE() << "the commit came back";
    } catch (const DatabaseException& e) {
      EXPECT_TRUE(PostgresBackend::isLostCommit(e)) << e.what();
    }
    // It is on disk, for the owner only, while its fate is unknown.
    const QStringList kept = keptFiles();
    ASSERT_EQ(kept.size(), 1) << kept.join(", ").toStdString();
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(state.file(kept[0])).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    if (c.closedMeanwhile) a.reset();
    cut.join();
    if (c.closedMeanwhile) a = open("device-a", clockA);

    QString notice;
    ASSERT_TRUE(waitUntil([&] {
      if (notice.isEmpty()) notice = a->takeCommitNotice();
      return !notice.isEmpty() && a->isOnline();
    }));
    EXPECT_TRUE(notice.contains(QString::fromUtf8(c.notice))) << notice.toStdString();
    EXPECT_EQ(a->takeCommitNotice(), QString());
    EXPECT_TRUE(keptFiles().isEmpty());
    auto fresh = open("device-c", clockA);
    EXPECT_DOUBLE_EQ(fresh->doc(shop + "/customers/c").get().getDouble("balance"), c.balance);
    EXPECT_TRUE(waitUntil([&] { return a->doc(shop + "/customers/c").get().getDouble("balance") == c.balance; }));
    // Device a goes on writing as usual.
    a->doc(shop + "/customers/c").update(MapValue{{"balance", FieldValue::increment(1.0)}});
    EXPECT_TRUE(waitUntil([&] { return fresh->doc(shop + "/customers/c").get().getDouble("balance") == c.balance + 1.0; }));
  }
}

class ServerSetupTest : public ::testing::Test {
 protected:
  PostgresServer& server = PostgresServer::shared();
  std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(kStartMicros);
};

TEST_F(ServerSetupTest, TheSchemaIsCreatedOnceAndOnlyInAnEmptyDatabase) {
  const QString empty = server.createDatabase(false);
  ServerOptions options{server.conninfo(empty), {}};
  // Not prepared: opening says what to do.
  try {
    (void)Database::openServer(options, clock);
    ADD_FAILURE() << "opened an empty database";
  } catch (const DatabaseException& e) {
    EXPECT_EQ(e.code(), ErrorCode::Unavailable);
    EXPECT_TRUE(e.message().contains("server-init")) << e.message().toStdString();
  }
  EXPECT_TRUE(PostgresBackend::initializeSchema(options));
  EXPECT_FALSE(PostgresBackend::initializeSchema(options));
  EXPECT_NO_THROW((void)Database::openServer(options, clock));

  const QString other = server.createDatabase(false);
  server.execute(other, QStringLiteral("CREATE TABLE invoices(id int)"));
  EXPECT_EQ(errorCode([&] { PostgresBackend::initializeSchema({server.conninfo(other), {}}); }), "unavailable");
}

TEST_F(ServerSetupTest, ThePasswordComesFromAFileOrTheEnvironmentNeverFromTheConnectionString) {
  EXPECT_TRUE(PostgresBackend::conninfoProblem(QStringLiteral("host=h dbname=d password=secret")).contains("passwordFile"));
  EXPECT_TRUE(PostgresBackend::conninfoProblem(QStringLiteral("postgresql://u:secret@h/d")).contains("passwordFile"));
  EXPECT_FALSE(PostgresBackend::conninfoProblem(QStringLiteral("host=h dbname=d '")).isEmpty());
  EXPECT_TRUE(PostgresBackend::conninfoProblem(QStringLiteral("host=h dbname=d user=u")).isEmpty());
  EXPECT_EQ(errorCode([&] { (void)Database::openServer({QStringLiteral("host=/nowhere password=x"), {}}, clock); }),
            "unavailable");

  const QString db = server.createDatabase();
  zentrova::testing::TempDir dir;
  const QString file = dir.file("password");
  {
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(PostgresServer::kPassword) + "\n");
  }
  // Over TCP the server wants the password.
  EXPECT_NO_THROW((void)Database::openServer({server.tcpConninfo(db), file}, clock));
  {
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("wrong\n");
  }
  EXPECT_EQ(errorCode([&] { (void)Database::openServer({server.tcpConninfo(db), file}, clock); }), "unavailable");
  EXPECT_EQ(errorCode([&] { (void)Database::openServer({server.tcpConninfo(db), dir.file("missing")}, clock); }),
            "unavailable");
  qputenv("PGPASSWORD", PostgresServer::kPassword);
  EXPECT_NO_THROW((void)Database::openServer({server.tcpConninfo(db), {}}, clock));
  qunsetenv("PGPASSWORD");
}

// A server elsewhere is reached only encrypted and with its certificate checked for its name,
// whatever the environment says, unless the configuration allows otherwise by name. The
// certificates are made with the commands the README gives; "kasa.test" is reached at
// 127.0.0.1, so the device sees a server on another computer.
TEST(ServerTlsTest, AServerElsewhereIsReachedOnlyWithVerifyFullUnlessTheConfigurationSaysOtherwise) {
  zentrova::testing::TempDir dir;
  QProcess openssl;
  openssl.setWorkingDirectory(dir.path());
  openssl.start("bash", {"-c",
                         "set -e\n"
                         "openssl req -x509 -new -noenc -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -days 3650 "
                         "-subj '/CN=Dukkan sertifika yetkilisi' -keyout ca.key -out ca.crt\n"
                         "openssl req -new -noenc -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -subj '/CN=kasa.test' "
                         "-addext subjectAltName=DNS:kasa.test -keyout server.key -out server.csr\n"
                         "openssl x509 -req -in server.csr -CA ca.crt -CAkey ca.key -CAcreateserial -days 825 "
                         "-copy_extensions copy -out server.crt\n"});
  ASSERT_TRUE(openssl.waitForFinished(60000));
  ASSERT_EQ(openssl.exitCode(), 0) << openssl.readAllStandardError().toStdString();
  PostgresServer::Options tlsOptions;
  tlsOptions.tlsCertificate = dir.file("server.crt").toStdString();
  tlsOptions.tlsKey = dir.file("server.key").toStdString();
  PostgresServer tls(tlsOptions);
  PostgresServer& plain = PostgresServer::shared();
  const QString tlsDb = tls.createDatabase(), plainDb = plain.createDatabase();
  const QString password = dir.file("password");
  {
    QFile f(password);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(PostgresServer::kPassword) + "\n");
  }
  const QString ca = "sslrootcert=" + dir.file("ca.crt");

  struct Case {
    const char* what;
    bool tlsServer;
    QString host, extra;
    QByteArray environment;  // PGSSLMODE
    bool allowUnverified;
    QString outcome;  // "encrypted", "plain", or what the refusal says
  };
  const Case cases[] = {
      {"verify-full with the shop's authority", true, "kasa.test", "sslmode=verify-full " + ca, "", false, "encrypted"},
      {"no sslmode: verify-full, whatever PGSSLMODE says", true, "kasa.test", ca, "disable", false, "encrypted"},
      {"prefer written in the configuration", true, "kasa.test", "sslmode=prefer", "", false,
       "allowUnverifiedConnection"},
      {"require: encrypted, but to whoever answers", true, "kasa.test", "sslmode=require", "", false,
       "allowUnverifiedConnection"},
      {"disable, allowed by name", true, "kasa.test", "sslmode=disable", "", true, "plain"},
      {"a certificate made for another name", true, "other.test", "sslmode=verify-full " + ca, "", false,
       "bağlanılan ada verilmemiş"},
      {"no authority file", true, "kasa.test", "sslmode=verify-full sslrootcert=" + dir.file("yok.crt"), "", false,
       "sertifika yetkilisinin dosyası bulunamadı"},
      {"a server without TLS", false, "kasa.test", "sslmode=verify-full " + ca, "", false, "sunucuda \"ssl = on\""},
      {"this computer: TLS when offered, whatever PGSSLMODE says", true, "127.0.0.1", "", "disable", false,
       "encrypted"},
      {"this computer: disable needs no permission", true, "127.0.0.1", "sslmode=disable", "", false, "plain"},
  };
  const QByteArray savedMode = qgetenv("PGSSLMODE");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.environment.isEmpty())
      qunsetenv("PGSSLMODE");
    else
      qputenv("PGSSLMODE", c.environment);
    PostgresServer& server = c.tlsServer ? tls : plain;
    ServerOptions o;
    o.conninfo = QStringLiteral("host=%1 hostaddr=127.0.0.1 port=%2 dbname=%3 user=%4 %5")
                     .arg(c.host)
                     .arg(server.port())
                     .arg(c.tlsServer ? tlsDb : plainDb, QString::fromLatin1(PostgresServer::kUser), c.extra);
    o.passwordFile = password;
    o.allowUnverifiedConnection = c.allowUnverified;
    QString outcome;
    try {
      PGconn* conn = connectToServer(o);
      outcome = PQstatus(conn) != CONNECTION_OK ? connectionFailureText(conn)
                : PQsslInUse(conn)              ? QStringLiteral("encrypted")
                                                : QStringLiteral("plain");
      PQfinish(conn);
    } catch (const DatabaseException& e) {
      outcome = e.message();
    }
    EXPECT_TRUE(outcome == c.outcome || (c.outcome.size() > 9 && outcome.contains(c.outcome))) << outcome.toStdString();
  }
  if (savedMode.isEmpty())
    qunsetenv("PGSSLMODE");
  else
    qputenv("PGSSLMODE", savedMode);

  // The device's store works over it.
  ServerOptions device;
  device.conninfo = QStringLiteral("host=kasa.test hostaddr=127.0.0.1 port=%1 dbname=%2 user=%3 sslmode=verify-full %4")
                        .arg(tls.port())
                        .arg(tlsDb, QString::fromLatin1(PostgresServer::kUser), ca);
  device.passwordFile = password;
  auto db = Database::openServer(device, std::make_shared<ManualClock>(kStartMicros));
  db->doc("shops/1/customers/c").set(MapValue{{"n", 1}});
  EXPECT_EQ(db->doc("shops/1/customers/c").get().getInt("n"), 1);
}

// Where the server is comes from the connection string or, for what it leaves out, from the
// environment libpq reads: an address elsewhere given only there is still elsewhere.
TEST(ServerTlsTest, TheEnvironmentsHostAndAddressCountWhereTheConnectionStringNamesNone) {
  const char* const vars[] = {"PGHOST", "PGHOSTADDR", "PGSERVICE"};
  std::vector<std::optional<QByteArray>> saved;
  for (const char* v : vars) saved.push_back(qEnvironmentVariableIsSet(v) ? std::optional(qgetenv(v)) : std::nullopt);
  struct Case {
    const char* what;
    QString conninfo;
    QByteArray host, hostaddr;  // the environment's; empty: unset
    ServerTls tls;
  };
  const Case cases[] = {
      {"nothing anywhere: the local socket", "dbname=d", "", "", ServerTls::IfServerOffers},
      {"PGHOSTADDR elsewhere, no host", "dbname=d", "", "192.0.2.7", ServerTls::Required},
      {"PGHOSTADDR elsewhere beside a local PGHOST", "dbname=d", "/run/postgresql", "192.0.2.7", ServerTls::Required},
      {"PGHOSTADDR elsewhere under a written localhost", "host=localhost dbname=d", "", "192.0.2.7",
       ServerTls::Required},
      {"PGHOSTADDR on this computer", "dbname=d", "", "127.0.0.1", ServerTls::IfServerOffers},
      {"PGHOST elsewhere", "dbname=d", "kasa.test", "", ServerTls::Required},
      {"a written address wins over the environment's", "hostaddr=127.0.0.1 host=localhost dbname=d", "kasa.test",
       "192.0.2.7", ServerTls::IfServerOffers},
      {"one address of a list elsewhere", "host=localhost,kasa.test dbname=d", "", "", ServerTls::Required},
      {"a service file may name any server", "service=dukkan dbname=d", "", "", ServerTls::Required},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    qunsetenv("PGSERVICE");
    for (const auto& [name, value] : {std::pair{"PGHOST", c.host}, std::pair{"PGHOSTADDR", c.hostaddr}})
      value.isEmpty() ? qunsetenv(name) : qputenv(name, value);
    EXPECT_EQ(serverTlsOf(c.conninfo), c.tls);
    // A written sslmode other than verify-full is refused for a server elsewhere before any
    // connection is tried.
    if (c.tls == ServerTls::Required) {
      ServerOptions o;
      o.conninfo = c.conninfo + QStringLiteral(" sslmode=prefer");
      try {
        PQfinish(connectToServer(o));
        ADD_FAILURE() << "connected without verify-full";
      } catch (const DatabaseException& e) {
        EXPECT_TRUE(e.message().contains(QLatin1String("allowUnverifiedConnection"))) << e.message().toStdString();
      }
    }
  }
  for (std::size_t i = 0; i < std::size(vars); ++i)
    saved[i] ? qputenv(vars[i], *saved[i]) : qunsetenv(vars[i]);
}

}  // namespace
}  // namespace zentrova::docstore::testing
