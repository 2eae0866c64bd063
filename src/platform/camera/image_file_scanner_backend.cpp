#include "platform/camera/image_file_scanner_backend.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QThreadPool>
#include <algorithm>

namespace zentrova::camera {

namespace {

// A picture that claims more pixels than this is refused before decoding: a few hundred bytes
// of PNG can claim 10^10 of them, and even a scaled read walks every one.
constexpr qint64 kMaxStillPixels = 200'000'000;

QImage boundedCopy(const QImage& image, int maxSide) {
  if (std::max(image.width(), image.height()) <= maxSide) return image;
  return image.scaled(maxSide, maxSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

QString quoted(const QString& path) { return QLatin1Char('"') + QFileInfo(path).fileName() + QLatin1Char('"'); }

}  // namespace

StillImage readStillImage(const QString& path) {
  QImageReader reader(path);
  reader.setAutoTransform(true);
  const QSize size = reader.size();
  if (size.isValid()) {
    if (qint64{size.width()} * size.height() > kMaxStillPixels)
      return {{}, quoted(path) + QStringLiteral(" okunamadı: görüntü çok büyük.")};
    // Scaled while decoding: the full picture of a large photo is over Qt's allocation limit.
    if (std::max(size.width(), size.height()) > kStillDecodeMaxSide)
      reader.setScaledSize(size.scaled(kStillDecodeMaxSide, kStillDecodeMaxSide, Qt::KeepAspectRatio));
  }
  const QImage image = reader.read();
  if (image.isNull()) return {{}, quoted(path) + QStringLiteral(" okunamadı: dosya bozuk ya da bir görüntü değil.")};
  // A format that tells no size before reading comes whole.
  return {boundedCopy(image, kStillDecodeMaxSide), {}};
}

// What the workers reach: the backend itself only on the GUI thread, while it lives.
struct ImageFileScannerBackend::Shared {
  ImageFileScannerBackend* owner;
};

struct ImageFileScannerBackend::Outcome {
  QImage shown;  // null: the file could not be read
  QStringList codes;
  QString problem;
};

ImageFileScannerBackend::ImageFileScannerBackend(QString directory)
    : directory_(std::move(directory)), shared_(std::make_shared<Shared>(Shared{this})) {
  timer_.setInterval(kPollMs);
  QObject::connect(&timer_, &QTimer::timeout, this, [this] { tick(); });
}

ImageFileScannerBackend::~ImageFileScannerBackend() {
  stop();
  shared_->owner = nullptr;
}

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
  readEnded_.invalidate();
  running_ = true;
  ++run_;
  timer_.start();
  next();
}

void ImageFileScannerBackend::tick() {
  if (!running_ || inFlight_) return;
  if (readEnded_.isValid() && readEnded_.elapsed() < kFrameIntervalMs) return;
  next();
}

void ImageFileScannerBackend::next() {
  // One file at a time; a tick that comes while one is being read waits for the next.
  if (!running_ || inFlight_) return;
  if (index_ >= files_.size()) {
    timer_.stop();
    // A folder of files none of which is an image would otherwise leave the area black.
    if (!shownAny_) {
      stop();
      reportFailure({ScannerFailureKind::other, QString::fromUtf8(kNoImagesDetail)});
    }
    return;
  }
  const QString path = QDir(directory_).filePath(files_.at(index_++));
  inFlight_ = true;
  std::weak_ptr<Shared> weak = shared_;
  QThreadPool::globalInstance()->start([path, weak, run = run_, hook = workerHook_] {
    Outcome out;
    try {
      if (hook) hook(path);
      const StillImage still = readStillImage(path);
      out.problem = still.problem;
      if (!still.picture.isNull()) {
        out.codes = decodeStillImage(still.picture);
        out.shown = boundedCopy(still.picture, kShownMaxSide);
      }
    } catch (...) {
      out = Outcome{{}, {}, quoted(path) + QStringLiteral(" okunamadı.")};
    }
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return;
    QMetaObject::invokeMethod(
        app,
        [weak, run, out = std::move(out)] {
          if (auto shared = weak.lock(); shared && shared->owner) shared->owner->finished(run, out);
        },
        Qt::QueuedConnection);
  });
}

void ImageFileScannerBackend::finished(quint64 run, const Outcome& outcome) {
  inFlight_ = false;
  if (run != run_ || !running_) return;
  readEnded_.start();
  // A handler may close the page that owns this backend.
  const std::shared_ptr<Shared> keep = shared_;
  if (outcome.shown.isNull()) {
    reportNotice(outcome.problem);
    if (keep->owner && running_) next();  // the next file at once: nothing was shown
    return;
  }
  shownAny_ = true;
  reportFrame(outcome.shown);
  if (keep->owner && running_ && !outcome.codes.isEmpty()) reportDetected(outcome.codes);
}

void ImageFileScannerBackend::stop() {
  running_ = false;
  ++run_;
  timer_.stop();
}

}  // namespace zentrova::camera
