#include "platform/camera/image_file_scanner_backend.h"

#include <QDir>
#include <QImageReader>

namespace zentrova::camera {

ImageFileScannerBackend::ImageFileScannerBackend(QString directory)
    : directory_(std::move(directory)), decoder_([this](const QStringList& codes) { reportDetected(codes); }) {
  timer_.setInterval(kPollMs);
  QObject::connect(&timer_, &QTimer::timeout, this, [this] { tick(); });
}

ImageFileScannerBackend::~ImageFileScannerBackend() { stop(); }

void ImageFileScannerBackend::start(ScannerFacing, bool) {
  if (running_) return;
  const QDir dir(directory_);
  if (directory_.isEmpty() || !dir.exists()) {
    reportFailure({ScannerFailureKind::other, QStringLiteral("Görüntü klasörü bulunamadı")});
    return;
  }
  files_ = dir.entryList(QDir::Files | QDir::Readable, QDir::Name);
  if (files_.isEmpty()) {
    reportFailure({ScannerFailureKind::other, QString::fromUtf8(kNoImagesDetail)});
    return;
  }
  index_ = 0;
  shownAny_ = false;
  idleSince_.invalidate();
  running_ = true;
  decoder_.start();
  timer_.start();
  next();
}

void ImageFileScannerBackend::tick() {
  if (!running_) return;
  if (!decoder_.idle()) {
    idleSince_.invalidate();
    return;
  }
  if (!idleSince_.isValid()) idleSince_.start();
  if (idleSince_.elapsed() < kFrameIntervalMs) return;
  idleSince_.invalidate();
  next();
}

void ImageFileScannerBackend::next() {
  // One frame per tick; broken files are passed over until a readable one comes.
  for (int tries = 0; running_ && tries < files_.size() && index_ < files_.size(); ++tries) {
    QImageReader reader(QDir(directory_).filePath(files_.at(index_++)));
    reader.setAutoTransform(true);
    const QImage image = reader.read();
    if (image.isNull()) continue;
    shownAny_ = true;
    reportFrame(image);
    if (running_) decoder_.submit(image);
    return;
  }
  // A folder of files none of which is an image would otherwise leave the area black.
  if (running_ && !shownAny_ && index_ >= files_.size()) {
    stop();
    reportFailure({ScannerFailureKind::other, QString::fromUtf8(kNoImagesDetail)});
  }
}

void ImageFileScannerBackend::stop() {
  running_ = false;
  timer_.stop();
  decoder_.stop();
}

}  // namespace zentrova::camera
