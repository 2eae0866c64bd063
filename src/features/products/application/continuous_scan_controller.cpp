/*
 * Turns camera detections and typed codes into a cart of scanned product lines. onDetect drops
 * repeats of the last code within a time window, then handleCode numbers each lookup with a
 * ticket. answered() accepts only the awaited ticket, and apply() adds the product under the
 * duplicate rule or holds it as pending for confirmPendingAdd. Cues run through quietly(), so a
 * throwing beep, haptic or sound never stops a scan; lines can be stepped, removed, totalled and
 * copied out by finish().
 */
#include "features/products/application/continuous_scan_controller.h"

#include "core/data/record_limits.h"
#include "core/text/quantity_format.h"

namespace zentrova {

namespace {
// Whatever f throws is swallowed.
template <typename F>
void quietly(F&& f) {
  // Sounds and cues never stop the handling of a code.
  try {
    f();
  } catch (...) {
  }
}
}  // namespace

ContinuousScanController::ContinuousScanController(BarcodeSettings settings, const Clock& clock, ScanLookup lookup,
                                                   ScanCues cues)
    : settings_(settings), clock_(clock), lookup_(std::move(lookup)), cues_(std::move(cues)) {}

// Only the first code counts, and the busy check comes before any state changes.
bool ContinuousScanController::onDetect(const QStringList& codes) {
  if (busy_) return false;
  if (codes.isEmpty() || codes.first().isEmpty()) return false;
  const QString& code = codes.first();
  const std::int64_t now = clock_.nowMicros();
  const std::int64_t windowMicros =
      std::int64_t{settings_.fastScanMode ? kFastSameCodeWindowMs : kSameCodeWindowMs} * 1000;
  // A repeat is dropped without moving lastScanAtMicros_, so a code held in view passes again once
  // a whole window has gone since its last accepted read.
  if (lastCode_ && *lastCode_ == code && lastScanAtMicros_ && now - *lastScanAtMicros_ < windowMicros) return false;
  lastCode_ = code;
  lastScanAtMicros_ = now;
  return handleCode(code);
}

// Typed codes skip the repeat window and leave lastCode_ untouched, so the same code can be typed
// twice in a row.
bool ContinuousScanController::submitTyped(const QString& text) {
  const QString code = text.trimmed();
  if (code.isEmpty()) return false;
  return handleCode(code);
}

bool ContinuousScanController::handleCode(const QString& code) {
  if (busy_) return false;
  if (cues_.scanBeep) quietly(cues_.scanBeep);
  busy_ = true;
  status_ = QStringLiteral("Aranıyor...");
  // Each lookup gets a new ticket; only the latest one is awaited.
  const quint64 ticket = ++tickets_;
  awaiting_ = ticket;
  if (!lookup_) {
    answered(ticket, code, {});
    return true;
  }
  // The callback holds only a weak reference, so an answer arriving after the controller is gone
  // does nothing.
  std::weak_ptr<ContinuousScanController*> weak = self_;
  try {
    lookup_(code, &context_, [weak, ticket, code](const ScanLookupAnswer& answer) {
      if (auto self = weak.lock()) (*self)->answered(ticket, code, answer);
    });
  } catch (...) {
    // A lookup that throws is treated as a failed answer.
    answered(ticket, code, {std::nullopt, true});
  }
  return true;
}

void ContinuousScanController::answered(quint64 ticket, const QString& code, const ScanLookupAnswer& answer) {
  // Only the answer awaited, once: a late one for an earlier code must not land on this one.
  if (awaiting_ != ticket) return;
  awaiting_.reset();
  // A failed lookup adds nothing and says nothing: the status keeps "Aranıyor...".
  if (!answer.failed) apply(code, answer.product);
  // onSettled_ runs after every accepted answer, failed ones included.
  if (onSettled_) quietly(onSettled_);
}

void ContinuousScanController::apply(const QString& code, const std::optional<Product>& product) {
  if (!product) {
    // Not found: a heavy haptic, the optional sound, and the code named in the status.
    if (settings_.vibrateOnScan && cues_.haptic) quietly([&] { cues_.haptic(camera::HapticImpact::heavy); });
    if (settings_.soundOnNotFound && cues_.notFoundSound) quietly(cues_.notFoundSound);
    status_ = QStringLiteral("Ürün bulunamadı: ") + code;
    return;
  }
  if (settings_.vibrateOnScan && cues_.haptic) quietly([&] { cues_.haptic(camera::HapticImpact::medium); });
  if (settings_.autoAddToCart) {
    addOrUpdateLine(*product);
  } else {
    pending_ = *product;
    // With auto-add off, the product waits in pending_, replacing any earlier one.
    status_ = product->name + QStringLiteral(" bulundu — eklemek için tıkla");
  }
}

void ContinuousScanController::addOrUpdateLine(const Product& product) {
  // Lines match by product id; the first match decides.
  auto match = std::find_if(lines_.begin(), lines_.end(), [&](const Line& l) { return l.product.id == product.id; });
  const QString added = product.name + QStringLiteral(" eklendi");
  if (match == lines_.end()) {
    lines_.push_back({product, 1.0});
    status_ = added;
    return;
  }
  switch (settings_.duplicateBehavior) {
    case DuplicateBarcodeBehavior::incrementQuantity:
      match->quantity += 1.0;
      status_ = added;
      break;
    case DuplicateBarcodeBehavior::addNewLine:
      lines_.push_back({product, 1.0});
      status_ = added;
      break;
    // warnOnly leaves the cart as it is and reports the matching line's quantity.
    case DuplicateBarcodeBehavior::warnOnly:
      status_ = product.name + QStringLiteral(" zaten sepette (") + formatQuantity(match->quantity) +
                QStringLiteral(" adet)");
      break;
  }
}

void ContinuousScanController::confirmPendingAdd() {
  if (!pending_) return;
  const Product product = *pending_;
  // Cleared before adding, so a second call adds nothing.
  pending_.reset();
  addOrUpdateLine(product);
}

// A line falling to zero or below is removed, e.g. a quantity of 1 with step -1 gives 0, so the
// line goes; 2.5 with step -1 stays as 1.5. An index out of range is ignored.
void ContinuousScanController::updateQuantity(std::size_t index, int step) {
  if (index >= lines_.size()) return;
  const double next = lines_[index].quantity + step;
  if (next > 0) lines_[index].quantity = next;
  else lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(index));
}

