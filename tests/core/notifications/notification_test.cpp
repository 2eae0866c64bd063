/*
 * Tests writeBusinessNotification and AppNotification::fromDocument over an embedded database in a
 * temporary directory. A manual clock set to a fixed time lets stored timestamps be compared
 * exactly. The writer adds documents to a business's notifications collection. fromDocument reads
 * a document back, takes fallbacks for missing fields and throws RecordFormatError for fields of
 * the wrong type.
 */
#include <gtest/gtest.h>

#include "core/data/record_error.h"
#include "core/notifications/app_notification.h"
#include "core/notifications/notification_writer.h"
#include "test_support.h"

using namespace zentrova;
using namespace zentrova::docstore;

namespace {

class NotificationTest : public ::testing::Test {
 protected:
  zentrova::testing::TempDir dir;
  std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(QDateTime(QDate(2026, 3, 1), QTime(9, 30), Qt::UTC));
  // The database reads time from the same clock, so a server timestamp equals clock->nowMicros().
  std::unique_ptr<Database> db = Database::openEmbedded(dir.path(), clock);
  CollectionReference feed = db->collection("businesses/123456/notifications");
};

TEST_F(NotificationTest, WriterAddsExactlyTheSixFieldsStampedWithServerTime) {
  writeBusinessNotification(*db, "123456", {"debt", "Yeni Veresiye", "Ali: ₺150,00", QString("c1|t1")});
  const QuerySnapshot docs = feed.get();
  ASSERT_EQ(docs.size(), 1u);
  const DocumentSnapshot& d = docs[0];
  // The added document gets a generated id of 20 characters.
  EXPECT_EQ(d.id().size(), 20);
  EXPECT_EQ(d.data().size(), 6u);
  EXPECT_EQ(d.getString("type"), "debt");
  EXPECT_EQ(d.getString("relatedId"), "c1|t1");
  // getBool returns false despite its fallback of true, which shows read is stored and false.
  EXPECT_FALSE(d.getBool("read", true));
  EXPECT_EQ(d.getTimestamp("createdAt")->micros, clock->nowMicros());

  // The read time passed in, three days on, is not used, because createdAt is stored.
  const AppNotification n = AppNotification::fromDocument(d, clock->now().addDays(3));
  EXPECT_EQ(n.kind, NotificationKind::debt);
  EXPECT_EQ(n.title, "Yeni Veresiye");
  EXPECT_EQ(n.body, "Ali: ₺150,00");
  EXPECT_EQ(n.relatedId, QString("c1|t1"));
  EXPECT_EQ(n.createdAt, clock->now());
}

TEST_F(NotificationTest, WriterSwallowsEveryFailure) {
  // An id that is not a valid path segment makes the add fail; the caller must not notice.
  EXPECT_NO_THROW(writeBusinessNotification(*db, "12/34", {"sale", "Yeni Satış", "", QString("s1")}));
  EXPECT_NO_THROW(writeBusinessNotification(*db, "", {"sale", "Yeni Satış", "", std::nullopt}));
  writeBusinessNotification(*db, "123456", {"sale", "Yeni Satış", "", std::nullopt});
  // The feed afterwards holds only the one valid write.
  EXPECT_EQ(feed.get().size(), 1u);
}

TEST_F(NotificationTest, KindsReadExactlyAndFallBackToOther) {
  // Matching is exact and case-sensitive: 'Sale' and 'lowstock' fall back to other, as do the
  // empty string, a missing value and 'other' itself.
  const std::vector<std::pair<std::optional<QString>, NotificationKind>> cases = {
      {QString("sale"), NotificationKind::sale},
      {QString("payment"), NotificationKind::payment},
      {QString("lowStock"), NotificationKind::lowStock},
      {QString("newCustomer"), NotificationKind::newCustomer},
      {QString("debt"), NotificationKind::debt},
      {QString("product"), NotificationKind::product},
      {QString("overdueCustomer"), NotificationKind::overdueCustomer},
      {QString("report"), NotificationKind::report},
      {QString("Sale"), NotificationKind::other},
      {QString("lowstock"), NotificationKind::other},
      {QString(""), NotificationKind::other},
      {QString("other"), NotificationKind::other},
      {std::nullopt, NotificationKind::other},
  };
  for (const auto& [stored, kind] : cases)
    EXPECT_EQ(NotificationKindX::fromStorage(stored), kind) << (stored ? stored->toStdString() : "(missing)");
}

TEST_F(NotificationTest, SparseDocumentTakesFallbacksAndWrongTypesFail) {
  // The document holds only type, so the other fields fall back and createdAt takes the read time
  // passed in.
  feed.doc("only-type").set({{"type", "sale"}});
  const QDateTime readAt = clock->now().addSecs(42);
  const AppNotification n = AppNotification::fromDocument(feed.doc("only-type").get(), readAt);
  EXPECT_EQ(n.id, "only-type");
  EXPECT_EQ(n.kind, NotificationKind::sale);
  EXPECT_EQ(n.title, "");
  EXPECT_EQ(n.body, "");
  EXPECT_FALSE(n.read);
  EXPECT_FALSE(n.relatedId.has_value());
  EXPECT_EQ(n.createdAt, readAt);

  // A document that does not exist still yields a notification, of kind other.
  const AppNotification missing = AppNotification::fromDocument(feed.doc("absent").get(), readAt);
  EXPECT_EQ(missing.kind, NotificationKind::other);

  // Each wrong-typed field is written alone, a number for title, a string for read or createdAt,
  // or a bool for type, and each one throws.
  for (const auto& [field, value] : std::vector<std::pair<QString, Value>>{
           {"title", Value(5)}, {"read", Value("true")}, {"createdAt", Value("dün")}, {"type", Value(true)}}) {
    // Each round sets the document to just that field.
    feed.doc("bad").set({{field, value}});
    EXPECT_THROW(AppNotification::fromDocument(feed.doc("bad").get(), readAt), RecordFormatError) << field.toStdString();
  }
}

}  // namespace
