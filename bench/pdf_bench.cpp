// PDF building: a one-page receipt with a logo and three lines, and a 60-line one.
#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>

#include "core/pdf/receipt_pdf_builder.h"
#include "platform/config/process_locale.h"

namespace {

using namespace zentrova;

// Times building a receipt PDF again and again, once for a receipt of 3 item lines and once for
// 60. Each benchmark makes the logo PNG, the receipt data and the business profile before its
// timed loop, so the loop measures only buildReceiptPdf. main uses the offscreen Qt platform when
// none is set, creates the QGuiApplication and pins the process locale before it hands control to
// Google Benchmark. Each benchmark reports only aggregates over five repetitions, in milliseconds.
QByteArray logoPng() {
  QImage image(400, 400, QImage::Format_ARGB32);
  image.fill(QColor(0x0F, 0x76, 0x6E));
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

// Line i gets quantity 1 + i % 3 (1, 2, 3 repeating) and price 12.5 × (i + 1), so the third line
// costs 37.5; the fixed amount is not derived from the lines.
ReceiptData receipt(int lines) {
  ReceiptData d;
  d.title = QStringLiteral("Veresiye Fişi");
  d.date = QDateTime(QDate(2025, 3, 5), QTime(14, 7));
  d.customerName = QStringLiteral("Ayşe Yıldırım");
  for (int i = 0; i < lines; ++i)
    d.items.push_back({QStringLiteral("Ürün %1").arg(i + 1), 1.0 + i % 3, QStringLiteral("adet"), 12.5 * (i + 1)});
  d.amount = 1234.5;
  d.note = QStringLiteral("Ay sonunda ödenecek");
  d.amountLabel = QStringLiteral("Borç Tutarı");
  return d;
}

BusinessProfile profile() {
  BusinessProfile p;
  p.businessName = QStringLiteral("Güneş Şarküteri");
  p.businessAddress = QStringLiteral("Atatürk Cd. 12, Çankaya, Ankara");
  p.businessPhone = QStringLiteral("0312 555 44 33");
  return p;
}

void BM_ReceiptOnePage(benchmark::State& state) {
  const QByteArray logo = logoPng();
  const ReceiptData data = receipt(3);
  const BusinessProfile p = profile();
  // DoNotOptimize keeps the returned PDF alive, so the compiler cannot drop the build as unused.
  for (auto _ : state) benchmark::DoNotOptimize(buildReceiptPdf(data, p, logo));
}
BENCHMARK(BM_ReceiptOnePage)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_ReceiptSixtyLines(benchmark::State& state) {
  const QByteArray logo = logoPng();
  const ReceiptData data = receipt(60);
  const BusinessProfile p = profile();
  for (auto _ : state) benchmark::DoNotOptimize(buildReceiptPdf(data, p, logo));
}
BENCHMARK(BM_ReceiptSixtyLines)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
  // A platform already named in the environment is kept; otherwise offscreen lets the benchmark
  // run without a display.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  zentrova::pinProcessLocale();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
