#include <QDir>
#include <atomic>
#include <condition_variable>
#include <optional>
#include <mutex>
#include <set>

#include "docstore_fixture.h"
#include "platform/docstore/group_scan.h"

namespace zentrova::docstore::testing {
namespace {

using zentrova::testing::waitUntil;

// A scan reads the file beside the store; with lanes its rows are visited on several threads.
class GroupScanTest : public EmbeddedStoreTest {
 protected:
  QString file() const { return QDir(dir.path()).filePath(Database::embeddedFileName()); }

  // Enough rows of a kilobyte each to fill several of the scan's blocks.
  void writeRows(int parents, int perParent) {
    const QString filler(1000, u'x');
    WriteBatch batch = db->batch();
    for (int p = 0; p < parents; ++p)
      for (int i = 0; i < perParent; ++i)
        batch.set(db->doc(QStringLiteral("c/p%1/e/r%2").arg(p, 3, 10, QChar(u'0')).arg(i, 3, 10, QChar(u'0'))),
                  MapValue{{"n", p * perParent + i}, {"fill", filler}});
    batch.commit();
  }

  struct Seen {
    std::mutex mutex;
    std::vector<std::pair<std::uint64_t, std::int64_t>> rows;  // place, n
    std::set<int> lanes;
  };

  bool scan(int lanes, Seen& seen, const std::function<void(const StoredRow&)>& extra = {}) {
    bool answered = false, ok = false, afterLast = false;
    QObject context;
    scanGroupInBackground(
        file(), QStringLiteral("e"), lanes,
        [&](const StoredRow& row, int lane) {
          if (extra) extra(row);
          Value n;
          row.field("n", n);
          std::lock_guard<std::mutex> lock(seen.mutex);
          seen.rows.emplace_back(row.place(), n.toInteger());
          seen.lanes.insert(lane);
        },
        [&] { afterLast = true; }, &context,
        [&](bool result) {
          ok = result;
          answered = true;
        });
    EXPECT_TRUE(waitUntil([&] { return answered; }));
    EXPECT_EQ(afterLast, ok);
    return ok;
  }
};

TEST_F(GroupScanTest, EveryRowIsVisitedOnceInItsPlaceWhateverTheLanes) {
  constexpr int kParents = 40, kPerParent = 100;
  writeRows(kParents, kPerParent);
  for (int lanes : {1, 3}) {
    SCOPED_TRACE(lanes);
    Seen seen;
    ASSERT_TRUE(scan(lanes, seen));
    ASSERT_EQ(seen.rows.size(), static_cast<std::size_t>(kParents * kPerParent));
    std::sort(seen.rows.begin(), seen.rows.end());
    // The file holds them by path, which is the order they were numbered in.
    for (std::size_t i = 0; i < seen.rows.size(); ++i) {
      EXPECT_EQ(seen.rows[i].first, i);
      EXPECT_EQ(seen.rows[i].second, static_cast<std::int64_t>(i));
    }
    for (int lane : seen.lanes) {
      EXPECT_GE(lane, 0);
      EXPECT_LT(lane, lanes);
    }
  }
}

TEST_F(GroupScanTest, AVisitThatFailsFailsTheScanWithoutItsEnd) {
  writeRows(20, 100);
  for (int lanes : {1, 3}) {
    SCOPED_TRACE(lanes);
    Seen seen;
    EXPECT_FALSE(scan(lanes, seen, [](const StoredRow& row) {
      if (row.place() == 1500) throw std::runtime_error("damaged");
    }));
  }
}

// The store's load of a group waits while a scan reads it (the scan gives the first figures),
// and then brings every row as ever.
TEST_F(GroupScanTest, AGroupLoadAskedDuringAScanStillBringsEveryRow) {
  constexpr int kParents = 20, kPerParent = 100;
  writeRows(kParents, kPerParent);
  std::mutex mutex;
  std::condition_variable released;
  bool release = false;
  bool answered = false, ok = false;
  QObject context;
  scanGroupInBackground(
      file(), QStringLiteral("e"), 3,
      [&](const StoredRow& row, int) {
        if (row.place() != 0) return;
        std::unique_lock<std::mutex> lock(mutex);
        released.wait(lock, [&] { return release; });
      },
      {}, &context,
      [&](bool result) {
        ok = result;
        answered = true;
      });
  ASSERT_TRUE(waitUntil([] { return loadsHeld(QStringLiteral("e")); }));
  EXPECT_FALSE(loadsHeld(QStringLiteral("other")));
  std::optional<std::size_t> delivered;
  ListenerRegistration listener = db->collectionGroup("e").addSnapshotListener(
      [&](const QuerySnapshot& snap) { delivered = snap.size(); }, [](const DatabaseException&) {});
  {
    std::lock_guard<std::mutex> lock(mutex);
    release = true;
  }
  released.notify_all();
  ASSERT_TRUE(waitUntil([&] { return answered && delivered.has_value(); }));
  EXPECT_TRUE(ok);
  EXPECT_FALSE(loadsHeld(QStringLiteral("e")));
  EXPECT_EQ(*delivered, static_cast<std::size_t>(kParents * kPerParent));
}

// A hold is timed from its own start, not from the first hold the process made: a scan after a
// business switch still holds its group.
TEST_F(GroupScanTest, EachHoldIsTimedFromItsOwnStart) {
  const QString id = QStringLiteral("timed");
  const LoadHold spent(id, std::chrono::milliseconds(0));
  EXPECT_FALSE(loadsHeld(id));
  LoadHold again(id, std::chrono::minutes(5));
  EXPECT_TRUE(loadsHeld(id));
  again.release();
  EXPECT_FALSE(loadsHeld(id));
}

}  // namespace
}  // namespace zentrova::docstore::testing
