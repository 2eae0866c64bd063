// Value order, equality and the way values come back from the file.
#include <algorithm>
#include <cmath>
#include <limits>

#include "docstore_fixture.h"

namespace zentrova::docstore::testing {
namespace {

// NaN sorts below every other number, including negative infinity. Positive infinity sorts above
// every finite value.
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// Every value below sorts strictly after the one before it.
std::vector<Value> ascendingValues() {
  // A value's index in this list is its rank, and the range-filter cases below refer to values by
  // that rank. The expected cross-type order is null, booleans, numbers (ints and doubles compared
  // by value), timestamps, strings, bytes, arrays, then maps. The list holds 34 values, ranks 0 to
  // 33.
  return {
      Value(),
      Value(false),
      Value(true),
      Value(kNaN),  // NaN first among numbers
      Value(-kInf),
      Value(-5),
      Value(-4.5),
      Value(1),
      Value(1.5),
      Value(2),
      Value(9007199254740992.0),              // 2^53 as a double …
      Value(std::int64_t{9007199254740993}),  // … below 2^53 + 1, which no double holds
      Value(kInf),
      Value(Timestamp{-1}),
      Value(Timestamp{5}),
      Value(""),
      Value("B"),  // bytes, not locale: upper case first …
      Value("a"),
      Value("z"),
      Value("ş"),                                    // … and Turkish letters after z
      Value(QString::fromUtf8("\xEE\x80\x80")),      // U+E000
      Value(QString::fromUtf8("\xEF\xBF\xBF")),      // U+FFFF
      Value(QString::fromUtf8("\xF0\x9F\x98\x80")),  // U+1F600: above U+FFFF, so after U+E000..U+FFFF
      Value(QByteArray::fromHex("00")),
      Value(QByteArray::fromHex("7f")),
      Value(QByteArray::fromHex("80ff")),  // unsigned bytes
      Value(ArrayValue{}),
      Value(ArrayValue{1}),
      Value(ArrayValue{1, "a"}),
      Value(ArrayValue{2}),
      Value(MapValue{}),
      Value(MapValue{{"a", 1}}),
      Value(MapValue{{"a", 2}}),
      Value(MapValue{{"b", 0}}),
  };
}

// Ids are a permutation of the ranks, so id order says nothing about value order.
QString idForRank(std::size_t rank, std::size_t n) {
  // Multiplying by 13 modulo n scatters ranks over ids, and the two-digit zero padding keeps id
  // text order equal to numeric order. With n = 34: rank 1 gives k13, rank 2 gives k26, and rank 3
  // gives 39 % 34, which is k05. This is a permutation only while n shares no factor with 13.
  return QStringLiteral("k%1").arg((rank * 13) % n, 2, 10, QLatin1Char('0'));
}

class ValueOrderTest : public StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    const auto values = ascendingValues();
    auto batch = db->batch();
    for (std::size_t i = 0; i < values.size(); ++i) {
      // expected is filled in rank order, so it lists the ids in ascending value order.
      batch.set(db->collection("vals").doc(idForRank(i, values.size())), MapValue{{"v", values[i]}});
      expected.push_back(idForRank(i, values.size()).toStdString());
    }
    // nofield has no v. It appears in neither the orderBy results nor any where on v, not even ==
    // null, so a missing field is excluded rather than sorted as null.
    batch.set(db->collection("vals").doc("nofield"), MapValue{{"other", 1}});
    batch.commit();
  }
  std::vector<std::string> expected;
};

TEST_P(ValueOrderTest, OrderByFollowsTheCrossTypeOrderInBothDirectionsAndAfterReopen) {
  // Pass 0 queries before reopen and pass 1 after. The descending query must be the exact reverse,
  // which holds only because no two values tie.
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass == 0 ? "from the cache" : "from the file");
    EXPECT_EQ(idsOf(db->collection("vals").orderBy("v").get()), expected);
    auto reversed = expected;
    std::reverse(reversed.begin(), reversed.end());
    EXPECT_EQ(idsOf(db->collection("vals").orderBy("v", true).get()), reversed);
    reopen();
  }
}

