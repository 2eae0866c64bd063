/*
 * Gathers a scanner page's services: the current barcode settings, the clock, the device's scan
 * and not-found sounds, and the configured backend factory.
 */
#include "app/scanner_setup.h"

#include "core/application/app_context.h"
#include "core/application/device_settings_providers.h"
#include "core/application/feature_providers.h"

namespace zentrova {

ScannerServices scannerServices(AppContext& app, FeatureProviders& providers) {
  auto& device = providers.get<DeviceSettingsProviders>();
  ScannerServices s;
  s.settings = device.barcodeSettingsProvider().state()->get();
  s.clock = &app.clock();
  // The sounds are held by pointer, so the device settings providers must outlive the services.
  s.scanSound = &device.scanSoundProvider();
  s.notFoundSound = &device.notFoundSoundProvider();
  s.backends = camera::scannerBackendFactory(app.config().scanner);
  return s;
}

}  // namespace zentrova
