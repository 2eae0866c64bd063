/*
 * Creates each device setting controller on first request and keeps it, so repeated calls return
 * the same instance. The barcode and scan sound controllers get the preferences, and both sound
 * controllers get the player factory.
 */
#include "core/application/device_settings_providers.h"

namespace zentrova {

DeviceSettingsProviders::DeviceSettingsProviders(Preferences& preferences, SoundPlayerFactory players)
    : preferences_(preferences), players_(std::move(players)) {}

DeviceSettingsProviders::~DeviceSettingsProviders() = default;

BarcodeSettingsController& DeviceSettingsProviders::barcodeSettingsProvider() {
  if (!barcode_) barcode_ = std::make_unique<BarcodeSettingsController>(preferences_);
  return *barcode_;
}

ScanSoundController& DeviceSettingsProviders::scanSoundProvider() {
  if (!scanSound_) scanSound_ = std::make_unique<ScanSoundController>(preferences_, players_);
  return *scanSound_;
}

NotFoundSoundController& DeviceSettingsProviders::notFoundSoundProvider() {
  if (!notFoundSound_) notFoundSound_ = std::make_unique<NotFoundSoundController>(players_);
  return *notFoundSound_;
}

}  // namespace zentrova
