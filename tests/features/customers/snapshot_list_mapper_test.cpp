#include <gtest/gtest.h>

#include <random>

#include "features/customers/data/snapshot_list_mapper.h"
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

TEST(SnapshotListMapper, MatchesAFreshMappingAndMapsOnlyWhatChanged) {
  zentrova::testing::TempDir dir;
  auto db = Database::openEmbedded(dir.path(), std::make_shared<ManualClock>());
  auto coll = db->collection("items");
  int mapped = 0;
  auto mapOne = [&](const DocumentSnapshot& d) {
    ++mapped;
    return Row{d.id(), d.getInt("n")};
  };
  SnapshotListMapper<Row> mapper(mapOne);
  std::mt19937 rng(3);
  for (int i = 0; i < 200; ++i) coll.doc(QString::number(i)).set({{"n", static_cast<int>(rng() % 50)}});
  const Query q = coll.orderBy("n");
  mapper.map(q.get());

  for (int round = 0; round < 300; ++round) {
    const int changes = round % 10 == 0 ? 40 : 1 + static_cast<int>(rng() % 3);
    for (int k = 0; k < changes; ++k) {
      const QString id = QString::number(rng() % 260);
      switch (rng() % 3) {
        case 0: coll.doc(id).remove(); break;
        default: coll.doc(id).set({{"n", static_cast<int>(rng() % 50)}}); break;
      }
    }
    const QuerySnapshot snap = q.get();
    mapped = 0;
    const QList<Row> incremental = mapper.map(snap);
    const int mappedIncrementally = mapped;
    QList<Row> fresh;
    for (const auto& d : snap) fresh.append(mapOne(d));
    ASSERT_EQ(incremental, fresh) << "round " << round;
    EXPECT_LE(mappedIncrementally, changes) << "round " << round;
  }
}

TEST(SnapshotListMapper, AFailedMappingKeepsThePreviousState) {
  zentrova::testing::TempDir dir;
  auto db = Database::openEmbedded(dir.path(), std::make_shared<ManualClock>());
  auto coll = db->collection("items");
  coll.doc("a").set({{"n", 1}});
  SnapshotListMapper<Row> mapper([](const DocumentSnapshot& d) {
    if (!d.get("n")->isInteger()) throw std::runtime_error("bad");
    return Row{d.id(), d.getInt("n")};
  });
  EXPECT_EQ(mapper.map(coll.get()).size(), 1);
  coll.doc("b").set({{"n", "x"}});
  EXPECT_THROW(mapper.map(coll.get()), std::runtime_error);
  coll.doc("b").set({{"n", 2}});
  EXPECT_EQ(mapper.map(coll.get()), (QList<Row>{{"a", 1}, {"b", 2}}));
}

}  // namespace
