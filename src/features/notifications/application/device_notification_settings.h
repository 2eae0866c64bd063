#pragma once

#include <QString>
#include <QStringList>
#include <QTime>
#include <optional>

#include "platform/clock/clock.h"
#include "platform/prefs/preferences.h"
#include "platform/state/live.h"

namespace zentrova {

namespace notifprefs {
inline const QString kEnabled = QStringLiteral("device_notifications_enabled");
inline const QString kCategories = QStringLiteral("device_notification_categories");
inline const QString kQuietEnabled = QStringLiteral("device_notif_quiet_hours_enabled");
inline const QString kQuietStart = QStringLiteral("device_notif_quiet_hours_start");
inline const QString kQuietEnd = QStringLiteral("device_notif_quiet_hours_end");
inline constexpr int kDefaultQuietStart = 22 * 60;
inline constexpr int kDefaultQuietEnd = 8 * 60;
}  // namespace notifprefs

// The text a failed preference write shows.
QString notificationSettingSaveError();

// The eight kinds a device may let pop up, in the order of the settings screen.
const QStringList& notificationCategoryKeys();
// "Yeni Satış" for "sale" and so on; any other key is its own label.
QString notificationCategoryLabel(const QString& key);

// The part of the day a device keeps quiet. The start minute is inside, the end minute is
// outside; a start after the end crosses midnight and an equal pair is never quiet.
struct QuietHours {
  bool enabled = false;
  int startMinutes = notifprefs::kDefaultQuietStart;
  int endMinutes = notifprefs::kDefaultQuietEnd;

  QuietHours copyWith(std::optional<bool> enabled, std::optional<int> startMinutes = {},
                      std::optional<int> endMinutes = {}) const;
  bool contains(const QTime& localTime) const;
  // The local time of `clock` now.
  bool contains(const Clock& clock) const;

  friend bool operator==(const QuietHours&, const QuietHours&) = default;
};

// What is stored now (not a controller's state): false unless quiet hours are switched on and
// the clock's local time falls inside them.
bool isWithinQuietHours(const Preferences& preferences, const Clock& clock);

// Each controller loads its preference at creation and changes its state before writing, so a
// screen redraws at once; a failed write throws std::runtime_error with
// notificationSettingSaveError() and the state keeps the new value.
class DeviceNotificationSettingsController {
 public:
  explicit DeviceNotificationSettingsController(Preferences& preferences);
  state::LivePtr<bool> state() const { return state_; }
  void setEnabled(bool enabled);

 private:
  Preferences& preferences_;
  state::LivePtr<bool> state_;
};

// The enabled categories as an ordered set (a key switched on again goes to the end). A
// stored empty list stays empty; only an absent key means all eight.
class DeviceNotificationCategoriesController {
 public:
  explicit DeviceNotificationCategoriesController(Preferences& preferences);
  state::LivePtr<QStringList> state() const { return state_; }
  void setCategoryEnabled(const QString& key, bool enabled);

 private:
  Preferences& preferences_;
  state::LivePtr<QStringList> state_;
};

class QuietHoursController {
 public:
  explicit QuietHoursController(Preferences& preferences);
  state::LivePtr<QuietHours> state() const { return state_; }
  void setEnabled(bool enabled);
  // Neither checked nor ordered: see QuietHours.
  void setRange(int startMinutes, int endMinutes);

 private:
  Preferences& preferences_;
  state::LivePtr<QuietHours> state_;
};

// The three controllers of the device, for the life of the application.
class DeviceNotificationSettings {
 public:
  explicit DeviceNotificationSettings(Preferences& preferences)
      : preferences_(preferences), enabled_(preferences), categories_(preferences), quietHours_(preferences) {}

  Preferences& preferences() const { return preferences_; }
  DeviceNotificationSettingsController& deviceNotificationsEnabledProvider() { return enabled_; }
  DeviceNotificationCategoriesController& deviceNotificationCategoriesProvider() { return categories_; }
  QuietHoursController& quietHoursProvider() { return quietHours_; }

 private:
  Preferences& preferences_;
  DeviceNotificationSettingsController enabled_;
  DeviceNotificationCategoriesController categories_;
  QuietHoursController quietHours_;
};

}  // namespace zentrova
