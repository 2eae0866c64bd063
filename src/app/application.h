#pragma once

#include <memory>

#include "app/notification_setup.h"
#include "app/owner_lock_setup.h"
#include "app/tallora_app.h"
#include "core/application/app_context.h"
#include "core/application/feature_providers.h"
#include "core/application/session_context.h"
#include "core/application/session_watch.h"

namespace zentrova {

// The whole application assembled: services, session, every screen plugged into the route
// table, and the root window. main() builds one; end-to-end tests build one over a
// temporary directory.
class Application {
 public:
  // Opens configuration-given store and accounts; throws (naming the file) when either fails.
  explicit Application(AppContext::Options options);
  ~Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  AppContext& context() { return *context_; }
  SessionContext& session() { return *session_; }
  // Every feature's providers, bound to the current business and session.
  FeatureProviders& providers() { return *providers_; }
  TalloraApp& window() { return *window_; }
  router::Router& router() { return window_->router(); }
  // The owner lock's buttons, idle watcher and screens.
  OwnerLockSetup& ownerLock() { return *ownerLock_; }
  // The device's notification settings, pop-ups and poller.
  NotificationSetup& notifications() { return *notifications_; }
  const MessengerKey& rootMessenger() const { return rootMessengerKey_; }
  // Checks whether the sign-in was ended elsewhere (see SessionWatch).
  SessionWatch& sessionWatch() { return *sessionWatch_; }

 private:
  std::unique_ptr<AppContext> context_;
  std::unique_ptr<SessionContext> session_;
  std::unique_ptr<FeatureProviders> providers_;
  MessengerKey rootMessengerKey_;
  std::unique_ptr<OwnerLockSetup> ownerLock_;
  std::unique_ptr<NotificationSetup> notifications_;
  std::unique_ptr<TalloraApp> window_;
  std::unique_ptr<SessionWatch> sessionWatch_;
  std::optional<QString> business_;
  state::Subscription businessChange_;
  state::Subscription accountRefusal_;
};

}  // namespace zentrova
