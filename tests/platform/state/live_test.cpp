/*
 * Checks the behaviour of observable values. A Live holds one value and tells its subscribers
 * about a change on a later event-loop turn, merging the sets of one turn into one notice and
 * skipping a value equal to the current one. derive and deriveInBackground build values recomputed
 * from Live inputs; the background form runs large inputs as pool jobs and drops results that a
 * newer input has overtaken. liveQuery maps a docstore collection into an AsyncValue, and Family
 * caches one value per key. Each test makes changes, runs drainEvents or waitUntil so queued
 * deliveries happen, then reads get() or what the callbacks recorded.
 */
#include <gtest/gtest.h>

#include <QThread>
#include <algorithm>
#include <atomic>
#include <numeric>

#include "platform/docstore/docstore.h"
#include "platform/docstore/background_loads.h"
#include "platform/state/background_derived.h"
#include "platform/state/live.h"
#include "platform/state/live_docstore.h"
#include "test_support.h"

using namespace zentrova;
using namespace zentrova::state;
using zentrova::testing::drainEvents;
using zentrova::testing::waitUntil;

TEST(Live, NotifiesLaterAndCoalescesChangesOfOneTurn) {
  auto live = Live<int>::create(0);
  std::vector<int> seen;
  // The subscription must stay in a variable: the tests below show that destroying it cancels
  // delivery.
  auto sub = live->subscribe([&](const int& v) { seen.push_back(v); });
  live->set(1);
  live->set(2);
  live->set(3);
  EXPECT_TRUE(seen.empty()) << "never inside the call that changed it";
  drainEvents();
  // Three sets in one turn give a single delivery, carrying only the last value.
  EXPECT_EQ(seen, std::vector<int>{3});
  live->set(3);  // equal: nothing to tell
  drainEvents();
  EXPECT_EQ(seen, std::vector<int>{3});
}

TEST(Live, SubscriberGoneBeforeDeliveryIsNeverCalled) {
  auto live = Live<int>::create(0);
  int calls = 0;
  auto sub = std::make_unique<Subscription>(live->subscribe([&](const int&) { ++calls; }));
  live->set(1);
  // The change is already queued when the subscription goes, yet the queued delivery must find it
  // gone and skip it.
  sub.reset();
  drainEvents();
  EXPECT_EQ(calls, 0);

  // A subscription that outlives its value is harmless.
  Subscription orphan = live->subscribe([&](const int&) { ++calls; });
  // Dropping the Live first and the subscription afterwards must neither crash nor deliver the
  // pending set of 1.
  live.reset();
  orphan.reset();
  drainEvents();
  EXPECT_EQ(calls, 0);
}

TEST(Live, OneSubscriberCancellingAnotherDuringDelivery) {
  auto live = Live<int>::create(0);
  Subscription second;
  int firstCalls = 0, secondCalls = 0;
  Subscription first = live->subscribe([&](const int&) {
    ++firstCalls;
    // Cancelling a subscriber that has not been called yet in this delivery keeps it from being
    // called at all.
    second.reset();
  });
  // Subscribed after first, so it would be reached second in the same delivery.
  second = live->subscribe([&](const int&) { ++secondCalls; });
  live->set(5);
  drainEvents();
  EXPECT_EQ(firstCalls, 1);
  EXPECT_EQ(secondCalls, 0);
}

TEST(Live, AThrowingSubscriberDoesNotKeepTheChangeFromTheOthers) {
  auto live = Live<int>::create(0);
  std::vector<int> seen;
  // The exception must not escape drainEvents or stop the second subscriber from getting 7.
  Subscription first = live->subscribe([](const int&) { throw std::runtime_error("abone hatası"); });
  Subscription second = live->subscribe([&](const int& v) { seen.push_back(v); });
  live->set(7);
  drainEvents();
  EXPECT_EQ(seen, std::vector<int>{7});
}

TEST(Derived, RecomputesOncePerTurnFromItsInputs) {
  auto a = Live<int>::create(1);
  auto b = Live<int>::create(10);
  int computations = 0;
  auto sum = derive(
      [&](const int& x, const int& y) {
        ++computations;
        return x + y;
      },
      a, b);
  // The first value is computed when the derived value is created, so 1 + 10 = 11 is there before
  // any event runs.
  EXPECT_EQ(sum->get(), 11);
  std::vector<int> seen;
  auto sub = sum->subscribe([&](const int& v) { seen.push_back(v); });
  // Reset after the initial computation so only recomputations caused by the two sets are counted.
  computations = 0;
  a->set(2);
  b->set(20);
  drainEvents();
  EXPECT_EQ(sum->get(), 22);
  // Both inputs changed in one turn, yet the function ran once, on 2 + 20 = 22, and subscribers
  // heard one value.
  EXPECT_EQ(computations, 1);
  EXPECT_EQ(seen, std::vector<int>{22});
}

