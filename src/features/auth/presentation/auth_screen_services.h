#pragma once

#include <QString>
#include <functional>
#include <optional>

#include "core/application/active_staff_profile.h"
#include "core/application/app_context.h"
#include "core/overlays/messenger.h"
#include "platform/state/live.h"

class QWidget;

namespace zentrova {

// How the sign-in screens move on; any hook may be empty.
struct AuthNavigator {
  // Stacks a route location over the current page ("/staff-login").
  std::function<void(const QString& location)> push;
  // Stacks a page that has no route of its own (the sign-up form over "/login"); the
  // navigation takes ownership.
  std::function<void(QWidget* page)> pushPage;
  // Back from a pushed page.
  std::function<void()> pop;
};

// What the sign-in screens need from the application. `app` must outlive the screens.
struct AuthScreenServices {
  AppContext& app;
  // Snack bars go to the root messenger.
  MessengerKey messenger;
  // The names typed at sign-up, handed to the business creation.
  state::LivePtr<std::optional<PendingSignupInfo>> pendingSignupInfo;
  AuthNavigator navigator;
};

// Shows `text` on the root messenger with the default duration; nothing when there is none.
void showAuthSnackBar(const MessengerKey& messenger, const QString& text);

}  // namespace zentrova
