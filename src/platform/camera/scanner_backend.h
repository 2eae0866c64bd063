#pragma once

#include <QImage>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "platform/camera/scanner_config.h"

namespace zentrova::camera {

enum class ScannerFailureKind { notInitialised, permissionDenied, unsupported, other };

// Why a scanner cannot run; `detail` is the platform's own text, possibly empty.
struct ScannerFailure {
  ScannerFailureKind kind = ScannerFailureKind::other;
  QString detail;
};

enum class ScannerFacing { front, back };

// A source of pictures and the barcodes read from them. Reports reach the handlers on the GUI
// thread; an exception thrown by a handler is caught and dropped. GUI thread only.
class ScannerBackend : public QObject {
 public:
  struct Handlers {
    std::function<void(const QImage& frame)> frame;
    // The codes of one reading, first the one that counts; never empty.
    std::function<void(const QStringList& codes)> detected;
    std::function<void(const ScannerFailure& failure)> failed;
    // A word about one picture that could not be used (a file that cannot be read), in
    // Turkish; the scanner keeps running.
    std::function<void(const QString& notice)> notice;
  };

  ~ScannerBackend() override = default;

  void setHandlers(Handlers handlers) { handlers_ = std::move(handlers); }
  virtual void start(ScannerFacing facing, bool torch) = 0;
  // After it nothing is reported, not even a reading already under way.
  virtual void stop() = 0;
  virtual void toggleTorch() = 0;

 protected:
  void reportFrame(const QImage& frame);
  void reportDetected(const QStringList& codes);
  void reportFailure(const ScannerFailure& failure);
  void reportNotice(const QString& notice);

 private:
  Handlers handlers_;
};

using ScannerBackendFactory = std::function<std::unique_ptr<ScannerBackend>()>;

ScannerBackendFactory scannerBackendFactory(const ScannerConfig& config);

}  // namespace zentrova::camera