// A recomputed value equal to the last one tells nobody, but is the one kept: the last one
// may hold data of inputs since replaced (a copy that nothing else holds any more).
TEST(Derived, AnEqualRecomputedValueIsKeptWithoutTellingAndLetsTheOldOneGo) {
  auto source = Live<QList<int>>::create(QList<int>{1, 2, 3});
  auto same = derive([](const QList<int>& l) { return l; }, source);
  const QList<int> first = source->get();
  // The identity mapping returns the source's own list, so the derived value shares the source's
  // storage.
  EXPECT_TRUE(same->get().isSharedWith(first));
  int told = 0;
  auto sub = same->subscribe([&](const QList<int>&) { ++told; });
  const QList<int> equal{1, 2, 3};  // another copy of the same numbers
  // An intermediate value in the same turn that is never seen, since only the last set of a turn
  // is computed.
  source->set(QList<int>{1, 2, 4});
  source->set(equal);  // the set of one turn: the derived value ends up equal to its last
  drainEvents();
  EXPECT_EQ(told, 0);
  // The stored list is the newly computed copy of equal, not the old one, although equal lists
  // send no notice.
  EXPECT_TRUE(same->get().isSharedWith(equal));
  EXPECT_FALSE(same->get().isSharedWith(first));

  // Worked out in the background alike.
  auto background = deriveInBackground([](const QList<int>& l) { return [l] { return l; }; },
                                       [](const QList<int>&) { return false; }, source);
  drainEvents();
  const QList<int> again{1, 2, 3};
  source->set(QList<int>{9});
  source->set(again);
  drainEvents();
  EXPECT_TRUE(background->get().isSharedWith(again));
}

TEST(AsyncValue, ErrorKeepsTheLastData) {
  auto v = AsyncValue<int>::data(7).withError("kopukluk");
  EXPECT_TRUE(v.hasError());
  EXPECT_FALSE(v.hasData());
  ASSERT_TRUE(v.hasValue());
  EXPECT_EQ(v.value(), 7);
  EXPECT_TRUE(AsyncValue<int>::loading().isLoading());
  EXPECT_FALSE(AsyncValue<int>::failure("x").hasValue());
}

TEST(LiveQuery, FollowsTheStoreAndKeepsDataWhenTheMapperFails) {
  // Runs the same scenario once with the mapper on the calling thread and once on a worker.
  for (const MapOn where : {MapOn::Caller, MapOn::Worker}) {
    SCOPED_TRACE(where == MapOn::Caller ? "on the caller" : "on a worker");
    zentrova::testing::TempDir dir;
    auto db = docstore::Database::openEmbedded(dir.path(), std::make_shared<ManualClock>());
    auto items = db->collection("shops/1/items");
    items.doc("a").set({{"n", 1}});

    const Qt::HANDLE gui = QThread::currentThreadId();
    std::atomic<bool> offThread{true}, onThread{true};
    auto total = liveQuery<std::int64_t>(
        items,
        [&](const docstore::QuerySnapshot& s) {
          (QThread::currentThreadId() == gui ? offThread : onThread) = false;
          std::int64_t sum = 0;
          for (const auto& d : s) {
            if (d.getInt("n") < 0) throw std::runtime_error("eksi değer");
            sum += d.getInt("n");
          }
          return sum;
        },
        where);
    // The first snapshot has not been delivered yet, so the value starts in the loading state.
    EXPECT_TRUE(total->get().isLoading());
    ASSERT_TRUE(waitUntil([&] { return total->get().hasData(); }));
    EXPECT_EQ(total->get().value(), 1);

    items.doc("b").set({{"n", 4}});
    // The two documents sum to 1 + 4 = 5.
    ASSERT_TRUE(waitUntil([&] { return total->get().hasData() && total->get().value() == 5; }));

    items.doc("c").set({{"n", -1}});
    // The mapper throws on the negative value in document c.
    ASSERT_TRUE(waitUntil([&] { return total->get().hasError(); }));
    EXPECT_EQ(total->get().error(), "eksi değer");
    // The failed mapping leaves the last good sum of 5 readable alongside the error.
    EXPECT_EQ(total->get().value(), 5);

    // Writes in quick succession: the value settles on the last, whatever was skipped.
    items.doc("c").remove();
    // Once c is removed, the last write leaves a = 1 and b = 19, hence the expected 20 below.
    for (int i = 0; i < 20; ++i) items.doc("b").set({{"n", i}});
    zentrova::testing::drainEvents();
    ASSERT_TRUE(total->get().hasData());
    EXPECT_EQ(total->get().value(), 20);
    // On Caller the mapper must never have run off the GUI thread; on Worker it must never have
    // run on it.
    EXPECT_TRUE(where == MapOn::Caller ? onThread.load() : offThread.load());
  }
}

TEST(Family, BuildsEachKeyOnce) {
  int built = 0;
  Family<QString, Live<int>> family([&](const QString& k) {
    ++built;
    // The value is the key's length, so "de" gives 2.
    return Live<int>::create(static_cast<int>(k.size()));
  });
  auto a1 = family("abc");
  auto a2 = family("abc");
  auto b = family("de");
  // Repeated lookups of one key return the very same shared instance, so the builder ran twice for
  // three calls.
  EXPECT_EQ(a1, a2);
  EXPECT_EQ(built, 2);
  EXPECT_EQ(b->get(), 2);
}

