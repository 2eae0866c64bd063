/*
 * Reads barcodes from Qt images with ZXing, and paces live camera frames through a background
 * reader. A frame is shrunk to a width limit and turned into 8-bit grey before one symbol is read
 * from it. A still picture that yields nothing is tried again at a larger size. FrameDecoder keeps
 * at most one frame waiting and one being read, and runs the reading on the global thread pool.
 * Each result is queued back to the application's thread and tagged with the run that submitted
 * it, so results from before a stop, or after the decoder is destroyed, are dropped.
 */
#include "platform/camera/barcode_decoder.h"

#include <ZXing/ReadBarcode.h>

#include <QCoreApplication>
#include <QThreadPool>
#include <algorithm>

namespace zentrova::camera {

QImage decodableFrame(const QImage& frame, int maxWidth) {
  if (frame.isNull()) return {};
  // The scaling keeps the aspect ratio: a 1920x1080 frame with maxWidth 960 becomes 960x540.
  // Frames no wider than the limit pass through unscaled.
  QImage grey = frame.width() > maxWidth ? frame.scaledToWidth(maxWidth, Qt::FastTransformation) : frame;
  // The grey conversion comes after scaling, so fewer pixels are converted; the ZXing Lum view
  // below needs one byte per pixel.
  if (grey.format() != QImage::Format_Grayscale8) grey = grey.convertToFormat(QImage::Format_Grayscale8);
  return grey;
}

QStringList decodeBarcodes(const QImage& frame, int maxWidth) {
  const QImage grey = decodableFrame(frame, maxWidth);
  if (grey.isNull()) return {};
  using F = ZXing::BarcodeFormat;
  ZXing::DecodeHints hints;
  hints.setFormats(F::EAN13 | F::EAN8 | F::UPCA | F::UPCE | F::Code128 | F::Code39 | F::Code93 | F::Codabar |
                   F::QRCode | F::DataMatrix | F::ITF | F::PDF417 | F::Aztec);
  hints.setTryHarder(true);
  hints.setTryRotate(true);
  // The row stride is passed explicitly because QImage pads each scan line to a 32-bit boundary,
  // so a row can be longer than its width.
  const ZXing::ImageView view(grey.constBits(), grey.width(), grey.height(), ZXing::ImageFormat::Lum,
                              static_cast<int>(grey.bytesPerLine()));
  // ReadBarcode only: ReadBarcodes of this library version asserts on linear codes.
  const ZXing::Result result = ZXing::ReadBarcode(view, hints);
  if (!result.isValid()) return {};
  QString text = QString::fromStdString(result.text());
  if (text.isEmpty()) return {};
  // An EAN-13 whose first digit is 0 is read as the 12-digit UPC-A it also is; the label (and
  // what is typed from it) carries the 13 digits.
  if (result.format() == ZXing::BarcodeFormat::UPCA && text.size() == 12) text.prepend(u'0');
  return {text};
}

QStringList decodeStillImage(const QImage& picture) {
  QStringList codes = decodeBarcodes(picture);
  // A second read is worthwhile only if the first one shrank the picture; an image no wider than
  // kDecodeMaxWidth was already read at full size.
  if (codes.isEmpty() && picture.width() > kDecodeMaxWidth) {
    const int side = std::max(picture.width(), picture.height());
    // The longest side is capped at kStillDecodeMaxSide. For a 6000x8000 photo, the side is 8000
    // and the width is 6000*4000/8000 = 3000, so it is read at 3000x4000.
    const int width = side > kStillDecodeMaxSide ? picture.width() * kStillDecodeMaxSide / side : picture.width();
    // The floor of 1 keeps a very tall, narrow picture from being scaled to zero width, since the
    // integer division can round down to 0.
    codes = decodeBarcodes(picture, std::max(width, 1));
  }
  return codes;
}

// What the workers reach: the decoder itself only on the GUI thread, while it lives.
struct FrameDecoder::Shared {
  // Set to null by the destructor; workers hold only a weak_ptr to Shared, never the decoder.
  FrameDecoder* owner;
};

FrameDecoder::FrameDecoder(std::function<void(const QStringList&)> onCodes)
    : onCodes_(std::move(onCodes)), shared_(std::make_shared<Shared>(Shared{this})) {
  // A single-shot timer retries pump() once the pacing interval has passed, for a frame that
  // arrived too early.
  wait_.setSingleShot(true);
  QObject::connect(&wait_, &QTimer::timeout, [this] { pump(); });
}

FrameDecoder::~FrameDecoder() { shared_->owner = nullptr; }

void FrameDecoder::start() {
  if (running_) return;
  running_ = true;
  // Raising run_ marks every result still queued from an earlier run as stale.
  ++run_;
}

void FrameDecoder::stop() {
  running_ = false;
  // inFlight_ stays true until the dropped result comes back, so a quick restart cannot start a
  // second concurrent read.
  ++run_;
  pending_ = QImage();
  wait_.stop();
}

void FrameDecoder::submit(const QImage& frame) {
  if (!running_ || frame.isNull()) return;
  pending_ = frame;  // shares the pixels; the newest one wins
  pump();
}

void FrameDecoder::pump() {
  if (!running_ || inFlight_ || pending_.isNull()) return;
  if (lastStart_.isValid() && lastStart_.elapsed() < kDecodeIntervalMs) {
    // The timer waits out only the rest of the interval: if the last read started 50 ms ago, it
    // fires in 75 ms.
    if (!wait_.isActive()) wait_.start(static_cast<int>(kDecodeIntervalMs - lastStart_.elapsed()));
    return;
  }
  lastStart_.start();
  inFlight_ = true;
  // Taking the frame leaves pending_ empty, so a frame submitted during the read waits as the next
  // one.
  QImage frame = std::exchange(pending_, QImage());
  std::weak_ptr<Shared> weak = shared_;
  const quint64 run = run_;
  QThreadPool::globalInstance()->start([frame = std::move(frame), weak, run] {
    QStringList codes;
    try {
      // Exceptions are swallowed so the result is still posted; without it, inFlight_ would stay
      // true and no further frame would be read.
      codes = decodeBarcodes(frame);
    } catch (...) {
    }
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return;
    // The queued call on the application object runs the lambda on that object's thread, the GUI
    // thread.
    QMetaObject::invokeMethod(
        app,
        [weak, run, codes] {
          if (auto shared = weak.lock(); shared && shared->owner) shared->owner->finished(run, codes);
        },
        Qt::QueuedConnection);
  });
}

void FrameDecoder::finished(quint64 run, const QStringList& codes) {
  // Cleared even for a stale result, so pump() can start the next frame.
  inFlight_ = false;
  if (run == run_ && running_ && !codes.isEmpty() && onCodes_) {
    // The handler may close the page that owns this decoder.
    const std::shared_ptr<Shared> keep = shared_;
    try {
      onCodes_(codes);
    } catch (...) {
    }
    // If the handler destroyed the decoder, the destructor set owner to null and `keep` holds
    // Shared alive; returning here avoids touching freed members.
    if (!keep->owner) return;
  }
  pump();
}

}  // namespace zentrova::camera
