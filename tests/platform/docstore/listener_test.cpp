// Snapshot listeners: delivered later on the event loop, coalesced, and safe to end anywhere.
#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <thread>
#include <tuple>

#include "docstore_fixture.h"
#include "platform/docstore/background_loads.h"
#include "platform/docstore/sqlite_backend.h"

namespace zentrova::docstore::testing {
namespace {

using zentrova::testing::drainEvents;

// The document `id` of the "e" collection of parent `i` in the group tests: "g/p<i>/e/<id>".
QString groupEntry(int i, const char* id) { return QStringLiteral("g/p%1/e/%2").arg(i).arg(QLatin1String(id)); }

// One document "x" with n = i under each of `parents` parents.
void writeGroup(Database& db, int parents) {
  WriteBatch batch = db.batch();
  for (int i = 0; i < parents; ++i) batch.set(db.doc(groupEntry(i, "x")), MapValue{{"n", i}});
  batch.commit();
}

// Records the snapshots one query listener delivers.
struct QueryLog {
  std::vector<std::vector<std::string>> deliveries;
  std::function<void(const QuerySnapshot&)> callback() {
    return [this](const QuerySnapshot& s) { deliveries.push_back(idsOf(s)); };
  }
  std::size_t count() const { return deliveries.size(); }
  const std::vector<std::string>& last() const { return deliveries.back(); }
};

struct DocLog {
  std::vector<std::string> deliveries;
  std::function<void(const DocumentSnapshot&)> callback() {
    return [this](const DocumentSnapshot& s) { deliveries.push_back(dump(s)); };
  }
  std::size_t count() const { return deliveries.size(); }
};

using ListenerTest = StoreTest;

const std::pair<const char*, int> kScores[] = {{"a", 10}, {"b", 20}, {"c", 30}, {"d", 5}};

TEST_P(ListenerTest, SnapshotsArriveLaterOnTheEventLoopAndCoalescePerTurn) {
  DocLog doc;
  QueryLog query;
  auto docReg = db->doc("c/1").addSnapshotListener(doc.callback());
  auto queryReg = db->collection("c").addSnapshotListener(query.callback());
  EXPECT_EQ(doc.count(), 0u);
  EXPECT_EQ(query.count(), 0u);
  drainEvents();
  EXPECT_EQ(doc.deliveries, std::vector<std::string>{"<missing>"});
  EXPECT_EQ(query.deliveries, std::vector<std::vector<std::string>>{{}});

  db->doc("c/1").set(MapValue{{"n", 1}});
  EXPECT_EQ(doc.count(), 1u);
  EXPECT_EQ(query.count(), 1u);
  drainEvents();
  EXPECT_EQ(doc.deliveries.back(), "{n: 1}");
  EXPECT_EQ(query.last(), std::vector<std::string>{"1"});

  // Several writes in one turn: one delivery with the final state.
  db->doc("c/1").update(MapValue{{"n", 2}});
  db->doc("c/2").set(MapValue{{"n", 1}});
  db->batch().update(db->doc("c/1"), MapValue{{"n", 3}}).set(db->doc("c/3"), MapValue{}).commit();
  db->doc("c/2").remove();
  drainEvents();
  EXPECT_EQ(doc.deliveries, (std::vector<std::string>{"<missing>", "{n: 1}", "{n: 3}"}));
  EXPECT_EQ(query.count(), 3u);
  EXPECT_EQ(query.last(), (std::vector<std::string>{"1", "3"}));
}

TEST_P(ListenerTest, WritesThatCannotAffectAListenerDoNotDeliver) {
  db->doc("c/1").set(MapValue{{"n", 1}});
  DocLog doc;
  QueryLog all, filtered, group;
  auto r1 = db->doc("c/1").addSnapshotListener(doc.callback());
  auto r2 = db->collection("c").addSnapshotListener(all.callback());
  auto r3 = db->collection("c").whereEqualTo("n", 1).addSnapshotListener(filtered.callback());
  auto r4 = db->collectionGroup("c").addSnapshotListener(group.callback());
  drainEvents();
  ASSERT_EQ(doc.count(), 1u);

  struct Case {
    const char* name;
    std::function<void()> write;
    std::size_t doc, all, filtered, group;  // deliveries expected from this write
  };
  const Case cases[] = {
      {"another collection",
       [&] {
         db->doc("d/1").set(MapValue{{"n", 1}});
       },
       0, 0, 0, 0},
      {"a subcollection of a document in it",
       [&] {
         db->doc("c/1/sub/1").set(MapValue{{"n", 1}});
       },
       0, 0, 0, 0},
      {"a collection whose id only starts the same",
       [&] {
         db->doc("cc/1").set(MapValue{{"n", 1}});
       },
       0, 0, 0, 0},
      {"a failed update", [&] { (void)errorCode([&] {
                                  db->doc("c/9").update(MapValue{{"n", 1}});
                                }); }, 0, 0, 0, 0},
      {"deleting a missing document", [&] { db->doc("c/9").remove(); }, 0, 0, 0, 0},
      {"another document outside the filter",
       [&] {
         db->doc("c/2").set(MapValue{{"n", 5}});
       },
       0, 1, 0, 1},
      {"the same group under another parent",
       [&] {
         db->doc("x/1/c/1").set(MapValue{{"n", 1}});
       },
       0, 0, 0, 1},
      {"the document itself",
       [&] {
         db->doc("c/1").update(MapValue{{"m", 1}});
       },
       1, 1, 1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto before = std::make_tuple(doc.count(), all.count(), filtered.count(), group.count());
    c.write();
    drainEvents();
    EXPECT_EQ(doc.count() - std::get<0>(before), c.doc);
    EXPECT_EQ(all.count() - std::get<1>(before), c.all);
    EXPECT_EQ(filtered.count() - std::get<2>(before), c.filtered);
    EXPECT_EQ(group.count() - std::get<3>(before), c.group);
  }
  EXPECT_EQ(group.last(), (std::vector<std::string>{"1", "2", "1"}));
}

TEST_P(ListenerTest, EndingARegistrationStopsDelivery) {
  struct Case {
    const char* name;
    bool drainBeforeWrite;
    bool explicitRemove;
  };
  const Case cases[] = {
      {"destroyed after the first snapshot", true, false},
      {"destroyed between registering and the first snapshot", false, false},
      {"removed between the write and the delivery", true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DocLog doc;
    QueryLog query;
    {
      std::optional<ListenerRegistration> docReg = db->doc("c/1").addSnapshotListener(doc.callback());
      std::optional<ListenerRegistration> queryReg = db->collection("c").addSnapshotListener(query.callback());
      if (c.drainBeforeWrite) drainEvents();
      db->doc("c/1").set(MapValue{{"n", static_cast<int>(doc.count())}});
      if (c.explicitRemove) {
        docReg->remove();
        queryReg->remove();
        EXPECT_FALSE(docReg->isActive());
      } else {
        docReg.reset();
        queryReg.reset();
      }
      const std::size_t seen = doc.count();
      drainEvents();
      EXPECT_EQ(doc.count(), seen);
      EXPECT_EQ(query.count(), seen);
    }
    db->doc("c/1").remove();
    drainEvents();
  }
}

TEST_P(ListenerTest, CallbacksMayRemoveThemselvesRemoveOthersAndWrite) {
  // Removes itself on the second snapshot.
  int selfCalls = 0;
  ListenerRegistration self;
  self = db->doc("c/1").addSnapshotListener([&](const DocumentSnapshot&) {
    if (++selfCalls == 2) self.remove();
  });
  // Ends another registration whose delivery is due in the same turn.
  int victimCalls = 0;
  std::optional<ListenerRegistration> victim;
  auto killer = db->collection("c").addSnapshotListener([&](const QuerySnapshot&) { victim.reset(); });
  victim = db->collection("c").addSnapshotListener([&](const QuerySnapshot&) { ++victimCalls; });
  // Counts up by writing from inside its own callback; each step arrives on a later turn.
  int depth = 0, maxDepth = 0;
  std::vector<std::string> counted;
  auto writer = db->doc("c/counter").addSnapshotListener([&](const DocumentSnapshot& s) {
    maxDepth = std::max(maxDepth, ++depth);
    counted.push_back(dump(s));
    if (s.getInt("n", -1) < 3) db->doc("c/counter").set(MapValue{{"n", s.getInt("n", -1) + 1}});
    --depth;
  });

  drainEvents();
  db->doc("c/1").set(MapValue{{"n", 1}});
  drainEvents();
  db->doc("c/1").set(MapValue{{"n", 2}});
  ASSERT_TRUE(zentrova::testing::waitUntil([&] { return counted.size() == 5; }));
  drainEvents();

  EXPECT_EQ(selfCalls, 2);
  EXPECT_FALSE(self.isActive());
  EXPECT_EQ(victimCalls, 0);
  EXPECT_EQ(counted, (std::vector<std::string>{"<missing>", "{n: 0}", "{n: 1}", "{n: 2}", "{n: 3}"}));
  EXPECT_EQ(maxDepth, 1);
}

// Notes when a posted event reaches it.
class EventMark : public QObject {
 public:
  explicit EventMark(std::vector<std::string>& order) : order_(order) {}

 protected:
  bool event(QEvent* e) override {
    if (e->type() != QEvent::User) return QObject::event(e);
    order_.push_back("event");
    return true;
  }

 private:
  std::vector<std::string>& order_;
};

// A first snapshot may load a whole collection: it waits behind the events already posted (a
// window's pending paint is a low-priority one), so a new screen paints before its data loads.
// Changes to a delivered listener keep their turn ahead of such events.
TEST_P(ListenerTest, AFirstSnapshotWaitsBehindPostedEventsAndLaterChangesDoNot) {
  db->doc("c/1").set(MapValue{{"n", 1}});
  struct Case {
    const char* name;
    Qt::EventPriority priority;
    bool delivered;  // the listener had its first snapshot before the event was posted
    std::vector<std::string> order;
  };
  const Case cases[] = {
      {"first, low", Qt::LowEventPriority, false, {"event", "snapshot"}},
      {"first, normal", Qt::NormalEventPriority, false, {"event", "snapshot"}},
      {"change, low", Qt::LowEventPriority, true, {"snapshot", "event"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> order;
    EventMark mark(order);
    auto listen = [&] {
      return db->collection("c").addSnapshotListener([&](const QuerySnapshot&) { order.push_back("snapshot"); });
    };
    ListenerRegistration reg;
    if (c.delivered) {
      reg = listen();
      drainEvents();
      order.clear();
    }
    QCoreApplication::postEvent(&mark, new QEvent(QEvent::User), c.priority);
    if (c.delivered)
      db->doc("c/1").set(MapValue{{"n", 2}});
    else
      reg = listen();  // as a screen's listeners come after the window asked for its paint
    drainEvents();
    EXPECT_EQ(order, c.order);
  }
}

TEST_P(ListenerTest, QueryListenersFollowRowsInAndOutOfTheResult) {
  auto scores = db->collection("scores");
  for (const auto& [id, score] : kScores) scores.doc(id).set(MapValue{{"score", score}, {"on", true}});
  const std::vector<Query> queries = {
      scores.orderBy("score", true).limit(2),
      scores.orderBy("score").limit(3),
      scores.where("on", FilterOp::Equal, true).orderBy("score", true),
      scores.where("score", FilterOp::GreaterOrEqual, 10).limit(2),
  };
  std::vector<QueryLog> logs(queries.size());
  std::vector<ListenerRegistration> regs;
  for (std::size_t i = 0; i < queries.size(); ++i) regs.push_back(queries[i].addSnapshotListener(logs[i].callback()));
  drainEvents();

  const std::vector<std::pair<const char*, std::function<void()>>> steps = {
      {"the top row drops to the bottom",
       [&] {
         scores.doc("c").update(MapValue{{"score", 1}});
       }},
      {"a row of the top N is deleted", [&] { scores.doc("b").remove(); }},
      {"a new row takes the top",
       [&] {
         scores.doc("e").set(MapValue{{"score", 50}, {"on", true}});
       }},
      {"a row leaves by a filter",
       [&] {
         scores.doc("e").update(MapValue{{"on", false}});
       }},
      {"a row loses the ordered field",
       [&] {
         scores.doc("a").update(MapValue{{"score", FieldValue::deleteField()}});
       }},
      {"a row changes type out of a range",
       [&] {
         scores.doc("d").update(MapValue{{"score", "5"}});
       }},
      {"rows come back",
       [&] {
         db->batch()
             .update(scores.doc("a"), MapValue{{"score", 40}})
             .update(scores.doc("d"), MapValue{{"score", 45.5}})
             .update(scores.doc("e"), MapValue{{"on", true}})
             .commit();
       }},
  };
  for (const auto& [name, step] : steps) {
    SCOPED_TRACE(name);
    step();
    drainEvents();
    for (std::size_t i = 0; i < queries.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(logs[i].last(), idsOf(queries[i].get()));
    }
  }
}

TEST_P(ListenerTest, AChangeBelowTheLimitDoesNotDeliver) {
  auto scores = db->collection("scores");
  for (const auto& [id, score] : kScores) scores.doc(id).set(MapValue{{"score", score}});
  QueryLog log;
  auto reg = scores.orderBy("score", true).limit(2).addSnapshotListener(log.callback());
  drainEvents();
  // One turn each: a row that was below the limit changes, a new one arrives below it.
  scores.doc("d").update(MapValue{{"score", 6}});
  drainEvents();
  scores.doc("e").set(MapValue{{"score", 1}});
  drainEvents();
  EXPECT_EQ(log.deliveries, (std::vector<std::vector<std::string>>{{"c", "b"}}));
}

TEST_P(ListenerTest, CollectionGroupListenersSeeNewParents) {
  db->doc("shops/s1/items/a").set(MapValue{{"n", 1}});
  QueryLog log;
  auto reg = db->collectionGroup("items").orderBy("n").addSnapshotListener(log.callback());
  drainEvents();
  db->doc("shops/s2/items/b").set(MapValue{{"n", 2}});
  db->doc("items/c").set(MapValue{{"n", 0}});
  db->doc("shops/s3/other/d").set(MapValue{{"n", 0}});
  drainEvents();
  EXPECT_EQ(log.deliveries, (std::vector<std::vector<std::string>>{{"a"}, {"c", "a", "b"}}));
}

TEST_P(ListenerTest, ARegistrationMayOutliveTheDatabase) {
  DocLog doc;
  QueryLog query;
  auto docReg = db->doc("c/1").addSnapshotListener(doc.callback());
  std::optional<ListenerRegistration> queryReg = db->collection("c").addSnapshotListener(query.callback());
  drainEvents();
  db->doc("c/1").set(MapValue{{"n", 1}});
  db.reset();  // with a delivery still due
  drainEvents();
  EXPECT_EQ(doc.count(), 1u);
  EXPECT_EQ(query.count(), 1u);
  queryReg.reset();
  docReg.remove();
  open();
  EXPECT_EQ(db->doc("c/1").get().getInt("n"), 1);
}

// A registration its own callback holds (to end itself on the answer it waits for) is let go
// with the callback when the store closes first, delivered or not.
TEST_P(ListenerTest, ARegistrationItsOwnCallbackHoldsGoesWithTheDatabase) {
  for (const bool delivered : {false, true}) {
    SCOPED_TRACE(delivered);
    for (int n = 0; n < 3; ++n) {
      auto queryReg = std::make_shared<ListenerRegistration>();
      *queryReg = db->collection("c").addSnapshotListener([queryReg](const QuerySnapshot& s) {
        if (s.size() > 0) queryReg->remove();
      });
      auto docReg = std::make_shared<ListenerRegistration>();
      *docReg = db->doc("c/1").addSnapshotListener([docReg](const DocumentSnapshot& d) {
        if (d.exists()) docReg->remove();
      });
    }
    if (delivered) drainEvents();  // the first snapshots, not yet the one awaited
    db.reset();
    drainEvents();
    open();
    EXPECT_FALSE(db->doc("c/1").get().exists());
  }
}

// The embedded store reads a collection's first load on a worker. Whatever the worker read
// and whenever its result is filed, what this process wrote meanwhile wins, every listener
// gets one first snapshot, and a synchronous read or a close during the load is safe.
TEST_F(EmbeddedStoreTest, FirstLoadsOnAWorkerKeepWhatWasWrittenMeanwhile) {
  for (int i = 1; i <= 3; ++i) {
    db->doc(QStringLiteral("c/%1").arg(i)).set(MapValue{{"n", i}});
    db->doc(QStringLiteral("g/p%1/e/%1").arg(i)).set(MapValue{{"n", i}});
  }
  struct Case {
    const char* name;
    bool readWhileLoading;
  };
  for (const Case& c : {Case{"writes during the load", false}, Case{"a synchronous read during the load", true}}) {
    SCOPED_TRACE(c.name);
    reopen();
    std::vector<std::vector<std::string>> byN, group;
    auto values = [](const QuerySnapshot& s) {
      std::vector<std::string> out;
      for (const DocumentSnapshot& d : s) out.push_back(d.id().toStdString() + "=" + std::to_string(d.getInt("n")));
      return out;
    };
    auto r1 = db->collection("c").orderBy("n").addSnapshotListener([&](const QuerySnapshot& s) { byN.push_back(values(s)); });
    auto r2 = db->collectionGroup("e").orderBy("n").addSnapshotListener([&](const QuerySnapshot& s) { group.push_back(values(s)); });
    // The listeners' first turn starts the loads.
    QCoreApplication::sendPostedEvents();
    db->doc("c/1").update(MapValue{{"n", 10}});
    db->doc("c/2").remove();
    db->doc("c/4").set(MapValue{{"n", 4}});
    db->doc("g/p1/e/1").remove();
    db->doc("g/p9/e/9").set(MapValue{{"n", 0}});
    if (c.readWhileLoading) {
      EXPECT_EQ(idsOf(db->collection("c").orderBy("n").get()), (std::vector<std::string>{"3", "4", "1"}));
      EXPECT_EQ(idsOf(db->collectionGroup("e").orderBy("n").get()), (std::vector<std::string>{"9", "2", "3"}));
    }
    drainEvents();
    // A load done within that turn delivers the state before the writes first.
    const std::vector<std::string> byNBefore{"1=1", "2=2", "3=3"}, groupBefore{"1=1", "2=2", "3=3"};
    ASSERT_FALSE(byN.empty());
    ASSERT_FALSE(group.empty());
    EXPECT_EQ(byN.back(), (std::vector<std::string>{"3=3", "4=4", "1=10"}));
    EXPECT_EQ(group.back(), (std::vector<std::string>{"9=0", "2=2", "3=3"}));
    EXPECT_TRUE(byN.size() == 1 || (byN.size() == 2 && byN.front() == byNBefore));
    EXPECT_TRUE(group.size() == 1 || (group.size() == 2 && group.front() == groupBefore));
    EXPECT_EQ(backgroundLoadsInFlight(), 0);
    db->doc("c/3").update(MapValue{{"n", 20}});
    drainEvents();
    EXPECT_EQ(byN.back(), (std::vector<std::string>{"4=4", "1=10", "3=20"}));
    // Put back for the next case.
    db->doc("c/1").set(MapValue{{"n", 1}});
    db->doc("c/2").set(MapValue{{"n", 2}});
    db->doc("c/3").set(MapValue{{"n", 3}});
    db->doc("c/4").remove();
    db->doc("g/p1/e/1").set(MapValue{{"n", 1}});
    db->doc("g/p9/e/9").remove();
  }

  // Closed with a load under way (or just done): nothing is left waiting.
  reopen();
  QueryLog log;
  auto reg = db->collectionGroup("e").addSnapshotListener(log.callback());
  QCoreApplication::sendPostedEvents();
  db.reset();
  drainEvents();
  EXPECT_LE(log.count(), 1u);
  EXPECT_EQ(backgroundLoadsInFlight(), 0);
}

// A group of many collections is filed a few thousand collections a turn; writes made between
// the turns, to collections filed and not yet filed, are all in the result.
TEST_F(EmbeddedStoreTest, AGroupFiledOverSeveralTurnsKeepsTheWritesMadeBetweenThem) {
  constexpr int kParents = 10000;
  writeGroup(*db, kParents);
  std::int64_t expectedCount = kParents, expectedSum = std::int64_t(kParents) * (kParents - 1) / 2;
  reopen();
  std::int64_t count = -1, sum = -1;
  auto reg = db->collectionGroup("e").addSnapshotListener([&](const QuerySnapshot& s) {
    count = static_cast<std::int64_t>(s.size());
    sum = 0;
    for (const DocumentSnapshot& d : s) sum += d.getInt("n");
  });
  QCoreApplication::sendPostedEvents();
  // One turn at a time: an increment near the end of the file's order, a new entry near its start.
  for (int round = 0; backgroundLoadsInFlight() > 0; ++round) {
    QCoreApplication::processEvents();
    if (round >= kParents) continue;
    db->doc(groupEntry(kParents - 1 - round, "x")).update(MapValue{{"n", FieldValue::increment(1)}});
    db->doc(groupEntry(round, "y")).set(MapValue{{"n", 1}});
    expectedSum += 2;
    ++expectedCount;
  }
  drainEvents();
  EXPECT_EQ(count, expectedCount);
  EXPECT_EQ(sum, expectedSum);
  EXPECT_EQ(db->collectionGroup("e").get().size(), static_cast<std::size_t>(expectedCount));
}

// A synchronous query on a group the worker has read but not filed (or filed in part) takes
// the worker's rows instead of reading them again: every row once, each read from the file once,
// and the writes made meanwhile win.
TEST_F(EmbeddedStoreTest, ASynchronousQueryDuringAGroupsFilingReadsNoRowTwice) {
  constexpr int kParents = 5000;
  writeGroup(*db, kParents);
  const std::int64_t sum = std::int64_t(kParents) * (kParents - 1) / 2;
  struct Case {
    const char* name;
    int turns;  // the filing's turns before the query
  };
  for (const Case& c : {Case{"handed over, none filed", 0}, Case{"filed in part", 1}}) {
    SCOPED_TRACE(c.name);
    reopen();
    const std::uint64_t before = rowsLoadedFromFiles();
    std::size_t delivered = 0;
    auto reg = db->collectionGroup("e").addSnapshotListener([&](const QuerySnapshot& s) { delivered = s.size(); });
    QCoreApplication::sendPostedEvents();  // the listener's first turn starts the load
    // The worker's rows are counted once it has handed them over; no event is let run meanwhile.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (rowsLoadedFromFiles() - before < std::uint64_t(kParents) && std::chrono::steady_clock::now() < giveUp)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(rowsLoadedFromFiles() - before, std::uint64_t(kParents));
    for (int turn = 0; turn < c.turns; ++turn) QCoreApplication::processEvents();
    db->doc(groupEntry(kParents - 1, "x")).update(MapValue{{"n", FieldValue::increment(1)}});
    db->doc(groupEntry(0, "y")).set(MapValue{{"n", 1}});

    const QuerySnapshot all = db->collectionGroup("e").get();
    std::set<std::string> paths;
    std::int64_t total = 0;
    for (const DocumentSnapshot& d : all) {
      paths.insert(d.path().toStdString());
      total += d.getInt("n");
    }
    EXPECT_EQ(all.size(), std::size_t(kParents + 1));
    EXPECT_EQ(paths.size(), all.size());
    EXPECT_EQ(total, sum + 2);
    drainEvents();
    EXPECT_EQ(delivered, std::size_t(kParents + 1));
    EXPECT_EQ(rowsLoadedFromFiles() - before, std::uint64_t(kParents));
    db->doc(groupEntry(kParents - 1, "x")).update(MapValue{{"n", kParents - 1}});
    db->doc(groupEntry(0, "y")).remove();
  }
}

// A first result over thousands of documents is worked out on a worker from what is in
// memory; writes made before it is back are folded in, whatever the query's limit.
TEST_F(EmbeddedStoreTest, AFirstResultWorkedOutOnAWorkerTakesInTheWritesMadeMeanwhile) {
  constexpr int kDocs = 6000;
  WriteBatch batch = db->batch();
  for (int i = 0; i < kDocs; ++i) {
    batch.set(db->doc(QStringLiteral("c/d%1").arg(i)), MapValue{{"n", i}});
    if (batch.size() >= 1000) {
      batch.commit();
      batch = db->batch();
    }
  }
  batch.commit();
  reopen();
  ASSERT_EQ(db->collection("c").get().size(), std::size_t(kDocs));  // all in memory
  std::vector<std::string> top, all;
  std::size_t allSize = 0, deliveries = 0;
  auto r1 = db->collection("c").orderBy("n", true).limit(3).addSnapshotListener([&](const QuerySnapshot& s) {
    top = idsOf(s);
  });
  auto r2 = db->collection("c").orderBy("n", true).addSnapshotListener([&](const QuerySnapshot& s) {
    ++deliveries;
    allSize = s.size();
    all = idsOf(s);
    all.resize(std::min<std::size_t>(all.size(), 3));
  });
  QCoreApplication::sendPostedEvents();  // the first turn hands both to a worker
  db->doc("c/d5999").remove();
  db->doc("c/d5998").update(MapValue{{"n", -1}});
  db->doc("c/new").set(MapValue{{"n", 10000}});
  drainEvents();
  EXPECT_EQ(top, (std::vector<std::string>{"new", "d5997", "d5996"}));
  EXPECT_EQ(all, (std::vector<std::string>{"new", "d5997", "d5996"}));
  EXPECT_EQ(allSize, std::size_t(kDocs));
  // Once, unless the worker was back within that first turn.
  EXPECT_LE(deliveries, 2u);
}

// What a change listener's owner keeps: the first result, then each change folded in by path.
struct KeptByChanges {
  std::map<std::string, std::int64_t> rows;  // path → n
  int wholes = 0, changeDeliveries = 0;
  std::function<void(const QuerySnapshot&)> onResult() {
    return [this](const QuerySnapshot& s) {
      ++wholes;
      rows.clear();
      for (const DocumentSnapshot& d : s) rows[d.path().toStdString()] = d.getInt("n");
    };
  }
  std::function<void(const QueryChanges&)> onChanges() {
    return [this](const QueryChanges& changes) {
      ++changeDeliveries;
      for (const QueryChange& c : changes) {
        rows.erase(c.doc.path().toStdString());
        if (c.matches) rows[c.doc.path().toStdString()] = c.doc.getInt("n");
      }
    };
  }
};

std::map<std::string, std::int64_t> rowsOf(const QuerySnapshot& s) {
  std::map<std::string, std::int64_t> out;
  for (const DocumentSnapshot& d : s) out[d.path().toStdString()] = d.getInt("n");
  return out;
}

// A listener that keeps its result itself hears the whole result once, then only what changed:
// rows changed, removed, new under a new parent, and moved in and out by the filter.
TEST_P(ListenerTest, AChangeListenerHearsTheResultOnceAndThenOnlyTheChanges) {
  writeGroup(*db, 5);
  reopen();
  const Query query = db->collectionGroup("e").where("n", FilterOp::GreaterOrEqual, 1).orderBy("n", true);
  KeptByChanges kept;
  auto reg = query.addChangeListener(kept.onResult(), kept.onChanges());
  drainEvents();
  ASSERT_EQ(kept.wholes, 1);
  EXPECT_EQ(kept.rows, rowsOf(query.get()));
  EXPECT_EQ(kept.rows.size(), 4u);

  db->doc(groupEntry(1, "x")).update(MapValue{{"n", 7}});
  db->doc(groupEntry(2, "x")).remove();
  db->doc(groupEntry(0, "x")).update(MapValue{{"n", 3}});  // moves into the result
  db->doc(groupEntry(3, "x")).update(MapValue{{"n", 0}});  // moves out
  db->doc(groupEntry(9, "y")).set(MapValue{{"n", 9}});     // a new parent
  drainEvents();
  EXPECT_EQ(kept.wholes, 1);
  EXPECT_GE(kept.changeDeliveries, 1);
  EXPECT_EQ(kept.rows, rowsOf(query.get()));
  EXPECT_EQ(kept.rows.size(), 4u);

  // A write that changes nothing of the result may be heard, and leaves it the same.
  db->doc("elsewhere/x").set(MapValue{{"n", 1}});
  drainEvents();
  EXPECT_EQ(kept.rows, rowsOf(query.get()));

  reg.remove();
  db->doc(groupEntry(4, "x")).update(MapValue{{"n", 100}});
  drainEvents();
  EXPECT_NE(kept.rows[groupEntry(4, "x").toStdString()], 100);

  // A limited result cannot be kept by changes alone.
  EXPECT_EQ(errorCode([&] { (void)query.limit(2).addChangeListener(kept.onResult(), kept.onChanges()); }),
            "invalid-argument");
}

// A large group kept by a change listener: its first result comes from a worker's load while
// writes go on, and the listener's owner ends up with the group as it is; the store keeps no
// copy of the group, so a later query reads it from the file again.
TEST_F(EmbeddedStoreTest, AGroupKeptByAChangeListenerEndsUpExactAndIsNotCached) {
  constexpr int kParents = 6000;
  writeGroup(*db, kParents);
  reopen();
  const Query query = db->collectionGroup("e").orderBy("n");
  KeptByChanges kept;
  auto reg = query.addChangeListener(kept.onResult(), kept.onChanges());
  QCoreApplication::sendPostedEvents();  // the load starts
  for (int round = 0; round < 20; ++round) {
    db->doc(groupEntry(kParents - 1 - round, "x")).update(MapValue{{"n", FieldValue::increment(1)}});
    db->doc(groupEntry(round, "y")).set(MapValue{{"n", round}});
    if (round % 5 == 0) db->doc(groupEntry(100 + round, "x")).remove();
    QCoreApplication::processEvents();
  }
  drainEvents();
  EXPECT_EQ(kept.wholes, 1);
  const std::uint64_t before = rowsLoadedFromFiles();
  const QuerySnapshot now = query.get();
  EXPECT_EQ(kept.rows, rowsOf(now));
  EXPECT_EQ(now.size(), std::size_t(kParents + 20 - 4));
  EXPECT_EQ(rowsLoadedFromFiles() - before, now.size());
  EXPECT_EQ(backgroundLoadsInFlight(), 0);

  // One collection of the group is still read and kept on its own.
  const Query one = db->collection(QStringLiteral("g/p7/e")).orderBy("n");
  QueryLog log;
  auto r2 = one.addSnapshotListener(log.callback());
  drainEvents();
  ASSERT_GE(log.count(), 1u);
  EXPECT_EQ(log.last(), (std::vector<std::string>{"x", "y"}));
  db->doc(groupEntry(7, "x")).update(MapValue{{"n", 100}});
  drainEvents();
  EXPECT_EQ(log.last(), (std::vector<std::string>{"y", "x"}));
  EXPECT_EQ(kept.rows, rowsOf(query.get()));
}

ZENTROVA_ON_BOTH_BACKENDS(ListenerTest);

}  // namespace
}  // namespace zentrova::docstore::testing
