// Several devices of one shop on the shared server, as separate processes: postings, sales and
// new customers from both at once, a server restart in the middle, a device killed inside a
// commit. At the end the books add up, numbers are unique and without gaps, and every
// device's cache equals the server.
#include <gtest/gtest.h>
#include <signal.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QRandomGenerator>
#include <QSet>
#include <QThread>
#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

#include "features/customers/data/customer_repository.h"
#include "features/customers/data/models/ledger_transaction.h"
#include "features/products/data/product_repository.h"
#include "features/sales/data/models/sale.h"
#include "features/sales/data/sale_repository.h"
#include "platform/docstore/docstore.h"
#include "platform/docstore/postgres_backend.h"
#include "support/postgres_server.h"
#include "support/test_support.h"

using namespace zentrova;
using namespace zentrova::docstore;
using zentrova::testing::PostgresServer;
using zentrova::testing::waitUntil;

namespace {

const QString kBusiness = QStringLiteral("424242");
constexpr double kStartStock = 100000.0;

std::unique_ptr<Database> openDevice(const QString& conninfo) {
  ServerOptions o;
  o.conninfo = conninfo;
  o.reconnectFirstMs = 50;
  o.reconnectMaxMs = 300;
  return Database::openServer(o, std::make_shared<SystemClock>());
}

// Every document under the business, path → its fields, as `db` sees it.
std::map<QString, QString> contents(Database& db) {
  std::map<QString, QString> out;
  auto add = [&](const QuerySnapshot& s) {
    for (const auto& d : s) out[d.path()] = Value(d.data()).debugString();
  };
  const auto business = db.doc("businesses/" + kBusiness);
  add(business.collection("customers").get());
  add(business.collection("products").get());
  add(business.collection("sales").get());
  for (const auto& c : business.collection("customers").get()) add(db.collection(c.path() + "/transactions").get());
  return out;
}

// One device's work: `ops` postings, sales and new customers in random order.
int runDevice(const QString& conninfo, int ops, const QString& name) {
  QElapsedTimer deadline;
  deadline.start();
  std::unique_ptr<Database> db;
  while (!db) {
    try {
      db = openDevice(conninfo);
    } catch (const DatabaseException& e) {
      if (deadline.elapsed() > 60000) {
        qWarning("%s: %s", qPrintable(name), e.what());
        return 2;
      }
      QThread::msleep(100);
    }
  }
  // Anything may meet the server restarting: a write it could not take is tried again once
  // the device is back. False when that does not happen within the minute.
  auto retrying = [&](const std::function<void()>& work) {
    for (;;) {
      try {
        work();
        return true;
      } catch (const DatabaseException& e) {
        // The device finds out itself, once back, whether a commit it lost sight of landed,
        // and sends it again if not: doing it again here could post it twice.
        if (PostgresBackend::isLostCommit(e)) {
          waitUntil([&] { return db->isOnline(); }, 200);
          return true;
        }
        if (e.code() != ErrorCode::Unavailable || deadline.elapsed() > 60000) {
          qWarning("%s: %s", qPrintable(name), e.what());
          return false;
        }
        waitUntil([&] { return db->isOnline(); }, 200);
      }
    }
  };
  if (!retrying([&] { db->doc("businesses/" + kBusiness + "/started/" + name).set(MapValue{{"started", true}}); }))
    return 2;
  CustomerRepository customers(*db, kBusiness);
  ProductRepository products(*db, kBusiness);
  SaleRepository sales(*db, kBusiness);
  const auto customerIds = [&] {
    QStringList ids;
    for (const auto& d : customers.customersCollection().get()) ids << d.id();
    return ids;
  };
  QStringList productIds;
  if (!retrying([&] {
        for (const auto& d : products.productsCollection().get()) productIds << d.id();
      }))
    return 2;
  auto* rng = QRandomGenerator::global();
  auto line = [&] {
    const QString id = productIds[static_cast<int>(rng->bounded(productIds.size()))];
    return TransactionItem{id, QStringLiteral("Ürün"), static_cast<double>(1 + rng->bounded(3)), QStringLiteral("adet"), 2.5, 20.0};
  };
  for (int i = 0; i < ops; ++i) {
    const int kind = static_cast<int>(rng->bounded(10));
    const bool done = retrying([&] {
      if (kind == 0) {
        NewCustomer c;
        c.name = name + QStringLiteral(" müşteri %1").arg(i);
        customers.addCustomer(c);
      } else if (kind < 5) {
        const QStringList ids = customerIds();
        NewLedgerEntry e;
        e.customerId = ids[static_cast<int>(rng->bounded(ids.size()))];
        e.type = kind == 4 ? TransactionType::payment : TransactionType::debt;
        if (kind == 4)
          e.amount = 3.0;
        else
          e.items = {line(), line()};
        customers.addTransaction(e);
      } else {
        NewSale s;
        s.cashierName = name;
        s.items = {line(), line(), line()};
        sales.addSale(s);
      }
    });
    if (!done) return 2;
    QCoreApplication::processEvents();
  }
  // Tell the others we are done, then wait until every device is and our cache has settled.
  if (!retrying([&] { db->doc("businesses/" + kBusiness + "/devices/" + name).set(MapValue{{"done", true}}); }))
    return 2;
  const bool settled = waitUntil(
      [&] {
        try {
          if (db->collection("businesses/" + kBusiness + "/devices").get().size() < 2) return false;
          auto fresh = openDevice(conninfo);
          return contents(*db) == contents(*fresh);
        } catch (const DatabaseException&) {
          return false;
        }
      },
      60000);
  return settled ? 0 : 3;
}

TEST(MultiDeviceChild, DISABLED_Device) {
  const QString conninfo = qEnvironmentVariable("ZENTROVA_TEST_CONNINFO");
  ASSERT_FALSE(conninfo.isEmpty());
  const int code = runDevice(conninfo, qEnvironmentVariableIntValue("ZENTROVA_TEST_OPS"),
                             qEnvironmentVariable("ZENTROVA_TEST_DEVICE"));
  std::_Exit(code);
}

// Writes batches of 2,000 documents until it is killed.
TEST(MultiDeviceChild, DISABLED_BigBatches) {
  auto db = openDevice(qEnvironmentVariable("ZENTROVA_TEST_CONNINFO"));
  for (int k = 0;; ++k) {
    auto batch = db->batch();
    for (int i = 0; i < 2000; ++i)
      batch.set(db->doc(QStringLiteral("imports/b%1/rows/r%2").arg(k).arg(i)), MapValue{{"i", i}, {"text", QString(200, u'x')}});
    batch.commit();
  }
}

QProcess* startChild(QObject* parent, const QString& test, const QString& conninfo, const QString& device, int ops) {
  auto* child = new QProcess(parent);
  auto env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("ZENTROVA_TEST_CONNINFO"), conninfo + " application_name=" + device);
  env.insert(QStringLiteral("ZENTROVA_TEST_DEVICE"), device);
  env.insert(QStringLiteral("ZENTROVA_TEST_OPS"), QString::number(ops));
  child->setProcessEnvironment(env);
  child->setProcessChannelMode(QProcess::MergedChannels);
  child->start(QCoreApplication::applicationFilePath(),
               {QStringLiteral("--gtest_also_run_disabled_tests"), QStringLiteral("--gtest_filter=MultiDeviceChild.") + test});
  return child;
}

class MultiDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    database = server.createDatabase();
    conninfo = server.conninfo(database);
    auto db = openDevice(conninfo);
    CustomerRepository customers(*db, kBusiness);
    ProductRepository products(*db, kBusiness);
    for (int i = 0; i < 4; ++i) customers.addCustomer(NewCustomer{QStringLiteral("Müşteri %1").arg(i)});
    for (int i = 0; i < 5; ++i) {
      NewProduct p;
      p.name = QStringLiteral("Ürün %1").arg(i);
      p.price = 2.5;
      p.stock = kStartStock;
      products.addProduct(p);
    }
  }
  PostgresServer server;
  QString database, conninfo;
};

TEST_F(MultiDeviceTest, TwoDevicesPostingThroughARestartKeepTheBooksExact) {
  QObject owner;
  QProcess* a = startChild(&owner, "DISABLED_Device", conninfo, "device-a", 200);
  QProcess* b = startChild(&owner, "DISABLED_Device", conninfo, "device-b", 200);
  ASSERT_TRUE(a->waitForStarted() && b->waitForStarted());
  // Restart the server while both are busy: once some of their sales are in.
  {
    auto watcher = openDevice(conninfo);
    std::size_t sales = 0;
    std::size_t started = 0;
    auto reg = watcher->collection("businesses/" + kBusiness + "/sales").addSnapshotListener([&](const QuerySnapshot& s) {
      sales = s.size();
    });
    auto startedReg = watcher->collection("businesses/" + kBusiness + "/started").addSnapshotListener(
        [&](const QuerySnapshot& s) { started = s.size(); });
    ASSERT_TRUE(waitUntil([&] { return started == 2 && sales >= 20; }, 60000));
  }
  server.stop();
  QThread::msleep(300);
  server.start();
  for (QProcess* p : {a, b}) {
    ASSERT_TRUE(p->waitForFinished(90000)) << p->readAll().toStdString();
    EXPECT_EQ(p->exitCode(), 0) << p->readAll().toStdString();
  }

  auto db = openDevice(conninfo);
  const auto now = QDateTime::currentDateTime();
  CustomerRepository customers(*db, kBusiness);
  QMap<QString, double> sold;
  QList<std::int64_t> accountCodes;
  for (const auto& c : customers.customersCollection().get()) {
    double sum = 0;
    for (const auto& e : db->collection(c.path() + "/transactions").get()) {
      const auto t = LedgerTransaction::fromDocument(e, now, c.id());
      sum += t.signedAmount();
      if (t.isDebt())
        for (const auto& item : t.items) sold[item.productId] += item.quantity;
    }
    EXPECT_NEAR(c.getDouble("balance"), sum, 1e-6) << c.path().toStdString();
    accountCodes << c.getString("accountCode").remove(QRegularExpression("\\D")).toLongLong();
  }
  QStringList saleNumbers;
  for (const auto& s : db->collection("businesses/" + kBusiness + "/sales").get()) {
    const Sale sale = Sale::fromDocument(s, now);
    saleNumbers << sale.saleNumber.value_or(QString());
    for (const auto& item : sale.items) sold[item.productId] += item.quantity;
  }
  for (const auto& p : db->collection("businesses/" + kBusiness + "/products").get())
    EXPECT_NEAR(p.getDouble("stock"), kStartStock - sold.value(p.id()), 1e-6) << p.id().toStdString();

  // Account codes are unique (one taken just before a restart may stay unused: the code has a
  // transaction of its own); sale numbers, taken in the sale's transaction, are also gap-free.
  std::sort(accountCodes.begin(), accountCodes.end());
  EXPECT_EQ(std::adjacent_find(accountCodes.begin(), accountCodes.end()), accountCodes.end());
  EXPECT_GT(accountCodes.size(), 4);
  EXPECT_EQ(QSet<QString>(saleNumbers.begin(), saleNumbers.end()).size(), saleNumbers.size());
  QList<std::int64_t> numbers;
  for (const auto& n : saleNumbers) numbers << QString(n).remove(QRegularExpression("\\D")).toLongLong();
  std::sort(numbers.begin(), numbers.end());
  for (qsizetype i = 0; i < numbers.size(); ++i) EXPECT_EQ(numbers[i], numbers[0] + i);
  EXPECT_GT(saleNumbers.size(), 50);
}

