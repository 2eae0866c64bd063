#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <stdexcept>

#include "features/customers/data/snapshot_list_mapper.h"
#include "platform/clock/local_time.h"
#include "platform/docstore/codec.h"
#include "platform/docstore/docstore.h"
#include "test_support.h"

using namespace zentrova;
using namespace zentrova::docstore;

namespace {

struct Row {
  QString id;
  std::int64_t n = 0;
  friend bool operator==(const Row&, const Row&) = default;
};

class SnapshotListMapperTest : public ::testing::Test {
 protected:
  zentrova::testing::TempDir dir;
  std::unique_ptr<Database> db = Database::openEmbedded(dir.path(), std::make_shared<ManualClock>());
  CollectionReference coll = db->collection("items");
  int mapped = 0;
  std::function<Row(const DocumentSnapshot&)> mapOne = [this](const DocumentSnapshot& d) {
    ++mapped;
    return Row{d.id(), d.getInt("n")};
  };
  QList<Row> fresh(const QuerySnapshot& snap) {
    QList<Row> out;
    for (const auto& d : snap) out.append(Row{d.id(), d.getInt("n")});
    return out;
  }
};

TEST_F(SnapshotListMapperTest, MatchesAFreshMappingAndMapsOnlyWhatChanged) {
  SnapshotListMapper<Row> mapper(mapOne);
  std::mt19937 rng(3);
  constexpr int kDocs = 5000;
  WriteBatch batch = db->batch();
  for (int i = 0; i < kDocs; ++i) batch.set(coll.doc(QString::number(i)), {{"n", static_cast<int>(rng() % 500)}});
  batch.commit();
  const Query q = coll.orderBy("n");
  RecordList<Row> previous = mapper.map(q.get());

  for (int round = 0; round < 300; ++round) {
    const int changes = round % 25 == 0 ? 400 : 1 + static_cast<int>(rng() % 3);
    for (int k = 0; k < changes; ++k) {
      const QString id = QString::number(rng() % (kDocs + kDocs / 10));
      if (rng() % 3 == 0)
        coll.doc(id).remove();
      else
        coll.doc(id).set({{"n", static_cast<int>(rng() % 500)}});
    }
    const QuerySnapshot snap = q.get();
    mapped = 0;
    const RecordList<Row> list = mapper.map(snap);
    ASSERT_TRUE(list == RecordList<Row>(fresh(snap))) << "round " << round;
    EXPECT_LE(mapped, changes) << "round " << round;
    // Chunks stay few, and a small change leaves most of them shared with the last list.
    EXPECT_LE(list.chunks().size(), static_cast<std::size_t>(2 * list.size() / SnapshotListMapper<Row>::kChunk + 4));
    // A chunk lives as long as the list: no room left over from appending.
    for (const auto& c : list.chunks()) ASSERT_EQ(c->capacity(), c->size()) << "round " << round;
    if (changes <= 3) {
      std::size_t shared = 0;
      for (const auto& c : list.chunks())
        shared += std::count(previous.chunks().begin(), previous.chunks().end(), c);
      EXPECT_GE(shared + 3 * changes, list.chunks().size()) << "round " << round;  // a move touches two, a merge a third
    }
    previous = list;
  }
}

// A list kept by changes alone (no snapshot kept) stays equal to a fresh mapping of the query,
// maps only the changed documents, takes a change twice without harm, and remakes only the
// chunks the changes fall in.
TEST_F(SnapshotListMapperTest, AListKeptByChangesMatchesAFreshMapping) {
  SnapshotListMapper<Row> mapper(mapOne);
  const auto isRecordOf = [](const Row& r, const DocumentSnapshot& d) { return r.id == d.id(); };
  // The query's order: n, then the path (here the id).
  const auto before = [](const Row& a, const Row& b) { return a.n != b.n ? a.n < b.n : a.id < b.id; };
  std::mt19937 rng(5);
  constexpr int kDocs = 5000;
  WriteBatch batch = db->batch();
  for (int i = 0; i < kDocs; ++i) batch.set(coll.doc(QString::number(i)), {{"n", static_cast<int>(rng() % 500)}});
  batch.commit();
  const Query q = coll.orderBy("n");
  RecordList<Row> previous = mapper.mapWhole(q.get());
  ASSERT_TRUE(previous == RecordList<Row>(fresh(q.get())));

  for (int round = 0; round < 200; ++round) {
    const int count = round % 25 == 0 ? 300 : 1 + static_cast<int>(rng() % 3);
    QStringList touched;
    for (int k = 0; k < count; ++k) {
      const QString id = QString::number(rng() % (kDocs + kDocs / 10));
      if (rng() % 3 == 0)
        coll.doc(id).remove();
      else
        coll.doc(id).set({{"n", static_cast<int>(rng() % 500)}});
      touched.append(id);
      if (k == 0) touched.append(id);  // heard twice
    }
    QueryChanges changes;
    for (const QString& id : touched) {
      DocumentSnapshot now = coll.doc(id).get();
      const bool in = now.exists();
      changes.push_back({std::move(now), in});
    }
    mapped = 0;
    const RecordList<Row> list = mapper.applyChanges(changes, isRecordOf, before);
    ASSERT_TRUE(list == RecordList<Row>(fresh(q.get()))) << "round " << round;
    EXPECT_LE(mapped, static_cast<int>(touched.size())) << "round " << round;
    EXPECT_LE(list.chunks().size(), static_cast<std::size_t>(2 * list.size() / SnapshotListMapper<Row>::kChunk + 4));
    if (count <= 3) {
      std::size_t shared = 0;
      for (const auto& c : list.chunks()) shared += std::count(previous.chunks().begin(), previous.chunks().end(), c);
      EXPECT_GE(shared + 2 * touched.size(), list.chunks().size()) << "round " << round;
    }
    previous = list;
  }

  // A change that fails to map is left out, the rest of its batch comes in, and it comes back
  // once it maps.
  bool fail = false;
  SnapshotListMapper<Row> throwing([&](const DocumentSnapshot& d) -> Row {
    if (fail && d.id() == "0") throw std::runtime_error("bozuk");
    return mapOne(d);
  });
  (void)throwing.mapWhole(q.get());
  coll.doc("0").set({{"n", 1}});
  coll.doc("new").set({{"n", 2}});
  fail = true;
  EXPECT_THROW((void)throwing.applyChanges(QueryChanges{{coll.doc("0").get(), true}, {coll.doc("new").get(), true}},
                                           isRecordOf, before),
               std::runtime_error);
  const RecordList<Row> without = throwing.applyChanges({}, isRecordOf, before);
  EXPECT_TRUE(std::any_of(without.begin(), without.end(), [](const Row& r) { return r.id == "new"; }));
  EXPECT_FALSE(std::any_of(without.begin(), without.end(), [](const Row& r) { return r.id == "0"; }));
  fail = false;
  EXPECT_TRUE(throwing.applyChanges(QueryChanges{{coll.doc("0").get(), true}}, isRecordOf, before) ==
              RecordList<Row>(fresh(q.get())));
}

TEST_F(SnapshotListMapperTest, AListInItsOwnOrderMatchesASortedFreshMappingAndKeepsItsChunks) {
  // Names in the Turkish alphabet over a query in code-point order: the list equals a fresh
  // mapping sorted stably by name after every change, maps only what changed, and a small
  // change leaves most chunks shared (one list is held, not a sorted copy beside it).
  const QStringList names = {"Çelik", "Cem", "Demir", "İpek", "Işık", "ıslak", "Ömer", "Zeki", "şule", "Şahin", "ali", "Ali", ""};
  std::mt19937 rng(5);
  auto nameOf = [&] { return names[static_cast<int>(rng() % static_cast<unsigned>(names.size()))] + QString::number(rng() % 40); };
  constexpr int kDocs = 6000;
  WriteBatch batch = db->batch();
  for (int i = 0; i < kDocs; ++i) batch.set(coll.doc(QString::number(i)), {{"name", nameOf()}, {"n", i}});
  batch.commit();
  int calls = 0;
  SnapshotListMapper<Row> mapper([&calls](const DocumentSnapshot& d) {
    ++calls;
    return Row{d.id() + u'/' + d.getString("name"), d.getInt("n")};
  });
  mapper.orderBy(nameSortKeyOf(QStringLiteral("name")));
  auto expected = [](const QuerySnapshot& snap) {
    std::vector<std::pair<QString, Row>> rows;
    for (const auto& d : snap) rows.push_back({nameSortKey(d.getString("name")), Row{d.id() + u'/' + d.getString("name"), d.getInt("n")}});
    std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    QList<Row> out;
    for (auto& r : rows) out.append(r.second);
    return RecordList<Row>(out);
  };
  const Query q = coll.orderBy("name");
  RecordList<Row> previous = mapper.map(q.get());
  ASSERT_TRUE(previous == expected(q.get()));
  for (int round = 0; round < 60; ++round) {
    // Now and then most documents change at once (an import): every one is keyed afresh.
    const bool most = round % 20 == 10;
    const int changes = most ? kDocs * 2 / 3 : round % 20 == 0 ? 300 : 1 + static_cast<int>(rng() % 2);
    if (most) {
      WriteBatch big = db->batch();
      for (int k = 0; k < changes; ++k) {
        const QString id = QString::number(rng() % (kDocs + kDocs / 10));
        if (rng() % 8 == 0)
          big.remove(coll.doc(id));
        else
          big.set(coll.doc(id), {{"name", nameOf()}, {"n", static_cast<int>(rng() % 1000)}});
      }
      big.commit();
    }
    for (int k = 0; k < (most ? 0 : changes); ++k) {
      const QString id = QString::number(rng() % (kDocs + kDocs / 10));
      if (rng() % 4 == 0)
        coll.doc(id).remove();
      else if (rng() % 2 == 0 || !coll.doc(id).get().exists())
        coll.doc(id).set({{"name", nameOf()}, {"n", static_cast<int>(rng() % 1000)}});
      else
        coll.doc(id).update({{"n", static_cast<int>(rng() % 1000)}});  // the name stays
    }
    const QuerySnapshot snap = q.get();
    calls = 0;
    const RecordList<Row> list = mapper.map(snap);
    ASSERT_TRUE(list == expected(snap)) << "round " << round;
    EXPECT_LE(calls, changes) << "round " << round;
    if (changes <= 2) {
      std::size_t shared = 0;
      for (const auto& c : list.chunks()) shared += std::count(previous.chunks().begin(), previous.chunks().end(), c);
      // A move rebuilds the chunk it leaves and the one it joins, and each may take in a run.
      EXPECT_GE(shared + 4 * changes, list.chunks().size()) << "round " << round;
    }
    previous = list;
  }
}

TEST_F(SnapshotListMapperTest, AFailedMappingKeepsThePreviousState) {
  coll.doc("a").set({{"n", 1}});
  SnapshotListMapper<Row> mapper([](const DocumentSnapshot& d) {
    if (!d.get("n")->isInteger()) throw std::runtime_error("bad");
    return Row{d.id(), d.getInt("n")};
  });
  EXPECT_EQ(mapper.map(coll.get()).size(), 1);
  coll.doc("b").set({{"n", "x"}});
  EXPECT_THROW(mapper.map(coll.get()), std::runtime_error);
  coll.doc("b").set({{"n", 2}});
  EXPECT_TRUE(mapper.map(coll.get()) == (RecordList<Row>{{"a", 1}, {"b", 2}}));
}

TEST_F(SnapshotListMapperTest, AParallelMapperMapsALargeFirstSnapshotLikeAPlainOneAndFailsAlike) {
  constexpr int kDocs = static_cast<int>(SnapshotListMapper<Row>::kParallelFrom) * 3 / 2;
  WriteBatch batch = db->batch();
  for (int i = 0; i < kDocs; ++i) batch.set(coll.doc(QString::number(i)), {{"n", i % 97}});
  batch.commit();
  db.reset();  // read back from the file: nothing is decoded yet
  db = Database::openEmbedded(dir.path(), std::make_shared<ManualClock>());
  coll = db->collection("items");
  std::atomic<int> calls{0};
  auto mapOne = [&](const DocumentSnapshot& d) {
    ++calls;
    const Value n = d.copyData().value("n");
    if (!n.isInteger()) throw std::runtime_error("bad");
    return Row{d.id(), n.toInteger()};
  };
  const Query q = coll.orderBy("n");
  SnapshotListMapper<Row> parallel(mapOne, /*parallel=*/true);
  const QuerySnapshot snap = q.get();
  EXPECT_TRUE(parallel.map(snap) == RecordList<Row>(fresh(snap)));
  EXPECT_EQ(calls.load(), kDocs);

  // One bad document among them fails the whole mapping; the mapper keeps its state.
  coll.doc("bad").set({{"n", "x"}});
  SnapshotListMapper<Row> failing(mapOne, /*parallel=*/true);
  EXPECT_THROW(failing.map(coll.get()), std::runtime_error);
  coll.doc("bad").remove();
  const QuerySnapshot again = q.get();
  EXPECT_TRUE(failing.map(again) == RecordList<Row>(fresh(again)));
}

// Times named to the mapper are converted before the workers start; they, and a time not
// named, read as the stored timestamp does, across clock changes.
TEST_F(SnapshotListMapperTest, AParallelMapperReadsTimesConvertedAheadAsConvertedInPlace) {
  const zentrova::testing::ScopedLocalZone zone("Europe/Berlin");
  struct Stamped {
    QString id;
    QDateTime at, other;
    bool operator==(const Stamped&) const = default;
  };
  constexpr int kDocs = static_cast<int>(SnapshotListMapper<Stamped>::kParallelFrom) * 3 / 2;
  const std::int64_t from = 1'521'939'600'000'000 - 50LL * 3'600'000'000;  // around the March change of 2018
  auto at = [&](int i) { return Timestamp{from + i * 61'000'123LL}; };
  auto other = [&](int i) { return Timestamp{from - i * 3'599'999'999LL}; };
  WriteBatch batch = db->batch();
  for (int i = 0; i < kDocs; ++i) batch.set(coll.doc(QString::number(i)), {{"n", i}, {"at", at(i)}, {"other", other(i)}});
  batch.commit();
  auto mapOne = [](const DocumentSnapshot& d) {
    const CompactMap m = d.fields();
    return Stamped{d.id(), localDateTime(m.find("at").toTimestamp().micros), localDateTime(m.find("other").toTimestamp().micros)};
  };
  SnapshotListMapper<Stamped> ahead(mapOne, /*parallel=*/true, {QStringLiteral("at")});
  const RecordList<Stamped> list = ahead.map(coll.orderBy("n").get());
  ASSERT_EQ(list.size(), kDocs);
  for (int i = 0; i < kDocs; ++i) {
    const Stamped& s = list.at(i);
    ASSERT_EQ(s.id, QString::number(i));
    for (const auto& [got, want] : {std::pair{s.at, at(i).toDateTime()}, std::pair{s.other, other(i).toDateTime()}}) {
      ASSERT_EQ(got, want) << i;
      ASSERT_EQ(got.time(), want.time()) << i;
      ASSERT_EQ(got.offsetFromUtc(), want.offsetFromUtc()) << i;
    }
  }
}

TEST_F(SnapshotListMapperTest, ChunkFilterReusesUnchangedChunks) {
  WriteBatch batch = db->batch();
  for (int i = 0; i < 3000; ++i) batch.set(coll.doc(QString::number(i)), {{"n", i}});
  batch.commit();
  SnapshotListMapper<Row> mapper(mapOne);
  int tested = 0;
  ChunkFilter<Row> even([&](const Row& r) {
    ++tested;
    return r.n % 2 == 0;
  });
  const Query q = coll.orderBy("n");
  const RecordList<Row> first = even.filter(mapper.map(q.get()));
  EXPECT_EQ(first.size(), 1500);
  EXPECT_EQ(tested, 3000);
  for (const auto& c : first.chunks()) EXPECT_EQ(c->capacity(), c->size()) << "a kept chunk holds no spare room";

  coll.doc("2999").set({{"n", 4000}});
  tested = 0;
  const RecordList<Row> second = even.filter(mapper.map(q.get()));
  EXPECT_EQ(second.size(), 1501);
  EXPECT_EQ(second.last().id, "2999");
  EXPECT_LE(tested, 2 * SnapshotListMapper<Row>::kChunk) << "only the changed chunk is tested again";
  QList<Row> expected;
  for (const auto& r : fresh(q.get()))
    if (r.n % 2 == 0) expected.append(r);
  EXPECT_TRUE(second == RecordList<Row>(expected));
}

}  // namespace
