/*
 * Checks the notification poller against an embedded document store driven by a manual clock.
 * Items added to one business's notifications collection get server timestamps from that clock,
 * and each tick() shows the new ones through a recording notifier and counts chimes. One fixture's
 * database, preferences file, clock and notifier serve the whole test, so a poller recreated
 * within a test resumes from the watermark kept in preferences. The tests cover the first-start
 * watermark, ordering with one chime per tick, filtering by category, blank title and quiet hours,
 * masking of amounts, commits inside the poll's own millisecond, and the lifecycle that creates
 * and drops pollers.
 */
#include <gtest/gtest.h>

#include "core/services/privacy_mode.h"
#include "features/notifications/application/notification_poller.h"
#include "test_support.h"

using namespace zentrova;
using namespace zentrova::docstore;

namespace {

// The machine's desktop is not ours to fill: the pop-ups are recorded.
class RecordingNotifier final : public DesktopNotifier {
 public:
  // Each call appends one title/body pair in call order; titles() reads back the first halves.
  void show(const QString& title, const QString& body) override { shown.push_back({title, body}); }
  QString backend() const override { return QStringLiteral("recording"); }
  QList<QPair<QString, QString>> shown;
};

// Members initialize in declaration order, so dir and clock must come before db, prefs and feed,
// which use them.
class PollerTest : public ::testing::Test {
 protected:
  zentrova::testing::TempDir dir;
  std::shared_ptr<ManualClock> clock =
      std::make_shared<ManualClock>(QDateTime(QDate(2026, 3, 2), QTime(12, 0), Qt::LocalTime));
  std::unique_ptr<Database> db = Database::openEmbedded(dir.path(), clock);
  Preferences prefs{dir.path() + "/preferences.ini"};
  RecordingNotifier notifier;
  int chimes = 0;
  bool hide = false;
  // The same business id as poller() passes, so the poller reads this collection.
  CollectionReference feed = db->collection("businesses/123456/notifications");

