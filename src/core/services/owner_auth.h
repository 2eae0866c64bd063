#pragma once

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "platform/auth/secret_digest.h"
#include "platform/clock/clock.h"
#include "platform/prefs/preferences.h"
#include "platform/state/async_value.h"
#include "platform/state/live.h"

namespace zentrova {

// The device preferences of the owner lock. Nothing of them ever reaches the store.
namespace owner_lock_keys {
inline const QString passwordHash = QStringLiteral("owner_password_hash");
inline const QString rememberMe = QStringLiteral("owner_remember_me");
inline const QString passwordChangedAt = QStringLiteral("owner_password_changed_at");
inline const QString passwordHistory = QStringLiteral("owner_password_history");
inline const QString failedAttemptLog = QStringLiteral("owner_failed_attempt_log");
inline const QString failedStreak = QStringLiteral("owner_failed_streak");
inline const QString lockedUntil = QStringLiteral("owner_locked_until");
inline const QString maxFailedAttempts = QStringLiteral("owner_max_failed_attempts");
inline const QString autoLockMinutes = QStringLiteral("owner_auto_lock_minutes");
inline const QString reminderDays = QStringLiteral("owner_password_reminder_days");
}  // namespace owner_lock_keys

// A local date and time as "2025-03-05T14:07:09.123", with three more digits when the
// microseconds are not zero; no zone.
QString localIsoText(std::int64_t microsSinceEpoch);
QString localIsoText(const QDateTime& time);
// Reads that form back (seconds and fractions optional, up to six fraction digits).
std::optional<QDateTime> parseLocalIso(const QString& text);
// Date lists: a JSON array of such texts, newest first. Anything but an array of readable
// dates decodes as an empty list.
QList<QDateTime> decodeDateList(const QString& text);

// What is left of a lockout ending at `until`: "59 sn", "2 dk 5 sn", "0 sn" once past.
QString lockoutRemainingLabel(const QDateTime& until, std::int64_t nowMicros);
// "Çok fazla hatalı deneme. 2 dk 5 sn sonra tekrar dene."
QString lockoutMessage(const QDateTime& until, std::int64_t nowMicros);

enum class PinChangeResult { Changed, WrongCurrent, NoPin, Failed };

// The owner's device PIN ("İşletme Şifresi") and the lock it guards: whether the owner area
// is open on this device, wrong entries with a timed lockout, the change reminder and the
// lock options. The PIN is kept only as a salted argon2id digest; every check and digest
// runs on a worker thread and reports on the GUI thread, never after `context` is gone.
class OwnerAuthController {
 public:
  static constexpr int kLogCap = 10;

  OwnerAuthController(Preferences& preferences, std::shared_ptr<const Clock> clock, auth::SecretDigestCost cost);
  ~OwnerAuthController();
  OwnerAuthController(const OwnerAuthController&) = delete;
  OwnerAuthController& operator=(const OwnerAuthController&) = delete;

  // True while the owner area is open: from creation, open without a PIN or when the last
  // unlock chose "Beni Hatırla", else closed.
  state::LivePtr<bool> state() const { return open_; }
  bool isOpen() const { return open_->get(); }
  // Done from creation: the first load runs in the constructor (done also when it failed).
  state::LivePtr<state::AsyncValue<bool>> bootstrap() const { return bootstrap_; }
  // Whether a PIN is stored, kept current by every set, change and removal.
  state::LivePtr<bool> hasPasswordState() const { return hasPassword_; }

  bool hasPassword() const;
  // Stores the digest of `pin` and records the change; `done(false)` when it could not be
  // stored. The lock state is not touched.
  void setPassword(const QString& pin, QObject* context, std::function<void(bool saved)> done);
  // Replaces the PIN when `currentPin` matches the stored one; nothing is written otherwise.
  void changePassword(const QString& newPin, const QString& currentPin, QObject* context,
                      std::function<void(PinChangeResult)> done);
  // Removes the PIN with its remember-me choice, history, log, streak and lockout, then
  // opens the lock. The three options stay. False when the file could not be written.
  bool removePassword();
  // Whether `pin` matches the stored PIN (false without one). Writes nothing.
  void verifyPasswordOnly(const QString& pin, QObject* context, std::function<void(bool)> done);
  // The unlock: without a PIN, opens and answers true. A right PIN stores the remember-me
  // choice, clears the streak and lockout and opens; a wrong one is recorded.
  void verifyPassword(const QString& pin, bool rememberMe, QObject* context, std::function<void(bool)> done);

  // One wrong entry: logged (newest first, at most ten), the streak grows, and from the
  // limit on a lockout of (streak − limit + 1) minutes starts now.
  void recordFailedAttempt();
  void resetFailedStreak();
  // The end of the running lockout; none when there is none or it has passed.
  std::optional<QDateTime> checkLockStatus() const;
  int failedStreak() const;
  // Closes the lock; nothing is written.
  void lock();

  // True when reminder days are set and at least that many whole days have passed since the
  // last set or change.
  bool isPasswordChangeDue() const;
  std::optional<QDateTime> getPasswordChangedAt() const;
  QList<QDateTime> getPasswordChangeHistory() const;
  QList<QDateTime> getFailedAttemptLog() const;

  // The options: a whole number of 1 or more, or none (off). Setting none or a value below 1
  // removes the preference. False when the file could not be written.
  std::optional<int> getAutoLockMinutes() const;
  std::optional<int> getMaxFailedAttempts() const;
  std::optional<int> getPasswordChangeReminderDays() const;
  bool setAutoLockMinutes(std::optional<int> minutes);
  bool setMaxFailedAttempts(std::optional<int> attempts);
  bool setPasswordChangeReminderDays(std::optional<int> days);

  const Clock& clock() const { return *clock_; }

 private:
  void load();
  void setOpen(bool open);
  bool recordChange();
  std::optional<int> positiveInt(const QString& key) const;
  bool setPositiveInt(const QString& key, std::optional<int> value);
  QList<QDateTime> dateList(const QString& key) const;
  bool prependDate(const QString& key, std::int64_t micros);

  Preferences& prefs_;
  std::shared_ptr<const Clock> clock_;
  auth::SecretDigestCost cost_;
  std::unique_ptr<QObject> guard_;
  state::LivePtr<bool> open_;
  state::LivePtr<state::AsyncValue<bool>> bootstrap_;
  state::LivePtr<bool> hasPassword_;
};

}  // namespace zentrova
