#pragma once

#include <QString>

namespace zentrova::camera {

// How this installation reads barcodes (the "scanner" key of the configuration).
struct ScannerConfig {
  // "camera" (the default input) or "images" (the files of `imageDirectory`, one after another).
  QString backend = QStringLiteral("camera");
  QString imageDirectory;
};

}  // namespace zentrova::camera
