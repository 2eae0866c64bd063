#pragma once

#include <QAbstractButton>
#include <QWidget>
#include <functional>
#include <map>

#include "core/overlays/messenger.h"
#include "features/notifications/application/device_notification_settings.h"

class QGridLayout;
class QLabel;

namespace zentrova {

class KitButton;
class KitSwitch;

struct NotificationSettingsServices {
  // The device's settings; they outlive every screen.
  DeviceNotificationSettings* settings = nullptr;
  MessengerKey messenger;
  // Asked before desktop notifications go on; unset (a desktop grants it) counts as yes.
  std::function<bool()> requestPermission;
};

// A box showing one time of the quiet hours: its label, the time and a clock; a click picks.
class QuietTimeField : public QAbstractButton {
 public:
  QuietTimeField(const QString& label, QWidget* parent = nullptr);
  void setMinutes(int minutes);
  int minutes() const { return minutes_; }
  QSize sizeHint() const override { return {160, 60}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString label_;
  int minutes_ = 0;
};

// "Bildirim Ayarları": the device's desktop notification switch, the kinds that may pop up and
// the quiet hours, each stored at once; "Varsayılanlara Dön" puts back all but the switch.
class NotificationSettingsScreen : public QWidget {
 public:
  // From this content width the two channel cards stand side by side.
  static constexpr int kSideBySideFrom = 560;

  explicit NotificationSettingsScreen(NotificationSettingsServices services, QWidget* parent = nullptr);

  KitSwitch* desktopSwitch() const { return desktop_; }
  KitSwitch* categorySwitch(const QString& key) const;
  KitSwitch* quietSwitch() const { return quiet_; }
  QuietTimeField* startField() const { return start_; }
  QuietTimeField* endField() const { return end_; }
  KitButton* resetButton() const { return reset_; }
  bool channelsSideBySide() const { return sideBySide_; }

  void toggleDesktop(bool on);
  // Opens the time dialog on the start or the end; "Tamam" stores the picked time.
  void pickTime(bool start);
  void resetToDefaults();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void render();
  void layoutChannels();
  // Runs a preference write; a failure shows "Bildirim ayarı kaydedilemedi". False on failure.
  bool write(const std::function<void()>& change);

  NotificationSettingsServices services_;
  std::vector<state::Subscription> subscriptions_;
  KitButton* reset_ = nullptr;
  QWidget* channelsHost_ = nullptr;
  QGridLayout* channels_ = nullptr;
  QWidget* inAppCard_ = nullptr;
  QWidget* desktopCard_ = nullptr;
  KitSwitch* desktop_ = nullptr;
  std::map<QString, KitSwitch*> categories_;
  std::map<QString, QWidget*> categoryIcons_;
  KitSwitch* quiet_ = nullptr;
  QWidget* quietTimes_ = nullptr;
  QuietTimeField* start_ = nullptr;
  QuietTimeField* end_ = nullptr;
  bool sideBySide_ = true;
};

}  // namespace zentrova
