#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <algorithm>
#include <memory>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

#include "core/services/barcode_settings.h"
#include "features/customers/application/ledger_cart.h"
#include "features/products/application/scan_lookup.h"
#include "features/products/data/models/product.h"
#include "platform/camera/haptic_feedback.h"
#include "platform/camera/scanner_backend.h"
#include "platform/clock/clock.h"

namespace zentrova {


// The sounds and cues a scan gives; each may be empty.
struct ScanCues {
  std::function<void()> scanBeep;
  std::function<void()> notFoundSound;
  std::function<void(camera::HapticImpact)> haptic;
};

// The running list of the continuous scanner and the rules of every code. Plain state: the page
// renders it, and runs the pause after each code's answer (kPauseMs from onSettled, then
// endPause()). The lookup answers later: meanwhile the page is busy with "Aranıyor...", and an
// answer that is not the one awaited (a repeat, or one for a code given up) changes nothing.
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
  // Any code: dropped while busy. Otherwise beep, start the lookup; busy afterwards. True when
  // handled. The answer is acted on when it comes (at once when the lookup answers inside).
  bool handleCode(const QString& code);
  void endPause() { busy_ = false; }
  // Hears that the awaited answer has been acted on, or that the lookup failed.
  void setOnSettled(std::function<void()> settled) { onSettled_ = std::move(settled); }
  bool isLookingUp() const { return awaiting_.has_value(); }

  void confirmPendingAdd();
  void updateQuantity(std::size_t index, int step);
  void removeLine(std::size_t index);

  const std::vector<Line>& lines() const { return lines_; }
  const std::optional<Product>& pendingProduct() const { return pending_; }
  bool isBusy() const { return busy_; }
  const std::optional<QString>& statusText() const { return status_; }
  double total() const;
  std::vector<ScannedCartItem> finish() const;
  const BarcodeSettings& settings() const { return settings_; }

 private:
  void answered(quint64 ticket, const QString& code, const ScanLookupAnswer& answer);
  void apply(const QString& code, const std::optional<Product>& product);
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
  std::function<void()> onSettled_;
  quint64 tickets_ = 0;
  std::optional<quint64> awaiting_;
  // Answers reach this controller only while it lives: the lookup's context, and a token for a
  // lookup that calls back regardless.
  QObject context_;
  std::shared_ptr<ContinuousScanController*> self_ = std::make_shared<ContinuousScanController*>(this);
};

// "Kamera ..." message of a scanner that cannot run, by its kind.
QString cameraErrorMessage(const camera::ScannerFailure& failure);

}  // namespace zentrova
