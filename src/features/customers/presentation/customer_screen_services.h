#pragma once

#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include "core/data/settings/bank_account.h"
#include "core/overlays/messenger.h"
#include "features/customers/application/ledger_cart.h"
#include "features/customers/data/models/customer.h"
#include "features/products/application/scan_lookup.h"

class QWidget;

namespace zentrova {

class AppContext;
class SessionContext;
class FeatureProviders;

// Looks a scanned code up among the business's products, answering later.
using BarcodeLookup = ScanLookup;

// What the customer screens and the entry sheets need from the application. `app`, `session`
// and `providers` must outlive them; screens take their lists from `providers` and keep only
// the live values they got.
struct CustomerScreenServices {
  AppContext& app;
  SessionContext& session;
  FeatureProviders& providers;
  MessengerKey messenger;
  // Stacks a location over the current page (the statement's "/trash").
  std::function<void(const QString& location)> push;

  // Sheets of other features, opened from the given widget; an empty hook opens a placeholder
  // sheet until that feature plugs in its own.
  std::function<void(QWidget* from, const Customer& customer)> showCustomerSummary;
  std::function<void(QWidget* from, const Customer& customer)> editCustomer;
  std::function<void(QWidget* from, const Customer& customer, const std::optional<BankInfo>& bank)>
      sendWhatsappReminder;
  // The continuous scanner: `done` hears the scanned lines (empty when closed without any).
  std::function<void(QWidget* from, BarcodeLookup lookup, std::function<void(std::vector<ScannedCartItem>)> done)>
      scanBarcodes;
  // A code a keyboard-wedge scanner typed on a sheet, handled as the scanner handles a code.
  std::function<void(QObject* context, BarcodeLookup lookup, const QString& code,
                     std::function<void(std::vector<ScannedCartItem>, const QString& said)> done)>
      scanTyped;
  // Pushes the customer trash over the page that holds `from`.
  std::function<void(QWidget* from)> openCustomerTrash;
};

}  // namespace zentrova
