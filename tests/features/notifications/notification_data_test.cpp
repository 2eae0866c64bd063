/*
 * Checks the notification feed and the per-device notification settings. The first fixture writes
 * raw notification documents stamped with server timestamps from a manual UTC clock. It reads them
 * back through NotificationProviders, a live list and an unread count covering only the newest
 * fifty, and through NotificationRepository, which marks notifications read one at a time or as a
 * single batch. The second fixture keeps settings in a Preferences ini file under a temporary
 * folder. It covers quiet-hour ranges that may wrap past midnight, defaults, persistence across a
 * reopen, and what happens when the file cannot be written.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "core/data/business_scope.h"
#include "features/notifications/application/device_notification_settings.h"
#include "features/notifications/application/notification_providers.h"
#include "platform/docstore/error.h"
#include "test_support.h"

using namespace zentrova;
using namespace zentrova::docstore;

namespace {

class NotificationDataTest : public ::testing::Test {
 protected:
  zentrova::testing::TempDir dir;
  std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(QDateTime(QDate(2026, 3, 1), QTime(9, 30), Qt::UTC));
  std::unique_ptr<Database> db = Database::openEmbedded(dir.path(), clock);
  CollectionReference feed = db->collection("businesses/123456/notifications");

  // With hasRead false the read field is left out entirely; each document gets a server timestamp,
  // then the clock moves 1 ms so the next is strictly newer.
  void add(const QString& id, const QString& type, bool hasRead = true, bool read = false) {
    const Value stamp = FieldValue::serverTimestamp();
    feed.doc(id).set(hasRead ? MapValue{{"type", type}, {"title", "T " + id}, {"body", "B"}, {"read", read}, {"createdAt", stamp}}
                             : MapValue{{"type", type}, {"title", "T " + id}, {"body", "B"}, {"createdAt", stamp}});
    clock->advanceMs(1);
  }
  // Reads every document directly; a missing read field counts as unread.
  int readCount() {
    int n = 0;
    for (const auto& d : feed.get())
      if (d.getBool("read", false)) ++n;
    return n;
  }
};

TEST_F(NotificationDataTest, SixtyUnreadCountAsFiftyAndMarkingAllReadIsOneBatchOfThose) {
  // Ids are zero-padded, n00 to n59, and created in that order, so n59 is newest.
  for (int i = 0; i < 60; ++i) add(QStringLiteral("n%1").arg(i, 2, 10, QChar('0')), "sale");
  NotificationProviders providers(*db, QString("123456"), clock);
  auto stream = providers.notificationsStreamProvider();
  auto unread = providers.unreadNotificationCountProvider();
  // Sixty are unread but the count stops at fifty: only the newest fifty are considered.
  ASSERT_TRUE(zentrova::testing::waitUntil([&] { return unread->get() == 50; }));
  const NotificationList list = stream->get().value();
  ASSERT_EQ(list.size(), 50);
  EXPECT_EQ(list.front().id, "n59");  // newest first
  // n10 is last: n00 to n09 are older than the newest fifty and left out.
  EXPECT_EQ(list.back().id, "n10");

  QStringList ids;
  for (const auto& n : list) ids << n.id;
  int commits = 0;
  auto reg = feed.addSnapshotListener([&](const QuerySnapshot&) { ++commits; });
  // Drains the listener's first snapshot and resets, so only snapshots caused by the batch are
  // counted.
  zentrova::testing::drainEvents();
  commits = 0;
  providers.notificationRepositoryProvider().markAllAsRead(ids);
  ASSERT_TRUE(zentrova::testing::waitUntil([&] { return unread->get() == 0; }));
  EXPECT_EQ(commits, 1);  // one snapshot: all fifty changed in one commit
  EXPECT_EQ(readCount(), 50);  // the ten older ones stay unread
}

TEST_F(NotificationDataTest, MissingReadIsUnreadAndAMistypedDocumentIsLeftOut) {
  // No read field at all, so it must count as unread.
  add("plain", "payment", /*hasRead=*/false);
  add("read", "sale", true, true);
  // A number where the title should be: this document is dropped from the list, leaving two.
  feed.doc("bad").set(MapValue{{"title", 42}, {"createdAt", FieldValue::serverTimestamp()}});
  NotificationProviders providers(*db, QString("123456"), clock);
  auto stream = providers.notificationsStreamProvider();
  auto unread = providers.unreadNotificationCountProvider();
  ASSERT_TRUE(zentrova::testing::waitUntil([&] { return stream->get().hasValue(); }));
  zentrova::testing::drainEvents();
  EXPECT_EQ(stream->get().value().size(), 2);
  // Only "plain" is unread; "read" was stored with read true.
  EXPECT_EQ(unread->get(), 1);

  // Marking works on a document that had no read field.
  providers.notificationRepositoryProvider().markAsRead("plain");
  ASSERT_TRUE(zentrova::testing::waitUntil([&] { return unread->get() == 0; }));
}

