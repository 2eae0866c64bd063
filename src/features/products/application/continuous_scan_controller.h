#pragma once

#include <QDateTime>
#include <algorithm>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

#include "core/utils/barcode_settings.h"
#include "features/customers/application/ledger_cart.h"
#include "features/products/data/models/product.h"
#include "platform/camera/haptic_feedback.h"
#include "platform/camera/scanner_backend.h"
#include "platform/clock/clock.h"

namespace zentrova {

// Turns a scanned or typed code into the business's product; none when no product has it.
// May throw.
using ScanLookup = std::function<std::optional<Product>(const QString& code)>;

// The sounds and cues a scan gives; each may be empty.
struct ScanCues {
  std::function<void()> scanBeep;
  std::function<void()> notFoundSound;
  std::function<void(camera::HapticImpact)> haptic;
};

// The running list of the continuous scanner and the rules of every code. Plain state: the page
// renders it, and runs the pause after each code (kPauseMs, then endPause()).
class ContinuousScanController {
 public:
  static constexpr int kPauseMs = 700;
  static constexpr int kSameCodeWindowMs = 2000;
  static constexpr int kFastSameCodeWindowMs = 700;

  struct Line {
    Product product;
    double quantity = 1.0;
  };

  ContinuousScanController(BarcodeSettings settings, const Clock& clock, ScanLookup lookup, ScanCues cues);

  // A camera reading. True when its code was handled (the page is then busy until endPause()).
  bool onDetect(const QStringList& codes);
  // A typed code: trimmed; blank does nothing. No same-code window. True when handled.
  bool submitTyped(const QString& text);
  // Any code: dropped while busy. Otherwise beep, look up, act; busy afterwards. True when handled.
  bool handleCode(const QString& code);
  void endPause() { busy_ = false; }

  void confirmPendingAdd();
  void updateQuantity(std::size_t index, int step);
  void removeLine(std::size_t index);

  const std::vector<Line>& lines() const { return lines_; }
  const std::optional<Product>& pendingProduct() const { return pending_; }
  bool isBusy() const { return busy_; }
  const std::optional<QString>& statusText() const { return status_; }
  const std::optional<QString>& lastCode() const { return lastCode_; }
  double total() const;
  std::vector<ScannedCartItem> finish() const;
  const BarcodeSettings& settings() const { return settings_; }

 private:
  void addOrUpdateLine(const Product& product);

  BarcodeSettings settings_;
  const Clock& clock_;
  ScanLookup lookup_;
  ScanCues cues_;
  std::vector<Line> lines_;
  std::optional<Product> pending_;
  bool busy_ = false;
  std::optional<QString> status_;
  std::optional<QString> lastCode_;
  std::optional<std::int64_t> lastScanAtMicros_;
};

// "Kamera ..." message of a scanner that cannot run, by its kind.
QString cameraErrorMessage(const camera::ScannerFailure& failure);

}  // namespace zentrova
