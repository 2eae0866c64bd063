// Path and id validation: every bad path fails with invalid-argument before touching the store.
#include <functional>

#include "docstore_fixture.h"

namespace zentrova::docstore::testing {
namespace {

// `n` copies of `unit`: segment lengths count UTF-8 bytes, not characters.
QString repeated(const char* unit, int n) {
  // QString::repeated copies whole characters, so a two-, three- or four-byte unit gives n times
  // that many UTF-8 bytes, and the four-byte unit even takes two QChars, so length() would not
  // show the size.
  return QString::fromUtf8(unit).repeated(n);
}

using PathTest = StoreTest;

TEST_P(PathTest, BadPathsAndIdsAreInvalidArguments) {
  // Each entry is one unit past 1500 UTF-8 bytes: 1501, 751×2=1502, 501×3=1503 and 376×4=1504,
  // while the same units at exactly 1500 bytes pass in the next test.
  const QString tooLong[] = {repeated("a", 1501), repeated("ş", 751), repeated("€", 501),
                             repeated("\xF0\x9F\x98\x80", 376)};
  struct Case {
    QString name;
    std::function<void()> use;
  };
  std::vector<Case> cases;
  // Closures run only in the loop at the end, so each one captures its input by value instead of
  // referring to a loop variable that no longer exists.
  auto add = [&](const QString& name, std::function<void()> use) { cases.push_back({name, std::move(use)}); };
  // A collection path needs an odd number of non-empty segments, so "a/b" fails here, and so do
  // empty segments, leading or trailing slashes, "." and "..".
  for (const QString& p : {QString(), QStringLiteral("/"), QStringLiteral("a/"), QStringLiteral("/a"),
                           QStringLiteral("a//b/c"), QStringLiteral("."), QStringLiteral(".."),
                           QStringLiteral("a/b/.."), QStringLiteral("a/./c"), QStringLiteral("a/b")})
    add("collection(\"" + p + "\")", [this, p] { (void)db->collection(p); });
  // A document path needs an even number of segments, so "a" and "a/b/c" fail here although they
  // are valid collection paths.
  for (const QString& p :
       {QString(), QStringLiteral("/"), QStringLiteral("a"), QStringLiteral("a/b/c"), QStringLiteral("a/.."),
        QStringLiteral("./b"), QStringLiteral("a/b/"), QStringLiteral("a//b")})
    add("doc(\"" + p + "\")", [this, p] { (void)db->doc(p); });
  // An id is a single segment: any slash, and the names "." and "..", are rejected.
  for (const QString& id : {QString(), QStringLiteral("x/y"), QStringLiteral("/"), QStringLiteral("x/"),
                            QStringLiteral("."), QStringLiteral("..")})
    add("collection.doc(\"" + id + "\")", [this, id] { (void)db->collection("c").doc(id); });
  // A subcollection path from a document may span several segments but must end at a collection,
  // so the two-segment "a/b" is rejected while "sub/e/deeper" in the next test is accepted.
  for (const QString& rel :
       {QString(), QStringLiteral("a/b"), QStringLiteral("/"), QStringLiteral(".."), QStringLiteral("a//b")})
    add("doc.collection(\"" + rel + "\")", [this, rel] { (void)db->doc("c/d").collection(rel); });
  for (const QString& id : {QString(), QStringLiteral("a/b"), QStringLiteral(".")})
    add("collectionGroup(\"" + id + "\")", [this, id] { (void)db->collectionGroup(id); });
  for (const QString& s : tooLong) {
    const QString size = QString::number(s.toUtf8().size()) + " bytes";
    add("long id " + size, [this, s] { (void)db->collection("c").doc(s); });
    add("long collection " + size, [this, s] { (void)db->collection(s); });
    add("long segment in a doc path " + size, [this, s] { (void)db->doc("c/" + s); });
    add("long group " + size, [this, s] { (void)db->collectionGroup(s); });
  }
  // Lone surrogates: two different ids would become one document once stored as UTF-8.
  for (const QString& id : {QString(QChar(0xD800)), QStringLiteral("x") + QChar(0xDFFF), QString(QChar(0xDC00)) + QChar(0xD800)}) {
    add("id with a lone surrogate", [this, id] { (void)db->collection("c").doc(id); });
    add("path with a lone surrogate", [this, id] { (void)db->doc("c/" + id); });
  }
  for (const QString& f : {QStringLiteral("a..b"), QStringLiteral(".a"), QStringLiteral("a."), QString(),
                           QStringLiteral("a.") + QChar(0xD800)})
    add("field \"" + f + "\"", [this, f] {
      // The merge write makes sure c/d exists before the update, so the error checked comes from
      // the field name.
      db->doc("c/d").set(MapValue{{"a", 1}}, SetOptions::Merge());
      db->doc("c/d").update(MapValue{{f, 1}});
    });

  for (const auto& c : cases) {
    SCOPED_TRACE(c.name.toStdString());
    EXPECT_EQ(errorCode(c.use), "invalid-argument");
  }
}

TEST_P(PathTest, IdsAtTheLimitAndUnusualButValidIdsWork) {
  const QString ids[] = {
      repeated("a", 1500),     repeated("ş", 750),    repeated("€", 500),         repeated("\xF0\x9F\x98\x80", 375),
      QStringLiteral("..."),   QStringLiteral("a.b"), QStringLiteral(" sp ace "), QStringLiteral("%2F"),
      QStringLiteral("İĞÜŞÖÇ")};
  for (const QString& id : ids) db->collection("c").doc(id).set(MapValue{{"id", id}});
  db->doc("c/d").collection("sub/e/deeper").doc("f").set(MapValue{{"n", 1}});
  reopen();
  for (const QString& id : ids) {
    // left(20) keeps the trace short for the 1500-byte ids.
    SCOPED_TRACE(id.left(20).toStdString());
    const auto snap = db->collection("c").doc(id).get();
    EXPECT_EQ(snap.getString("id"), id);
    EXPECT_EQ(snap.id(), id);
  }
  // Nine ids give nine documents: none collapsed into another, and c/d, which only has a
  // subcollection, is not itself listed.
  EXPECT_EQ(db->collection("c").get().size(), std::size(ids));
  EXPECT_EQ(db->doc("c/d/sub/e/deeper/f").get().getInt("n"), 1);
  // parent() of the document is its collection c/d/sub/e/deeper, and that collection's parent is
  // the document c/d/sub/e.
  EXPECT_EQ(db->doc("c/d/sub/e/deeper/f").parent().parent().path(), QStringLiteral("c/d/sub/e"));
}

ZENTROVA_ON_BOTH_BACKENDS(PathTest);

}  // namespace
}  // namespace zentrova::docstore::testing
