#pragma once

#include <QString>
#include <functional>
#include <optional>

#include "core/lock/owner_lock_services.h"
#include "core/overlays/messenger.h"

class QWidget;

namespace zentrova {

class AppContext;
class FeatureProviders;

// What the product screens and sheets need from the application. `app` and `providers` must
// outlive them; screens ask the providers at the moment of a write and keep only the live
// values they got.
struct ProductScreenServices {
  AppContext* app = nullptr;
  FeatureProviders* providers = nullptr;
  MessengerKey messenger;
  // The PIN dialogs of permanent deletion, and whether a staff member uses the device.
  OwnerLockServices ownerLock;
  // The single scanner: `scanned` hears the code, or none when the page was left.
  std::function<void(QWidget* from, std::function<void(const std::optional<QString>&)> scanned)> scanBarcode;
  // Stacks a page without a route over the current one (the trash).
  std::function<void(QWidget* page)> pushPage;
  // Leaves such a page.
  std::function<void()> pop;
};

}  // namespace zentrova