TEST_F(NotificationDataTest, AnEmptyListWritesNothingAndBadIdsAreRefused) {
  add("a", "sale");
  NotificationRepository repo(*db, "123456", clock);
  int commits = 0;
  auto reg = feed.addSnapshotListener([&](const QuerySnapshot&) { ++commits; });
  zentrova::testing::drainEvents();
  commits = 0;
  // An empty id list produces no write and so no snapshot.
  repo.markAllAsRead({});
  zentrova::testing::drainEvents();
  EXPECT_EQ(commits, 0);
  EXPECT_THROW(repo.markAsRead("x/trash"), DatabaseException);
  // One bad id refuses the whole batch, so valid "a" stays unread too.
  EXPECT_THROW(repo.markAllAsRead({"a", "x/trash"}), DatabaseException);
  EXPECT_EQ(readCount(), 0);  // nothing of a refused batch lands
}

TEST_F(NotificationDataTest, WithoutABusinessNothingIsDeliveredAndWritesAreRefused) {
  // A document under the "anonymous" path, which must never be delivered or written.
  db->collection("businesses/anonymous/notifications").doc("x").set(MapValue{{"title", "stray"}, {"read", false}});
  add("a", "sale");
  // With no business the list stays loading and the count is 0.
  NotificationProviders providers(*db, std::nullopt, clock);
  auto stream = providers.notificationsStreamProvider();
  auto unread = providers.unreadNotificationCountProvider();
  zentrova::testing::drainEvents();
  EXPECT_TRUE(stream->get().isLoading());
  EXPECT_EQ(unread->get(), 0);
  // An empty id and "anonymous" are both refused as businesses, for single and batch marking.
  for (const QString& id : {QString(), QString("anonymous")}) {
    NotificationRepository repo(*db, id, clock);
    EXPECT_THROW(repo.markAsRead("x"), DatabaseException) << id.toStdString();
    EXPECT_THROW(repo.markAllAsRead({"x"}), DatabaseException) << id.toStdString();
  }

  // Choosing a business starts delivery: "a" is the one unread.
  providers.setBusinessId(QString("123456"));
  ASSERT_TRUE(zentrova::testing::waitUntil([&] { return unread->get() == 1; }));
  providers.setBusinessId(std::nullopt);  // signed out: the count falls, no list stays
  ASSERT_TRUE(zentrova::testing::waitUntil([&] { return unread->get() == 0; }));
  EXPECT_TRUE(stream->get().isLoading());
  EXPECT_FALSE(AdminFcmRegistrationService::instance().isRegisteredOnThisDevice(*db));
}

