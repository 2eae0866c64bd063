#pragma once

#include <QString>
#include <memory>
#include <optional>

#include "core/services/barcode_settings.h"
#include "core/services/scan_sound.h"

namespace zentrova {

// The device's barcode settings and scan sounds, each created on first use and kept for the
// life of this object (the application's). `preferences` must outlive it. GUI thread only.
class DeviceSettingsProviders {
 public:
  explicit DeviceSettingsProviders(Preferences& preferences, SoundPlayerFactory players = EffectSoundPlayer::factory());
  ~DeviceSettingsProviders();

  // Device settings belong to no business: a change of business keeps them as they are.
  void setBusinessId(const std::optional<QString>&) {}

  BarcodeSettingsController& barcodeSettingsProvider();
  ScanSoundController& scanSoundProvider();
  NotFoundSoundController& notFoundSoundProvider();

 private:
  Preferences& preferences_;
  SoundPlayerFactory players_;
  std::unique_ptr<BarcodeSettingsController> barcode_;
  std::unique_ptr<ScanSoundController> scanSound_;
  std::unique_ptr<NotFoundSoundController> notFoundSound_;
};

}  // namespace zentrova