TEST_P(ValueOrderTest, RangeFiltersMatchOnlyTheirOwnTypeClass) {
  const std::size_t n = ascendingValues().size();
  // ranks maps rank numbers to ids and sorts them. The query result is sorted too, so only
  // membership is compared, not order.
  auto ranks = [&](std::initializer_list<std::size_t> rs) {
    std::vector<std::string> ids;
    for (auto r : rs) ids.push_back(idForRank(r, n).toStdString());
    std::sort(ids.begin(), ids.end());
    return ids;
  };
  struct Case {
    const char* name;
    FilterOp op;
    Value value;
    std::vector<std::string> ids;
  };
  // A range filter stays inside its operand's type class. For example, > 1 returns the numbers
  // above 1 but no timestamps or strings, even though those sort later. Ints and doubles compare
  // by value: >= 1.0 includes int 1, and int 2^53 equals the double 2^53 (rank 10) while int 2^53
  // + 1 (rank 11) sorts above it. NaN is excluded from > -5 but matches == NaN.
  const Case cases[] = {
      {"> int 1: doubles and ints above, nothing else", FilterOp::Greater, Value(1), ranks({8, 9, 10, 11, 12})},
      {">= double 1.0 includes int 1", FilterOp::GreaterOrEqual, Value(1.0), ranks({7, 8, 9, 10, 11, 12})},
      {"> -5", FilterOp::Greater, Value(-5), ranks({6, 7, 8, 9, 10, 11, 12})},
      {">= 2^53 as int: the equal double and above", FilterOp::GreaterOrEqual, Value(std::int64_t{9007199254740992}),
       ranks({10, 11, 12})},
      {"> false", FilterOp::Greater, Value(false), ranks({2})},
      {"< \"a\"", FilterOp::Less, Value("a"), ranks({15, 16})},
      {"> U+FFFF: only the character above it", FilterOp::Greater, Value(QString::fromUtf8("\xEF\xBF\xBF")),
       ranks({22})},
      {">= timestamp 0", FilterOp::GreaterOrEqual, Value(Timestamp{0}), ranks({14})},
      {"> bytes 7f", FilterOp::Greater, Value(QByteArray::fromHex("7f")), ranks({25})},
      {"< [2]", FilterOp::Less, Value(ArrayValue{2}), ranks({26, 27, 28})},
      {"> {a: 1}", FilterOp::Greater, Value(MapValue{{"a", 1}}), ranks({32, 33})},
      {"== NaN matches NaN only", FilterOp::Equal, Value(kNaN), ranks({3})},
      {"== 2^53 as int matches the double", FilterOp::Equal, Value(std::int64_t{9007199254740992}), ranks({10})},
      {"== null", FilterOp::Equal, Value(), ranks({0})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto got = idsOf(db->collection("vals").where("v", c.op, c.value).get());
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, c.ids);
  }
}

// Without orderBy, results are ordered by id compared as UTF-8 bytes. "B" comes before "a", and
// "a" before "a0". The emoji sorts after U+E000 even though its first UTF-16 unit is a surrogate
// below U+E000. limit(3) takes the first three ids of that order.
TEST_P(StoreTest, DefaultOrderIsByDocumentIdInUtf8ByteOrder) {
  const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80"), privateUse = QString::fromUtf8("\xEE\x80\x80");
  for (const QString& id : {QStringLiteral("b"), emoji, QStringLiteral("a0"), privateUse, QStringLiteral("ş"),
                            QStringLiteral("B"), QStringLiteral("a")})
    db->collection("ids").doc(id).set(MapValue{{"x", 1}});
  const std::vector<std::string> expected = {"B", "a", "a0", "b", "ş", privateUse.toStdString(), emoji.toStdString()};
  EXPECT_EQ(idsOf(db->collection("ids").get()), expected);
  EXPECT_EQ(idsOf(db->collection("ids").limit(3).get()),
            std::vector<std::string>(expected.begin(), expected.begin() + 3));
  reopen();
  EXPECT_EQ(idsOf(db->collection("ids").get()), expected);
}

