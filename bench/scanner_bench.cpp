// Barcode scanning: reading a 1280×720 frame on the worker (noise, and a label), what the GUI
// thread does per camera frame, and a detection reaching its line among 5,000 products.
#include <benchmark/benchmark.h>

#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>

#include <QApplication>
#include <QCoreApplication>
#include <QPainter>
#include <QTemporaryDir>
#include <random>

#include "features/products/application/continuous_scan_controller.h"
#include "features/products/application/product_providers.h"
#include "features/products/application/scan_lookup.h"
#include "features/products/data/product_repository.h"
#include "features/products/presentation/widgets/scanner_widgets.h"
#include "platform/camera/barcode_decoder.h"
#include "platform/docstore/docstore.h"
#include "platform/config/process_locale.h"

using namespace zentrova;
using namespace zentrova::docstore;

namespace {

// Builds a 1280×720 frame of random RGB pixels from a fixed seed, so every run gives the decoder
// the same frame, one with no barcode in it.
QImage noiseFrame() {
  QImage image(1280, 720, QImage::Format_RGB32);
  std::mt19937 rng(3);
  for (int y = 0; y < image.height(); ++y) {
    // Writing through the scan line as QRgb holds because Format_RGB32 stores each pixel as one
    // 32-bit value.
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) line[x] = qRgb(rng() % 256, rng() % 256, rng() % 256);
  }
  return image;
}

QImage labelFrame() {
  // Encodes the 13-digit code as EAN-13 at a requested 600×200, then copies it module by module
  // onto a plain background at (340, 260), which keeps a 600×200 label inside the frame (340 + 600
  // = 940, 260 + 200 = 460).
  ZXing::MultiFormatWriter writer(ZXing::BarcodeFormat::EAN13);
  writer.setMargin(10);
  const ZXing::BitMatrix m = writer.encode(std::string("8690000000012"), 600, 200);
  QImage frame(1280, 720, QImage::Format_RGB32);
  frame.fill(QColor(86, 70, 58));
  QPainter p(&frame);
  for (int y = 0; y < m.height(); ++y)
    for (int x = 0; x < m.width(); ++x)
      if (!m.get(x, y)) p.fillRect(340 + x, 260 + y, 1, 1, Qt::white);
      else p.fillRect(340 + x, 260 + y, 1, 1, Qt::black);
  return frame;
}

void BM_DecodeNoiseFrame(benchmark::State& state) {
  const QImage frame = noiseFrame();
  for (auto _ : state) benchmark::DoNotOptimize(camera::decodeBarcodes(frame));
}
// Runs the case five times and reports only the aggregates (mean, median, deviation), not each
// run.
BENCHMARK(BM_DecodeNoiseFrame)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_DecodeLabelFrame(benchmark::State& state) {
  const QImage frame = labelFrame();
  // Checks once, before timing, that the label is read at all, so a failed decode is not reported
  // as a decode time.
  if (camera::decodeBarcodes(frame).isEmpty()) state.SkipWithError("label not read");
  for (auto _ : state) benchmark::DoNotOptimize(camera::decodeBarcodes(frame));
}
BENCHMARK(BM_DecodeLabelFrame)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The GUI thread's share of a frame: hand it to the decoder (which only keeps it while one is
// in flight) and paint it cropped to fill a 1280×800 page.
void BM_GuiThreadPerFrame(benchmark::State& state) {
  const QImage frame = labelFrame();
  // Results are dropped; the decoder is started before the first submit and stopped after the
  // loop.
  camera::FrameDecoder decoder([](const QStringList&) {});
  decoder.start();
  ScannerCameraView view(QSize(260, 160));
  view.resize(1280, 800);
  QImage target(1280, 800, QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    decoder.submit(frame);
    view.setPicture(frame);
    // Renders into an offscreen image, so the paint cost counts without needing a real screen.
    view.render(&target);
  }
  decoder.stop();
}
BENCHMARK(BM_GuiThreadPerFrame)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_DetectionToLine(benchmark::State& state) {
  QTemporaryDir tmp;
  auto clock = std::make_shared<ManualClock>();
  auto db = Database::openEmbedded(tmp.path(), clock);
  const QString business = QStringLiteral("482913");
  ProductRepository repo(*db, business);
  WriteBatch batch = db->batch();
  for (int i = 0; i < 5000; ++i) {
    batch.set(repo.productsCollection().doc(QStringLiteral("p%1").arg(i)),
              MapValue{{"name", QStringLiteral("Ürün %1").arg(i)}, {"price", 10.0 + i}, {"stock", 20.0},
                       {"unit", "adet"}, {"barcode", QStringLiteral("869%1").arg(i, 10, 10, QLatin1Char('0'))}});
    // Commits every 2,000 writes, so the 5,000 products go in as batches of 2,000, 2,000 and
    // 1,000.
    if (batch.size() >= 2000) {
      batch.commit();
      batch = db->batch();
    }
  }
  batch.commit();
  // The application's lookup: the live lists, searched on a worker; the answer is waited for
  // here, as the page's pause does.
  ProductProviders providers(*db, business);
  ContinuousScanController controller(BarcodeSettings{}, *clock, productScanLookup(providers), ScanCues{});
  auto scan = [&](const QString& code) {
    // Moves the manual clock on by 2,500 ms before each detection, so each detection falls at a
    // later time than the one before.
    clock->advanceMs(2500);
    controller.onDetect({code});
    while (controller.isLookingUp()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    controller.endPause();
  };
  // This code matches no product; it makes the lists load before timing starts.
  scan(QStringLiteral("warm-up"));  // the lists load once
  int i = 0;
  // Steps through products by 37: i = 0, 1, 136 give 0, 37, 32. As 37 and 5,000 share no factor,
  // 5,000 scans hit each product once. The code is padded to the written barcodes.
  for (auto _ : state) scan(QStringLiteral("869%1").arg((i++ * 37) % 5000, 10, 10, QLatin1Char('0')));
  state.counters["lines"] = static_cast<double>(controller.lines().size());
}
BENCHMARK(BM_DetectionToLine)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
  // Falls back to the offscreen platform when neither variable is set, so widgets work headless;
  // this has to happen before QApplication is built.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  zentrova::pinProcessLocale();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
