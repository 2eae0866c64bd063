#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/services/barcode_settings.h"
#include "features/customers/application/ledger_cart.h"
#include "features/products/application/continuous_scan_controller.h"
#include "platform/camera/haptic_feedback.h"
#include "platform/camera/scanner_backend.h"

class QObject;
class QWidget;

namespace zentrova {

class ScanSoundController;
class NotFoundSoundController;

// What a scanner page needs; the pointers must outlive the page (they live as long as the
// application). `settings` are read once, when the page opens.
struct ScannerServices {
  BarcodeSettings settings;
  const Clock* clock = nullptr;
  ScanSoundController* scanSound = nullptr;
  NotFoundSoundController* notFoundSound = nullptr;
  camera::ScannerBackendFactory backends;
  // Empty: the page pulses its scanning frame instead.
  std::function<std::unique_ptr<camera::HapticFeedback>()> haptics;
};

// The page that reads one code over the whole window (above the shell and any sheet). `done`
// hears the code (as read by the camera, trimmed when typed), or none when the page is left.
QWidget* showBarcodeScannerScreen(QWidget* context, ScannerServices services,
                                  std::function<void(const std::optional<QString>&)> done);

// The page that collects products code after code. `done` hears the lines on "Tamam", and an
// empty list when the page is left any other way.
QWidget* showContinuousBarcodeScannerScreen(QWidget* context, ScannerServices services, ScanLookup lookup,
                                            std::function<void(std::vector<ScannedCartItem>)> done);

// A code a keyboard-wedge scanner typed outside the scanner page, handled as the continuous
// page handles a code: the beep, the lookup, the not-found sound, the same settings. A product
// found is added (a scan at the till is its own confirmation, where the page would wait for a
// tap). `done` hears, on the GUI thread and never after `context` has gone, the line to add
// (none when nothing is) and, when nothing is, what the page would say ("Ürün bulunamadı: …").
void handleTypedScan(QObject* context, const ScannerServices& services, ScanLookup lookup, const QString& code,
                     std::function<void(std::vector<ScannedCartItem> lines, const QString& said)> done);

}  // namespace zentrova