TEST_F(NotificationDataTest, ServerTimesAreWholeMilliseconds) {
  // The clock sits 600 microseconds past a whole millisecond.
  clock->setMicros(1'700'000'000'123'600);
  add("a", "sale");
  // The stored time drops the 600 microseconds (123000, not 124000), so it is cut down, not
  // rounded.
  EXPECT_EQ(feed.doc("a").get().getTimestamp("createdAt")->micros, 1'700'000'000'123'000);
  EXPECT_EQ(db->serverNow().micros % 1000, 0);
}

// --- device settings ---

class DeviceSettingsTest : public ::testing::Test {
 protected:
  zentrova::testing::TempDir dir;
  // Kept so the same file can be reopened after a restart.
  QString path = dir.path() + "/preferences.ini";
  Preferences prefs{path};
};

TEST_F(DeviceSettingsTest, QuietHoursTables) {
  struct Case {
    int start, end;
    QTime at;
    bool quiet;
  };
  // Start and end are minutes of the day, start included and end excluded: 1320–480 wraps past
  // midnight (quiet from 22:00 until just before 08:00), 780–840 is a same-day hour, and equal
  // start and end is never quiet.
  const Case cases[] = {
      {1320, 480, QTime(21, 59), false}, {1320, 480, QTime(22, 0), true},   {1320, 480, QTime(3, 0), true},
      {1320, 480, QTime(7, 59, 59), true}, {1320, 480, QTime(8, 0), false}, {780, 840, QTime(13, 0), true},
      {780, 840, QTime(13, 59), true},   {780, 840, QTime(14, 0), false},  {780, 840, QTime(12, 59), false},
      {540, 540, QTime(9, 0), false},    {540, 540, QTime(15, 0), false},
  };
  for (const Case& c : cases) {
    const QuietHours on{true, c.start, c.end};
    EXPECT_EQ(on.contains(c.at), c.quiet) << c.start << "-" << c.end << " at " << c.at.toString().toStdString();
    // Turned off, no time is quiet.
    EXPECT_FALSE(on.copyWith(false).contains(c.at));
  }

  // isWithinQuietHours reads what is stored, at the clock's local time.
  ManualClock clock(QDateTime(QDate(2026, 3, 1), QTime(23, 0), Qt::LocalTime));
  EXPECT_FALSE(isWithinQuietHours(prefs, clock));  // off by default
  ASSERT_TRUE(prefs.setBool(notifprefs::kQuietEnabled, true));
  EXPECT_TRUE(isWithinQuietHours(prefs, clock));  // 22:00–08:00 when nothing else is stored
  // 23 * 60 + 30 is 1410, a 23:30 start, so 23:00 now falls outside.
  ASSERT_TRUE(prefs.setInt(notifprefs::kQuietStart, 23 * 60 + 30));
  EXPECT_FALSE(isWithinQuietHours(prefs, clock));
}

TEST_F(DeviceSettingsTest, DefaultsLabelsAndAnEmptyCategoryListSurvivesARestart) {
  {
    DeviceNotificationSettings s(prefs);
    EXPECT_FALSE(s.deviceNotificationsEnabledProvider().state()->get());
    EXPECT_EQ(s.deviceNotificationCategoriesProvider().state()->get(), notificationCategoryKeys());
    EXPECT_EQ(s.quietHoursProvider().state()->get(), (QuietHours{false, 1320, 480}));
    // Turning off every category stores an empty list, which must survive reopening rather than
    // fall back to all keys.
    for (const QString& key : notificationCategoryKeys()) s.deviceNotificationCategoriesProvider().setCategoryEnabled(key, false);
    s.quietHoursProvider().setRange(1410, 480);
    s.deviceNotificationsEnabledProvider().setEnabled(true);
  }
  Preferences reopened(path);
  DeviceNotificationSettings s(reopened);
  EXPECT_TRUE(s.deviceNotificationCategoriesProvider().state()->get().isEmpty());
  EXPECT_EQ(s.quietHoursProvider().state()->get().startMinutes, 1410);
  EXPECT_TRUE(s.deviceNotificationsEnabledProvider().state()->get());
  s.deviceNotificationCategoriesProvider().setCategoryEnabled("report", true);
  s.deviceNotificationCategoriesProvider().setCategoryEnabled("sale", true);
  // Enabling in this order stores exactly this list.
  EXPECT_EQ(reopened.getStringList(notifprefs::kCategories), (QStringList{"report", "sale"}));

  EXPECT_EQ(notificationCategoryLabel("lowStock"), "Düşük Stok");
  EXPECT_EQ(notificationCategoryLabel("report"), "Günlük/Haftalık/Aylık Rapor");
  // An unknown key labels as itself.
  EXPECT_EQ(notificationCategoryLabel("other"), "other");
}

TEST_F(DeviceSettingsTest, AFailedWriteKeepsTheNewStateAndSaysSo) {
  // A folder where the file should be: no write can succeed, not even as root.
  ASSERT_TRUE(QDir(dir.path()).mkpath("blocked.ini"));
  Preferences blocked(dir.path() + "/blocked.ini");
  DeviceNotificationSettings s(blocked);
  try {
    // The failed write throws with this message, yet the new state is still applied, as checked
    // just after.
    s.quietHoursProvider().setEnabled(true);
    FAIL() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(QString::fromUtf8(e.what()), "Bildirim ayarı kaydedilemedi");
  }
  EXPECT_TRUE(s.quietHoursProvider().state()->get().enabled);
  EXPECT_THROW(s.deviceNotificationCategoriesProvider().setCategoryEnabled("sale", false), std::runtime_error);
}

}  // namespace
