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

  // A change that fails to map is left out and named, the rest of its batch comes in, and it
  // comes back once it maps; a removal takes its name away.
  bool fail = false;
  SnapshotListMapper<Row> throwing([&](const DocumentSnapshot& d) -> Row {
    if (fail && d.id() == "0") throw std::runtime_error("bozuk");
    return mapOne(d);
  });
  (void)throwing.mapWhole(q.get());
  coll.doc("0").set({{"n", 1}});
  coll.doc("new").set({{"n", 2}});
  fail = true;
  const RecordList<Row> without = throwing.applyChanges(
      QueryChanges{{coll.doc("0").get(), true}, {coll.doc("new").get(), true}}, isRecordOf, before);
  EXPECT_TRUE(std::any_of(without.begin(), without.end(), [](const Row& r) { return r.id == "new"; }));
  EXPECT_FALSE(std::any_of(without.begin(), without.end(), [](const Row& r) { return r.id == "0"; }));
  ASSERT_EQ(without.unreadable().size(), 1);
  EXPECT_EQ(without.unreadable().records()[0].path, "items/0");
  EXPECT_EQ(without.unreadable().records()[0].why, "bozuk");
  EXPECT_EQ(without.unreadable().records()[0].version, coll.doc("0").get().version());
  // Another change keeps the name of the one still unread.
  coll.doc("new").set({{"n", 3}});
  EXPECT_EQ(throwing.applyChanges(QueryChanges{{coll.doc("new").get(), true}}, isRecordOf, before).unreadable(),
            without.unreadable());
  fail = false;
  const RecordList<Row> mended = throwing.applyChanges(QueryChanges{{coll.doc("0").get(), true}}, isRecordOf, before);
  EXPECT_TRUE(mended == RecordList<Row>(fresh(q.get())));
  EXPECT_TRUE(mended.unreadable().isEmpty());
  fail = true;
  coll.doc("0").set({{"n", 4}});
  EXPECT_EQ(throwing.applyChanges(QueryChanges{{coll.doc("0").get(), true}}, isRecordOf, before).unreadable().size(), 1);
  coll.doc("0").remove();
  const RecordList<Row> gone = throwing.applyChanges(QueryChanges{{coll.doc("0").get(), false}}, isRecordOf, before);
  EXPECT_TRUE(gone.unreadable().isEmpty());
  EXPECT_TRUE(gone == RecordList<Row>(fresh(q.get())));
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

// Documents that fail to map (here: "n" stored as a text) are left out of the list and named
// in it, while the rest stay equal to a fresh mapping of the readable ones, through random
// changes that damage, mend and remove documents: in the snapshot's order, in an order of the
// mapper's own, and mapped on several threads.
enum class MapperKind { plain, ordered, parallel };
class UnreadableDocumentsTest : public SnapshotListMapperTest, public ::testing::WithParamInterface<MapperKind> {};

TEST_P(UnreadableDocumentsTest, AreLeftOutAndNamedWhileTheRestStayAFreshMapping) {
  const MapperKind kind = GetParam();
  const bool ordered = kind == MapperKind::ordered;
  const QStringList names = {"Çelik", "Cem", "İpek", "Işık", "Ömer", "şule", "ali", ""};
  std::mt19937 rng(11);
  const int docs = kind == MapperKind::parallel ? static_cast<int>(SnapshotListMapper<Row>::kParallelFrom) + 500 : 3000;
  auto write = [&](WriteBatch& batch, const QString& id) {
    const QString name = names[static_cast<int>(rng() % static_cast<unsigned>(names.size()))];
    if (rng() % 10 == 0)
      batch.set(coll.doc(id), {{"name", name}, {"n", "bozuk"}});
    else
      batch.set(coll.doc(id), {{"name", name}, {"n", static_cast<int>(rng() % 300)}});
  };
  WriteBatch first = db->batch();
  for (int i = 0; i < docs; ++i) write(first, QString::number(i));
  first.commit();
  std::atomic<int> calls{0};
  SnapshotListMapper<Row> mapper(
      [&calls](const DocumentSnapshot& d) {
        ++calls;
        const Value n = d.copyData().value("n");
        if (!n.isInteger()) throw std::runtime_error("'n' alanının türü beklenmedik");
        return Row{d.id(), n.toInteger()};
      },
      kind == MapperKind::parallel);
  if (ordered) mapper.orderBy(nameSortKeyOf(QStringLiteral("name")));
  const Query q = ordered ? coll.orderBy("name") : coll.orderBy("n");
  auto expected = [&](const QuerySnapshot& snap, QStringList& bad) {
    std::vector<std::pair<QString, Row>> rows;
    for (const auto& d : snap) {
      if (!d.get("n")->isInteger()) {
        bad.append(d.path());
        continue;
      }
      rows.push_back({ordered ? nameSortKey(d.getString("name")) : QString(), Row{d.id(), d.getInt("n")}});
    }
    std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    QList<Row> out;
    for (auto& r : rows) out.append(r.second);
    bad.sort();
    return RecordList<Row>(out);
  };
  for (int round = 0; round < 80; ++round) {
    const int changes = round == 0 ? 0 : round % 20 == 0 ? 400 : 1 + static_cast<int>(rng() % 3);
    WriteBatch batch = db->batch();
    for (int k = 0; k < changes; ++k) {
      const QString id = QString::number(rng() % (docs + docs / 10));
      if (rng() % 4 == 0)
        batch.remove(coll.doc(id));
      else
        write(batch, id);
    }
    if (changes) batch.commit();
    const QuerySnapshot snap = q.get();
    QStringList bad;
    const RecordList<Row> want = expected(snap, bad);
    calls = 0;
    const RecordList<Row> list = mapper.map(snap);
    ASSERT_TRUE(list == want.withUnreadable(list.unreadable())) << "round " << round;
    QStringList named;
    for (const UnreadableRecord& r : list.unreadable().records()) {
      named.append(r.path);
      EXPECT_EQ(r.why, "'n' alanının türü beklenmedik");
      EXPECT_EQ(r.version, coll.doc(r.path.section('/', -1)).get().version());
    }
    ASSERT_EQ(named, bad) << "round " << round;
    ASSERT_FALSE(bad.isEmpty());
    // What did not change is not mapped again; the unreadable ones are tried again each time.
    if (round > 0) {
      EXPECT_LE(calls.load(), changes + bad.size()) << "round " << round;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, UnreadableDocumentsTest,
                         ::testing::Values(MapperKind::plain, MapperKind::ordered, MapperKind::parallel));

TEST_F(SnapshotListMapperTest, AParallelMapperMapsALargeFirstSnapshotLikeAPlainOneAndLeavesOutAlike) {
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

  // One bad document among them is left out and named; the others are all there.
  coll.doc("bad").set({{"n", "x"}});
  coll.doc("0").set({{"n", 0}});  // changed: mapped again beside the bad one
  SnapshotListMapper<Row> failing(mapOne, /*parallel=*/true);
  const RecordList<Row> some = failing.map(q.get());
  EXPECT_EQ(some.size(), kDocs);
  ASSERT_EQ(some.unreadable().size(), 1);
  EXPECT_EQ(some.unreadable().records()[0].path, "items/bad");
  coll.doc("bad").remove();
  const QuerySnapshot again = q.get();
  const RecordList<Row> all = failing.map(again);
  EXPECT_TRUE(all == RecordList<Row>(fresh(again)));
  EXPECT_TRUE(all.unreadable().isEmpty());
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
