/*
 * Keeps the owner PIN lock in device preferences: the PIN digest, the remember-me choice, the
 * failed-attempt log and streak, the lockout end, the change stamp and history, and three options.
 * Digests and PIN checks run on pooled threads through offThread; their results come back on the
 * GUI thread, where preferences are written and the live flags open_ and hasPassword_ are set.
 * Dates are stored as local ISO texts with microseconds, and lists as compact JSON arrays, newest
 * first, capped at kLogCap. The constructor runs load() once. Every result handler is tied to
 * guard_, so a destroyed controller drops pending results.
 */
#include "core/services/owner_auth.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QRegularExpression>
#include <utility>
#include <vector>

#include "core/services/off_thread.h"

namespace zentrova {

namespace keys = owner_lock_keys;

namespace {

constexpr std::int64_t kMicrosPerMinute = 60'000'000;
// 86,400,000,000 µs does not fit in 32 bits, so both constants are 64-bit.
constexpr std::int64_t kMicrosPerDay = 24LL * 60 * kMicrosPerMinute;

// Milliseconds times 1000, so a time read back through QDateTime always has a zero sub-millisecond
// part.
std::int64_t microsOf(const QDateTime& time) { return time.toMSecsSinceEpoch() * 1000; }

// Runs a check or digest off the GUI thread; `done` hears it only while both the controller
// and the caller's context are alive.
template <typename R>
void offThread(QObject* controllerGuard, QObject* context, std::function<R()> work,
               std::function<void(std::optional<R>)> done) {
  QPointer<QObject> caller(context);
  // A null context means there is no caller to watch, and only the controller guard decides. A
  // context that was given but has since been destroyed leaves `caller` null, so the result is
  // dropped.
  const bool hasCaller = context != nullptr;
  runOffGuiThread<R>(controllerGuard, std::move(work),
                     [caller, hasCaller, done = std::move(done)](std::optional<R> result) {
                       if (hasCaller && !caller) return;
                       done(std::move(result));
                     });
}

}  // namespace

QString localIsoText(std::int64_t micros) {
  // Floor division, so the remainder is always 0..999. For -1500 µs, ms = -((1500+999)/1000) = -2
  // and subMillis = -1500 + 2000 = 500. For 1,234,567 µs, ms = 1234 and subMillis = 567.
  const std::int64_t ms = micros >= 0 ? micros / 1000 : -((-micros + 999) / 1000);
  const int subMillis = static_cast<int>(micros - ms * 1000);
  const QDateTime local = QDateTime::fromMSecsSinceEpoch(ms, Qt::LocalTime);
  QString text = local.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
  // Three zero-padded digits after the milliseconds: a subMillis of 7 gives ".123007".
  if (subMillis != 0) text += QStringLiteral("%1").arg(subMillis, 3, 10, QLatin1Char('0'));
  return text;
}

QString localIsoText(const QDateTime& time) { return localIsoText(microsOf(time)); }

std::optional<QDateTime> parseLocalIso(const QString& text) {
  // "T" or a blank may separate date and time, and seconds and fraction are optional, so
  // "2025-03-05 14:07" matches.
  static const QRegularExpression pattern(
      QStringLiteral(R"(^(\d{4})-(\d{2})-(\d{2})[T ](\d{2}):(\d{2})(?::(\d{2})(?:\.(\d{1,6}))?)?$)"));
  const QRegularExpressionMatch m = pattern.match(text.trimmed());
  if (!m.hasMatch()) return std::nullopt;
  const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
  const int hour = m.captured(4).toInt();
  const int minute = m.captured(5).toInt();
  const int second = m.captured(6).isEmpty() ? 0 : m.captured(6).toInt();
  QString fraction = m.captured(7);
  int millis = 0;
  // The fraction is padded or cut to milliseconds: "5" becomes "500" (500 ms), and "123456"
  // becomes "123", so microseconds are dropped.
  if (!fraction.isEmpty()) millis = fraction.leftJustified(3, QLatin1Char('0')).left(3).toInt();
  const QTime time(hour, minute, second, millis);
  // Out-of-range fields that the pattern still lets through, such as month 13, day 30 in February
  // or hour 24, give none.
  if (!date.isValid() || !time.isValid()) return std::nullopt;
  QDateTime result(date, time, Qt::LocalTime);
  // If Qt reports the combined local date and time invalid, that also gives none.
  if (!result.isValid()) return std::nullopt;
  return result;
}

namespace {

// A stored date list as its texts and their dates; nothing at all when one entry is unreadable.
std::vector<std::pair<QString, QDateTime>> decodeDateTexts(const QString& text) {
  // A blank stored value decodes the same as an unreadable one: an empty list.
  if (text.trimmed().isEmpty()) return {};
  QJsonParseError error{};
  const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
  if (error.error != QJsonParseError::NoError || !doc.isArray()) return {};
  std::vector<std::pair<QString, QDateTime>> out;
  for (const QJsonValue& item : doc.array()) {
    if (!item.isString()) return {};
    const auto parsed = parseLocalIso(item.toString());
    if (!parsed) return {};
    // Each entry keeps its original text so that prependDate can write it back without losing
    // microseconds.
    out.emplace_back(item.toString(), *parsed);
  }
  return out;
}

}  // namespace

QList<QDateTime> decodeDateList(const QString& text) {
  QList<QDateTime> out;
  // Keeps the stored order, which is newest first as prependDate writes it.
  for (const auto& [stored, time] : decodeDateTexts(text)) out.append(time);
  return out;
}

QString lockoutRemainingLabel(const QDateTime& until, std::int64_t nowMicros) {
  // The current time is cut to milliseconds before subtracting. Seconds are truncated, so 999 ms
  // left already reads "0 sn".
  const std::int64_t leftMs = until.toMSecsSinceEpoch() - nowMicros / 1000;
  if (leftMs < 0) return QStringLiteral("0 sn");
  const std::int64_t minutes = leftMs / 60000;
  const std::int64_t seconds = (leftMs / 1000) % 60;
  // For example, 125,400 ms gives minutes 2 and seconds 125 % 60 = 5, so "2 dk 5 sn". 59,900 ms
  // gives minutes 0, so "59 sn".
  if (minutes < 1) return QStringLiteral("%1 sn").arg(seconds);
  return QStringLiteral("%1 dk %2 sn").arg(minutes).arg(seconds);
}

QString lockoutMessage(const QDateTime& until, std::int64_t nowMicros) {
  return QStringLiteral("Çok fazla hatalı deneme. ") + lockoutRemainingLabel(until, nowMicros) +
         QStringLiteral(" sonra tekrar dene.");
}

OwnerAuthController::OwnerAuthController(Preferences& preferences, std::shared_ptr<const Clock> clock,
                                         auth::SecretDigestCost cost)
    : prefs_(preferences),
      clock_(std::move(clock)),
      cost_(cost),
      guard_(std::make_unique<QObject>()),
      open_(state::Live<bool>::create(true)),
      bootstrap_(state::Live<state::AsyncValue<bool>>::create()),
      hasPassword_(state::Live<bool>::create(false)) {
  // Runs in the body, after every member exists, so bootstrap_ already holds data when the
  // constructor returns.
  load();
}

OwnerAuthController::~OwnerAuthController() = default;

void OwnerAuthController::load() {
  bool open = true;
  try {
    const bool stored = hasPassword();
    hasPassword_->set(stored);
    // No PIN opens; a PIN with remember-me set opens; a PIN without it starts closed. If reading
    // throws, the lock stays open and hasPassword_ keeps false.
    open = !stored || prefs_.getBool(keys::rememberMe, false);
  } catch (...) {
    open = true;
  }
  setOpen(open);
  // The router waits for this; it comes even when reading failed, and at once: the lock's
  // state is known now, so a restart opens straight on the lock screen or the shell.
  bootstrap_->set(state::AsyncValue<bool>::data(true));
}

void OwnerAuthController::setOpen(bool open) { open_->set(open); }

bool OwnerAuthController::hasPassword() const { return prefs_.contains(keys::passwordHash); }

void OwnerAuthController::setPassword(const QString& pin, QObject* context, std::function<void(bool)> done) {
  // Copied into a local so the worker lambda holds only values and never touches `this` off the
  // GUI thread.
  const auth::SecretDigestCost cost = cost_;
  offThread<QString>(
      guard_.get(), context, [pin, cost] { return auth::digestSecret(pin, cost); },
      [this, done = std::move(done)](std::optional<QString> digest) {
        // A throwing digest arrives as none and writes nothing. The result of recordChange is
        // ignored, so `saved` reports only the digest write.
        const bool saved = digest && prefs_.setString(keys::passwordHash, *digest);
        if (saved) {
          hasPassword_->set(true);
          (void)recordChange();
        }
        if (done) done(saved);
      });
}

void OwnerAuthController::changePassword(const QString& newPin, const QString& currentPin, QObject* context,
                                         std::function<void(PinChangeResult)> done) {
  const QString stored = prefs_.getString(keys::passwordHash);
  // Without a stored PIN, NoPin is posted as a queued call on guard_. That way `done` never runs
  // inside this call, as on the threaded path, and a destroyed controller or caller cancels it.
  if (stored.isEmpty()) {
    QPointer<QObject> caller(context);
    const bool hasCaller = context != nullptr;
    QMetaObject::invokeMethod(
        guard_.get(),
        [caller, hasCaller, done = std::move(done)] {
          if ((!hasCaller || caller) && done) done(PinChangeResult::NoPin);
        },
        Qt::QueuedConnection);
    return;
  }
  // The new digest is computed only when the current PIN matches, so a wrong current PIN costs one
  // check and no digest.
  struct Outcome {
    bool matches = false;
    QString digest;
  };
  const auth::SecretDigestCost cost = cost_;
  offThread<Outcome>(
      guard_.get(), context,
      [stored, newPin, currentPin, cost] {
        Outcome o;
        o.matches = auth::secretMatchesDigest(stored, currentPin);
        if (o.matches) o.digest = auth::digestSecret(newPin, cost);
        return o;
      },
      [this, stored, done = std::move(done)](std::optional<Outcome> outcome) {
        // Failed stays for a worker that threw (no outcome) or a digest write that failed. The
        // checks run in order: wrong current PIN, then a stored digest that differs from the one
        // checked, then the write.
        PinChangeResult result = PinChangeResult::Failed;
        if (outcome && !outcome->matches) {
          result = PinChangeResult::WrongCurrent;
        } else if (outcome && prefs_.getString(keys::passwordHash) != stored) {
          // Changed or removed meanwhile: the current PIN checked no longer stands.
          result = PinChangeResult::WrongCurrent;
        } else if (outcome && prefs_.setString(keys::passwordHash, outcome->digest)) {
          hasPassword_->set(true);
          (void)recordChange();
          result = PinChangeResult::Changed;
        }
        if (done) done(result);
      });
}

bool OwnerAuthController::removePassword() {
  bool ok = true;
  // The remove is on the left of `&&`, so every key is removed even after an earlier failure, and
  // `ok` ends false if any failed.
  for (const QString& key : {keys::passwordHash, keys::rememberMe, keys::passwordChangedAt, keys::passwordHistory,
                             keys::failedAttemptLog, keys::failedStreak, keys::lockedUntil})
    ok = prefs_.remove(key) && ok;
  // Reread from preferences, so a failed hash removal leaves the flag true and the lock as it was.
  hasPassword_->set(hasPassword());
  if (!hasPassword()) setOpen(true);
  return ok;
}

void OwnerAuthController::verifyPasswordOnly(const QString& pin, QObject* context, std::function<void(bool)> done) {
  const QString stored = prefs_.getString(keys::passwordHash);
  offThread<bool>(
      guard_.get(), context, [stored, pin] { return !stored.isEmpty() && auth::secretMatchesDigest(stored, pin); },
      [done = std::move(done)](std::optional<bool> ok) {
        if (done) done(ok.value_or(false));
      });
}

void OwnerAuthController::verifyPassword(const QString& pin, bool rememberMe, QObject* context,
                                         std::function<void(bool)> done) {
  const QString stored = prefs_.getString(keys::passwordHash);
  offThread<bool>(
      guard_.get(), context, [stored, pin] { return stored.isEmpty() || auth::secretMatchesDigest(stored, pin); },
      [this, stored, rememberMe, done = std::move(done)](std::optional<bool> ok) {
        const bool right = ok.value_or(false);
        // The remember-me choice and the streak are touched only when a PIN exists.
        if (right && !stored.isEmpty()) {
          (void)prefs_.setBool(keys::rememberMe, rememberMe);
          resetFailedStreak();
        }
        if (right) {
          setOpen(true);
        } else {
          // A wrong PIN and a check that threw both count as a failed attempt.
          recordFailedAttempt();
        }
        if (done) done(right);
      });
}

void OwnerAuthController::recordFailedAttempt() {
  const std::int64_t now = clock_->nowMicros();
  (void)prependDate(keys::failedAttemptLog, now);
  // A negative stored streak counts as 0 before adding one.
  const std::int64_t streak = std::max<std::int64_t>(0, prefs_.getInt(keys::failedStreak, 0)) + 1;
  (void)prefs_.setInt(keys::failedStreak, streak);
  if (const auto limit = positiveInt(keys::maxFailedAttempts); limit && streak >= *limit) {
    // With a limit of 3, the third wrong entry locks for 1 minute, the fourth for 2, and so on.
    // Without a limit nothing locks, although the streak still grows.
    const std::int64_t minutes = streak - *limit + 1;
    (void)prefs_.setString(keys::lockedUntil, localIsoText(now + minutes * kMicrosPerMinute));
  }
}

void OwnerAuthController::resetFailedStreak() {
  (void)prefs_.remove(keys::failedStreak);
  (void)prefs_.remove(keys::lockedUntil);
}

std::optional<QDateTime> OwnerAuthController::checkLockStatus() const {
  const auto until = parseLocalIso(prefs_.getString(keys::lockedUntil));
  if (!until) return std::nullopt;
  // Parsing drops microseconds. The test is `<`, so a lockout ending exactly now still counts as
  // running. A missing or unreadable value gives none.
  if (microsOf(*until) < clock_->nowMicros()) return std::nullopt;
  return until;
}

int OwnerAuthController::failedStreak() const {
  // Clamped to 0..1,000,000 so the int cast cannot overflow.
  return static_cast<int>(std::clamp<std::int64_t>(prefs_.getInt(keys::failedStreak, 0), 0, 1'000'000));
}

void OwnerAuthController::lock() { setOpen(false); }

bool OwnerAuthController::isPasswordChangeDue() const {
  const auto days = getPasswordChangeReminderDays();
  if (!days) return false;
  const auto changed = getPasswordChangedAt();
  if (!changed) return false;
  const std::int64_t elapsed = clock_->nowMicros() - microsOf(*changed);
  // A change stamp later than now, as after the clock moves back, never counts as due.
  if (elapsed < 0) return false;
  // Whole days only: with 30 reminder days, 29 days and 23 hours give 29 and false, and exactly 30
  // days give true.
  return elapsed / kMicrosPerDay >= *days;
}

std::optional<QDateTime> OwnerAuthController::getPasswordChangedAt() const {
  return parseLocalIso(prefs_.getString(keys::passwordChangedAt));
}

QList<QDateTime> OwnerAuthController::getPasswordChangeHistory() const { return dateList(keys::passwordHistory); }
QList<QDateTime> OwnerAuthController::getFailedAttemptLog() const { return dateList(keys::failedAttemptLog); }

std::optional<int> OwnerAuthController::getAutoLockMinutes() const { return positiveInt(keys::autoLockMinutes); }
std::optional<int> OwnerAuthController::getMaxFailedAttempts() const { return positiveInt(keys::maxFailedAttempts); }
std::optional<int> OwnerAuthController::getPasswordChangeReminderDays() const {
  return positiveInt(keys::reminderDays);
}
bool OwnerAuthController::setAutoLockMinutes(std::optional<int> minutes) {
  return setPositiveInt(keys::autoLockMinutes, minutes);
}
bool OwnerAuthController::setMaxFailedAttempts(std::optional<int> attempts) {
  return setPositiveInt(keys::maxFailedAttempts, attempts);
}
bool OwnerAuthController::setPasswordChangeReminderDays(std::optional<int> days) {
  return setPositiveInt(keys::reminderDays, days);
}

bool OwnerAuthController::recordChange() {
  const std::int64_t now = clock_->nowMicros();
  // Both writes always run and share one timestamp. The stamp is computed first, so the `&&` below
  // cannot skip the history write.
  const bool stamped = prefs_.setString(keys::passwordChangedAt, localIsoText(now));
  return prependDate(keys::passwordHistory, now) && stamped;
}

std::optional<int> OwnerAuthController::positiveInt(const QString& key) const {
  const std::int64_t value = prefs_.getInt(key, 0);
  // Unset reads as 0, so it gives none, as does anything outside 1..1,000,000. That range also
  // keeps the int cast exact.
  if (value < 1 || value > 1'000'000) return std::nullopt;
  return static_cast<int>(value);
}

bool OwnerAuthController::setPositiveInt(const QString& key, std::optional<int> value) {
  // No upper bound is checked here; a value stored above 1,000,000 reads back as none.
  if (!value || *value < 1) return prefs_.remove(key);
  return prefs_.setInt(key, *value);
}

QList<QDateTime> OwnerAuthController::dateList(const QString& key) const {
  return decodeDateList(prefs_.getString(key));
}

bool OwnerAuthController::prependDate(const QString& key, std::int64_t micros) {
  // The earlier entries go back as they were stored: read as dates they would lose their
  // microseconds.
  QStringList texts;
  // The new entry goes first, followed by at most kLogCap − 1 old ones. With ten stored, the
  // oldest drops off. An unreadable stored list restarts with only the new entry.
  texts.append(localIsoText(micros));
  for (const auto& [stored, time] : decodeDateTexts(prefs_.getString(key))) {
    if (texts.size() >= kLogCap) break;
    texts.append(stored);
  }
  QJsonArray array;
  for (const QString& t : texts) array.append(t);
  return prefs_.setString(key, QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact)));
}

}  // namespace zentrova