TEST_P(StoreTest, EveryTypeComesBackFromTheFileAsWritten) {
  // Each field covers a representation edge case. These include an int and a double of equal
  // value, negative zero, the int64 limits and NaN. There is also a pre-epoch timestamp that is
  // not a whole second, an empty string, bytes containing zero, and ints and doubles nested inside
  // arrays and maps.
  const MapValue data{
      {"int", 1},
      {"double", 1.0},
      {"negZero", -0.0},
      {"max", std::numeric_limits<std::int64_t>::max()},
      {"min", std::numeric_limits<std::int64_t>::min()},
      {"big", 1e300},
      {"nan", kNaN},
      {"null", Value()},
      {"bool", true},
      {"ts", Timestamp{kStartMicros}},
      {"before1970", Timestamp{-1'500'001}},
      {"text", "Çağrı ₺ \xF0\x9F\x98\x80"},
      {"empty", ""},
      {"bytes", QByteArray::fromHex("00ff10")},
      {"list", ArrayValue{1, 1.0, "1", ArrayValue{}, MapValue{{"k", 2.5}}}},
      {"map", MapValue{{"inner", MapValue{{"n", 3}, {"d", 3.0}}}, {"e", MapValue{}}}},
  };
  db->doc("t/1").set(data);
  // dump is taken before reopen and compared after it, so any loss or retyping through the file
  // shows up as a text difference. The checks after that pin the stored type, the sign of zero and
  // NaN directly.
  const std::string written = dump(db->doc("t/1").get());
  reopen();
  const DocumentSnapshot back = db->doc("t/1").get();
  EXPECT_EQ(dump(back), written);
  EXPECT_TRUE(back.get("int")->isInteger());
  EXPECT_TRUE(back.get("double")->isDouble());
  EXPECT_TRUE(back.get("map.inner.n")->isInteger());
  EXPECT_TRUE(back.get("map.inner.d")->isDouble());
  EXPECT_TRUE(back.getArray("list")[1].isDouble());
  EXPECT_TRUE(std::signbit(back.getDouble("negZero")));
  EXPECT_TRUE(std::isnan(back.getDouble("nan")));
  EXPECT_EQ(back.getInt("min"), std::numeric_limits<std::int64_t>::min());
  EXPECT_EQ(back.getTimestamp("ts")->micros, kStartMicros);
  EXPECT_EQ(back.getTimestamp("before1970")->micros, -1'500'001);
  EXPECT_EQ(back.value("bytes").toBytes(), QByteArray::fromHex("00ff10"));
  // Queries see int and double as one number class.
  EXPECT_EQ(db->collection("t").whereEqualTo("int", 1.0).get().size(), 1u);
  EXPECT_EQ(db->collection("t").whereEqualTo("double", 1).get().size(), 1u);
}

ZENTROVA_ON_BOTH_BACKENDS(ValueOrderTest);

}  // namespace
}  // namespace zentrova::docstore::testing

// Maps of one shape share their list of field names; changing one map must never reach the
// others that share it.
TEST(MapValueKeysTest, SharedFieldNamesAreCopiedBeforeAChange) {
  using zentrova::docstore::MapValue;
  MapValue a{{"amount", 10.0}, {"type", "debt"}};
  a.shareKeys();
  MapValue b{{"amount", 20.0}, {"type", "payment"}};
  b.shareKeys();
  // c is copied from b after b shared its keys, so all three maps start on shared field-name
  // lists. Each edit that follows must copy the shared list first: adding a field to c, removing
  // one from b, and changing a value in a.
  MapValue c = b;

  c.set("note", "yeni");
  b.remove("type");
  a.set("amount", 11.0);

  EXPECT_EQ(a.size(), 2u);
  EXPECT_TRUE(a.contains("type"));
  EXPECT_FALSE(a.contains("note"));
  EXPECT_EQ(a.value("amount").toDouble(), 11.0);
  EXPECT_EQ(b.size(), 1u);
  EXPECT_FALSE(b.contains("type"));
  EXPECT_EQ(c.size(), 3u);
  EXPECT_EQ(c.value("type").toString(), "payment");
  EXPECT_EQ(c.value("note").toString(), "yeni");
  std::vector<QString> keys;
  // Iteration runs in key order. "note" sorts between the two shared keys, so c's copy must insert
  // it in sorted position rather than append it.
  for (const auto& [k, v] : c) keys.push_back(k);
  EXPECT_EQ(keys, (std::vector<QString>{"amount", "note", "type"})) << "still sorted";
}
