#pragma once

#include <QElapsedTimer>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <memory>

#include "platform/camera/barcode_decoder.h"
#include "platform/camera/scanner_backend.h"

namespace zentrova::camera {

// A picture file read for scanning: a scaled copy of at most kStillDecodeMaxSide on its longest
// side (a 48-MP photo stays far under Qt's allocation limit and decodes in a fraction of the
// time), or why it could not be read, in Turkish. Any thread.
struct StillImage {
  QImage picture;   // null when it could not be read
  QString problem;  // empty when it was read
};
StillImage readStillImage(const QString& path);

// Plays the images of a folder as camera frames, in name order: each file is read (a scaled copy)
// and decoded on a pooled worker, one at a time, and its picture and codes reach the handlers on
// the GUI thread. The next file is read 500 ms after the reading of the one before has ended,
// however slow the machine, so that every reading lands after the pause of the one before. A file
// that cannot be read is passed over with a notice that says so. For machines without a camera,
// and for tests.
class ImageFileScannerBackend final : public ScannerBackend {
 public:
  static constexpr int kFrameIntervalMs = 500;
  static constexpr int kPollMs = 25;
  // The picture handed to the screen is at most this large on its longest side.
  static constexpr int kShownMaxSide = 1920;
  // Why a folder without one readable image cannot stand in for the camera.
  static constexpr const char* kNoImagesDetail = "Görüntü klasöründe okunabilir görüntü yok";

  explicit ImageFileScannerBackend(QString directory);
  ~ImageFileScannerBackend() override;

  void start(ScannerFacing facing, bool torch) override;
  void stop() override;
  void toggleTorch() override {}

  // True while a file is being read and decoded on a worker.
  bool isReading() const { return inFlight_; }
  // Test hook: runs on the worker, before each file is read, with the file's path.
  void setWorkerHook(std::function<void(const QString& path)> hook) { workerHook_ = std::move(hook); }

 private:
  struct Shared;
  struct Outcome;
  void tick();
  void next();
  void finished(quint64 run, const Outcome& outcome);

  QString directory_;
  QStringList files_;
  int index_ = 0;
  bool shownAny_ = false;
  QTimer timer_;
  QElapsedTimer readEnded_;
  bool running_ = false;
  bool inFlight_ = false;
  quint64 run_ = 0;
  std::shared_ptr<Shared> shared_;
  std::function<void(const QString&)> workerHook_;
};

}  // namespace zentrova::camera
