#pragma once

#include <QString>
#include <functional>
#include <map>

#include "core/overlays/messenger.h"
#include "features/staff/application/staff_figures.h"
#include "platform/state/live.h"

class QWidget;

namespace zentrova {

class AppContext;
class SessionContext;

// How the staff screens move on; any hook may be empty.
struct StaffNavigator {
  // Replaces the location ("/staff-home" after a sign-in, "/splash" at sign-out).
  std::function<void(const QString& location)> go;
  // Stacks a location over the current page ("/staff-login").
  std::function<void(const QString& location)> push;
  // Back from a pushed page.
  std::function<void()> pop;
};

// What the staff screens need from the application. `app` and `session` must outlive them:
// the screens read the session's staff repository, profile and live lists and build none.
struct StaffScreenServices {
  AppContext& app;
  SessionContext& session;
  MessengerKey messenger;
  StaffNavigator navigator;
  // The sheets and screens of the staff home's tiles, opened from the given widget; a tile
  // without one opens a placeholder sheet.
  std::map<StaffHomeAction, std::function<void(QWidget* context)>> homeActions;
  // The device's scan beep and how to switch it (which plays a beep when switched on).
  state::LivePtr<bool> scanSound;
  std::function<void(bool enabled)> setScanSound;
};

// Shows `text` on the root messenger with the standard duration.
void showStaffSnackBar(const MessengerKey& messenger, const QString& text);

}  // namespace zentrova
