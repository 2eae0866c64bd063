/*
 * Tests for the owner PIN lock. OwnerAuthController keeps a salted slow digest of the PIN in
 * Preferences, together with the lock options, a failed-attempt streak and log, a lockout end time
 * and a change history. It reads time from a shared ManualClock that the tests move by hand. PIN
 * operations answer through a callback, which the fixture turns into plain return values by
 * waiting on the event loop. A restart is simulated by replacing the controller with a new one on
 * the same preferences file. The free functions for local ISO times, date lists and the lockout
 * countdown text are tested on their own at the end.
 */
#include "core/services/owner_auth.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QObject>

#include "test_support.h"

namespace zentrova::testing {
namespace {

namespace keys = owner_lock_keys;

// The digest cost every controller in the fixture is built with.
constexpr auth::SecretDigestCost kCheapDigest{1, 8192};

// A bare, unsalted digest: what a PIN must never be stored as, nor be opened by.
QString sha256Hex(const QString& text) {
  // Hex of the plain SHA-256 of the UTF-8 text, with no salt.
  return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex());
}

class OwnerAuthTest : public ::testing::Test {
 protected:
  // The controller already holds this shared clock, so setting it in the body still applies to
  // every later call; the fixed local time feeds the stored timestamps checked below.
  OwnerAuthTest() { clock->set(QDateTime(QDate(2025, 3, 5), QTime(14, 7, 9), Qt::LocalTime)); }

  std::unique_ptr<OwnerAuthController> start() {
    // Members are declared in the order dir, prefs, clock, auth, so prefs and clock already exist
    // when the initializer of auth calls this.
    return std::make_unique<OwnerAuthController>(prefs, clock, kCheapDigest);
  }

  // The asynchronous operations, waited for.
  bool setPin(const QString& pin) { return waitFor<bool>([&](auto done) { auth->setPassword(pin, nullptr, done); }); }
  bool checkOnly(const QString& pin) {
    return waitFor<bool>([&](auto done) { auth->verifyPasswordOnly(pin, nullptr, done); });
  }
  bool unlock(const QString& pin, bool remember) {
    return waitFor<bool>([&](auto done) { auth->verifyPassword(pin, remember, nullptr, done); });
  }
  PinChangeResult change(const QString& next, const QString& current) {
    return waitFor<PinChangeResult>([&](auto done) { auth->changePassword(next, current, nullptr, done); });
  }

  template <typename R>
  R waitFor(const std::function<void(std::function<void(R)>)>& call) {
    std::optional<R> result;
    call([&result](R r) { result = r; });
    EXPECT_TRUE(waitUntil([&] { return result.has_value(); }));
    return result.value_or(R{});
  }

