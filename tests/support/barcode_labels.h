#pragma once

#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>

#include <QImage>
#include <QPainter>
#include <QString>
#include <string>

namespace zentrova::testing {

// A 1280×720 camera frame of a printed label of `text` lying on a desk, saved to `path`;
// false when it cannot be saved.
inline bool saveLabel(const QString& path, ZXing::BarcodeFormat format, const std::string& text) {
  ZXing::MultiFormatWriter writer(format);
  writer.setMargin(10);
  const bool square = format == ZXing::BarcodeFormat::QRCode;
  const ZXing::BitMatrix m = writer.encode(text, square ? 300 : 600, square ? 300 : 200);
  QImage label(m.width(), m.height(), QImage::Format_Grayscale8);
  for (int y = 0; y < m.height(); ++y)
    for (int x = 0; x < m.width(); ++x) label.setPixel(x, y, m.get(x, y) ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
  QImage frame(1280, 720, QImage::Format_RGB32);
  frame.fill(QColor(86, 70, 58));
  QPainter p(&frame);
  p.drawImage((1280 - label.width()) / 2, (720 - label.height()) / 2, label);
  p.end();
  return frame.save(path);
}

// A 48-MP photo (8000 × 6000, colour, JPEG) of a desk with a printed label of `text` a tenth of
// its width: more than Qt reads whole, and a blur at a camera frame's 960 px.
inline bool savePhoto48Mp(const QString& path, ZXing::BarcodeFormat format, const std::string& text) {
  ZXing::MultiFormatWriter writer(format);
  writer.setMargin(10);
  const ZXing::BitMatrix m = writer.encode(text, 760, 250);
  QImage label(m.width(), m.height(), QImage::Format_Grayscale8);
  for (int y = 0; y < m.height(); ++y)
    for (int x = 0; x < m.width(); ++x) label.setPixel(x, y, m.get(x, y) ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
  QImage photo(8000, 6000, QImage::Format_RGB32);
  photo.fill(QColor(86, 70, 58));
  QPainter p(&photo);
  p.drawImage(5000, 3700, label);
  p.end();
  return photo.save(path, "JPG", 90);
}

// The same desk without a label.
inline bool saveBlank(const QString& path) {
  QImage frame(1280, 720, QImage::Format_RGB32);
  frame.fill(QColor(86, 70, 58));
  return frame.save(path);
}

}  // namespace zentrova::testing
