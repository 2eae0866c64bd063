/*
 * Checks that a record which failed to read becomes an UnreadableRecord holding its path, version
 * and reason, that lists of them sort and merge by path, and that removal deletes only documents
 * still at the version that was read. The fixture opens an embedded database in a temporary
 * directory with a manual clock and reads from one sales collection. read() pairs a document with
 * a RecordFormatError whose message names the document's path in parentheses ahead of the reason.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "core/data/record_error.h"
#include "core/data/unreadable_records.h"
#include "platform/docstore/docstore.h"
#include "test_support.h"

using namespace zentrova;
using namespace zentrova::docstore;

namespace {

class UnreadableRecordsTest : public ::testing::Test {
 protected:
  zentrova::testing::TempDir dir;
  // dir is declared before db, so member initialisation creates the directory before the database
  // opens in it.
  std::unique_ptr<Database> db = Database::openEmbedded(dir.path(), std::make_shared<ManualClock>());
  CollectionReference sales = db->collection("businesses/1/sales");

  UnreadableRecord read(const QString& id) {
    const DocumentSnapshot doc = sales.doc(id).get();
    return unreadableRecordOf(
        doc, RecordFormatError(QStringLiteral("Kayıt okunamadı (%1): 'cancelledAt' alanının türü beklenmedik").arg(doc.path())));
  }
};

TEST_F(UnreadableRecordsTest, TheReasonLeavesOutThePathAndOtherFailuresKeepTheirWords) {
  sales.doc("a").set({{"cancelledAt", "dün"}});
  const UnreadableRecord r = read("a");
  EXPECT_EQ(r.path, "businesses/1/sales/a");
  // why keeps only the part of the message after the bracketed path and its colon.
  EXPECT_EQ(r.why, "'cancelledAt' alanının türü beklenmedik");
  EXPECT_EQ(r.version, sales.doc("a").get().version());
  // An error of any other type keeps its message whole.
  EXPECT_EQ(unreadableRecordOf(sales.doc("a").get(), std::invalid_argument("bozuk satır")).why, "bozuk satır");
}

TEST_F(UnreadableRecordsTest, MergedListsNameEachPathOnceInPathOrder) {
  for (const char* id : {"a", "b", "c"}) sales.doc(id).set({{"cancelledAt", "dün"}});
  const UnreadableRecords one({read("c"), read("a")});
  const UnreadableRecords two({read("b"), read("a")});
  EXPECT_EQ(one.records().front().path, "businesses/1/sales/a");
  // Four records go in, with the path ending in a listed twice, and three come out.
  const UnreadableRecords both = UnreadableRecords::merged({one, two, UnreadableRecords()});
  ASSERT_EQ(both.size(), 3);
  EXPECT_EQ(both.records()[1].path, "businesses/1/sales/b");
  // One list with records and the rest empty: that list itself.
  EXPECT_EQ(UnreadableRecords::merged({UnreadableRecords(), one}), one);
  EXPECT_TRUE(UnreadableRecords::merged({UnreadableRecords(), UnreadableRecords()}).isEmpty());
}

// Removal takes the documents as they were read; one written since (mended elsewhere) and one
// already gone are left alone, and the rest go in one commit.
TEST_F(UnreadableRecordsTest, RemovalTakesOnlyTheVersionsThatWereRead) {
  for (const char* id : {"a", "b", "c"}) sales.doc(id).set({{"cancelledAt", "dün"}});
  const UnreadableRecords listed({read("a"), read("b"), read("c")});
  sales.doc("b").set({{"cancelledAt", Value()}});  // mended on another computer
  sales.doc("c").remove();
  // Only a is removed. b's later write gave it a newer version than the one listed, and c no
  // longer exists.
  EXPECT_EQ(removeUnreadableRecords(*db, listed), 1);
  EXPECT_FALSE(sales.doc("a").get().exists());
  EXPECT_TRUE(sales.doc("b").get().exists());
  EXPECT_EQ(removeUnreadableRecords(*db, UnreadableRecords()), 0);
}

}  // namespace
