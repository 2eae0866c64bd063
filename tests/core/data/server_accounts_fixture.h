#pragma once

#include <gtest/gtest.h>

#include <QFile>
#include <QStringList>
#include <memory>

#include "core/data/business_repository.h"
#include "core/data/staff_access.h"
#include "core/data/staff_repository.h"
#include "platform/auth/server_access.h"
#include "platform/auth/server_auth_service.h"
#include "platform/docstore/docstore.h"
#include "platform/docstore/postgres_backend.h"
#include "support/postgres_server.h"
#include "support/test_support.h"

namespace zentrova::testing {

// One device on the shop's server: its store and its sign-in, the store following the sign-in.
struct ServerDevice {
  std::unique_ptr<docstore::Database> db;
  std::unique_ptr<auth::ServerAuthService> auth;
};

// A store with accounts on the throwaway server, devices that connect to it over TCP (where
// the server checks passwords), and owners and staff made the way the application makes them.
class ServerAccountsFixture : public ::testing::Test {
 protected:
  static constexpr auto kPassword = "gizli-123";
  static constexpr auto kStaffDomain = "staff.test";

  void SetUp() override {
    auto& server = PostgresServer::shared();
    database_ = makeDatabase();
    docstore::ServerOptions admin;
    admin.conninfo = server.conninfo(database_);
    auth::installServerAccess(admin);
    passwordFile_ = dir_.path() + QStringLiteral("/device-password");
    QFile f(passwordFile_);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("cihaz-parolasi\n");
    f.close();
    auth::setDeviceLoginPassword(admin, "cihaz-parolasi");
  }

  // The shop's database with the store's tables in it.
  virtual QString makeDatabase() { return PostgresServer::shared().createDatabase(); }

  docstore::ServerOptions deviceOptions() const {
    docstore::ServerOptions o;
    o.conninfo = QStringLiteral("host=127.0.0.1 port=%1 dbname=%2 user=zentrova_device")
                     .arg(PostgresServer::shared().port())
                     .arg(database_);
    o.passwordFile = passwordFile_;
    o.reconnectFirstMs = 50;
    o.reconnectMaxMs = 200;
    return o;
  }

  ServerDevice device() {
    ServerDevice d;
    d.db = docstore::Database::openServer(deviceOptions(), clock_);
    docstore::Database* db = d.db.get();
    d.auth = std::make_unique<auth::ServerAuthService>(
        deviceOptions(), [db](const QString& user, const QByteArray& password) { db->switchServerLogin(user, password); });
    return d;
  }

  // A new owner account signed in on `d`, with its business `businessId` made by the bootstrap.
  QString ownerWithBusiness(ServerDevice& d, const QString& email, const QString& businessId) {
    const QString uid = d.auth->createUserWithEmailAndPassword(email, QString::fromLatin1(kPassword)).user.uid();
    BusinessRepository(*d.db, [businessId] { return businessId; }).ensureBusiness(QStringLiteral("Dükkan"), QStringLiteral("Sahip"), uid);
    return uid;
  }

  // Two devices of one owner, signed in on both, with the business `businessId`.
  struct OwnerDevices {
    ServerDevice a, b;
  };
  OwnerDevices ownerOnTwoDevices(const QString& businessId) {
    OwnerDevices d;
    d.a = device();
    ownerWithBusiness(d.a, QStringLiteral("sahip@dukkan.test"), businessId);
    d.b = device();
    d.b.auth->signInWithEmailAndPassword(QStringLiteral("sahip@dukkan.test"), QString::fromLatin1(kPassword));
    return d;
  }

  StaffRepository staffRepository(ServerDevice& owner) {
    return StaffRepository(*owner.db, *owner.auth, QString::fromLatin1(kStaffDomain), clock_);
  }

  static PermissionMap only(const QStringList& keys) {
    PermissionMap map;
    for (const auto& key : staffPermissionKeys()) map.insert(key, keys.contains(key));
    return map;
  }

  static QString staffEmail(const QString& businessId, const QString& phone) {
    return QStringLiteral("%1_%2@%3").arg(businessId, phone, QString::fromLatin1(kStaffDomain));
  }

  QString database_;
  TempDir dir_;
  QString passwordFile_;
  std::shared_ptr<ManualClock> clock_ = std::make_shared<ManualClock>(QDateTime::fromMSecsSinceEpoch(1765000000000, Qt::UTC));
};

}  // namespace zentrova::testing
