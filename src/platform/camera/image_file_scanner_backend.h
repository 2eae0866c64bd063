#pragma once

#include <QElapsedTimer>
#include <QStringList>
#include <QTimer>

#include "platform/camera/barcode_decoder.h"
#include "platform/camera/scanner_backend.h"

namespace zentrova::camera {

// Plays the images of a folder as camera frames, in name order, through the same reader as the
// camera: for machines without a camera, and for tests. A frame comes 500 ms after the reading of
// the one before has ended, however slow the machine, so that no frame is dropped as stale and
// every reading lands after the pause of the one before. A file that is not a readable image is
// skipped.
class ImageFileScannerBackend final : public ScannerBackend {
 public:
  static constexpr int kFrameIntervalMs = 500;
  static constexpr int kPollMs = 25;
  // Why a folder without one readable image cannot stand in for the camera.
  static constexpr const char* kNoImagesDetail = "Görüntü klasöründe okunabilir görüntü yok";

  explicit ImageFileScannerBackend(QString directory);
  ~ImageFileScannerBackend() override;

  void start(ScannerFacing facing, bool torch) override;
  void stop() override;
  void toggleTorch() override {}

 private:
  void tick();
  void next();

  QString directory_;
  QStringList files_;
  int index_ = 0;
  bool shownAny_ = false;
  QTimer timer_;
  QElapsedTimer idleSince_;
  FrameDecoder decoder_;
  bool running_ = false;
};

}  // namespace zentrova::camera
