// The reports screen on a business of 10,000 customers, 100,000 ledger entries, 20,000 sales,
// 5,000 products and a year of expenses: the figures on their own (fresh, and with the screen's
// cache of the lists), a period switch from the selection change to the figures on screen, and
// the full-year PDF and workbook.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <random>

#include "bench_support.h"
#include "features/reports/application/report_export.h"
#include "features/reports/presentation/reports_screen.h"

using namespace zentrova;

namespace {

// Times report figures, the reports screen and report exports on one large generated business held
// by Data::get. The figure benchmarks call computeReportFigures directly, either with no cache or
// with a ReportListCache warmed by one untimed call. The period switch wraps the same lists in
// ready live values, builds a ReportsScreen and times the switch from another selection to the
// target. The export benchmarks compute the year figures once and time the PDF and workbook
// builders. kNow fixes the reference instant for generation, selection ranges and the screen's
// clock.
const QDateTime kNow(QDate(2026, 12, 14), QTime(12, 0));

struct Data {
  LedgerTransactionList entries;
  SaleList sales;
  ExpenseList expenses;
  ProductList products;
  CustomerList customers;

  // Built on the first call and shared by every benchmark; callers hold a const reference and
  // never change it.
  static const Data& get() {
    static const Data d = make();
    return d;
  }

