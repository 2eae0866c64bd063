/*
 * Stores the device's notification settings in Preferences and mirrors them in live values. Each
 * controller reads its keys once at construction into a `Live` state. Each setter changes the live
 * state first and then writes the preference; a write that reports failure throws
 * `std::runtime_error`, leaving the live state already changed. `isWithinQuietHours` reads the
 * quiet-hours keys directly, for callers that have no controller.
 */
#include "features/notifications/application/device_notification_settings.h"

#include <array>
#include <stdexcept>

namespace zentrova {

namespace {

// Turns a preference write that returned false into an exception carrying the user-facing save
// error text.
void check(bool written) {
  if (!written) throw std::runtime_error(notificationSettingSaveError().toStdString());
}

// Only minutes 0 to 1439 are accepted. For example, a stored 1500 gives the fallback.
int storedMinutes(const Preferences& p, const QString& key, int fallback) {
  const std::int64_t v = p.getInt(key, fallback);
  // A hand-edited value outside the day would make no sense of the period.
  return v >= 0 && v < 24 * 60 ? static_cast<int>(v) : fallback;
}

}  // namespace

QString notificationSettingSaveError() { return QStringLiteral("Bildirim ayarı kaydedilemedi"); }

const QStringList& notificationCategoryKeys() {
  static const QStringList keys{QStringLiteral("sale"),        QStringLiteral("payment"),
                                QStringLiteral("debt"),        QStringLiteral("lowStock"),
                                QStringLiteral("newCustomer"), QStringLiteral("product"),
                                QStringLiteral("overdueCustomer"), QStringLiteral("report")};
  return keys;
}

// A key not in the table is returned unchanged as its own label.
QString notificationCategoryLabel(const QString& key) {
  static const std::array<std::pair<const char*, const char*>, 8> labels{{
      {"sale", "Yeni Satış"},
      {"payment", "Yeni Tahsilat"},
      {"debt", "Yeni Veresiye"},
      {"lowStock", "Düşük Stok"},
      {"newCustomer", "Yeni Müşteri"},
      {"product", "Ürün Ekleme/Değişiklik"},
      {"overdueCustomer", "Vadesi Geçen Müşteriler"},
      {"report", "Günlük/Haftalık/Aylık Rapor"},
  }};
  for (const auto& [k, label] : labels)
    if (key == QLatin1String(k)) return QString::fromUtf8(label);
  return key;
}

// Each argument left unset keeps the current value, so `copyWith(true)` changes only `enabled`.
QuietHours QuietHours::copyWith(std::optional<bool> e, std::optional<int> s, std::optional<int> en) const {
  return QuietHours{e.value_or(enabled), s.value_or(startMinutes), en.value_or(endMinutes)};
}

bool QuietHours::contains(const QTime& localTime) const {
  if (!enabled || !localTime.isValid()) return false;
  const int m = localTime.hour() * 60 + localTime.minute();
  // Equal start and end make an empty window, never a full day.
  if (startMinutes == endMinutes) return false;
  if (startMinutes < endMinutes) return startMinutes <= m && m < endMinutes;
  // This is a window that wraps past midnight, with the end excluded. With start 1320 (22:00) and
  // end 420 (07:00), 23:30 is 1410 and counts as quiet, 06:59 is 419 and counts, and 12:00 does
  // not.
  return m >= startMinutes || m < endMinutes;
}

bool QuietHours::contains(const Clock& clock) const { return contains(clock.now().toLocalTime().time()); }

bool isWithinQuietHours(const Preferences& preferences, const Clock& clock) {
  // When quiet hours are off, the check returns before any minutes are read.
  if (!preferences.getBool(notifprefs::kQuietEnabled, false)) return false;
  const QuietHours q{true, storedMinutes(preferences, notifprefs::kQuietStart, notifprefs::kDefaultQuietStart),
                     storedMinutes(preferences, notifprefs::kQuietEnd, notifprefs::kDefaultQuietEnd)};
  return q.contains(clock);
}

DeviceNotificationSettingsController::DeviceNotificationSettingsController(Preferences& preferences)
    : preferences_(preferences),
      state_(state::Live<bool>::create(preferences.getBool(notifprefs::kEnabled, false))) {}

void DeviceNotificationSettingsController::setEnabled(bool enabled) {
  state_->set(enabled);
  check(preferences_.setBool(notifprefs::kEnabled, enabled));
}

DeviceNotificationCategoriesController::DeviceNotificationCategoriesController(Preferences& preferences)
    : preferences_(preferences),
      state_(state::Live<QStringList>::create(notificationCategoryKeys())) {
  // With no stored key every category is on. A stored list, which may be empty, replaces the
  // default once its duplicates are removed.
  if (preferences.contains(notifprefs::kCategories)) {
    QStringList stored = preferences.getStringList(notifprefs::kCategories);
    stored.removeDuplicates();
    state_->set(stored);
  }
}

void DeviceNotificationCategoriesController::setCategoryEnabled(const QString& key, bool enabled) {
  QStringList next = state_->get();
  if (enabled) {
    // A key is added only when absent and removed with all its copies, so the list stays free of
    // duplicates.
    if (!next.contains(key)) next.push_back(key);
  } else {
    next.removeAll(key);
  }
  state_->set(next);
  check(preferences_.setStringList(notifprefs::kCategories, next));
}

QuietHoursController::QuietHoursController(Preferences& preferences)
    : preferences_(preferences),
      state_(state::Live<QuietHours>::create(
          QuietHours{preferences.getBool(notifprefs::kQuietEnabled, false),
                     storedMinutes(preferences, notifprefs::kQuietStart, notifprefs::kDefaultQuietStart),
                     storedMinutes(preferences, notifprefs::kQuietEnd, notifprefs::kDefaultQuietEnd)})) {}

void QuietHoursController::setEnabled(bool enabled) {
  state_->set(state_->get().copyWith(enabled));
  check(preferences_.setBool(notifprefs::kQuietEnabled, enabled));
}

void QuietHoursController::setRange(int startMinutes, int endMinutes) {
  state_->set(state_->get().copyWith(std::nullopt, startMinutes, endMinutes));
  // The two writes are separate: if the start write fails, the end is never written, while the
  // live state already holds both values.
  check(preferences_.setInt(notifprefs::kQuietStart, startMinutes));
  check(preferences_.setInt(notifprefs::kQuietEnd, endMinutes));
}

}  // namespace zentrova
