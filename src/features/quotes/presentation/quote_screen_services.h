#pragma once

#include <QString>
#include <functional>

#include "core/lock/owner_lock_services.h"
#include "core/overlays/messenger.h"
#include "features/quotes/application/quote_editor_state.h"

class QWidget;

namespace zentrova {

class AppContext;
class FeatureProviders;
class SessionContext;

// How the quotation screens move.
struct QuoteNavigator {
  // Stacks a route location over the current page ("/quotes/q1").
  std::function<void(const QString& location)> push;
  // Stacks a page without a route (the trash); the navigation takes ownership.
  std::function<void(QWidget* page)> pushPage;
  // Back from the current page.
  std::function<void()> pop;
};

// What the quotation screens need from the application. Everything referenced must outlive
// the screens (the application's context, session and providers do).
struct QuoteScreenServices {
  AppContext* app = nullptr;
  SessionContext* session = nullptr;
  FeatureProviders* providers = nullptr;
  MessengerKey messenger;
  QuoteNavigator nav;
  // The PIN question before a permanent deletion.
  OwnerLockServices ownerLock;

  // The staff paths while a staff member is signed in on the device, else the owner's.
  QuotePaths paths() const;
  bool staffSignedIn() const;
  void showSnackBar(const QString& text) const;
};

}  // namespace zentrova
