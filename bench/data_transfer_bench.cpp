// Data transfer on a business of 10,000 customers, 100,000 ledger entries, 5,000 products and
// 20,000 sales: the backup and detailed workbooks, the backup and customer-list PDFs, reading
// and writing a 10,000-row import, and the longest pause of the event loop while a backup is
// built on a worker.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTimer>
#include <atomic>

#include "core/services/off_thread.h"
#include "features/customers/data/customer_repository.h"
#include "features/settings/data/backup_pdfs.h"
#include "features/settings/data/backup_workbooks.h"
#include "features/settings/data/import_rows.h"
#include "platform/docstore/docstore.h"
#include "platform/xlsx/xlsx_writer.h"
#include "platform/config/process_locale.h"

using namespace zentrova;

namespace {

// The four lists every benchmark reads, each wrapped in its list type once all its items are
// built.
struct Business {
  CustomerList customers;
  LedgerTransactionList entries;
  ProductList products;
  SaleList sales;
};

// Built on the first call and kept in a function-local static. Each benchmark calls this before
// its timed loop, so building the data is never timed and every run sees the same documents.
const Business& business() {
  static const Business b = [] {
    Business out;
    const QDateTime start(QDate(2025, 3, 1), QTime(9, 0));
    QList<Customer> customers;
    for (int i = 0; i < 10'000; ++i) {
      Customer c;
      c.id = QStringLiteral("c%1").arg(i);
      c.name = QStringLiteral("Müşteri %1").arg(i, 5, 10, QLatin1Char('0'));
      c.phone = QStringLiteral("0532%1").arg(i, 7, 10, QLatin1Char('0'));
      // Parsed as (i % 17) * 12.5, so balances cycle from 0 to 200 in steps of 12.5; for example,
      // i = 20 gives 3 * 12.5 = 37.5.
      c.balance = i % 17 * 12.5;
      c.createdAt = start.addSecs(i * 60);
      customers << c;
    }
    QList<LedgerTransaction> entries;
    for (int i = 0; i < 100'000; ++i) {
      LedgerTransaction t;
      t.id = QStringLiteral("t%1").arg(i);
      // Entries are spread round-robin, ten per customer; entry 10,003 belongs to c3 and carries
      // that customer's padded name.
      t.customerId = QStringLiteral("c%1").arg(i % 10'000);
      t.customerName = QStringLiteral("Müşteri %1").arg(i % 10'000, 5, 10, QLatin1Char('0'));
      // Every third entry is a payment (i = 0, 3, 6, …) and the rest are debts.
      t.type = i % 3 == 0 ? TransactionType::payment : TransactionType::debt;
      t.amount = 10 + i % 250;
      // Five minutes apart, so 100,000 entries span 30,000,000 seconds, about 347 days from the
      // start.
      t.date = start.addSecs(i * 300);
      // Only even-numbered entries carry item lines, two each, so half the ledger has line items.
      if (i % 2 == 0)
        t.items = {TransactionItem{"p1", QStringLiteral("Çay"), 2, "adet", 5, 20},
                   TransactionItem{"p2", QStringLiteral("Şeker"), 1.5, "kg", 40, 20}};
      entries << t;
    }
    QList<Product> products;
    for (int i = 0; i < 5'000; ++i) {
      Product p;
      p.id = QStringLiteral("p%1").arg(i);
      p.name = QStringLiteral("Ürün %1").arg(i, 4, 10, QLatin1Char('0'));
      p.price = 1 + i % 300;
      p.stock = i % 40;
      p.category = QStringLiteral("Gıda");
      products << p;
    }
    QList<Sale> sales;
    for (int i = 0; i < 20'000; ++i) {
      Sale s;
      s.id = QStringLiteral("s%1").arg(i);
      s.amount = 25 + i % 100;
      s.date = start.addSecs(i * 900);
      s.items = {TransactionItem{"p1", QStringLiteral("Çay"), 3, "adet", 5, 20}};
      sales << s;
    }
    out.customers = CustomerList(customers);
    out.entries = LedgerTransactionList(entries);
    out.products = ProductList(products);
    out.sales = SaleList(sales);
    return out;
  }();
  return b;
}

// A fixed business name and generation time, so the PDFs do not depend on the wall clock.
BackupPdfContext pdfContext() {
  BackupPdfContext c;
  c.profile.businessName = QStringLiteral("Güneş Market");
  c.generatedAt = QDateTime(QDate(2026, 3, 3), QTime(14, 5));
  return c;
}

void BM_BackupWorkbook(benchmark::State& state) {
  const Business& b = business();
  // DoNotOptimize keeps the workbook from being dropped as unused. With one iteration and three
  // repetitions, each reported run is a single build.
  for (auto _ : state) benchmark::DoNotOptimize(buildBackupExcel(b.customers, b.products, b.sales, b.entries));
}
BENCHMARK(BM_BackupWorkbook)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

void BM_DetailedCustomerWorkbook(benchmark::State& state) {
  const Business& b = business();
  for (auto _ : state) benchmark::DoNotOptimize(buildDetailedCustomerExcel(b.customers, b.entries));
}
BENCHMARK(BM_DetailedCustomerWorkbook)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

void BM_BackupPdf(benchmark::State& state) {
  const Business& b = business();
  QByteArray pdf;
  // The last PDF is kept outside the loop so its size can be reported as a counter in millions of
  // bytes.
  for (auto _ : state) pdf = buildBackupPdf(b.customers, b.products, b.sales, b.entries, pdfContext());
  state.counters["MB"] = static_cast<double>(pdf.size()) / 1e6;
}
BENCHMARK(BM_BackupPdf)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

void BM_CustomerListPdf(benchmark::State& state) {
  const Business& b = business();
  for (auto _ : state) benchmark::DoNotOptimize(buildCustomerListPdf(b.customers, pdfContext()));
}
BENCHMARK(BM_CustomerListPdf)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

// Row 0 holds the headers and rows 1 to rows hold data, so 10,000 rows makes 10,001 sheet rows.
// The phone is i padded to seven digits; i = 42 gives "05550000042".
QByteArray importWorkbook(int rows) {
  xlsx::XlsxWriter w;
  w.addSheet(QStringLiteral("Müşteriler"));
  w.writeHeaderRow({QStringLiteral("Ad"), QStringLiteral("Telefon"), QStringLiteral("Not")});
  for (int i = 1; i <= rows; ++i) {
    w.writeText(i, 0, QStringLiteral("Yeni Müşteri %1").arg(i));
    w.writeText(i, 1, QStringLiteral("0555%1").arg(i, 7, 10, QLatin1Char('0')));
    w.writeText(i, 2, QStringLiteral("içe aktarıldı"));
  }
  return w.save();
}

void BM_ImportRead10k(benchmark::State& state) {
  // Built before the loop so that only parsing is timed.
  const QByteArray bytes = importWorkbook(10'000);
  for (auto _ : state) {
    const ImportRows rows = parseImportWorkbook(bytes, ImportKind::customer);
    // The header row must not count as a customer; any other count marks the run as failed.
    if (rows.customers.size() != 10'000) state.SkipWithError("rows lost");
  }
}
BENCHMARK(BM_ImportRead10k)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

// Writes 10,000 rows in batches with the event loop running between them and a live
// customer list subscribed, as the import screen does.
void BM_ImportWrite10k(benchmark::State& state) {
  QList<NewCustomer> rows;
  for (int i = 0; i < 10'000; ++i) rows.push_back({.name = QStringLiteral("Yeni Müşteri %1").arg(i)});
  for (auto _ : state) {
    // Setup is untimed. Each iteration gets a fresh temporary directory and store, so every run
    // starts empty.
    state.PauseTiming();
    QTemporaryDir dir;
    auto clock = std::make_shared<ManualClock>(QDateTime(QDate(2026, 3, 15), QTime(12, 0)));
    auto db = docstore::Database::openEmbedded(dir.path(), clock);
    CustomerRepository repo(*db, QStringLiteral("482913"));
    auto live = repo.watchCustomers();
    qsizetype seen = 0;
    // The callback records the latest size of the live list. It captures locals by reference, so
    // `sub` must not outlive this iteration.
    auto sub = live->subscribe([&](const state::AsyncValue<CustomerList>& v) {
      if (v.hasValue()) seen = v.value().size();
    });
    // Lets the first empty delivery arrive before timing resumes, so it is not counted.
    QCoreApplication::processEvents();
    state.ResumeTiming();
    // `mid` returns whatever remains for the last batch, so a row count that is not a multiple of
    // the batch size still writes every row.
    for (qsizetype from = 0; from < rows.size(); from += kBulkAddBatchSize) {
      repo.addCustomers(rows.mid(from, kBulkAddBatchSize));
      // Running the event loop between batches lets the live list's updates interleave with the
      // writes.
      QCoreApplication::processEvents();
    }
    // Timing is still running, so the wait for the live list to reach every row, up to ten
    // seconds, counts as part of the import.
    QElapsedTimer wait;
    wait.start();
    while (seen < rows.size() && wait.elapsed() < 10'000) QCoreApplication::processEvents();
    if (seen != rows.size()) state.SkipWithError("the live list did not see every row");
  }
}
BENCHMARK(BM_ImportWrite10k)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

// The longest gap between two ticks of a 5 ms timer while the full backup workbook is built
// on a worker: what the window would feel.
void BM_EventLoopGapDuringExport(benchmark::State& state) {
  const Business& b = business();
  // Declared outside the loop and reported after it. A new call of this function starts each
  // repetition, so `worst` does not carry over between repetitions.
  double worst = 0;
  for (auto _ : state) {
    QObject context;
    std::atomic<bool> done{false};
    runOffGuiThread<QByteArray>(
        &context, [&b] { return buildBackupExcel(b.customers, b.products, b.sales, b.entries); },
        [&done](std::optional<QByteArray>) { done = true; });
    QElapsedTimer clock;
    clock.start();
    // Starts at 0, so the first gap is measured from when the clock started.
    qint64 last = 0;
    QTimer tick;
    tick.setInterval(5);
    // Each tick records the time since the previous one; ticks at 5, 10 and 42 ms give a worst gap
    // of 32.
    QObject::connect(&tick, &QTimer::timeout, [&] {
      const qint64 now = clock.elapsed();
      worst = std::max(worst, static_cast<double>(now - last));
      last = now;
    });
    // The wait loop that follows blocks for events for at most 5 ms at a time and stops once the
    // completion callback has set `done`.
    tick.start();
    while (!done) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
  }
  state.counters["max_gap_ms"] = worst;
}
BENCHMARK(BM_EventLoopGapDuringExport)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

}  // namespace

int main(int argc, char** argv) {
  // An explicitly set platform is kept; otherwise the offscreen one is used, so no display is
  // needed.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);  // fonts for the PDFs
  zentrova::pinProcessLocale();
  // Reads the benchmark flags from the command line before any benchmark runs.
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
