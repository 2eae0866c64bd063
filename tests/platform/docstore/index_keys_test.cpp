// The index keys the embedded store keeps beside each document: they say what the document
// holds after every kind of write, and a file written before them gets them at open.
#include <map>

#include "docstore_fixture.h"
#include "platform/docstore/index_keys.h"
#include "platform/sqlite/sqlite_db.h"

namespace zentrova::docstore::testing {
namespace {

class IndexKeysTest : public EmbeddedStoreTest {
 protected:
  QString file() const { return dir.file(Database::embeddedFileName()); }

  // Each document's keys as SQL quotes them ("NULL", "''" or the number), by its path.
  std::map<QString, QString> keysInFile() const {
    sqlite::Database raw(file());
    auto st = raw.prepare("SELECT parent || '/' || id, quote(date_key) || ' ' || quote(due_key) FROM docs");
    std::map<QString, QString> out;
    while (st->step()) out[st->columnText(0)] = st->columnText(1);
    st->reset();
    return out;
  }

  // The keys each document's stored form gives, as keysInFile writes them.
  std::map<QString, QString> keysOfDocuments() const {
    sqlite::Database raw(file());
    auto st = raw.prepare("SELECT parent || '/' || id, data FROM docs");
    std::map<QString, QString> out;
    auto quote = [](const IndexKey& k) {
      switch (k.kind) {
        case IndexKey::Kind::None:
          return QStringLiteral("NULL");
        case IndexKey::Kind::Instant:
          return QString::number(k.micros);
        case IndexKey::Kind::Other:
          break;
      }
      return QStringLiteral("''");
    };
    while (st->step()) {
      std::size_t n = 0;
      const char* bytes = st->columnBlob(1, n);
      const IndexKeys keys = storedIndexKeys(bytes, n);
      out[st->columnText(0)] = quote(keys.date) + u' ' + quote(keys.due);
    }
    st->reset();
    return out;
  }
};

TEST_F(IndexKeysTest, TheKeysFollowEveryWriteInTheSameTransaction) {
  const Timestamp t1{1'700'000'000'000'001}, t2{1'700'000'000'000'002};
  struct Case {
    const char* path;
    MapValue data;
    QString keys;
  };
  const std::vector<Case> cases = {
      {"g/p/e/1", MapValue{{"date", t1}, {"dueDate", t2}}, "1700000000000001 1700000000000002"},
      {"g/p/e/2", MapValue{{"date", Value()}, {"dueDate", Value()}}, "'' NULL"},
      {"g/p/e/3", MapValue{{"date", "dün"}, {"dueDate", 5}}, "'' ''"},
      {"g/p/e/4", MapValue{{"n", 1}, {"nested", MapValue{{"date", t1}}}}, "NULL NULL"},
  };
  for (const Case& c : cases) db->doc(c.path).set(c.data);
  {
    const auto keys = keysInFile();
    for (const Case& c : cases) EXPECT_EQ(keys.at(c.path), c.keys) << c.path;
  }

  // An update that drops a field, a merge that adds one, a transaction's writes and a removal.
  db->doc("g/p/e/1").update(MapValue{{"dueDate", FieldValue::deleteField()}});
  db->doc("g/p/e/4").set(MapValue{{"date", t2}}, SetOptions::Merge());
  db->runTransaction([&](Transaction& tx) {
    tx.update(db->doc("g/p/e/2"), MapValue{{"dueDate", t1}});
    tx.set(db->doc("g/p/e/5"), MapValue{{"date", FieldValue::serverTimestamp()}});
  });
  db->doc("g/p/e/3").remove();
  const auto keys = keysInFile();
  EXPECT_EQ(keys.at("g/p/e/1"), "1700000000000001 NULL");
  EXPECT_EQ(keys.at("g/p/e/2"), "'' 1700000000000001");
  EXPECT_EQ(keys.at("g/p/e/4"), "1700000000000002 NULL");
  // The commit's own instant, as the document holds it.
  EXPECT_EQ(keys.at("g/p/e/5"), QString::number(db->doc("g/p/e/5").get().getTimestamp("date")->micros) + " NULL");
  EXPECT_EQ(keys.count("g/p/e/3"), 0u);
  EXPECT_EQ(keys, keysOfDocuments());
}

TEST_F(IndexKeysTest, AFileWrittenBeforeTheKeysGetsThemAtOpenOnce) {
  for (int i = 0; i < 30; ++i) {
    MapValue data{{"date", Timestamp{kStartMicros - i}}};
    if (i % 3 == 0) data.set(QStringLiteral("dueDate"), Timestamp{i});
    db->doc("s/c" + QString::number(i % 4) + "/e/" + QString::number(i)).set(data);
  }
  db->doc("p/1").set(MapValue{{"name", "x"}});
  const auto before = keysInFile();
  db.reset();
  {
    // The form files had before the keys.
    sqlite::Database raw(file());
    raw.exec(
        "DROP INDEX docs_by_date; DROP INDEX docs_by_due; ALTER TABLE docs DROP COLUMN date_key;"
        "ALTER TABLE docs DROP COLUMN due_key; DELETE FROM docstore_meta WHERE key='index_keys'");
    EXPECT_FALSE(hasIndexKeys(raw));
  }
  open();
  EXPECT_EQ(keysInFile(), before);
  EXPECT_EQ(db->doc("s/c1/e/1").get().getTimestamp("date")->micros, kStartMicros - 1);
  // Opened again, the file is as it was.
  reopen();
  EXPECT_EQ(keysInFile(), before);
  db->doc("s/c1/e/1").update(MapValue{{"dueDate", Timestamp{7}}});
  EXPECT_EQ(keysInFile(), keysOfDocuments());
}

}  // namespace
}  // namespace zentrova::docstore::testing