 private:
  static Data make() {
    std::mt19937 rng(26);
    // Returns an instant up to days days before kNow, picked by whole seconds; with 365 the offset
    // runs from 0 to 31,535,999 seconds back.
    auto within = [&](int days) { return kNow.addSecs(-static_cast<qint64>(rng() % (static_cast<unsigned>(days) * 86400))); };
    QList<Product> products;
    for (int i = 0; i < 5000; ++i) {
      Product p;
      p.id = QStringLiteral("p%1").arg(i);
      p.name = QStringLiteral("Ürün %1").arg(i);
      p.price = 10 + i % 90;
      p.stock = static_cast<double>(rng() % 150) - 5;
      // Two products in three (those whose index is not divisible by 3) get a cost price of 70% of
      // the price.
      if (i % 3) p.costPrice = p.price * 0.7;
      p.category = QStringLiteral("Kategori %1").arg(i % 12);
      products.append(p);
    }
    auto items = [&](int n) {
      QList<TransactionItem> out;
      for (int k = 0; k < n; ++k) {
        const int id = static_cast<int>(rng() % 5000);
        // Each line refers to a random one of the 5,000 products, with quantity 1 to 4 and the
        // fixed 25 and 20 in its last two fields.
        out.append(TransactionItem{QStringLiteral("p%1").arg(id), QStringLiteral("Ürün %1").arg(id), 1.0 + rng() % 4, "adet", 25, 20});
      }
      return out;
    };
    QList<LedgerTransaction> entries;
    for (int i = 0; i < 100'000; ++i) {
      LedgerTransaction t;
      t.id = QString::number(i);
      t.customerId = QStringLiteral("c%1").arg(rng() % 10'000);
      // Entries whose index is not divisible by 3 are debts, two in three. Debts whose index is a
      // multiple of 4 also carry two item lines, and payments with an odd index are card payments.
      t.type = i % 3 ? TransactionType::debt : TransactionType::payment;
      t.amount = 10 + rng() % 1000;
      t.date = within(365);
      if (t.isDebt() && i % 4 == 0) t.items = items(2);
      if (!t.isDebt() && i % 2) t.paymentMethod = PaymentMethod::card;
      entries.append(t);
    }
    QList<Sale> sales;
    for (int i = 0; i < 20'000; ++i) {
      Sale s;
      s.id = QString::number(i);
      s.items = items(3);
      s.amount = 100 + rng() % 500;
      s.date = within(365);
      s.paymentMethod = kPaymentMethods[rng() % 4];
      // Every 50th sale, starting with the first, is cancelled at the moment it was made.
      if (i % 50 == 0) s.cancelledAt = s.date;
      sales.append(s);
    }
    auto byDate = [](const auto& a, const auto& b) { return a.date > b.date; };
    // Entries and sales are sorted newest first, so the lists are handed over in descending date
    // order.
    std::sort(entries.begin(), entries.end(), byDate);
    std::sort(sales.begin(), sales.end(), byDate);
    QList<Expense> expenses;
    for (int i = 0; i < 365 * 4; ++i) {
      Expense e;
      e.amount = 50 + rng() % 400;
      // Four expenses per day: i / 4 steps back one day for each group of four, so the 1,460
      // expenses cover kNow's day and the 364 days before it.
      e.date = kNow.addDays(-(i / 4));
      expenses.append(e);
    }
    QList<Customer> customers;
    for (int i = 0; i < 10'000; ++i) {
      Customer c;
      c.id = QStringLiteral("c%1").arg(i);
      // Balances range from -500 to 1,499, so some are negative.
      c.balance = static_cast<double>(rng() % 2000) - 500;
      customers.append(c);
    }
    return Data{LedgerTransactionList(entries), SaleList(sales), ExpenseList(expenses), ProductList(products),
                CustomerList(customers)};
  }
};

// Wraps a value in a live holder whose async state already holds data, so the screen's services
// start out loaded.
template <typename T>
state::LivePtr<state::AsyncValue<T>> live(T value) {
  return state::Live<state::AsyncValue<T>>::create(state::AsyncValue<T>::data(std::move(value)));
}

ReportSelection selectionFor(int index) {
  ReportSelection s;
  // Indices 0 to 3 pick a fixed period from kReportPeriods; index 4 uses an explicit range of the
  // 365 days up to kNow's date. nameOf labels the indices in the same order.
  if (index < 4) s.period = kReportPeriods[index];
  else s.range = ReportDateRange{kNow.date().addDays(-365), kNow.date()};
  return s;
}

const char* nameOf(int index) {
  static const char* names[] = {"week", "month", "year", "all", "one-year range"};
  // Valid only for indices 0 to 4, the ones DenseRange(0, 4) passes.
  return names[index];
}

void BM_ComputeReportFigures(benchmark::State& state) {
  const Data& d = Data::get();
  const ReportSelection sel = selectionFor(static_cast<int>(state.range(0)));
  state.SetLabel(nameOf(static_cast<int>(state.range(0))));
  for (auto _ : state)
    benchmark::DoNotOptimize(computeReportFigures(d.entries, d.sales, d.expenses, d.products, d.customers, sel, kNow));
}
BENCHMARK(BM_ComputeReportFigures)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

// The same with the screen's cache of the lists, as a period switch runs it after the first.
void BM_ComputeReportFiguresCached(benchmark::State& state) {
  const Data& d = Data::get();
  const ReportSelection sel = selectionFor(static_cast<int>(state.range(0)));
  state.SetLabel(nameOf(static_cast<int>(state.range(0))));
  ReportListCache cache;
  // One untimed call fills the cache, so the loop times only the cached path.
  computeReportFigures(d.entries, d.sales, d.expenses, d.products, d.customers, sel, kNow, &cache);
  for (auto _ : state)
    benchmark::DoNotOptimize(
        computeReportFigures(d.entries, d.sales, d.expenses, d.products, d.customers, sel, kNow, &cache));
}
BENCHMARK(BM_ComputeReportFiguresCached)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

// From the selection change to the figures laid out in the three tabs.
void BM_PeriodSwitch(benchmark::State& state) {
  const Data& d = Data::get();
  ReportsServices s;
  s.entries = live(d.entries);
  s.sales = live(d.sales);
  s.expenses = live(d.expenses);
  s.products = live(d.products);
  s.customers = live(d.customers);
  s.businessProfile = live(BusinessProfile{});
  s.now = [] { return kNow; };
  QWidget window;
  window.resize(1280, 800);
  auto* screen = new ReportsScreen(s, &window);
  screen->resize(1280, 800);
  const int index = static_cast<int>(state.range(0));
  state.SetLabel(nameOf(index));
  const ReportSelection target = selectionFor(index);
  // The other selection is index 1 (month), or index 0 (week) when the target is month, so it
  // always differs from the target.
  const ReportSelection other = selectionFor(index == 1 ? 0 : 1);
  for (auto _ : state) {
    state.PauseTiming();
    // The switch to the other selection, its refresh and the event processing that follows are
    // untimed, so that work has settled before the timed switch begins.
    if (other.range) screen->setRange(other.range); else screen->selectPeriod(other.period);
    screen->refreshNow();
    QCoreApplication::processEvents();
    state.ResumeTiming();
    if (target.range) screen->setRange(target.range); else screen->selectPeriod(target.period);
    // Only the selection call and refreshNow are timed; no events are processed afterwards, so
    // only the work done inside these two calls counts.
    screen->refreshNow();
  }
}
BENCHMARK(BM_PeriodSwitch)->DenseRange(0, 4)->Unit(benchmark::kMillisecond)->Iterations(10);

ReportExportData fullYear() {
  const Data& d = Data::get();
  // Index 2 selects the year period.
  return reportExportData(computeReportFigures(d.entries, d.sales, d.expenses, d.products, d.customers,
                                               selectionFor(2), kNow));
}

void BM_FullYearPdf(benchmark::State& state) {
  const ReportExportData data = fullYear();
  // Fonts are loaded once outside the loop, so each iteration times only building the document and
  // writing the PDF.
  const pdf::Fonts fonts = pdf::Fonts::load();
  for (auto _ : state) benchmark::DoNotOptimize(buildReportDocument(data, BusinessProfile{}, kNow).toPdf(fonts));
}
BENCHMARK(BM_FullYearPdf)->Unit(benchmark::kMillisecond);

void BM_FullYearXlsx(benchmark::State& state) {
  const ReportExportData data = fullYear();
  for (auto _ : state) benchmark::DoNotOptimize(buildReportExcel(data));
}
BENCHMARK(BM_FullYearXlsx)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return zentrova::bench::runWidgetBenchmarks(argc, argv); }
