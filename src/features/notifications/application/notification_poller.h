#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "features/notifications/application/device_notification_settings.h"
#include "platform/clock/clock.h"
#include "platform/docstore/docstore.h"
#include "platform/notify/desktop_notifier.h"
#include "platform/prefs/preferences.h"
#include "platform/state/live.h"

namespace zentrova {

// What a poller works with; everything outlives the pollers.
struct NotificationPollerDeps {
  docstore::Database* database = nullptr;
  Preferences* preferences = nullptr;
  std::shared_ptr<const Clock> clock;
  DesktopNotifier* notifier = nullptr;
  // Whether amounts are hidden in pop-ups now (the device setting, or the masking switch).
  std::function<bool()> hideAmounts;
  // Once per poll that showed anything; may be empty.
  std::function<void()> chime;
};

// Asks the business's notifications every 240 s for those created after the watermark and
// shows them as desktop pop-ups. The watermark is whole milliseconds since the epoch in
// `notif_poll_last_checked_<businessId>`, and server times are whole milliseconds too, so
// `createdAt > watermark` never shows one twice, even across restarts. GUI thread only.
class NotificationPoller : public QObject {
 public:
  static constexpr int kIntervalMs = 240'000;

  NotificationPoller(NotificationPollerDeps deps, QString businessId, QStringList categories,
                     QObject* parent = nullptr);

  static QString watermarkKey(const QString& businessId);

  // Loads the watermark (a first start for the business stores now) and starts the timer;
  // the first poll comes one interval later.
  void start();
  void stop();
  bool isRunning() const { return timer_.isActive(); }
  // One poll; how many pop-ups it showed.
  int tick();
  std::int64_t watermarkMs() const { return watermarkMs_; }

 private:
  NotificationPollerDeps deps_;
  QString businessId_;
  QStringList categories_;
  std::int64_t watermarkMs_ = 0;
  QTimer timer_;
  bool busy_ = false;
};

// The one app-wide owner of the poller: a poller runs while a shell holds the lifecycle,
// desktop notifications are on and a business is known, and is replaced when the switch,
// the categories or the business change.
class NotificationPollerLifecycle {
 public:
  NotificationPollerLifecycle(NotificationPollerDeps deps, DeviceNotificationSettings& settings,
                              state::LivePtr<std::optional<QString>> businessUid);
  ~NotificationPollerLifecycle();

  // Held by each shell while it shows.
  state::Subscription acquire();
  NotificationPoller* poller() const { return poller_.get(); }

 private:
  void reconcile();

  NotificationPollerDeps deps_;
  DeviceNotificationSettings& settings_;
  state::LivePtr<std::optional<QString>> businessUid_;
  std::vector<state::Subscription> subscriptions_;
  std::unique_ptr<NotificationPoller> poller_;
  std::shared_ptr<int> holders_ = std::make_shared<int>(0);
};

}  // namespace zentrova
