#include <gtest/gtest.h>

#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>

#include <QDir>
#include <QFile>
#include <QPainter>

#include "platform/camera/barcode_decoder.h"
#include "platform/camera/camera_scanner_backend.h"
#include "platform/camera/image_file_scanner_backend.h"
#include "platform/config/app_config.h"
#include "test_support.h"

namespace zentrova::camera {
namespace {

QImage barcodeImage(ZXing::BarcodeFormat format, const std::string& text, int width, int height) {
  ZXing::MultiFormatWriter writer(format);
  writer.setMargin(10);
  const ZXing::BitMatrix matrix = writer.encode(text, width, height);
  QImage image(matrix.width(), matrix.height(), QImage::Format_Grayscale8);
  for (int y = 0; y < matrix.height(); ++y)
    for (int x = 0; x < matrix.width(); ++x) image.setPixel(x, y, matrix.get(x, y) ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
  return image;
}

// A label on a larger, grey, colour "camera" frame.
QImage onFrame(const QImage& label, QSize frame = {1280, 720}) {
  QImage image(frame, QImage::Format_RGB32);
  image.fill(QColor(120, 130, 140));
  QPainter p(&image);
  p.drawImage(QPoint((frame.width() - label.width()) / 2, (frame.height() - label.height()) / 2), label);
  return image;
}

TEST(BarcodeDecoder, ReadsGeneratedLabelsBack) {
  struct Case {
    ZXing::BarcodeFormat format;
    std::string text;
    int w, h;
  };
  for (const Case& c : {Case{ZXing::BarcodeFormat::EAN13, "8690000000012", 400, 160},
                        Case{ZXing::BarcodeFormat::QRCode, "ÜRÜN-42/ç", 300, 300},
                        Case{ZXing::BarcodeFormat::Code128, "AB-12/x", 400, 140}}) {
    const QImage label = barcodeImage(c.format, c.text, c.w, c.h);
    EXPECT_EQ(decodeBarcodes(label), QStringList{QString::fromStdString(c.text)}) << c.text;
    // On a colour frame wider than the reader takes.
    EXPECT_EQ(decodeBarcodes(onFrame(label, {1920, 1080})), QStringList{QString::fromStdString(c.text)}) << c.text;
  }
  const QImage frame = decodableFrame(QImage(1920, 1080, QImage::Format_RGB32));
  EXPECT_EQ(frame.width(), kDecodeMaxWidth);
  EXPECT_EQ(frame.format(), QImage::Format_Grayscale8);
  QImage blank(640, 480, QImage::Format_RGB32);
  blank.fill(Qt::white);
  EXPECT_TRUE(decodeBarcodes(blank).isEmpty());
  EXPECT_TRUE(decodeBarcodes(QImage()).isEmpty());
}

TEST(BarcodeDecoder, LinearCodeBesideQrDoesNotCrash) {
  QImage image(1000, 500, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter p(&image);
  p.drawImage(20, 100, barcodeImage(ZXing::BarcodeFormat::EAN13, "8690000000012", 400, 160));
  p.drawImage(560, 60, barcodeImage(ZXing::BarcodeFormat::QRCode, "qr", 300, 300));
  p.end();
  const QStringList codes = decodeBarcodes(image);
  ASSERT_EQ(codes.size(), 1);
  EXPECT_TRUE(codes[0] == "8690000000012" || codes[0] == "qr") << codes[0].toStdString();
}

struct Recorder {
  QStringList codes;
  int frames = 0;
  QList<ScannerFailure> failures;
  ScannerBackend::Handlers handlers() {
    return {[this](const QImage&) { ++frames; }, [this](const QStringList& c) { codes.push_back(c.first()); },
            [this](const ScannerFailure& f) { failures.push_back(f); }};
  }
};

TEST(ImageFileScannerBackend, PlaysFilesInNameOrderSkippingBrokenOnes) {
  testing::TempDir dir;
  ASSERT_TRUE(barcodeImage(ZXing::BarcodeFormat::EAN13, "8690000000029", 400, 160).save(dir.file("1.png")));
  QFile broken(dir.file("2.png"));
  ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
  broken.write("not an image");
  broken.close();
  ASSERT_TRUE(onFrame(barcodeImage(ZXing::BarcodeFormat::Code128, "KOD-7", 400, 140)).save(dir.file("3.png")));
  ImageFileScannerBackend backend(dir.path());
  Recorder r;
  backend.setHandlers(r.handlers());
  backend.start(ScannerFacing::back, false);
  ASSERT_TRUE(testing::waitUntil([&] { return r.codes.size() == 2; }));
  EXPECT_EQ(r.codes, (QStringList{"8690000000029", "KOD-7"}));
  EXPECT_EQ(r.frames, 2);
  EXPECT_TRUE(r.failures.isEmpty());
}

TEST(ImageFileScannerBackend, NothingArrivesAfterStop) {
  testing::TempDir dir;
  ASSERT_TRUE(barcodeImage(ZXing::BarcodeFormat::QRCode, "late", 300, 300).save(dir.file("a.png")));
  ImageFileScannerBackend backend(dir.path());
  Recorder r;
  backend.setHandlers(r.handlers());
  backend.start(ScannerFacing::back, false);
  backend.stop();  // the first frame's reading is already on a worker
  testing::waitUntil([] { return false; }, 600);
  EXPECT_TRUE(r.codes.isEmpty());
  // A missing folder is a failure of the camera area, not of the application.
  ImageFileScannerBackend missing(dir.file("nope"));
  missing.setHandlers(r.handlers());
  missing.start(ScannerFacing::back, false);
  ASSERT_EQ(r.failures.size(), 1);
  EXPECT_EQ(r.failures[0].kind, ScannerFailureKind::other);
}

// A folder with nothing to show says why instead of leaving the camera area black.
TEST(ImageFileScannerBackend, AFolderWithoutAnImageIsAFailure) {
  struct Case {
    const char* name;
    QStringList files;  // each holds text, not an image
  };
  for (const Case& c : {Case{"empty", {}}, Case{"only broken files", {"a.png", "b.jpg"}}}) {
    testing::TempDir dir;
    for (const QString& name : c.files) {
      QFile f(dir.file(name));
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      f.write("not an image");
    }
    ImageFileScannerBackend backend(dir.path());
    Recorder r;
    backend.setHandlers(r.handlers());
    backend.start(ScannerFacing::back, false);
    ASSERT_TRUE(testing::waitUntil([&] { return !r.failures.isEmpty(); })) << c.name;
    EXPECT_EQ(r.failures.size(), 1) << c.name;
    EXPECT_EQ(r.failures[0].detail, "Görüntü klasöründe okunabilir görüntü yok") << c.name;
    EXPECT_EQ(r.frames, 0) << c.name;
  }
}

TEST(FrameDecoder, OneInFlightNewestWins) {
  QStringList got;
  FrameDecoder decoder([&](const QStringList& c) { got += c; });
  decoder.start();
  decoder.submit(barcodeImage(ZXing::BarcodeFormat::Code128, "first", 400, 140));
  EXPECT_TRUE(decoder.inFlight());
  decoder.submit(barcodeImage(ZXing::BarcodeFormat::Code128, "second", 400, 140));
  decoder.submit(barcodeImage(ZXing::BarcodeFormat::Code128, "third", 400, 140));
  ASSERT_TRUE(testing::waitUntil([&] { return got.size() == 2; }));
  EXPECT_EQ(got, (QStringList{"first", "third"}));
}

TEST(CameraScannerBackend, WithoutAnyCameraReportsUnsupported) {
  // This machine has no camera: the backend must say so without trying to open one.
  CameraScannerBackend backend;
  Recorder r;
  backend.setHandlers(r.handlers());
  backend.start(ScannerFacing::back, true);
  backend.toggleTorch();
  backend.stop();
  if (r.failures.isEmpty()) GTEST_SKIP() << "a camera is present";
  EXPECT_EQ(r.failures[0].kind, ScannerFailureKind::unsupported);
}

TEST(ScannerConfig, ReadFromTheConfigurationFile) {
  testing::TempDir dir;
  const auto write = [&](const QByteArray& json) {
    QFile f(dir.file("c.json"));
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(json);
    f.close();
    return dir.file("c.json");
  };
  EXPECT_EQ(AppConfig::fromFile(write("{}")).scanner.backend, "camera");
  const AppConfig images =
      AppConfig::fromFile(write(R"({"scanner": {"backend": "images", "imageDirectory": "/tmp/labels"}})"));
  EXPECT_EQ(images.scanner.backend, "images");
  EXPECT_EQ(images.scanner.imageDirectory, "/tmp/labels");
  for (const QByteArray& bad : {QByteArray(R"({"scanner": {"backend": "webcam"}})"),
                               QByteArray(R"({"scanner": {"backend": "images"}})"), QByteArray(R"({"scanner": 3})")})
    EXPECT_THROW(AppConfig::fromFile(write(bad)), AppConfigError) << bad.toStdString();
}

}  // namespace
}  // namespace zentrova::camera
