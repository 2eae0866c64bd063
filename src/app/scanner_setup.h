#pragma once

#include "features/products/presentation/widgets/barcode_scanner_screens.h"

namespace zentrova {

class AppContext;
class FeatureProviders;

// What a scanner page gets at its opening: the barcode settings of that moment, the device's
// sounds and the configured backend.
ScannerServices scannerServices(AppContext& app, FeatureProviders& providers);

}  // namespace zentrova
