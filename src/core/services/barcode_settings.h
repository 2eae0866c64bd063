#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <stdexcept>

#include "platform/prefs/preferences.h"
#include "platform/state/live.h"

namespace zentrova {

enum class DuplicateBarcodeBehavior { incrementQuantity, addNewLine, warnOnly };
enum class BarcodeNotFoundAction { showLookupSheet, openCreateProductDirectly };
enum class BarcodeFlashMode { off, on };
enum class CameraFacing { front, back };

QString storageName(DuplicateBarcodeBehavior value);
QString storageName(BarcodeNotFoundAction value);

// This device's barcode scanning preferences (the preference `barcode_settings_v1`).
struct BarcodeSettings {
  bool vibrateOnScan = true;
  bool soundOnNotFound = true;
  bool autoAddToCart = true;
  DuplicateBarcodeBehavior duplicateBehavior = DuplicateBarcodeBehavior::incrementQuantity;
  bool fastScanMode = false;
  BarcodeNotFoundAction notFoundAction = BarcodeNotFoundAction::showLookupSheet;
  CameraFacing cameraFacing = CameraFacing::back;
  BarcodeFlashMode flashMode = BarcodeFlashMode::off;

  // The JSON text: the eight members in the order above.
  QByteArray toJson() const;
  // Missing or null members keep their defaults, unknown enumeration texts too; a boolean
  // member of another type, text that is not JSON or not an object throws
  // std::invalid_argument (the whole record is then unreadable).
  static BarcodeSettings fromJson(const QByteArray& json);

  friend bool operator==(const BarcodeSettings&, const BarcodeSettings&) = default;
};

// Loads, changes and resets this device's barcode settings. A stored record that cannot be
// read leaves the defaults, silently.
class BarcodeSettingsController {
 public:
  static inline const QString kPreferenceKey = QStringLiteral("barcode_settings_v1");

  explicit BarcodeSettingsController(Preferences& preferences);

  state::LivePtr<BarcodeSettings> state() const { return state_; }

  // Sets the state to `change(current)` and stores it. Throws std::runtime_error when the
  // preference cannot be written (the state has already changed then).
  void update(const std::function<BarcodeSettings(const BarcodeSettings&)>& change);
  // The defaults, and no stored record. Throws like update.
  void resetToDefaults();

 private:
  Preferences& preferences_;
  state::LivePtr<BarcodeSettings> state_;
};

}  // namespace zentrova