void ContinuousScanController::removeLine(std::size_t index) {
  if (index < lines_.size()) lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(index));
}

double ContinuousScanController::total() const {
  double sum = 0.0;
  // Each line goes through limits::roundToKurus before the sum, so the total adds up rounded
  // lines.
  for (const Line& l : lines_) sum += limits::roundToKurus(l.product.price * l.quantity);
  return sum;
}

// Copies the lines in order and leaves the cart unchanged.
std::vector<ScannedCartItem> ContinuousScanController::finish() const {
  std::vector<ScannedCartItem> out;
  out.reserve(lines_.size());
  for (const Line& l : lines_) out.push_back({l.product, l.quantity});
  return out;
}

QString cameraErrorMessage(const camera::ScannerFailure& failure) {
  using camera::ScannerFailureKind;
  switch (failure.kind) {
    case ScannerFailureKind::notInitialised:
      return QStringLiteral("Kamera henüz hazır değil, birkaç saniye sonra tekrar dene.");
    case ScannerFailureKind::permissionDenied:
      return QStringLiteral(
          "Kamera izni verilmedi. Telefon ayarlarından uygulamaya kamera izni ver ya da barkodu elle gir.");
    case ScannerFailureKind::unsupported:
      return QStringLiteral("Bu cihaz kamera ile barkod taramayı desteklemiyor. Barkodu elle girebilirsin.");
    case ScannerFailureKind::other:
      break;
  }
  // The `other` kind, or any kind not listed above, falls through to here, adding the detail when
  // there is one.
  return failure.detail.isEmpty() ? QStringLiteral("Kamera açılamadı.")
                                  : QStringLiteral("Kamera açılamadı: ") + failure.detail;
}

}  // namespace zentrova
