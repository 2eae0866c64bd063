#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/clock/clock.h"
#include "platform/docstore/docstore.h"
#include "platform/docstore/postgres_backend.h"
#include "support/postgres_server.h"
#include "support/test_support.h"

namespace zentrova::docstore::testing {

// 2023-11-14T22:13:20Z, with a microsecond part so truncation to milliseconds would show.
inline constexpr std::int64_t kStartMicros = 1'700'000'000'123'456;

enum class BackendKind { Embedded, Server };

inline void PrintTo(BackendKind kind, std::ostream* os) { *os << (kind == BackendKind::Embedded ? "embedded" : "server"); }

inline std::string backendName(const ::testing::TestParamInfo<BackendKind>& info) {
  return info.param == BackendKind::Embedded ? "Embedded" : "Server";
}

// A real store: the embedded one in a fresh directory, or a fresh database on the test
// server. Reopening reads everything back (from the file, or as a new device would).
template <typename Base>
class StoreFixture : public Base {
 protected:
  virtual BackendKind kind() const = 0;
  bool onServer() const { return kind() == BackendKind::Server; }
  void SetUp() override {
    if (onServer()) database = zentrova::testing::PostgresServer::shared().createDatabase();
    open();
  }
  ServerOptions serverOptions() const {
    ServerOptions o;
    o.conninfo = zentrova::testing::PostgresServer::shared().conninfo(database);
    return o;
  }
  void open() {
    db = onServer() ? Database::openServer(serverOptions(), clock) : Database::openEmbedded(dir.path(), clock);
  }
  void reopen() {
    db.reset();
    open();
  }

  zentrova::testing::TempDir dir;
  QString database;
  std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(kStartMicros);
  std::unique_ptr<Database> db;
};

// The store's contract: every such test runs on both backends.
class StoreTest : public StoreFixture<::testing::TestWithParam<BackendKind>> {
 protected:
  BackendKind kind() const override { return GetParam(); }
};

class EmbeddedStoreTest : public StoreFixture<::testing::Test> {
 protected:
  BackendKind kind() const override { return BackendKind::Embedded; }
};

#define ZENTROVA_ON_BOTH_BACKENDS(Fixture)                                                                   \
  INSTANTIATE_TEST_SUITE_P(Backends, Fixture,                                                                \
                           ::testing::Values(BackendKind::Embedded, BackendKind::Server), backendName)

// The code of the DatabaseException `f` throws, or "<none>".
template <typename F>
std::string errorCode(F&& f) {
  try {
    f();
  } catch (const DatabaseException& e) {
    return e.code().toStdString();
  }
  return "<none>";
}

inline std::vector<std::string> idsOf(const QuerySnapshot& snap) {
  std::vector<std::string> out;
  for (const auto& d : snap) out.push_back(d.id().toStdString());
  return out;
}

inline std::vector<std::string> pathsOf(const QuerySnapshot& snap) {
  std::vector<std::string> out;
  for (const auto& d : snap) out.push_back(d.path().toStdString());
  return out;
}

// The document's fields in a form that tells 1 from 1.0 ("<missing>" when absent).
inline std::string dump(const DocumentSnapshot& snap) {
  return snap.exists() ? Value(snap.data()).debugString().toStdString() : "<missing>";
}

inline std::string dump(const Value& v) {
  return v.debugString().toStdString();
}

}  // namespace zentrova::docstore::testing