namespace {

// A figure over a list of ints: its sum, with the thread that worked it out.
struct Sum {
  long long total = 0;
  Qt::HANDLE thread = nullptr;
  // Compared member by member, so a figure with the same total but worked out on another thread
  // counts as different.
  bool operator==(const Sum&) const = default;
};

}  // namespace

TEST(BackgroundDerived, SmallInputsStayOnTheCallingThread) {
  auto list = Live<std::vector<int>>::create(std::vector<int>{1, 2, 3});
  auto sum = deriveInBackground(
      [](const std::vector<int>& v) {
        return [v] { return Sum{std::accumulate(v.begin(), v.end(), 0LL), QThread::currentThreadId()}; };
      },
      [](const std::vector<int>& v) { return v.size() >= 1000; }, list);
  // Three elements fall below the threshold, so the sum of 6 is computed during creation.
  EXPECT_EQ(sum->get().total, 6) << "there at once";
  list->set({4, 5});
  drainEvents();
  EXPECT_EQ(sum->get().total, 9);
  EXPECT_EQ(sum->get().thread, QThread::currentThreadId());
}

TEST(BackgroundDerived, LargeInputsAreWorkedOutOnAPoolThreadOneJobAtATimeEndingWithTheLast) {
  std::atomic<int> running{0}, mostAtOnce{0}, jobs{0};
  std::atomic<bool> hold{true};
  auto list = Live<std::vector<int>>::create(std::vector<int>(1000, 1));
  auto sum = deriveInBackground(
      [&](const std::vector<int>& v) {
        return [v, &running, &mostAtOnce, &jobs, &hold] {
          // Records the highest number of jobs running at once, to prove that no two ever overlap.
          mostAtOnce = std::max(mostAtOnce.load(), ++running);
          ++jobs;
          while (hold) QThread::yieldCurrentThread();
          --running;
          return Sum{std::accumulate(v.begin(), v.end(), 0LL), QThread::currentThreadId()};
        };
      },
      [](const std::vector<int>& v) { return v.size() >= 1000; }, list);
  // The first input is large, so until its job finishes get() returns a default Sum with total 0.
  EXPECT_EQ(sum->get().total, 0) << "nothing until the job ends";
  // Wait until the first job is running and held inside its busy loop.
  ASSERT_TRUE(waitUntil([&] { return jobs == 1; }));
  // Two changes while the first job runs: one more job, over the last of them.
  list->set(std::vector<int>(1000, 2));
  // Let the set reach the derived value before the next set, so the two changes land in separate
  // turns.
  waitUntil([&] { return !hasDeferredWork(); });
  list->set(std::vector<int>(1000, 3));
  waitUntil([&] { return !hasDeferredWork(); });
  // A held job still counts among the docstore's in-flight background loads.
  EXPECT_TRUE(docstore::backgroundLoadsInFlight() > 0) << "counts as background work";
  hold = false;
  drainEvents();
  // The middle input of 2s never got a job: after the first job, one more ran over the 1000
  // threes.
  EXPECT_EQ(sum->get().total, 3000);
  EXPECT_NE(sum->get().thread, QThread::currentThreadId());
  EXPECT_EQ(jobs.load(), 2);
  EXPECT_EQ(mostAtOnce.load(), 1);
}

TEST(BackgroundDerived, AResultOvertakenByANewerInputIsDroppedOnceAValueShows) {
  std::atomic<int> jobs{0};
  std::atomic<bool> hold{false};
  auto list = Live<std::vector<int>>::create(std::vector<int>(1000, 1));
  auto sum = deriveInBackground(
      [&](const std::vector<int>& v) {
        return [v, &jobs, &hold] {
          ++jobs;
          while (hold) QThread::yieldCurrentThread();
          return Sum{std::accumulate(v.begin(), v.end(), 0LL), nullptr};
        };
      },
      [](const std::vector<int>& v) { return v.size() >= 1000; }, list);
  std::vector<long long> seen;
  auto sub = sum->subscribe([&](const Sum& s) { seen.push_back(s.total); });
  drainEvents();
  // With nothing held, the first job has finished: 1000 ones.
  ASSERT_EQ(sum->get().total, 1000);
  // A search typed while the previous one is worked out: its rows never show.
  hold = true;
  list->set(std::vector<int>(1000, 2));
  // The second job, over 2s, has started and is now held.
  ASSERT_TRUE(waitUntil([&] { return jobs == 2; }));
  list->set(std::vector<int>(1000, 3));
  waitUntil([&] { return !hasDeferredWork(); });
  hold = false;
  drainEvents();
  EXPECT_EQ(sum->get().total, 3000);
  // The held job's total of 2000 finished after a newer input arrived, so it was discarded and
  // subscribers saw only 1000 and then 3000.
  EXPECT_EQ(seen, (std::vector<long long>{1000, 3000}));
  EXPECT_EQ(jobs.load(), 3);
}