TEST_F(MultiDeviceTest, ADeviceKilledInsideACommitLeavesNothingHalfWritten) {
  QObject owner;
  QProcess* child = startChild(&owner, "DISABLED_BigBatches", conninfo, "importer", 0);
  ASSERT_TRUE(child->waitForStarted());
  // Wait until it is inside a commit that has written rows, then kill it there.
  ASSERT_TRUE(waitUntil(
      [&] {
        try {
          server.execute(QStringLiteral("postgres"),
                         QStringLiteral("DO $$ BEGIN IF NOT EXISTS (SELECT 1 FROM pg_stat_activity WHERE application_name "
                                        "= 'importer' AND backend_xid IS NOT NULL) THEN RAISE 'not yet'; END IF; END $$"));
          return true;
        } catch (const std::exception&) {
          return false;
        }
      },
      30000));
  ::kill(static_cast<pid_t>(child->processId()), SIGKILL);
  ASSERT_TRUE(child->waitForFinished(10000));

  auto db = openDevice(conninfo);
  // The next commit is not held up by the dead one's lock.
  db->doc("imports/after/rows/r").set(MapValue{{"ok", true}});
  int whole = 0;
  for (int k = 0; k < 1000; ++k) {
    const auto n = db->collection(QStringLiteral("imports/b%1/rows").arg(k)).get().size();
    if (n == 0) break;
    EXPECT_EQ(n, 2000u) << "batch " << k;
    ++whole;
  }
  EXPECT_EQ(db->collectionGroup("rows").get().size(), static_cast<std::size_t>(whole) * 2000 + 1);
}

}  // namespace
