/*
 * Drives the system camera through Qt Multimedia as a scanner source. start() picks an input,
 * connects the camera and a video sink in a capture session, and sends every frame both to the
 * frame handler and to a FrameDecoder. The decoder hands the codes it reads back to
 * reportDetected. stop() disconnects and destroys the session, sink and camera, so start() builds
 * them again from scratch.
 */
#include "platform/camera/camera_scanner_backend.h"

#include <QCamera>
#include <QCameraDevice>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QVideoFrame>
#include <QVideoSink>

namespace zentrova::camera {

CameraScannerBackend::CameraScannerBackend()
    : decoder_([this](const QStringList& codes) { reportDetected(codes); }) {}

// Tears down the camera and connections before the members are destroyed.
CameraScannerBackend::~CameraScannerBackend() { stop(); }

void CameraScannerBackend::start(ScannerFacing facing, bool torch) {
  // A second start is ignored; stop() must come first to change facing or torch.
  if (running_) return;
  const QList<QCameraDevice> inputs = QMediaDevices::videoInputs();
  if (inputs.isEmpty()) {
    // Making a QCamera here only prints the media framework's complaints.
    reportFailure({ScannerFailureKind::unsupported, QString()});
    return;
  }
  // Webcams report no position: the default input serves then.
  const QCameraDevice::Position wanted = facing == ScannerFacing::front ? QCameraDevice::FrontFace : QCameraDevice::BackFace;
  // The default input is the fallback, and the first input whose position matches wins.
  QCameraDevice device = QMediaDevices::defaultVideoInput();
  for (const QCameraDevice& d : inputs)
    if (d.position() == wanted) {
      device = d;
      break;
    }
  running_ = true;
  torch_ = torch;
  camera_ = std::make_unique<QCamera>(device);
  sink_ = std::make_unique<QVideoSink>();
  session_ = std::make_unique<QMediaCaptureSession>();
  session_->setCamera(camera_.get());
  session_->setVideoSink(sink_.get());
  QObject::connect(camera_.get(), &QCamera::errorOccurred, this, [this](QCamera::Error error, const QString& text) {
    if (error == QCamera::NoError) return;
    // The failure kind is guessed from the error text: any mention of "permission" or "access"
    // counts as denied.
    const bool denied = text.contains(QLatin1String("permission"), Qt::CaseInsensitive) ||
                        text.contains(QLatin1String("access"), Qt::CaseInsensitive);
    reportFailure({denied ? ScannerFailureKind::permissionDenied : ScannerFailureKind::other, text});
  });
  QObject::connect(sink_.get(), &QVideoSink::videoFrameChanged, this,
                   [this](const QVideoFrame& frame) { onFrame(frame); });
  decoder_.start();
  camera_->start();
  // The torch is set only after the camera starts, and only if the device supports it; otherwise
  // the request is silently skipped.
  if (torch_ && camera_->isTorchModeSupported(QCamera::TorchOn)) camera_->setTorchMode(QCamera::TorchOn);
}

void CameraScannerBackend::onFrame(const QVideoFrame& frame) {
  if (!running_) return;
  const QImage image = frame.toImage();
  if (image.isNull()) return;
  // Every frame is shown, while the decoder reads at most one every kDecodeIntervalMs.
  reportFrame(image);
  decoder_.submit(image);
}

void CameraScannerBackend::stop() {
  // The decoder is stopped even when the backend is not running, so a waiting frame is dropped
  // either way.
  decoder_.stop();
  if (!running_) return;
  running_ = false;
  if (camera_) {
    // Connections are cut before the camera stops, so frames or errors emitted during teardown
    // reach no handler.
    QObject::disconnect(camera_.get(), nullptr, this, nullptr);
    camera_->stop();
  }
  if (sink_) QObject::disconnect(sink_.get(), nullptr, this, nullptr);
  // The session goes first because it refers to the camera and the sink.
  session_.reset();
  sink_.reset();
  camera_.reset();
}

void CameraScannerBackend::toggleTorch() {
  if (!camera_) return;
  // torch_ flips even when the new mode is unsupported, so it records the request rather than the
  // lamp's actual state.
  torch_ = !torch_;
  const QCamera::TorchMode mode = torch_ ? QCamera::TorchOn : QCamera::TorchOff;
  if (camera_->isTorchModeSupported(mode)) camera_->setTorchMode(mode);
}

}  // namespace zentrova::camera
