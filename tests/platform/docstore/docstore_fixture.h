#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/clock/clock.h"
#include "platform/docstore/docstore.h"
#include "support/test_support.h"

namespace zentrova::docstore::testing {

// 2023-11-14T22:13:20Z, with a microsecond part so truncation to milliseconds would show.
inline constexpr std::int64_t kStartMicros = 1'700'000'000'123'456;

// The real embedded store in a fresh directory, reopenable to read back from the file.
class StoreTest : public ::testing::Test {
 protected:
  void SetUp() override { open(); }
  void open() { db = Database::openEmbedded(dir.path(), clock); }
  void reopen() {
    db.reset();
    open();
  }

  zentrova::testing::TempDir dir;
  std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(kStartMicros);
  std::unique_ptr<Database> db;
};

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
