#pragma once

#include <functional>
#include <vector>

#include "core/overlays/messenger.h"
#include "features/customers/application/ledger_cart.h"
#include "features/products/application/continuous_scan_controller.h"

class QWidget;

namespace zentrova {

class AppContext;
class SessionContext;
class FeatureProviders;

// What the sales screen and its sheets need from the application; the references must outlive
// them. Repositories and lists are asked of `providers` at the moment of use.
struct SalesScreenServices {
  AppContext& app;
  SessionContext& session;
  FeatureProviders& providers;
  MessengerKey messenger;
  // Opens the continuous scanner; empty: a placeholder sheet.
  std::function<void(QWidget* from, ScanLookup lookup, std::function<void(std::vector<ScannedCartItem>)> done)>
      scanBarcodes;
  // A code a keyboard-wedge scanner typed on the sale sheet, handled as the scanner handles a code.
  std::function<void(QObject* context, ScanLookup lookup, const QString& code,
                     std::function<void(std::vector<ScannedCartItem>, const QString& said)> done)>
      scanTyped;
};

}  // namespace zentrova
