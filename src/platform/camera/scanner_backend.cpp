/*
 * Delivers backend reports to the screen's handlers, skipping unset handlers and empty payloads
 * and swallowing anything a handler throws. The factory maps the configuration to a constructor
 * for the chosen backend.
 */
#include "platform/camera/scanner_backend.h"

#include "platform/camera/camera_scanner_backend.h"
#include "platform/camera/image_file_scanner_backend.h"

namespace zentrova::camera {

namespace {
template <typename F>
void safely(F&& f) {
  try {
    f();
  } catch (...) {
    // A screen's handler must not take the backend down with it.
  }
}
}  // namespace

void ScannerBackend::reportFrame(const QImage& frame) {
  if (handlers_.frame) safely([&] { handlers_.frame(frame); });
}

void ScannerBackend::reportDetected(const QStringList& codes) {
  // A list with no codes is never delivered, which keeps the documented guarantee that it is never
  // empty.
  if (handlers_.detected && !codes.isEmpty()) safely([&] { handlers_.detected(codes); });
}

void ScannerBackend::reportFailure(const ScannerFailure& failure) {
  if (handlers_.failed) safely([&] { handlers_.failed(failure); });
}

void ScannerBackend::reportNotice(const QString& notice) {
  if (handlers_.notice && !notice.isEmpty()) safely([&] { handlers_.notice(notice); });
}

ScannerBackendFactory scannerBackendFactory(const ScannerConfig& config) {
  // Only the exact value "images" selects the folder backend; any other value falls back to the
  // camera.
  if (config.backend == QLatin1String("images")) {
    const QString dir = config.imageDirectory;
    // The directory is copied into the factory, which then does not depend on the config; each
    // call builds a fresh backend.
    return [dir]() -> std::unique_ptr<ScannerBackend> { return std::make_unique<ImageFileScannerBackend>(dir); };
  }
  return []() -> std::unique_ptr<ScannerBackend> { return std::make_unique<CameraScannerBackend>(); };
}

}  // namespace zentrova::camera
