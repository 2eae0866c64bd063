// Quotation PDFs of 20, 200 and 1,000 lines, each with a logo from the local store: the
// worker's part of a build (decoding the logo, laying out and writing the pages).
#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>

#include "core/services/logo_source.h"
#include "features/quotes/pdf/quote_pdf_builder.h"
#include "platform/config/process_locale.h"

namespace {

using namespace zentrova;

// Times quotation PDFs of 20, 200 and 1,000 lines. Each timed iteration runs logoPng on the stored
// logo bytes, decodes the resulting PNG into a QImage and passes it to renderQuotePdf with the
// profile and the quotation. The stored logo, the quotation and the profile are built once per
// benchmark, before the loop. main chooses the offscreen platform when none is set, creates the
// QGuiApplication, pins the locale and runs the benchmarks, which report five-repetition
// aggregates in milliseconds.
QByteArray storedLogo() {
  QImage image(512, 512, QImage::Format_ARGB32);
  image.fill(QColor(0x0F, 0x76, 0x6E));
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

Quotation quote(int lines) {
  Quotation q;
  q.quoteNumber = QStringLiteral("TKL-2025-0042");
  q.date = QDateTime(QDate(2025, 3, 5), QTime(10, 0));
  q.validUntil = QDateTime(QDate(2025, 4, 5), QTime(0, 0));
  q.customerName = QStringLiteral("Ayşe Yıldırım");
  q.customerPhone = QStringLiteral("0532 111 22 33");
  q.title = QStringLiteral("Mağaza yenileme");
  q.note = QStringLiteral("Fiyatlara nakliye dahil değildir.");
  for (int i = 0; i < lines; ++i)
    q.items.append(QuoteItem{std::nullopt, QStringLiteral("Ürün %1 — raf sistemi, galvaniz").arg(i + 1), 1.0 + i % 4,
                             QStringLiteral("adet"), 12.5 * (i + 1), QuoteItemType::product, i % 5 == 0 ? 10.0 : 0.0,
                             i % 3 == 0 ? 10.0 : 20.0});
  q.discount = 5;
  q.discountType = QuoteDiscountType::percent;
  q.showContactFooter = true;
  q.templateStyle = QuoteTemplateStyle::colorHeader;
  return q;
}

BusinessProfile profile() {
  BusinessProfile p;
  p.businessName = QStringLiteral("Güneş Şarküteri");
  p.businessAddress = QStringLiteral("Atatürk Cd. 12, Çankaya, Ankara");
  p.businessPhone = QStringLiteral("0312 555 44 33");
  p.businessEmail = QStringLiteral("bilgi@gunes.example");
  return p;
}

void BM_QuotePdf(benchmark::State& state) {
  const QByteArray logoBytes = storedLogo();
  const Quotation q = quote(static_cast<int>(state.range(0)));
  const BusinessProfile p = profile();
  for (auto _ : state) {
    // The logo conversion and the PNG decode sit inside the loop, so their cost counts toward
    // every build.
    const std::optional<QByteArray> png = logoPng(logoBytes);
    benchmark::DoNotOptimize(renderQuotePdf(p, q, QImage::fromData(*png, "PNG")));
  }
}
BENCHMARK(BM_QuotePdf)->Arg(20)->Arg(200)->Arg(1000)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  zentrova::pinProcessLocale();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
