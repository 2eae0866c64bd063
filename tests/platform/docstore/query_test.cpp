// Filters, orders, limits and collection-group queries.
#include <algorithm>
#include <functional>

#include "docstore_fixture.h"

namespace zentrova::docstore::testing {
namespace {

class QueryTest : public StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    // The seed mixes kinds for n: int on a, double on b, string on c, missing on d, explicit null
    // on e, int on f; tags is an array, a plain string, an empty array or an array holding an
    // array, and m is a map except on f, where it is the number 5.
    auto items = db->collection("items");
    items.doc("a").set(MapValue{{"n", 1}, {"s", "x"}, {"tags", ArrayValue{"red", "blue"}}, {"m", MapValue{{"k", 1}}}});
    items.doc("b").set(MapValue{{"n", 2.5}, {"s", "y"}, {"tags", ArrayValue{"blue", 1}}, {"m", MapValue{{"k", 2}}}});
    items.doc("c").set(MapValue{{"n", "3"}, {"s", "z"}, {"tags", "blue"}});
    items.doc("d").set(MapValue{{"s", "x"}});  // no n, no tags
    items.doc("e").set(MapValue{{"n", Value()}, {"tags", ArrayValue{}}});
    items.doc("f").set(MapValue{{"n", 3}, {"tags", ArrayValue{ArrayValue{"blue"}}}, {"m", 5}});
    // other/z would match several item filters, so it shows whether a query reaches outside items.
    db->collection("other").doc("z").set(MapValue{{"n", 1}, {"s", "x"}});
  }

  std::vector<std::string> matching(const Query& q) { return idsOf(q.get()); }
};

