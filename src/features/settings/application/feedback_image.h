#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace zentrova {

// A screenshot ready to send: at most 1600 pixels wide, re-encoded (which drops its
// metadata), PNG as PNG and anything else as JPEG at quality 85.
struct FeedbackScreenshot {
  QByteArray bytes;
  QString mimeType;
};

inline constexpr int kFeedbackImageMaxWidth = 1600;
inline constexpr int kFeedbackImageJpegQuality = 85;
// Decoding refuses images that would need more memory than this.
inline constexpr int kFeedbackImageAllocationLimitMb = 256;

// Reads and prepares the image file at `path`; none when it cannot be decoded (also when it
// is too large to decode). Safe on a worker thread.
std::optional<FeedbackScreenshot> prepareFeedbackScreenshot(const QString& path);

}  // namespace zentrova