  // The hide lambda reads the flag at each call, so a test may set it after the poller has
  // started; the chime lambda only counts.
  NotificationPollerDeps deps() {
    return {db.get(), &prefs, clock, &notifier, [this] { return hide; }, [this] { ++chimes; }};
  }
  // start() runs before the poller is handed back, so a first start has already written its
  // watermark.
  std::unique_ptr<NotificationPoller> poller(QStringList categories = notificationCategoryKeys()) {
    auto p = std::make_unique<NotificationPoller>(deps(), "123456", categories);
    p->start();
    return p;
  }
  // The clock moves 1 ms after each write, so items added in a row get timestamps one millisecond
  // apart, in add order.
  void add(const QString& type, const QString& title, const QString& body = "B") {
    feed.add(MapValue{{"type", type}, {"title", title}, {"body", body}, {"read", false},
                      {"createdAt", FieldValue::serverTimestamp()}});
    clock->advanceMs(1);
  }
  QStringList titles() const {
    QStringList out;
    for (const auto& s : notifier.shown) out << s.first;
    return out;
  }
};

TEST_F(PollerTest, FirstStartWritesNowAndOlderOnesNeverShow) {
  add("sale", "Before");
  auto p = poller();
  EXPECT_TRUE(p->isRunning());
  // The watermark is kept in milliseconds: the clock's microseconds divided by 1000.
  EXPECT_EQ(prefs.getInt(NotificationPoller::watermarkKey("123456"), -1), clock->nowMicros() / 1000);
  clock->advanceSecs(240);
  EXPECT_EQ(p->tick(), 0);
  EXPECT_EQ(chimes, 0);
  EXPECT_EQ(prefs.getInt(NotificationPoller::watermarkKey("123456"), -1), p->watermarkMs());  // unchanged
}

TEST_F(PollerTest, ThreeShowInOrderWithOneChimeAndTheWatermarkFollowsTheNewest) {
  auto p = poller();
  clock->advanceMs(5);
  add("sale", "Yeni Satış");
  add("payment", "Yeni Tahsilat");
  // Read before the add, because add() advances the clock afterwards; this is the third item's own
  // timestamp.
  const std::int64_t third = clock->nowMicros() / 1000;
  add("debt", "Yeni Veresiye");
  EXPECT_EQ(p->tick(), 3);
  EXPECT_EQ(titles(), (QStringList{"Yeni Satış", "Yeni Tahsilat", "Yeni Veresiye"}));
  EXPECT_EQ(chimes, 1);
  EXPECT_EQ(p->watermarkMs(), third);
  EXPECT_EQ(prefs.getInt(NotificationPoller::watermarkKey("123456")), third);

  // A restart goes on from the stored watermark: nothing shows twice.
  p.reset();
  // The new poller reads the watermark that the first one stored in the shared preferences.
  auto again = poller();
  EXPECT_EQ(again->tick(), 0);
  EXPECT_EQ(notifier.shown.size(), 3);
}

TEST_F(PollerTest, QuietHoursSwitchedOffKindsAndBlankTitlesAreSkippedButPassed) {
  auto p = poller(QStringList{"sale"});
  clock->advanceMs(1);
  add("lowStock", "Düşük Stok");
  add("sale", "Yeni Satış");
  add("sale", "   ");
  // Of the three items, only the non-blank sale is shown; the switched-off kind and the blank
  // title are skipped, yet the watermark passes them.
  EXPECT_EQ(p->tick(), 1);
  EXPECT_EQ(titles(), QStringList{"Yeni Satış"});

  // Only the enabled flag is set, so 23:00 and 23:04 must fall inside the quiet window that the
  // poller reads from stored or default values.
  ASSERT_TRUE(prefs.setBool(notifprefs::kQuietEnabled, true));
  clock->set(QDateTime(QDate(2026, 3, 2), QTime(23, 0), Qt::LocalTime));
  add("sale", "Gece");
  clock->set(QDateTime(QDate(2026, 3, 2), QTime(23, 4), Qt::LocalTime));
  EXPECT_EQ(p->tick(), 0);
  EXPECT_EQ(chimes, 1);
  // Turning quiet hours off does not replay the item skipped while they were on.
  ASSERT_TRUE(prefs.setBool(notifprefs::kQuietEnabled, false));
  EXPECT_EQ(p->tick(), 0);  // the watermark moved past it
  EXPECT_EQ(notifier.shown.size(), 1);
}

TEST_F(PollerTest, AmountsInBodiesAreMaskedTitlesNot) {
  auto p = poller();
  // Set after start; it takes effect because the lambda is read when each body is shown.
  hide = true;
  clock->advanceMs(1);
  add("payment", "Yeni Tahsilat ₺1.250,00", "₺1.250,00 tahsil edildi");
  add("sale", "Yeni Satış", "1.250 TL satış");
  add("debt", "Yeni Veresiye", "Ali: 150tl");
  ASSERT_EQ(p->tick(), 3);
  EXPECT_EQ(notifier.shown[0], qMakePair(QString("Yeni Tahsilat ₺1.250,00"), QString("•••• tahsil edildi")));
  EXPECT_EQ(notifier.shown[1].second, "•••• satış");
  EXPECT_EQ(notifier.shown[2].second, "Ali: ••••");
}

TEST_F(PollerTest, ACommitLaterInThePollsOwnMillisecondIsShownOnceByTheNextPoll) {
  auto p = poller();
  clock->advanceMs(3);
  // The clock now sits 600 µs into a millisecond, so item A and the following poll share that
  // millisecond.
  clock->setMicros(clock->nowMicros() + 600);  // x ms + 600 µs
  feed.add(MapValue{{"type", "sale"}, {"title", "A"}, {"createdAt", FieldValue::serverTimestamp()}});
  EXPECT_EQ(p->tick(), 0);  // same millisecond as the poll: left for the next one
  feed.add(MapValue{{"type", "sale"}, {"title", "B"}, {"createdAt", FieldValue::serverTimestamp()}});
  clock->advanceMs(1);
  EXPECT_EQ(p->tick(), 2);
  p.reset();
  clock->advanceMs(1);
  // A poller started 1 ms later shows nothing, so the stored watermark covers both A and B.
  EXPECT_EQ(poller()->tick(), 0);
  QStringList both = titles();
  both.sort();  // one millisecond: their order is the ids'
  EXPECT_EQ(both, (QStringList{"A", "B"}));
}

TEST_F(PollerTest, TheLifecycleRunsAPollerOnlyWhileHeldSwitchedOnAndWithABusiness) {
  DeviceNotificationSettings settings(prefs);
  auto business = state::Live<std::optional<QString>>::create(std::nullopt);
  NotificationPollerLifecycle lifecycle(deps(), settings, business);
  auto held = lifecycle.acquire();
  EXPECT_EQ(lifecycle.poller(), nullptr);
  settings.deviceNotificationsEnabledProvider().setEnabled(true);
  // Settings and business changes reach the lifecycle only once queued events run.
  zentrova::testing::drainEvents();
  EXPECT_EQ(lifecycle.poller(), nullptr);  // no business: no poller, no key
  // No poller or watermark key is made under a placeholder id while no business is set.
  EXPECT_FALSE(prefs.contains(NotificationPoller::watermarkKey("anonymous")));
  business->set(QString("123456"));
  zentrova::testing::drainEvents();
  ASSERT_NE(lifecycle.poller(), nullptr);
  EXPECT_TRUE(lifecycle.poller()->isRunning());
  settings.deviceNotificationCategoriesProvider().setCategoryEnabled("sale", false);
  zentrova::testing::drainEvents();
  // Advancing after the poller is replaced puts both items after the new poller's first-start
  // watermark.
  clock->advanceMs(1);
  add("sale", "S");
  add("debt", "D");
  ASSERT_NE(lifecycle.poller(), nullptr);
  EXPECT_EQ(lifecycle.poller()->tick(), 1);  // the new poller has the new categories
  EXPECT_EQ(titles(), QStringList{"D"});
  held.reset();
  // Releasing the holder drops the poller at once, without draining events.
  EXPECT_EQ(lifecycle.poller(), nullptr);
}

}  // namespace
