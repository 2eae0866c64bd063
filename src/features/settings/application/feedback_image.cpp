/*
 * Turns an image file into bytes ready to attach to feedback: decoded within a memory limit and
 * upright per its orientation, narrowed to the maximum width, then re-encoded as PNG or JPEG with
 * the matching MIME type.
 */
#include "features/settings/application/feedback_image.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>

namespace zentrova {

std::optional<FeedbackScreenshot> prepareFeedbackScreenshot(const QString& path) {
  QImageReader reader(path);
  reader.setAllocationLimit(kFeedbackImageAllocationLimitMb);
  reader.setAutoTransform(true);
  // Read before decoding so the output format follows the file's own format.
  const QByteArray format = reader.format().toLower();
  QImage image;
  if (!reader.read(&image) || image.isNull()) return std::nullopt;
  // Keeps the aspect ratio: 3200×2000 becomes 1600×1000.
  if (image.width() > kFeedbackImageMaxWidth)
    image = image.scaledToWidth(kFeedbackImageMaxWidth, Qt::SmoothTransformation);

  const bool png = format == "png";
  FeedbackScreenshot shot;
  QBuffer buffer(&shot.bytes);
  buffer.open(QIODevice::WriteOnly);
  if (png) {
    if (!image.save(&buffer, "PNG")) return std::nullopt;
    shot.mimeType = QStringLiteral("image/png");
  } else {
    // JPEG has no alpha, so transparency is flattened first.
    if (image.hasAlphaChannel()) image = image.convertToFormat(QImage::Format_RGB32);
    if (!image.save(&buffer, "JPEG", kFeedbackImageJpegQuality)) return std::nullopt;
    shot.mimeType = QStringLiteral("image/jpeg");
  }
  return shot;
}

}  // namespace zentrova