  TempDir dir;
  Preferences prefs{dir.file("preferences.ini")};
  std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
  std::unique_ptr<OwnerAuthController> auth = start();
};

TEST_F(OwnerAuthTest, ThePinIsKeptAsASaltedSlowDigestNeverAsItsSha256) {
  ASSERT_TRUE(setPin("1234"));
  const QString stored = prefs.getString(keys::passwordHash);
  EXPECT_TRUE(stored.startsWith("zs1:$argon2id$")) << stored.toStdString();
  // Neither the plain digest nor the PIN itself may appear anywhere in the stored text.
  EXPECT_FALSE(stored.contains(sha256Hex("1234")));
  EXPECT_FALSE(stored.contains("1234"));
  ASSERT_TRUE(setPin("1234"));
  EXPECT_NE(prefs.getString(keys::passwordHash), stored) << "a fresh salt each time";

  EXPECT_TRUE(checkOnly("1234"));
  // Near misses, a trailing blank and an empty entry must all fail.
  for (const char* wrong : {"1235", "12345", "1234 ", "", "abcd"}) EXPECT_FALSE(checkOnly(wrong)) << wrong;
  EXPECT_EQ(auth->failedStreak(), 0) << "checking alone records nothing";

  // A stored bare SHA-256 (or anything not in our form) never opens the lock.
  ASSERT_TRUE(prefs.setString(keys::passwordHash, sha256Hex("1234")));
  // Stored text not in the salted form is rejected both for the right PIN and for the digest text
  // itself.
  EXPECT_FALSE(checkOnly("1234"));
  EXPECT_FALSE(checkOnly(sha256Hex("1234")));
}

TEST_F(OwnerAuthTest, WithoutAPinTheLockIsOpenAndAnyUnlockSucceeds) {
  EXPECT_TRUE(auth->bootstrap()->get().hasValue()) << "known at creation: the first screen needs no turn";
  EXPECT_TRUE(auth->isOpen());
  EXPECT_FALSE(auth->hasPassword());
  // A bare check fails when no PIN is set, while the unlock below succeeds with any text.
  EXPECT_FALSE(checkOnly("0000"));
  auth->lock();
  EXPECT_TRUE(unlock("anything", false));
  EXPECT_TRUE(auth->isOpen());
}

// How the next start begins: closed with a PIN unless the last unlock chose "Beni Hatırla".
TEST_F(OwnerAuthTest, RememberMeDecidesTheStartState) {
  ASSERT_TRUE(setPin("2468"));
  EXPECT_TRUE(auth->isOpen()) << "setting the PIN does not close the lock";
  EXPECT_TRUE(auth->hasPasswordState()->get());
  // Replacing the controller acts as a restart on the same preferences file.
  auth = start();
  EXPECT_FALSE(auth->isOpen()) << "a first PIN without an unlock starts closed";

  EXPECT_FALSE(unlock("1111", true));
  EXPECT_FALSE(auth->isOpen());
  auth = start();
  EXPECT_FALSE(auth->isOpen()) << "a wrong unlock stores no choice";

  EXPECT_TRUE(unlock("2468", true));
  EXPECT_TRUE(auth->isOpen());
  // Locking closes only this session; the stored remember choice stays.
  auth->lock();
  EXPECT_FALSE(auth->isOpen());
  auth = start();
  EXPECT_TRUE(auth->isOpen()) << "remembered; a lock by button or idle timer does not forget it";

  auth->lock();
  // A successful unlock without remember clears the earlier choice, so the next start is closed
  // again.
  EXPECT_TRUE(unlock("2468", false));
  auth = start();
  EXPECT_FALSE(auth->isOpen());
}

// Limit 3: the third wrong entry locks for a minute, each further one for a minute more from
// its own time; the streak and the lockout survive a restart; a right PIN clears both.
TEST_F(OwnerAuthTest, LockoutEscalatesSurvivesARestartAndEndsWithTheRightPin) {
  ASSERT_TRUE(setPin("2468"));
  ASSERT_TRUE(auth->setMaxFailedAttempts(3));
  // Times below are offsets from t0: failures at 0, 5 and 10 s, so the lockout ends at 10 + 60 =
  // 70 s.
  const QDateTime t0 = clock->now().toLocalTime();

  EXPECT_FALSE(unlock("1", false));
  clock->advanceSecs(5);
  // recordFailedAttempt counts like a wrong unlock; the streak is now 2 of 3, so nothing is locked
  // yet.
  auth->recordFailedAttempt();
  EXPECT_FALSE(auth->checkLockStatus());
  clock->advanceSecs(5);
  EXPECT_FALSE(unlock("3", false));
  ASSERT_TRUE(auth->checkLockStatus());
  EXPECT_EQ(*auth->checkLockStatus(), t0.addSecs(10 + 60));

  // At 71 s the lockout is over, but a fourth failure locks again for two minutes from its own
  // time: 71 + 120 = 191 s.
  clock->advanceSecs(61);
  EXPECT_FALSE(auth->checkLockStatus()) << "the lockout has run out";
  EXPECT_EQ(auth->failedStreak(), 3) << "but the streak stands";
  auth->recordFailedAttempt();
  EXPECT_EQ(*auth->checkLockStatus(), t0.addSecs(10 + 61 + 120));

  auth = start();
  EXPECT_EQ(*auth->checkLockStatus(), t0.addSecs(10 + 61 + 120)) << "survives a restart";
  EXPECT_EQ(auth->failedStreak(), 4);

  // The right PIN is accepted even though the lockout has not run out, and it removes both stored
  // records.
  EXPECT_TRUE(unlock("2468", false));
  EXPECT_FALSE(auth->checkLockStatus());
  EXPECT_EQ(auth->failedStreak(), 0);
  EXPECT_FALSE(prefs.contains(keys::failedStreak));
  EXPECT_FALSE(prefs.contains(keys::lockedUntil));
}

TEST_F(OwnerAuthTest, WithoutALimitTheStreakGrowsAndTheLogKeepsTheNewestTen) {
  ASSERT_TRUE(setPin("2468"));
  QList<QDateTime> times;
  // Eleven failures 30 s apart, each prepended so that `times` is newest first like the log.
  for (int i = 0; i < 11; ++i) {
    clock->advanceSecs(30);
    times.prepend(clock->now().toLocalTime());
    auth->recordFailedAttempt();
  }
  EXPECT_EQ(auth->failedStreak(), 11);
  // With no limit set, no lockout is ever stored.
  EXPECT_FALSE(prefs.contains(keys::lockedUntil));
  const QList<QDateTime> log = auth->getFailedAttemptLog();
  ASSERT_EQ(log.size(), 10);
  EXPECT_EQ(log, times.mid(0, 10)) << "newest first, the oldest pushed out";
}

// Each wrong entry writes the log again: the entries already there keep their microseconds, as
// does the PIN history on each change.
TEST_F(OwnerAuthTest, TheLogsKeepTheMicrosecondsOfEarlierEntriesWhenWrittenAgain) {
  // Adding 123456 microseconds makes the time of setting the PIN end in .123456.
  clock->setMicros(clock->nowMicros() + 123'456);
  ASSERT_TRUE(setPin("2468"));
  // Failures fall at 09.123456, 10.124463 and 11.125470, each 1.001007 s apart; the change then
  // lands at 12.126477.
  for (int i = 0; i < 3; ++i) {
    auth->recordFailedAttempt();
    clock->setMicros(clock->nowMicros() + 1'001'007);
  }
  ASSERT_EQ(change("1357", "2468"), PinChangeResult::Changed);
  const auto stored = [&](const QString& key) {
    QStringList texts;
    for (const QJsonValue& v : QJsonDocument::fromJson(prefs.getString(key).toUtf8()).array()) texts << v.toString();
    return texts.join(' ').toStdString();
  };
  EXPECT_EQ(stored(keys::failedAttemptLog),
            "2025-03-05T14:07:11.125470 2025-03-05T14:07:10.124463 2025-03-05T14:07:09.123456");
  // The PIN history keeps the change and the first setting, newest first.
  EXPECT_EQ(stored(keys::passwordHistory), "2025-03-05T14:07:12.126477 2025-03-05T14:07:09.123456");
}

TEST_F(OwnerAuthTest, ReminderFallsDueOnTheWholeDay) {
  ASSERT_TRUE(setPin("2468"));
  EXPECT_FALSE(auth->isPasswordChangeDue()) << "no reminder set";
  ASSERT_TRUE(auth->setPasswordChangeReminderDays(30));
  // 29 days and 23 hours after setting, one hour short of 30 whole days.
  clock->advanceSecs(29 * 86400 + 23 * 3600);
  EXPECT_FALSE(auth->isPasswordChangeDue());
  // Exactly 30 days: the change is now due.
  clock->advanceSecs(3600);
  EXPECT_TRUE(auth->isPasswordChangeDue());

  ASSERT_TRUE(prefs.setString(keys::passwordChangedAt, "dün"));
  EXPECT_FALSE(auth->isPasswordChangeDue()) << "an unreadable time makes nothing due";
}

TEST_F(OwnerAuthTest, ChangeNeedsTheCurrentPinAndRecordsTheChange) {
  // Without a PIN there is nothing to change.
  EXPECT_EQ(change("5555", "1234"), PinChangeResult::NoPin);
  ASSERT_TRUE(setPin("1234"));
  clock->advanceSecs(60);
  const QString before = prefs.getString(keys::passwordHash);
  EXPECT_EQ(change("5555", "4321"), PinChangeResult::WrongCurrent);
  EXPECT_EQ(prefs.getString(keys::passwordHash), before) << "nothing written";
  // A failed change adds no history entry; only the first setting is listed.
  EXPECT_EQ(auth->getPasswordChangeHistory().size(), 1);

  EXPECT_EQ(change("5555", "1234"), PinChangeResult::Changed);
  EXPECT_TRUE(checkOnly("5555"));
  EXPECT_FALSE(checkOnly("1234"));
  const auto history = auth->getPasswordChangeHistory();
  ASSERT_EQ(history.size(), 2);
  // The newest entry is the time of the change and matches getPasswordChangedAt.
  EXPECT_EQ(history.front(), clock->now().toLocalTime());
  EXPECT_EQ(auth->getPasswordChangedAt(), history.front());
}

TEST_F(OwnerAuthTest, RemovalOpensClearsTheRecordsAndKeepsTheOptions) {
  ASSERT_TRUE(setPin("1234"));
  ASSERT_TRUE(auth->setAutoLockMinutes(5));
  ASSERT_TRUE(auth->setMaxFailedAttempts(3));
  ASSERT_TRUE(auth->setPasswordChangeReminderDays(30));
  for (int i = 0; i < 3; ++i) auth->recordFailedAttempt();
  // The unlock with remember also clears the three failures; the later failure and lock leave
  // records that removal must clear.
  ASSERT_TRUE(unlock("1234", true));
  auth->recordFailedAttempt();
  auth->lock();

  ASSERT_TRUE(auth->removePassword());
  EXPECT_TRUE(auth->isOpen());
  EXPECT_FALSE(auth->hasPasswordState()->get());
  // Every record tied to the PIN must be gone, while the three options stay.
  for (const QString& key : {keys::passwordHash, keys::rememberMe, keys::passwordChangedAt, keys::passwordHistory,
                             keys::failedAttemptLog, keys::failedStreak, keys::lockedUntil})
    EXPECT_FALSE(prefs.contains(key)) << key.toStdString();
  EXPECT_TRUE(auth->getPasswordChangeHistory().isEmpty());
  EXPECT_TRUE(auth->getFailedAttemptLog().isEmpty());
  EXPECT_EQ(auth->getAutoLockMinutes(), 5);
  EXPECT_EQ(auth->getMaxFailedAttempts(), 3);
  EXPECT_EQ(auth->getPasswordChangeReminderDays(), 30);
}

TEST_F(OwnerAuthTest, OptionsBelowOneAreRemoved) {
  using Getter = std::optional<int> (OwnerAuthController::*)() const;
  using Setter = bool (OwnerAuthController::*)(std::optional<int>);
  // Each option is paired with its key, getter and setter, called through member pointers.
  const std::tuple<QString, Getter, Setter> options[] = {
      {keys::autoLockMinutes, &OwnerAuthController::getAutoLockMinutes, &OwnerAuthController::setAutoLockMinutes},
      {keys::maxFailedAttempts, &OwnerAuthController::getMaxFailedAttempts,
       &OwnerAuthController::setMaxFailedAttempts},
      {keys::reminderDays, &OwnerAuthController::getPasswordChangeReminderDays,
       &OwnerAuthController::setPasswordChangeReminderDays},
  };
  for (const auto& [key, get, set] : options) {
    ASSERT_TRUE((auth.get()->*set)(15));
    EXPECT_EQ((auth.get()->*get)(), 15);
    // Zero, a negative number and an empty optional all turn the option off by removing its key.
    for (std::optional<int> off : {std::optional<int>(0), std::optional<int>(-3), std::optional<int>()}) {
      ASSERT_TRUE((auth.get()->*set)(15));
      ASSERT_TRUE((auth.get()->*set)(off));
      EXPECT_FALSE(prefs.contains(key)) << key.toStdString();
      EXPECT_FALSE((auth.get()->*get)());
    }
    // Writing 0 straight into preferences bypasses the setter; the getter still reads it as off.
    ASSERT_TRUE(prefs.setInt(key, 0));
    EXPECT_FALSE((auth.get()->*get)()) << "a stored value below 1 reads as off";
  }
}

TEST(OwnerLockDatesTest, TextsAndListsReadBackAndBadOnesReadAsNothing) {
  const QDateTime t(QDate(2025, 3, 5), QTime(14, 7, 9, 123), Qt::LocalTime);
  const std::int64_t micros = t.toMSecsSinceEpoch() * 1000;
  // Whole milliseconds print three fraction digits; 456 extra microseconds print six.
  EXPECT_EQ(localIsoText(micros), "2025-03-05T14:07:09.123");
  EXPECT_EQ(localIsoText(micros + 456), "2025-03-05T14:07:09.123456");
  // Six fraction digits read back to the same millisecond-precise time, with the 456 microseconds
  // dropped.
  EXPECT_EQ(parseLocalIso("2025-03-05T14:07:09.123456"), t);
  EXPECT_EQ(parseLocalIso("2025-03-05T14:07:09.123"), t);
  EXPECT_EQ(parseLocalIso("2025-02-01T09:00:00.000"), QDateTime(QDate(2025, 2, 1), QTime(9, 0), Qt::LocalTime));
  // A date without a time, month 13, hour 25 and unreadable text all read as nothing.
  for (const char* bad : {"", "dün", "2025-13-01T00:00:00.000", "2025-03-05", "2025-03-05T25:00:00"})
    EXPECT_FALSE(parseLocalIso(bad)) << bad;

  const QList<QDateTime> list = {t, t.addDays(-1)};
  EXPECT_EQ(decodeDateList(QStringLiteral("[\"2025-03-05T14:07:09.123\",\"2025-03-04T14:07:09.123\"]")), list);
  // One bad entry, a non-array, a number element or non-JSON text empties the whole list.
  for (const char* bad : {"", "{}", "[1]", "[\"2025-03-05T14:07:09.123\", \"yok\"]", "not json"})
    EXPECT_TRUE(decodeDateList(bad).isEmpty()) << bad;
}

TEST(OwnerLockDatesTest, TheLockoutCountdownReadsInMinutesAndSeconds) {
  const QDateTime until(QDate(2025, 3, 5), QTime(14, 10, 0), Qt::LocalTime);
  const std::int64_t end = until.toMSecsSinceEpoch() * 1000;
  struct Case {
    std::int64_t leftMs;
    const char* label;
  };
  // 125000 ms is 2 min 5 s; 59900 ms rounds down to 59 s with no minutes part; at or past the end
  // shows 0 s.
  const Case cases[] = {{125000, "2 dk 5 sn"}, {65000, "1 dk 5 sn"}, {59900, "59 sn"},
                        {60000, "1 dk 0 sn"},  {0, "0 sn"},          {-1, "0 sn"}};
  for (const Case& c : cases)
    EXPECT_EQ(lockoutRemainingLabel(until, end - c.leftMs * 1000), QString::fromUtf8(c.label)) << c.leftMs;
  // The message embeds the same countdown label.
  EXPECT_EQ(lockoutMessage(until, end - 125000 * 1000), "Çok fazla hatalı deneme. 2 dk 5 sn sonra tekrar dene.");
}

TEST_F(OwnerAuthTest, MalformedStoredValuesCountAsNone) {
  ASSERT_TRUE(prefs.setString(keys::lockedUntil, "yarın"));
  // An unreadable lockout time means no lockout.
  EXPECT_FALSE(auth->checkLockStatus());
  ASSERT_TRUE(prefs.setString(keys::failedAttemptLog, "[\"2025-03-05T14:07:09.123\",\"x\"]"));
  EXPECT_TRUE(auth->getFailedAttemptLog().isEmpty());
  auth->recordFailedAttempt();
  EXPECT_EQ(auth->getFailedAttemptLog().size(), 1) << "replaced by a fresh list at the next write";
}

TEST_F(OwnerAuthTest, AnswersAreDroppedOnceTheCallerHasGone) {
  ASSERT_TRUE(setPin("1234"));
  bool heard = false;
  auto context = std::make_unique<QObject>();
  // The answer for a context object that has been destroyed must not reach its callback.
  auth->verifyPasswordOnly("1234", context.get(), [&heard](bool) { heard = true; });
  context.reset();
  bool after = false;
  auth->verifyPasswordOnly("1234", nullptr, [&after](bool) { after = true; });
  // Waiting for a later check and then draining events gives the first answer time to be delivered
  // before checking that it was dropped.
  ASSERT_TRUE(waitUntil([&] { return after; }));
  drainEvents();
  EXPECT_FALSE(heard);
}

}  // namespace
}  // namespace zentrova::testing
