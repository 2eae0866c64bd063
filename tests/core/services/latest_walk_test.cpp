#include "core/services/latest_walk.h"

#include <gtest/gtest.h>

#include <QThread>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/docstore/background_loads.h"
#include "support/test_support.h"

namespace zentrova {
namespace {

using testing::drainEvents;
using testing::waitUntil;

// Holds the workers that pass it until it is opened.
class Gate {
 public:
  void pass() {
    std::unique_lock lock(m_);
    ++waiting_;
    cv_.wait(lock, [this] { return open_; });
  }
  void open() {
    std::lock_guard lock(m_);
    open_ = true;
    cv_.notify_all();
  }
  int waiting() {
    std::lock_guard lock(m_);
    return waiting_;
  }

 private:
  std::mutex m_;
  std::condition_variable cv_;
  bool open_ = false;
  int waiting_ = 0;
};

// A walk that waits at `gate`, then gives `value`.
std::function<int()> heldAt(Gate& gate, int value) {
  return [&gate, value] {
    gate.pass();
    return value;
  };
}

TEST(LatestWalkTest, OnlyTheLatestAskIsHandedOverAndOnlyTheNewestWaitingOneRuns) {
  LatestWalk walk;
  Gate gate;
  std::atomic<int> walked{0};
  std::vector<int> delivered;
  const auto ask = [&](int n, bool hold) {
    walk.run<int>(
        true,
        [&, n, hold] {
          if (hold) gate.pass();
          ++walked;
          return n;
        },
        [&](int v) { delivered.push_back(v); });
  };
  ask(1, true);
  ASSERT_TRUE(waitUntil([&] { return gate.waiting() == 1; }));
  ask(2, false);  // waits behind the first, then gives way to the third
  ask(3, false);
  EXPECT_TRUE(walk.busy());
  EXPECT_GT(docstore::backgroundLoadsInFlight(), 0) << "counts as background work";
  gate.open();
  drainEvents();
  EXPECT_EQ(delivered, std::vector<int>{3}) << "the first walk's rows are stale; the second never runs";
  EXPECT_EQ(walked.load(), 2);
  EXPECT_FALSE(walk.busy());
  EXPECT_EQ(docstore::backgroundLoadsInFlight(), 0);
}

TEST(LatestWalkTest, ASmallWalkAnswersAtOnceAndDropsALargeOneInFlight) {
  LatestWalk walk;
  Gate gate;
  std::vector<int> delivered;
  walk.run<int>(true, heldAt(gate, 1), [&](int v) { delivered.push_back(v); });
  ASSERT_TRUE(waitUntil([&] { return gate.waiting() == 1; }));
  // The job in flight may keep a cache the next one uses: the next waits its turn even when small.
  walk.run<int>(false, [] { return 2; }, [&](int v) { delivered.push_back(v); });
  EXPECT_TRUE(delivered.empty());
  gate.open();
  drainEvents();
  EXPECT_EQ(delivered, std::vector<int>{2});
  // With nothing in flight a small walk answers in the same turn, on this thread.
  Qt::HANDLE on = nullptr;
  walk.run<int>(
      false,
      [&] {
        on = QThread::currentThreadId();
        return 3;
      },
      [&](int v) { delivered.push_back(v); });
  EXPECT_EQ(delivered, (std::vector<int>{2, 3}));
  EXPECT_EQ(on, QThread::currentThreadId());
}

TEST(LatestWalkTest, NothingIsHandedOverAfterCancelOrOnceTheWalkHasGone) {
  Gate gate;
  std::vector<int> delivered;
  {
    LatestWalk walk;
    walk.run<int>(true, [] { return 1; }, [&](int v) { delivered.push_back(v); });
    walk.cancel();
    drainEvents();
    EXPECT_TRUE(delivered.empty());
    EXPECT_FALSE(walk.busy());

    walk.run<int>(true, heldAt(gate, 2), [&](int v) { delivered.push_back(v); });
    ASSERT_TRUE(waitUntil([&] { return gate.waiting() == 1; }));
  }  // the screen closes with its walk in flight
  gate.open();
  drainEvents();
  EXPECT_TRUE(delivered.empty());
  EXPECT_EQ(docstore::backgroundLoadsInFlight(), 0);
}

TEST(LatestWalkTest, AThrowingWalkHandsNothingOverAndTheNextOneRuns) {
  LatestWalk walk;
  std::vector<int> delivered;
  walk.run<int>(true, []() -> int { throw std::runtime_error("broken"); }, [&](int v) { delivered.push_back(v); });
  drainEvents();
  EXPECT_TRUE(delivered.empty());
  EXPECT_FALSE(walk.busy());
  walk.run<int>(true, [] { return 4; }, [&](int v) { delivered.push_back(v); });
  drainEvents();
  EXPECT_EQ(delivered, std::vector<int>{4});
}

}  // namespace
}  // namespace zentrova
