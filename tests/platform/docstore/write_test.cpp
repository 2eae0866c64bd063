// set, merge, update, delete, add and the write-only sentinels.
#include <QRegularExpression>
#include <functional>

#include "docstore_fixture.h"

namespace zentrova::docstore::testing {
namespace {

// kBase gives the cases every shape they touch: a scalar int, a bool, a map with a nested map, and
// a string that some cases replace with a map or an array.
const MapValue kBase{{"a", 1},
                     {"keep", true},
                     {"m", MapValue{{"x", 1}, {"y", 1}, {"deep", MapValue{{"p", 1}, {"q", 1}}}}},
                     {"s", "text"}};

struct WriteCase {
  const char* name;
  std::function<void(const DocumentReference&)> write;
  // "<missing>" is the dump of a document that does not exist.
  std::string expected;  // dump() of the document afterwards
};

class WriteTest : public StoreTest {
 protected:
  // Runs each case on a fresh copy of kBase and checks the result in memory and in the file.
  void runCases(const std::vector<WriteCase>& cases) {
    // Each document is kept with a pointer to its case, so all of them can be reread after a
    // single reopen. The pointers stay valid because cases outlives this call.
    std::vector<std::pair<DocumentReference, const WriteCase*>> written;
    int i = 0;
    for (const auto& c : cases) {
      SCOPED_TRACE(c.name);
      // Each case writes its own document under w with ids 0, 1, 2 and so on, so no case sees
      // another's writes.
      auto ref = db->collection("w").doc(QString::number(i++));
      ref.set(kBase);
      c.write(ref);
      EXPECT_EQ(dump(ref.get()), c.expected);
      written.emplace_back(ref, &c);
    }
    reopen();
    for (const auto& [ref, c] : written) {
      SCOPED_TRACE(std::string(c->name) + " (after reopen)");
      EXPECT_EQ(dump(db->doc(ref.path()).get()), c->expected);
    }
  }
};

TEST_P(WriteTest, SetMergeUpdateAndDelete) {
  runCases({
      {"set replaces the whole document",
       [](const DocumentReference& r) {
         // A plain set drops every kBase field, including the siblings of m, and the new m is not
         // merged with the old one.
         r.set(MapValue{{"m", MapValue{{"y", 2}}}});
       },
       "{m: {y: 2}}"},
      {"merge deep-merges nested maps",
       [](const DocumentReference& r) {
         // A merge recurses into maps. m keeps x and deep.p, and takes y, z and deep.q from the
         // write. Top-level a, keep and s survive, and b is added.
         r.set(MapValue{{"m", MapValue{{"y", 2}, {"z", 3}, {"deep", MapValue{{"q", 2}}}}}, {"b", 2}},
               SetOptions::Merge());
       },
       "{a: 1, b: 2, keep: true, m: {deep: {p: 1, q: 2}, x: 1, y: 2, z: 3}, s: \"text\"}"},
      {"merge replaces a non-map with a map and an empty map replaces",
       [](const DocumentReference& r) {
         // A merge recurses only when both sides are maps. s is a string, so the map replaces it.
         // The empty deep replaces the old deep instead of merging as a no-op.
         r.set(MapValue{{"s", MapValue{{"t", 1}}}, {"m", MapValue{{"deep", MapValue{}}}}}, SetOptions::Merge());
       },
       "{a: 1, keep: true, m: {deep: {}, x: 1, y: 1}, s: {t: 1}}"},
      {"update with dotted paths creates intermediate maps",
       [](const DocumentReference& r) {
         // Dotted keys address nested fields. Missing parents (n and n.o) are created, and the
         // non-map parent s is replaced by a map. Writing 1.0 over int 1 turns a into a double,
         // which dump shows as 1.0.
         r.update(MapValue{{"m.deep.q", 5}, {"n.o.p", "new"}, {"a", 1.0}, {"s.t", 1}});
       },
       "{a: 1.0, keep: true, m: {deep: {p: 1, q: 5}, x: 1, y: 1}, n: {o: {p: \"new\"}}, s: {t: 1}}"},
      {"update with a map value replaces that map",
       [](const DocumentReference& r) {
         // An update whose value is a map replaces that whole field, unlike a merge set.
         r.update(MapValue{{"m", MapValue{{"z", 1}}}});
       },
       "{a: 1, keep: true, m: {z: 1}, s: \"text\"}"},
      {"delete", [](const DocumentReference& r) { r.remove(); }, "<missing>"},
      {"delete then merge recreates",
       [](const DocumentReference& r) {
         // A merge onto a removed document recreates it with only the merged fields and none of
         // kBase.
         r.remove();
         r.set(MapValue{{"m", MapValue{{"x", 2}}}}, SetOptions::Merge());
       },
       "{m: {x: 2}}"},
  });
}

TEST_P(WriteTest, Sentinels) {
  // The test clock is fixed before any write. now is how dump renders that time, and it is spliced
  // into the expected strings.
  clock->setMicros(kStartMicros + 42);
  const std::string now = dump(Value(Timestamp{kStartMicros + 42}));
  std::vector<WriteCase> cases({
      {"server timestamp in set, nested too",
       [](const DocumentReference& r) {
         // serverTimestamp is resolved at every nesting level inside maps.
         r.set(MapValue{{"t", FieldValue::serverTimestamp()}, {"m", MapValue{{"t", FieldValue::serverTimestamp()}}}});
       },
       "{m: {t: " + now + "}, t: " + now + "}"},
      {"server timestamp in update",
       [](const DocumentReference& r) {
         // A sentinel under a dotted key is added next to deep's existing fields without replacing
         // the map.
         r.update(MapValue{{"m.deep.t", FieldValue::serverTimestamp()}});
       },
       "{a: 1, keep: true, m: {deep: {p: 1, q: 1, t: " + now + "}, x: 1, y: 1}, s: \"text\"}"},
      {"delete field in update, dotted and missing",
       [](const DocumentReference& r) {
         // deleteField removes both a top-level field and a dotted nested one. A delete of a field
         // that does not exist is ignored without error.
         r.update(MapValue{{"a", FieldValue::deleteField()},
                           {"m.deep.p", FieldValue::deleteField()},
                           {"nothing", FieldValue::deleteField()}});
       },
       "{keep: true, m: {deep: {q: 1}, x: 1, y: 1}, s: \"text\"}"},
      {"delete field in merge, nested",
       [](const DocumentReference& r) {
         // Inside a merge, a nested deleteField removes only that key and leaves the rest of m.
         r.set(MapValue{{"keep", FieldValue::deleteField()}, {"m", MapValue{{"x", FieldValue::deleteField()}}}},
               SetOptions::Merge());
       },
       "{a: 1, m: {deep: {p: 1, q: 1}, y: 1}, s: \"text\"}"},
      {"array union dedupes and creates",
       [](const DocumentReference& r) {
         // The first union creates the missing array. The second adds only elements not already
         // present, compared by value. 1.0 equals the existing 1 and is skipped, the repeated 2
         // within the operand is added once, and [1] is new. The result is [1, "x", 2, [1]].
         r.update(MapValue{{"arr", FieldValue::arrayUnion({1, "x"})}});
         r.update(MapValue{{"arr", FieldValue::arrayUnion({1.0, 2, 2, "x", ArrayValue{1}})}});
       },
       "{a: 1, arr: [1, \"x\", 2, [1]], keep: true, m: {deep: {p: 1, q: 1}, x: 1, y: 1}, s: \"text\"}"},
      {"array union replaces a non-array",
       [](const DocumentReference& r) {
         // A union over a non-array field replaces it with the operand's elements.
         r.update(MapValue{{"s", FieldValue::arrayUnion({"t"})}});
       },
       "{a: 1, keep: true, m: {deep: {p: 1, q: 1}, x: 1, y: 1}, s: [\"t\"]}"},
      {"array remove drops every equal element",
       [](const DocumentReference& r) {
         // arrayRemove drops every equal element. Both 1 and 1.0 match int 1, but "1" does not.
         // The map matches by contents, and "absent" is ignored. On the missing field none, the
         // remove writes an empty array.
         r.update(MapValue{{"arr", ArrayValue{1, 2, 1.0, "1", MapValue{{"k", 1}}, 3}}});
         r.update(MapValue{{"arr", FieldValue::arrayRemove({1, MapValue{{"k", 1}}, "absent"})}});
         r.update(MapValue{{"none", FieldValue::arrayRemove({1})}});
       },
       "{a: 1, arr: [2, \"1\", 3], keep: true, m: {deep: {p: 1, q: 1}, x: 1, y: 1}, none: [], s: \"text\"}"},
      {"increment keeps int+int an int, int+double a double, missing takes the operand",
       [](const DocumentReference& r) {
         // Int a: 1 + 2 stays the int 3. A double operand on int m.x gives 1.5. The missing
         // m.deep.n and d take the operand with its type, and the non-number s is replaced by the
         // operand 1.
         r.update(MapValue{{"a", FieldValue::increment(2)},
                           {"m.x", FieldValue::increment(0.5)},
                           {"m.deep.n", FieldValue::increment(3)},
                           {"d", FieldValue::increment(1.5)},
                           {"s", FieldValue::increment(1)}});
       },
       "{a: 3, d: 1.5, keep: true, m: {deep: {n: 3, p: 1, q: 1}, x: 1.5, y: 1}, s: 1}"},
      {"increment of a double by an int stays a double, in merge",
       [](const DocumentReference& r) {
         // a is first made the double 0.5, so increment(1) gives the double 1.5. This case also
         // shows increments working inside a merge, nested, and with a negative operand.
         r.update(MapValue{{"a", 0.5}});
         r.set(MapValue{{"a", FieldValue::increment(1)}, {"m", MapValue{{"y", FieldValue::increment(-1)}}}},
               SetOptions::Merge());
       },
       "{a: 1.5, keep: true, m: {deep: {p: 1, q: 1}, x: 1, y: 0}, s: \"text\"}"},
  });
  // A server stamps commits with its own clock (ServerClockTest covers that).
  if (onServer()) std::erase_if(cases, [](const WriteCase& c) { return std::string(c.name).starts_with("server timestamp"); });
  runCases(cases);
}

// On the embedded store, a server timestamp is the test clock at commit time. The plain set and
// the batch read the clock at +1 ms and +2 ms. In the transaction the body moves the clock to +3
// ms, but the commit hook moves it to +4 ms, and +4 ms is stored.
TEST_F(EmbeddedStoreTest, ServerTimestampIsTheClockAtCommitInWholeMilliseconds) {
  auto ref = db->doc("w/t");
  clock->setMicros(kStartMicros + 1 * 1000);
  ref.set(MapValue{{"created", FieldValue::serverTimestamp()}});
  clock->setMicros(kStartMicros + 2 * 1000);
  db->batch().update(ref, MapValue{{"batch", FieldValue::serverTimestamp()}}).commit();
  // In a transaction the time is taken at commit, not when the body queued the write.
  db->setBeforeTransactionCommitHook([&](int) { clock->setMicros(kStartMicros + 4 * 1000); });
  db->runTransaction([&](Transaction& tx) {
    (void)tx.get(ref);
    clock->setMicros(kStartMicros + 3 * 1000);
    tx.update(ref, MapValue{{"tx", FieldValue::serverTimestamp()}});
  });
  db->setBeforeTransactionCommitHook({});
  // The clock moves to +5 ms before reopen, which shows stored timestamps are not recomputed on
  // read.
  clock->setMicros(kStartMicros + 5 * 1000);
  reopen();
  const auto snap = db->doc("w/t").get();
  // Dividing by 1000 drops any sub-millisecond part. For example, a start of 1,234,567 µs plus 1
  // ms is 1,235,567 µs, stored as 1,235,000.
  EXPECT_EQ(snap.getTimestamp("created")->micros, (kStartMicros / 1000 + 1) * 1000);
  EXPECT_EQ(snap.getTimestamp("batch")->micros, (kStartMicros / 1000 + 2) * 1000);
  EXPECT_EQ(snap.getTimestamp("tx")->micros, (kStartMicros / 1000 + 4) * 1000);
}

TEST_P(WriteTest, InvalidWritesAreRejectedAndWriteNothing) {
  auto ref = db->doc("w/1");
  ref.set(kBase);
  // before is captured once, and every rejected write below must leave the dump equal to it.
  const std::string before = dump(ref.get());
  struct Case {
    const char* name;
    std::function<void()> write;
  };
  // The cases are deleteField outside a merge or update, a sentinel inside an array or an
  // arrayUnion, and a non-numeric increment. Also included are empty field names or dotted
  // segments, an update with no fields, and lone UTF-16 surrogates in values, keys or dotted paths
  // at any depth. Each must fail with invalid-argument.
  const Case cases[] = {
      {"delete field in a plain set",
       [&] {
         ref.set(MapValue{{"a", FieldValue::deleteField()}});
       }},
      {"delete field nested in a plain set",
       [&] {
         ref.set(MapValue{{"m", MapValue{{"x", FieldValue::deleteField()}}}});
       }},
      {"sentinel inside an array",
       [&] {
         ref.set(MapValue{{"arr", ArrayValue{FieldValue::serverTimestamp()}}});
       }},
      {"sentinel inside array union",
       [&] {
         ref.update(MapValue{{"arr", FieldValue::arrayUnion({FieldValue::increment(1)})}});
       }},
      {"increment by a string",
       [&] {
         ref.update(MapValue{{"a", FieldValue::increment("1")}});
       }},
      {"empty field name",
       [&] {
         ref.set(MapValue{{"", 1}});
       }},
      {"empty nested field name",
       [&] {
         ref.set(MapValue{{"m", MapValue{{"", 1}}}});
       }},
      {"empty dotted segment",
       [&] {
         ref.update(MapValue{{"m..x", 1}});
       }},
      {"update without fields", [&] { ref.update(MapValue{}); }},
      // A lone surrogate has no UTF-8 form: it must be refused, not written as another text.
      {"lone surrogate in a value", [&] { ref.set(MapValue{{"s", QString(QChar(0xD800))}}); }},
      {"lone surrogate in a nested value",
       [&] {
         ref.set(MapValue{{"m", MapValue{{"x", ArrayValue{QString("a") + QChar(0xDC00)}}}}}, SetOptions::Merge());
       }},
      {"lone surrogate in array union", [&] { ref.update(MapValue{{"arr", FieldValue::arrayUnion({QString(QChar(0xDBFF))})}}); }},
      {"lone surrogate in a field name", [&] { ref.set(MapValue{{QString("k") + QChar(0xD800), 1}}); }},
      {"lone surrogate in a nested field name", [&] { ref.set(MapValue{{"m", MapValue{{QString(QChar(0xDC00)), 1}}}}); }},
      {"lone surrogate in a dotted field path", [&] { ref.update(MapValue{{QString("m.") + QChar(0xD800), 1}}); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(errorCode(c.write), "invalid-argument");
    EXPECT_EQ(dump(ref.get()), before);
  }
}

TEST_P(WriteTest, DeletingUnderAMissingOrNonMapParentLeavesTheDocumentUnchanged) {
  const std::string unchanged = "{a: 1, keep: true, m: {deep: {p: 1, q: 1}, x: 1, y: 1}, s: \"text\"}";
  // A deleteField whose path passes through a missing or non-map parent does nothing. No parent
  // map is created, no scalar is replaced, and no error is raised.
  runCases({
      {"merge, missing parent", [](const DocumentReference& r) { r.set(MapValue{{"z", MapValue{{"b", FieldValue::deleteField()}}}}, SetOptions::Merge()); }, unchanged},
      {"merge, non-map parent", [](const DocumentReference& r) { r.set(MapValue{{"a", MapValue{{"b", FieldValue::deleteField()}}}}, SetOptions::Merge()); }, unchanged},
      {"merge, missing grandparent",
       [](const DocumentReference& r) { r.set(MapValue{{"m", MapValue{{"n", MapValue{{"b", FieldValue::deleteField()}}}}}}, SetOptions::Merge()); },
       unchanged},
      {"update, missing parent", [](const DocumentReference& r) { r.update(MapValue{{"z.b", FieldValue::deleteField()}}); }, unchanged},
      {"update, non-map parent", [](const DocumentReference& r) { r.update(MapValue{{"a.b", FieldValue::deleteField()}}); }, unchanged},
      {"update, non-map grandparent", [](const DocumentReference& r) { r.update(MapValue{{"s.b.c", FieldValue::deleteField()}}); }, unchanged},
  });
}

TEST_P(WriteTest, UpdateOfAMissingDocumentIsNotFoundAndWritesNothing) {
  auto ref = db->doc("w/missing");
  // Updating a missing document fails with not-found, for plain values and sentinels alike. It
  // creates neither the document nor any entry in the collection.
  EXPECT_EQ(errorCode([&] { ref.update(MapValue{{"a", 1}}); }), "not-found");
  EXPECT_EQ(errorCode([&] { ref.update(MapValue{{"a", FieldValue::increment(1)}}); }), "not-found");
  EXPECT_FALSE(ref.get().exists());
  EXPECT_TRUE(db->collection("w").get().empty());
  reopen();
  EXPECT_FALSE(db->doc("w/missing").get().exists());
  // Deleting a missing document is not an error.
  EXPECT_EQ(errorCode([&] { db->doc("w/missing").remove(); }), "<none>");
}

TEST_P(WriteTest, AddWritesUnderARandomTwentyCharacterId) {
  auto coll = db->collection("shops/s1/sales");
  const auto first = coll.add(MapValue{{"n", 1}});
  const auto second = coll.add(MapValue{{"n", 2}});
  // The pattern requires exactly twenty ASCII letters or digits. The two adds must give different
  // ids, and each path must be the collection path followed by the id.
  const QRegularExpression idPattern(QStringLiteral("^[A-Za-z0-9]{20}$"));
  for (const auto& ref : {first, second}) {
    EXPECT_TRUE(idPattern.match(ref.id()).hasMatch()) << ref.id().toStdString();
    EXPECT_EQ(ref.path(), QStringLiteral("shops/s1/sales/") + ref.id());
  }
  EXPECT_NE(first.id(), second.id());
  reopen();
  EXPECT_EQ(db->doc(first.path()).get().getInt("n"), 1);
  EXPECT_EQ(db->collection("shops/s1/sales").get().size(), 2u);
}

TEST_P(WriteTest, DeeplyNestedDataIsRejectedOrReadableAfterReopen) {
  // Nothing the store accepts may come back as data-loss.
  auto nested = [](int depth) {
    Value v = 1;
    for (int i = 0; i < depth; ++i) v = (i % 2) ? Value(MapValue{{"k", v}}) : Value(ArrayValue{v});
    return v;
  };
  // dotted(3) is "k.k.k".
  auto dotted = [](int segments) {
    QStringList parts;
    for (int i = 0; i < segments; ++i) parts << QStringLiteral("k");
    return parts.join(u'.');
  };
  struct Case {
    QString name;
    std::function<void(const DocumentReference&)> write;
  };
  std::vector<Case> cases;
  // Each depth is tried four ways: as a plain set, inside arrayUnion, as a value under a
  // 50-segment dotted key, and as a dotted key of that many segments.
  for (int depth : {20, 98, 99, 100, 150}) {
    cases.push_back({QStringLiteral("set, depth %1").arg(depth), [=](const DocumentReference& r) {
                       r.set(MapValue{{"v", nested(depth)}});
                     }});
    cases.push_back({QStringLiteral("array union, depth %1").arg(depth), [=](const DocumentReference& r) {
                       r.set(MapValue{{"v", FieldValue::arrayUnion({nested(depth)})}});
                     }});
    cases.push_back(
        {QStringLiteral("update under a dotted path, depth %1").arg(depth), [=](const DocumentReference& r) {
           r.set(MapValue{});
           // The total depth here is the 50 path segments plus depth − 50 value layers. At depth
           // 20 this calls nested(-30), whose loop runs zero times and gives plain 1.
           r.update(MapValue{{dotted(50), nested(depth - 50)}});
         }});
    cases.push_back({QStringLiteral("update of a dotted path %1 long").arg(depth), [=](const DocumentReference& r) {
                       r.set(MapValue{});
                       r.update(MapValue{{dotted(depth), 1}});
                     }});
  }
  std::vector<std::pair<QString, std::string>> accepted;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].name.toStdString());
    const auto ref = db->collection("deep").doc(QString::number(i));
    // The store may reject any case with invalid-argument. Every case it accepts is recorded with
    // its dump, and after reopen it must read without error and match that dump.
    const std::string code = errorCode([&] { cases[i].write(ref); });
    if (code == "<none>")
      accepted.emplace_back(ref.path(), dump(ref.get()));
    else
      EXPECT_EQ(code, "invalid-argument");
  }
  EXPECT_GE(accepted.size(), 8u);  // the shallow ones
  reopen();
  for (const auto& [path, written] : accepted) {
    SCOPED_TRACE(path.toStdString());
    std::string back;
    EXPECT_EQ(errorCode([&] { back = dump(db->doc(path).get()); }), "<none>");
    EXPECT_EQ(back, written);
  }
}

ZENTROVA_ON_BOTH_BACKENDS(WriteTest);

}  // namespace
}  // namespace zentrova::docstore::testing
