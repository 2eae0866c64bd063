#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QThreadPool>
#include <algorithm>
#include <atomic>
#include <vector>

#include "platform/clock/clock.h"
#include "platform/docstore/docstore.h"
#include "platform/docstore/group_scan.h"
#include "platform/state/live_docstore.h"
#include "platform/threads/worker_priority.h"
#include "test_support.h"

namespace zentrova {
namespace {

using testing::waitUntil;

// What a lowered worker runs at, read on the GUI thread (which runs at the process's nice).
int lowered() { return std::min(19, thisThreadNice() + kBackgroundNiceSteps); }

// The nice value of each of this process's threads with that name, from /proc.
std::vector<int> nicesOfThreadsNamed(const QString& name) {
  std::vector<int> nices;
  const QDir tasks(QStringLiteral("/proc/self/task"));
  for (const QString& tid : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    QFile comm(tasks.filePath(tid + QStringLiteral("/comm")));
    QFile stat(tasks.filePath(tid + QStringLiteral("/stat")));
    if (!comm.open(QIODevice::ReadOnly) || !stat.open(QIODevice::ReadOnly)) continue;
    if (QString::fromUtf8(comm.readAll()).trimmed() != name) continue;
    // After the name in parentheses: state is field 3, nice field 19.
    const QByteArray line = stat.readAll();
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() > 16) nices.push_back(fields[16].toInt());
  }
  return nices;
}

TEST(WorkerPriority, TheBackgroundPoolRunsBelowTheGuiThreadAndQtsPoolDoesNot) {
  const int gui = thisThreadNice();
  std::atomic<int> background{-100}, global{-100};
  runOnBackgroundPool([&] { background = thisThreadNice(); });
  QThreadPool::globalInstance()->start([&] { global = thisThreadNice(); });
  backgroundPool().waitForDone();
  QThreadPool::globalInstance()->waitForDone();
  EXPECT_EQ(background.load(), lowered());
  // Qt's pool paints and walks the rows a keystroke waits for: no thread of it is lowered.
  EXPECT_EQ(global.load(), gui);

  // Asked on the GUI thread, nothing changes.
  lowerThisThreadPriority("gui");
  EXPECT_EQ(thisThreadNice(), gui);
}

// A load, a scan and a list's mapping all run lowered and still deliver.
TEST(WorkerPriority, TheStoresLoadersScansAndMappingsRunBelowTheGuiThread) {
  testing::TempDir dir;
  {
    auto db = docstore::Database::openEmbedded(dir.path(), std::make_shared<ManualClock>());
    auto batch = db->batch();
    for (int i = 0; i < 50; ++i) batch.set(db->doc(QStringLiteral("shops/1/items/i%1").arg(i)), {{"n", i}});
    batch.commit();
  }
  auto db = docstore::Database::openEmbedded(dir.path(), std::make_shared<ManualClock>());

  // Read from the file on the store's loader threads, mapped on the background pool.
  std::atomic<int> mappedAt{-100};
  auto total = state::liveQuery<std::int64_t>(
      db->collection("shops/1/items"),
      [&](const docstore::QuerySnapshot& s) {
        mappedAt = thisThreadNice();
        std::int64_t sum = 0;
        for (const auto& d : s) sum += d.getInt("n");
        return sum;
      },
      state::MapOn::Worker);
  ASSERT_TRUE(waitUntil([&] { return total->get().hasData(); }));
  EXPECT_EQ(total->get().value(), 49 * 50 / 2);
  EXPECT_EQ(mappedAt.load(), lowered());
  const std::vector<int> loaders = nicesOfThreadsNamed(QStringLiteral("zentrova-load"));
  ASSERT_FALSE(loaders.empty());
  for (int nice : loaders) EXPECT_EQ(nice, lowered());

  // The figures' scan: its reader and its lanes.
  const int expected = lowered();
  std::atomic<int> rows{0}, lanesNotLowered{0};
  bool answered = false, ok = false;
  QObject context;
  docstore::scanGroupInBackground(
      QDir(dir.path()).filePath(docstore::Database::embeddedFileName()), QStringLiteral("items"), 3,
      [&](const docstore::StoredRow&, int) {
        ++rows;
        if (thisThreadNice() != expected) ++lanesNotLowered;
      },
      [] {}, &context,
      [&](bool result) {
        ok = result;
        answered = true;
      });
  ASSERT_TRUE(waitUntil([&] { return answered; }));
  EXPECT_TRUE(ok);
  EXPECT_EQ(rows.load(), 50);
  EXPECT_EQ(lanesNotLowered.load(), 0);
}

}  // namespace
}  // namespace zentrova
