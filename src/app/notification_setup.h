#pragma once

#include <QObject>
#include <memory>

#include "core/application/app_context.h"
#include "core/application/session_context.h"
#include "core/overlays/messenger.h"
#include "features/notifications/application/device_notification_settings.h"
#include "features/notifications/application/notification_poller.h"
#include "platform/notify/desktop_notifier.h"
#include "platform/sound/sound_player.h"

namespace zentrova {

// The device's notification settings, the desktop pop-ups, the chime and the one poller
// lifecycle, for the life of the application.
class NotificationSetup {
 public:
  NotificationSetup(AppContext& app, SessionContext& session, MessengerKey messenger);
  ~NotificationSetup();

  DeviceNotificationSettings& settings() { return settings_; }
  NotificationPollerLifecycle& lifecycle() { return *lifecycle_; }
  DesktopNotifier& notifier() { return *notifier_; }

 private:
  QObject guard_;
  DeviceNotificationSettings settings_;
  std::unique_ptr<DesktopNotifier> notifier_;
  std::unique_ptr<SoundPlayer> chime_;
  bool chimeReady_ = false;
  std::unique_ptr<NotificationPollerLifecycle> lifecycle_;
};

}  // namespace zentrova
