#pragma once

#include <QPointer>
#include <memory>

#include "platform/camera/barcode_decoder.h"
#include "platform/camera/scanner_backend.h"

class QCamera;
class QCameraDevice;
class QMediaCaptureSession;
class QVideoSink;
class QVideoFrame;

namespace zentrova::camera {

// The machine's camera through Qt Multimedia. Without any video input it reports
// `unsupported` and makes no camera object at all.
class CameraScannerBackend final : public ScannerBackend {
 public:
  CameraScannerBackend();
  ~CameraScannerBackend() override;

  void start(ScannerFacing facing, bool torch) override;
  void stop() override;
  void toggleTorch() override;

 private:
  void onFrame(const QVideoFrame& frame);

  std::unique_ptr<QMediaCaptureSession> session_;
  std::unique_ptr<QVideoSink> sink_;
  std::unique_ptr<QCamera> camera_;
  FrameDecoder decoder_;
  bool running_ = false;
  bool torch_ = false;
};

}  // namespace zentrova::camera
