/*
 * Exercises the path from an image to a barcode string. Labels generated with ZXing are decoded
 * both on their own and on larger colour frames. Still photos are read as scaled copies, and files
 * that cannot be read are named. The folder-driven backend plays image files on worker threads and
 * reports frames, codes, notices and failures through one set of handlers. The frame decoder keeps
 * one decode in flight and lets the newest waiting frame replace older ones, and the scanner
 * section of the configuration is parsed. A Recorder collects what the handlers receive, so each
 * test can wait for the worker and then compare counts and texts.
 */
#include <gtest/gtest.h>

#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QPainter>
#include <QSemaphore>
#include <QScopeGuard>
#include <QThread>
#include <QTimer>
#include <QtEndian>

#include "platform/camera/barcode_decoder.h"
#include "platform/camera/camera_scanner_backend.h"
#include "platform/camera/image_file_scanner_backend.h"
#include "barcode_labels.h"
#include "platform/config/app_config.h"
#include "test_support.h"

namespace zentrova::camera {
namespace {

// Renders a ZXing bit matrix into a grey image, black where a bit is set and white elsewhere, with
// a margin of 10 around the code so the decoder sees a clear border.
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
  // Integer halves centre the label in the frame; a label larger than the frame would get a
  // negative offset and be clipped by the painter.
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
    // Each label must decode to exactly one string equal to the encoded text, including the
    // non-ASCII QR payload.
    EXPECT_EQ(decodeBarcodes(label), QStringList{QString::fromStdString(c.text)}) << c.text;
    // On a colour frame wider than the reader takes.
    EXPECT_EQ(decodeBarcodes(onFrame(label, {1920, 1080})), QStringList{QString::fromStdString(c.text)}) << c.text;
  }
  // A 1920-wide colour frame is expected to come back narrowed to kDecodeMaxWidth and converted to
  // 8-bit grey before any decoding.
  const QImage frame = decodableFrame(QImage(1920, 1080, QImage::Format_RGB32));
  EXPECT_EQ(frame.width(), kDecodeMaxWidth);
  EXPECT_EQ(frame.format(), QImage::Format_Grayscale8);
  QImage blank(640, 480, QImage::Format_RGB32);
  blank.fill(Qt::white);
  // Neither a blank white frame nor a null image may yield a code; both must give an empty list.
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
  // With two codes in view, exactly one result is expected, and either of the two is accepted.
  ASSERT_EQ(codes.size(), 1);
  EXPECT_TRUE(codes[0] == "8690000000012" || codes[0] == "qr") << codes[0].toStdString();
}

// Collects what a backend reports through its four handlers: frames by count and last size, only
// the first code of each delivered list, failures, and notice texts. The lambdas capture this, so
// a Recorder must outlive any backend holding its handlers.
struct Recorder {
  QStringList codes;
  int frames = 0;
  QSize lastFrame;
  QList<ScannerFailure> failures;
  QStringList notices;
  ScannerBackend::Handlers handlers() {
    return {[this](const QImage& f) {
              ++frames;
              lastFrame = f.size();
            },
            [this](const QStringList& c) { codes.push_back(c.first()); },
            [this](const ScannerFailure& f) { failures.push_back(f); },
            [this](const QString& n) { notices.push_back(n); }};
  }
};