TEST_P(QueryTest, FiltersNeverMatchMissingFields) {
  auto items = db->collection("items");
  struct Case {
    const char* name;
    Query query;
    std::vector<std::string> ids;
  };
  // Numbers compare only with numbers: n < 3 keeps a (1) and b (2.5) but not f (3), c (the string
  // "3") or e (null); != keeps c and e but never d, whose n is missing; array-contains "blue"
  // skips c, whose tags is a plain string, and f, whose array holds only an array; m.k skips f
  // because m there is a number.
  const Case cases[] = {
      {"== int matches int", items.whereEqualTo("n", 1), {"a"}},
      {"== double 1.0 matches int 1", items.whereEqualTo("n", 1.0), {"a"}},
      {"== null matches only an explicit null", items.whereEqualTo("n", Value()), {"e"}},
      {"!= skips the missing field", items.where("n", FilterOp::NotEqual, 1), {"b", "c", "e", "f"}},
      {"!= null", items.where("n", FilterOp::NotEqual, Value()), {"a", "b", "c", "f"}},
      {"!= across types", items.where("n", FilterOp::NotEqual, "3"), {"a", "b", "e", "f"}},
      {"< number skips strings and null", items.where("n", FilterOp::Less, 3), {"a", "b"}},
      {"<= number", items.where("n", FilterOp::LessOrEqual, 3), {"a", "b", "f"}},
      {"> number", items.where("n", FilterOp::Greater, 1), {"b", "f"}},
      {">= string matches strings only", items.where("n", FilterOp::GreaterOrEqual, ""), {"c"}},
      {"array-contains", items.where("tags", FilterOp::ArrayContains, "blue"), {"a", "b"}},
      {"array-contains an int", items.where("tags", FilterOp::ArrayContains, 1.0), {"b"}},
      {"array-contains an array", items.where("tags", FilterOp::ArrayContains, ArrayValue{"blue"}), {"f"}},
      {"array-contains nothing", items.where("tags", FilterOp::ArrayContains, "green"), {}},
      {"in", items.where("n", FilterOp::In, ArrayValue{1, "3", 99}), {"a", "c"}},
      {"in with null", items.where("n", FilterOp::In, ArrayValue{Value()}), {"e"}},
      {"nested field ==", items.whereEqualTo("m.k", 2), {"b"}},
      {"nested field through a non-map", items.where("m.k", FilterOp::NotEqual, 0), {"a", "b"}},
      {"two filters", items.where("s", FilterOp::Equal, "x").where("n", FilterOp::NotEqual, 0), {"a"}},
      {"orderBy drops docs without the field", items.orderBy("tags").where("s", FilterOp::Equal, "x"), {"a"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto got = matching(c.query);
    // Sorted before comparing, because these cases check which documents match, not their order.
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, c.ids);
  }
}

TEST_P(QueryTest, MalformedQueriesAreRejected) {
  auto items = db->collection("items");
  // Each of these is rejected while the query is built, before any get: an empty or non-array
  // in-list, a server-timestamp sentinel as a filter value, a negative limit, and empty field
  // paths.
  EXPECT_EQ(errorCode([&] { (void)items.where("n", FilterOp::In, ArrayValue{}); }), "invalid-argument");
  EXPECT_EQ(errorCode([&] { (void)items.where("n", FilterOp::In, 1); }), "invalid-argument");
  EXPECT_EQ(errorCode([&] { (void)items.where("n", FilterOp::Equal, FieldValue::serverTimestamp()); }),
            "invalid-argument");
  EXPECT_EQ(errorCode([&] { (void)items.limit(-2); }), "invalid-argument");
  EXPECT_EQ(errorCode([&] { (void)items.where("a..b", FilterOp::Equal, 1); }), "invalid-argument");
  EXPECT_EQ(errorCode([&] { (void)items.orderBy(""); }), "invalid-argument");
}

TEST_P(StoreTest, SeveralOrdersAndLimits) {
  auto seed = db->collection("people");
  seed.doc("p1").set(MapValue{{"city", "B"}, {"age", 30}});
  seed.doc("p2").set(MapValue{{"city", "A"}, {"age", 30.0}});
  seed.doc("p3").set(MapValue{{"city", "B"}, {"age", 25}});
  seed.doc("p4").set(MapValue{{"city", "A"}, {"age", 40}});
  seed.doc("p5").set(MapValue{{"city", "B"}, {"age", 30}});
  seed.doc("p6").set(MapValue{{"city", "A"}});  // no age: never in an order by age
  struct Case {
    const char* name;
    std::function<Query(const CollectionReference&)> query;
    std::vector<std::string> ids;
  };
  using C = const CollectionReference&;
  // Worked ties: ages 30 and 30.0 compare equal, so for age desc, limit 3 the three 30s follow p4
  // by id descending, p5, p2, p1, and the limit keeps p4, p5, p2; p6 has no age and is left out of
  // every age order.
  const Case cases[] = {
      {"default: id order", [](C p) { return p; }, {"p1", "p2", "p3", "p4", "p5", "p6"}},
      {"city asc", [](C p) { return p.orderBy("city"); }, {"p2", "p4", "p6", "p1", "p3", "p5"}},
      // Ties go by document id in the direction of the last order.
      {"city desc", [](C p) { return p.orderBy("city", true); }, {"p5", "p3", "p1", "p6", "p4", "p2"}},
      {"city asc, age desc",
       [](C p) { return p.orderBy("city").orderBy("age", true); },
       {"p4", "p2", "p5", "p1", "p3"}},
      {"age asc, city desc",
       [](C p) { return p.orderBy("age").orderBy("city", true); },
       {"p3", "p5", "p1", "p2", "p4"}},
      {"age desc, limit 3", [](C p) { return p.orderBy("age", true).limit(3); }, {"p4", "p5", "p2"}},
      {"limit larger than the result", [](C p) { return p.orderBy("age").limit(10); }, {"p3", "p1", "p2", "p5", "p4"}},
      {"limit 0", [](C p) { return p.limit(0); }, {}},
      {"filter, order, limit",
       [](C p) { return p.where("age", FilterOp::GreaterOrEqual, 30).orderBy("city", true).limit(2); },
       {"p5", "p1"}},
  };
  // The second pass repeats every case after reopen, so the orders must come out the same from a
  // freshly opened store.
  for (int pass = 0; pass < 2; ++pass) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (pass ? " (after reopen)" : ""));
      EXPECT_EQ(idsOf(c.query(db->collection("people")).get()), c.ids);
    }
    reopen();
  }
}

class CollectionGroupTest : public StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    // Documents are written out of path order, yet the group results below come back sorted by
    // full path.
    write("shops/s2/items/y", 2);
    write("items/z", 3);  // a root collection with the same id belongs to the group
    write("shops/s1/items/x", 1);
    // A group member may sit under another member of the same group.
    write("shops/s1/items/x/items/deep", 4);
    write("shops/s1/other/w", 5);
    write("shops/s1/itemsX/v", 6);
    write("shops/items/w/a", 7);  // "items" as a document id is not the group
  }
  void write(const QString& path, int n) { db->doc(path).set(MapValue{{"n", n}}); }

  const std::vector<std::string> all = {"items/z", "shops/s1/items/x", "shops/s1/items/x/items/deep",
                                        "shops/s2/items/y"};
};

