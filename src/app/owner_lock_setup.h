#pragma once

#include <QPointer>
#include <memory>

#include "core/lock/idle_lock_watcher.h"
#include "core/lock/owner_lock_services.h"
#include "core/router/app_routes.h"
#include "core/router/router.h"
#include "features/auth/presentation/owner_lock_screen_services.h"
#include <QWidget>
#include <functional>

namespace zentrova {

class AppContext;
class SessionContext;

// The owner lock in the running application: the lock and privacy buttons of every bar,
// the idle watcher over the window, the lock screen at "/owner-login" and the PIN and
// privacy settings pages. Built by Application; undone when it goes.
class OwnerLockSetup {
 public:
  using RouterSlot = std::shared_ptr<QPointer<router::Router>>;

  OwnerLockSetup(AppContext& app, SessionContext& session, const MessengerKey& messenger, RouterSlot router);
  ~OwnerLockSetup();
  OwnerLockSetup(const OwnerLockSetup&) = delete;
  OwnerLockSetup& operator=(const OwnerLockSetup&) = delete;

  // Plugs the lock screen into the route table.
  void addScreens(router::AppScreens& screens) const;
  // The "İşletme Şifresi" and "Gizlilik Modu" tiles of the settings hub.
  std::function<void(QWidget* from)> ownerPasswordOpener() const;
  std::function<void(QWidget* from)> privacyModeOpener() const;
  // Starts watching for idle time once the window exists.
  void startIdleWatcher();

  // The lock screen's support footer pushes this page (a placeholder without one).
  void setFeedbackScreen(std::function<QWidget*()> builder) { feedbackScreen_ = std::move(builder); }

  const OwnerLockServices& services() const { return services_; }
  IdleLockWatcher* idleWatcher() const { return watcher_.get(); }

 private:
  AppContext& app_;
  SessionContext& session_;
  RouterSlot router_;
  OwnerLockScreenServices screenServices() const;

  OwnerLockServices services_;
  std::unique_ptr<IdleLockWatcher> watcher_;
  std::function<QWidget*()> feedbackScreen_;
};

}  // namespace zentrova