void writeBytes(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

// Bitwise CRC-32 with the reflected polynomial 0xEDB88320, as PNG chunks use. Each byte is XOR-ed
// in, then shifted eight times, and the polynomial is XOR-ed in whenever the dropped bit was 1. 0u
// - (crc & 1u) turns that bit into an all-ones or all-zero mask, so no branch is needed. It starts
// from all ones and returns the complement.
quint32 crc32(const QByteArray& data) {
  quint32 crc = 0xFFFFFFFFu;
  for (const char ch : data) {
    crc ^= static_cast<quint8>(ch);
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

// The first bytes of a PNG that claims `width` × `height` grey pixels: what a picture bomb
// shows a reader before any pixel.
QByteArray pngHeaderClaiming(quint32 width, quint32 height) {
  // The IHDR chunk holds its type, the big-endian width and height, then bit depth 8, colour type
  // 0 (grey), and zero compression, filter and interlace.
  QByteArray ihdr("IHDR");
  char be[4];
  qToBigEndian(width, be);
  ihdr.append(be, 4);
  qToBigEndian(height, be);
  ihdr.append(be, 4);
  ihdr.append("\x08\x00\x00\x00\x00", 5);
  QByteArray png("\x89PNG\r\n\x1a\n", 8);
  // Each chunk is written as its length, then type plus data, then a CRC over type plus data. The
  // length leaves out the four type bytes, so IDAT and IEND go out empty. Valid CRCs make the
  // claimed size the only thing for a reader to object to.
  for (const QByteArray& chunk : {ihdr, QByteArray("IDAT"), QByteArray("IEND")}) {
    qToBigEndian(quint32(chunk.size() - 4), be);
    png.append(be, 4);
    png.append(chunk);
    qToBigEndian(crc32(chunk), be);
    png.append(be, 4);
  }
  return png;
}

bool savePhoto(const QString& path, const std::string& code) {
  return testing::savePhoto48Mp(path, ZXing::BarcodeFormat::EAN13, code);
}

TEST(StillImage, ReadsAScaledCopyAndNamesWhatItCannotRead) {
  testing::TempDir dir;
  ASSERT_TRUE(savePhoto(dir.file("photo.jpg"), "0012345678905"));
  const StillImage photo = readStillImage(dir.file("photo.jpg"));
  EXPECT_TRUE(photo.problem.isEmpty());
  // The test support saves a large photo, and the still reader is expected to hand back a 4000 ×
  // 3000 copy with no problem text.
  EXPECT_EQ(photo.picture.size(), QSize(4000, 3000));
  // The label's bars are a blur at a frame's width; the still reader looks again closer.
  EXPECT_TRUE(decodeBarcodes(photo.picture).isEmpty());
  // decodeBarcodes on the whole picture finds nothing, while decodeStillImage must find the EAN-13
  // code, so the two paths have to differ for stills.
  EXPECT_EQ(decodeStillImage(photo.picture), QStringList{"0012345678905"});

  QFile whole(dir.file("photo.jpg"));
  ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
  const QByteArray jpeg = whole.readAll();
  struct Case {
    const char* file;
    QByteArray bytes;
    const char* says;
  };
  // A truncated JPEG, a text file, an empty file and a PNG claiming 20000 × 20000 must each give a
  // null picture and a message naming the file. The oversized one gets its own size message
  // instead of the corrupt-file one.
  for (const Case& c : {Case{"cut.jpg", jpeg.left(100), "\"cut.jpg\" okunamadı: dosya bozuk ya da bir görüntü değil."},
                        Case{"notes.png", "not an image", "\"notes.png\" okunamadı: dosya bozuk ya da bir görüntü değil."},
                        Case{"empty.jpg", {}, "\"empty.jpg\" okunamadı: dosya bozuk ya da bir görüntü değil."},
                        Case{"bomb.png", pngHeaderClaiming(20000, 20000), "\"bomb.png\" okunamadı: görüntü çok büyük."}}) {
    writeBytes(dir.file(c.file), c.bytes);
    const StillImage read = readStillImage(dir.file(c.file));
    EXPECT_TRUE(read.picture.isNull()) << c.file;
    EXPECT_EQ(read.problem, QString::fromUtf8(c.says)) << c.file;
  }
}

// The photo is read and decoded on a worker: while the worker holds it the GUI thread's loop
// keeps turning, and the code arrives after. Files that cannot be read are named, and the
// folder plays on.
TEST(ImageFileScannerBackend, ReadsALargePhotoOffTheGuiThreadAndNamesUnreadableFiles) {
  testing::TempDir dir;
  ASSERT_TRUE(savePhoto(dir.file("1-photo.jpg"), "0012345678905"));
  writeBytes(dir.file("2-cut.jpg"), QByteArray("\xFF\xD8\xFF\xE0", 4));
  ASSERT_TRUE(onFrame(barcodeImage(ZXing::BarcodeFormat::Code128, "KOD-7", 400, 140)).save(dir.file("3-label.png")));

  QMutex mutex;
  QList<QThread*> readers;
  QSemaphore entered, gate;
  // Releasing the gate on scope exit lets a blocked worker finish even when an ASSERT returns
  // early; after the normal release further down, it only adds a spare permit.
  const auto unblock = qScopeGuard([&] { gate.release(); });  // a failed check must not strand the worker
  ImageFileScannerBackend backend(dir.path());
  // The hook runs on whichever thread reads a file. It records that thread under the mutex and,
  // for the photo alone, signals entered and then blocks on gate until the test lets it go.
  backend.setWorkerHook([&](const QString& path) {
    {
      const QMutexLocker lock(&mutex);
      readers << QThread::currentThread();
    }
    if (path.endsWith("1-photo.jpg")) {
      entered.release();
      gate.acquire();
    }
  });
  Recorder r;
  backend.setHandlers(r.handlers());
  backend.start(ScannerFacing::back, false);
  // entered reaches one only once the worker is inside the photo's hook, so every check up to the
  // gate release happens while that read is held.
  ASSERT_TRUE(testing::waitUntil([&] { return entered.available() == 1; }));
  EXPECT_TRUE(backend.isReading());
  bool turned = false;
  // A zero-delay timer can fire only if the test thread's event loop keeps running while the
  // worker is blocked.
  QTimer::singleShot(0, [&] { turned = true; });
  EXPECT_TRUE(testing::waitUntil([&] { return turned; }));
  // No frame may be delivered while the photo's read is held, so frames arrive only after a
  // finished read.
  EXPECT_EQ(r.frames, 0);
  gate.release();

  // Sixty seconds allows for reading and decoding the large photo. The cut JPEG gives a notice and
  // no frame, so two codes and two frames are expected.
  ASSERT_TRUE(testing::waitUntil([&] { return r.codes.size() == 2; }, 60000));
  EXPECT_EQ(r.codes, (QStringList{"0012345678905", "KOD-7"}));
  EXPECT_EQ(r.frames, 2);
  EXPECT_EQ(r.notices, QStringList{"\"2-cut.jpg\" okunamadı: dosya bozuk ya da bir görüntü değil."});
  EXPECT_TRUE(r.failures.isEmpty());
  const QMutexLocker lock(&mutex);
  // Each of the three files, the broken one included, must have passed through the hook on a
  // thread other than the test's.
  ASSERT_EQ(readers.size(), 3);
  for (QThread* t : readers) EXPECT_NE(t, QThread::currentThread());
}

TEST(ImageFileScannerBackend, PlaysFilesInNameOrderPassingOverBrokenOnes) {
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
  // Files go by name, so 1.png comes before 3.png, and the unreadable 2.png adds only a notice
  // between them without stopping playback.
  ASSERT_TRUE(testing::waitUntil([&] { return r.codes.size() == 2; }));
  EXPECT_EQ(r.codes, (QStringList{"8690000000029", "KOD-7"}));
  EXPECT_EQ(r.frames, 2);
  EXPECT_TRUE(r.failures.isEmpty());
  EXPECT_EQ(r.notices, QStringList{"\"2.png\" okunamadı: dosya bozuk ya da bir görüntü değil."});
}

TEST(ImageFileScannerBackend, NothingArrivesAfterStop) {
  testing::TempDir dir;
  ASSERT_TRUE(barcodeImage(ZXing::BarcodeFormat::QRCode, "late", 300, 300).save(dir.file("a.png")));
  ImageFileScannerBackend backend(dir.path());
  Recorder r;
  backend.setHandlers(r.handlers());
  backend.start(ScannerFacing::back, false);
  // Stopping right after start must discard the answer of the read already running. Waiting for
  // isReading to turn false lets that answer come back before the test checks that no code was
  // reported.
  backend.stop();  // the first frame's reading is already on a worker
  ASSERT_TRUE(testing::waitUntil([&] { return !backend.isReading(); })) << "its answer came back";
  EXPECT_TRUE(r.codes.isEmpty());
  // A missing folder is a failure of the camera area, not of the application.
  ImageFileScannerBackend missing(dir.file("nope"));
  missing.setHandlers(r.handlers());
  // The missing folder's failure is checked without any wait, so it must be reported during start
  // itself, with kind other. r already holds the first backend's state, which has no failures.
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
  // An empty folder and a folder holding only unreadable files must both end in exactly one
  // failure with the same detail and no frame.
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
  // The first frame starts decoding at once and marks the decoder in flight. Second and third
  // arrive while it runs, and only the newest waiting one, third, is decoded after it, so second
  // is dropped.
  EXPECT_EQ(got, (QStringList{"first", "third"}));
}

TEST(CameraScannerBackend, WithoutAnyCameraReportsUnsupported) {
  // This machine has no camera: the backend must say so without trying to open one.
  CameraScannerBackend backend;
  Recorder r;
  backend.setHandlers(r.handlers());
  // toggleTorch and stop follow the start even when it failed, and must not crash. With no failure
  // reported a camera exists, and the test is skipped.
  backend.start(ScannerFacing::back, true);
  backend.toggleTorch();
  backend.stop();
  if (r.failures.isEmpty()) GTEST_SKIP() << "a camera is present";
  EXPECT_EQ(r.failures[0].kind, ScannerFailureKind::unsupported);
}

TEST(ScannerConfig, ReadFromTheConfigurationFile) {
  testing::TempDir dir;
  // Each call truncates and rewrites the same c.json and returns its path, so each fromFile below
  // reads only the latest text.
  const auto write = [&](const QByteArray& json) {
    QFile f(dir.file("c.json"));
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(json);
    f.close();
    return dir.file("c.json");
  };
  // With no scanner section, the backend defaults to camera.
  EXPECT_EQ(AppConfig::fromFile(write("{}")).scanner.backend, "camera");
  const AppConfig images =
      AppConfig::fromFile(write(R"({"scanner": {"backend": "images", "imageDirectory": "/tmp/labels"}})"));
  EXPECT_EQ(images.scanner.backend, "images");
  EXPECT_EQ(images.scanner.imageDirectory, "/tmp/labels");
  // An unknown backend name, the images backend without imageDirectory, and a scanner value that
  // is not an object must each throw AppConfigError.
  for (const QByteArray& bad : {QByteArray(R"({"scanner": {"backend": "webcam"}})"),
                               QByteArray(R"({"scanner": {"backend": "images"}})"), QByteArray(R"({"scanner": 3})")})
    EXPECT_THROW(AppConfig::fromFile(write(bad)), AppConfigError) << bad.toStdString();
}

}  // namespace
}  // namespace zentrova::camera