TEST_P(CollectionGroupTest, SpansEveryParentAndNothingElse) {
  EXPECT_EQ(pathsOf(db->collectionGroup("items").get()), all);
  // n >= 2 keeps y (2), z (3) and deep (4), and descending order lists them as 4, 3, 2.
  EXPECT_EQ(pathsOf(db->collectionGroup("items").where("n", FilterOp::GreaterOrEqual, 2).orderBy("n", true).get()),
            (std::vector<std::string>{"shops/s1/items/x/items/deep", "items/z", "shops/s2/items/y"}));
  const auto docs = db->collectionGroup("items").get();
  // In path order the second result is shops/s1/items/x, whose id is its last segment.
  EXPECT_EQ(docs[1].id(), "x");
  EXPECT_EQ(docs[1].getInt("n"), 1);
}

TEST_P(CollectionGroupTest, ReadsEveryParentFromTheFileWhateverWasReadBefore) {
  struct Case {
    const char* name;
    std::function<void(Database&)> before;
  };
  const Case cases[] = {
      {"nothing read", [](Database&) {}},
      {"one document read", [](Database& d) { (void)d.doc("shops/s1/items/x").get(); }},
      {"a missing document read", [](Database& d) { (void)d.doc("shops/s3/items/q").get(); }},
      {"one collection queried", [](Database& d) { (void)d.collection("shops/s2/items").get(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from a freshly opened store, then reads something that may load only part
    // of it, and the group query must still see every parent.
    reopen();
    c.before(*db);
    EXPECT_EQ(pathsOf(db->collectionGroup("items").get()), all);
    // A new parent after the group was loaded.
    write("shops/s3/items/q", 9);
    EXPECT_EQ(db->collectionGroup("items").get().size(), all.size() + 1);
    EXPECT_EQ(db->collection("shops/s3/items").get().size(), 1u);
    // Removing q brings the store back to the four fixture documents for the next case.
    db->doc("shops/s3/items/q").remove();
  }
}

// Tens of thousands of candidates filter on several threads: the same rows in the same order
// as the one-thread way a limit takes, ties included, also when one key is of another kind.
TEST_F(EmbeddedStoreTest, ALargeQueryFiltersOnSeveralThreadsInTheSameOrder) {
  constexpr int kDocs = 20000;
  // Spreads documents over 50 parents, g/p0 to g/p49, each with its own big collection; uid is b
  // when i is a multiple of 3 and a otherwise.
  auto write = [&](int from, int to, const std::function<Value(int)>& key) {
    WriteBatch batch = db->batch();
    for (int i = from; i < to; ++i) {
      batch.set(db->doc(QStringLiteral("g/p%1/big/d%2").arg(i % 50).arg(i)),
                MapValue{{"uid", i % 3 ? "a" : "b"}, {"n", key(i)}});
      // Commits every 1000 writes and starts a new batch, so no batch holds more than 1000.
      if (batch.size() >= 1000) {
        batch.commit();
        batch = db->batch();
      }
    }
    batch.commit();
  };
  write(0, kDocs, [](int i) { return Value(i % 5000); });  // every key four times
  auto check = [&](std::size_t expected) {
    const auto all = pathsOf(db->collectionGroup("big").whereEqualTo("uid", "a").orderBy("n", true).get());
    EXPECT_EQ(all.size(), expected);
    // A limit of 40000 exceeds every result, so it changes nothing but the way the query runs;
    // both lists must match in order, including the four-way ties on each key.
    EXPECT_EQ(all, pathsOf(db->collectionGroup("big").whereEqualTo("uid", "a").orderBy("n", true).limit(kDocs * 2).get()));
  };
  // Multiples of 3 below 20000 number (20000 + 2) / 3 = 6667 and carry uid b, which leaves 13333
  // matches.
  const std::size_t matching = kDocs - (kDocs + 2) / 3;
  check(matching);
  reopen();
  check(matching);
  const auto first = db->collectionGroup("big").whereEqualTo("uid", "a").orderBy("n", true).get();
  ASSERT_FALSE(first.empty());
  // 4999 is the largest key, and 4999 leaves remainder 1 when divided by 3, so its documents have
  // uid a and come first in descending order.
  EXPECT_EQ(first[0].getInt("n"), 4999);
  // A text among the numbers sorts after them, the general way.
  write(kDocs, kDocs + 1, [](int) { return Value("x"); });
  check(matching + 1);
  EXPECT_EQ(db->collectionGroup("big").whereEqualTo("uid", "a").orderBy("n", true).get()[0].getString("n"), "x");
}

ZENTROVA_ON_BOTH_BACKENDS(QueryTest);
ZENTROVA_ON_BOTH_BACKENDS(CollectionGroupTest);

}  // namespace
}  // namespace zentrova::docstore::testing
