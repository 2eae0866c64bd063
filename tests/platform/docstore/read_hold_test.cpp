// A start holds the workers' reads of the file until its first frame; what it holds back.
#include <QCoreApplication>

#include "docstore_fixture.h"
#include "platform/docstore/background_loads.h"

namespace zentrova::docstore::testing {
namespace {

using zentrova::testing::drainEvents;
using zentrova::testing::waitUntil;

class ReadHoldTest : public EmbeddedStoreTest {
 protected:
  void SetUp() override {
    EmbeddedStoreTest::SetUp();
    for (int i = 1; i <= 3; ++i) db->doc(QStringLiteral("c/%1").arg(i)).set(MapValue{{"n", i}});
    reopen();  // nothing of "c" in memory: its first listener loads it on a worker
  }
};

TEST_F(ReadHoldTest, AListenersLoadWaitsWhileHeldAndTheCallerDoesNot) {
  BackgroundReadHold hold(std::chrono::minutes(5));
  std::vector<std::size_t> sizes;
  auto reg = db->collection("c").addSnapshotListener([&](const QuerySnapshot& s) { sizes.push_back(s.size()); });
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents();
  EXPECT_EQ(backgroundLoadsInFlight(), 1) << "the load waits for the hold";
  EXPECT_TRUE(sizes.empty());
  // A read on the calling thread loads for itself.
  EXPECT_EQ(db->doc("c/2").get().getInt("n"), 2);

  hold.release();
  ASSERT_TRUE(waitUntil([&] { return !sizes.empty(); }));
  drainEvents();
  EXPECT_EQ(sizes, std::vector<std::size_t>{3});
}

TEST_F(ReadHoldTest, AHoldEndsAtItsDeadlineWithoutARelease) {
  BackgroundReadHold hold(std::chrono::milliseconds(0));
  std::vector<std::size_t> sizes;
  auto reg = db->collection("c").addSnapshotListener([&](const QuerySnapshot& s) { sizes.push_back(s.size()); });
  drainEvents();
  EXPECT_EQ(sizes, std::vector<std::size_t>{3});
}

// The store closing before the first frame (a start that fails) is not kept waiting.
TEST_F(ReadHoldTest, ClosingTheStoreStopsAHeldLoad) {
  BackgroundReadHold hold(std::chrono::minutes(5));
  std::vector<std::size_t> sizes;
  auto reg = db->collection("c").addSnapshotListener([&](const QuerySnapshot& s) { sizes.push_back(s.size()); });
  QCoreApplication::sendPostedEvents();
  db.reset();
  drainEvents();
  EXPECT_TRUE(sizes.empty());
  EXPECT_EQ(backgroundLoadsInFlight(), 0);
}

}  // namespace
}  // namespace zentrova::docstore::testing
