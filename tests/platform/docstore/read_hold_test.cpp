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

// A hold of one collection id's loads lets the others' through, and ends when released or at
// its own deadline, whichever is first.
TEST_F(ReadHoldTest, AHoldOfOneCollectionsLoadsLetsTheOthersThrough) {
  db->doc("d/1").set(MapValue{{"n", 1}});
  struct Case {
    const char* name;
    std::chrono::milliseconds longest;
    bool release;
  };
  for (const Case& c : {Case{"released", std::chrono::minutes(5), true}, Case{"run out", std::chrono::milliseconds(100), false}}) {
    SCOPED_TRACE(c.name);
    reopen();
    LoadHold hold(QStringLiteral("c"), c.longest);
    std::vector<std::size_t> held, free;
    auto r1 = db->collection("c").addSnapshotListener([&](const QuerySnapshot& s) { held.push_back(s.size()); });
    auto r2 = db->collection("d").addSnapshotListener([&](const QuerySnapshot& s) { free.push_back(s.size()); });
    ASSERT_TRUE(waitUntil([&] { return !free.empty(); }));
    if (c.release) {
      EXPECT_TRUE(held.empty()) << "the held load waits";
      hold.release();
    }
    ASSERT_TRUE(waitUntil([&] { return !held.empty(); }));
    drainEvents();
    EXPECT_EQ(held, std::vector<std::size_t>{3});
    EXPECT_EQ(free, std::vector<std::size_t>{1});
  }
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
