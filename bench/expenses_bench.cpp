// The expense list on 10,000 expenses: a search keystroke with every filter and an order, the
// figures, and the screen opened to its first painted rows.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <random>

#include <QListView>

#include "features/expenses/application/expense_list_logic.h"
#include "features/expenses/presentation/expense_list_screen.h"
#include "platform/config/process_locale.h"

using namespace zentrova;

namespace {

// A fixed instant, so the date filter and the date-based figures give the same result on every
// run, whatever the wall clock says.
const QDateTime kNow(QDate(2026, 3, 15), QTime(12, 0));

const ExpenseList& expenses() {
  // Built on the first call and reused by every later one. The fixed seed 11 makes the same 10,000
  // records on every run.
  static const ExpenseList list = [] {
    std::mt19937 rng(11);
    // The empty entry leaves the payee unset (see the check below), so one choice in seven gives a
    // record with no payee.
    const QStringList payees{"Ahmet Bey", "TEDAŞ", "İSKİ", "Şule Hanım", "Metro Toptan", "Vergi Dairesi", ""};
    QList<Expense> records;
    for (int i = 0; i < 10'000; ++i) {
      Expense e;
      // The number is padded to six digits: i = 42 gives "e000042".
      e.id = QStringLiteral("e%1").arg(i, 6, 10, QLatin1Char('0'));
      // A whole number of cents below 500,000, so amounts run from 0.00 to 4,999.99.
      e.amount = double(rng() % 500'000) / 100.0;
      e.category = kExpenseCategories[rng() % kExpenseCategories.size()];
      // Each record is 3,150 s older than the one before it. Across 10,000 records that is
      // 31,500,000 s, about 364.6 days back from kNow.
      e.date = kNow.addSecs(-qint64(i) * 3150);
      const QString payee = payees[int(rng() % payees.size())];
      if (!payee.isEmpty()) e.payee = payee;
      if (rng() % 2) e.note = QStringLiteral("Mart ayı ödemesi, fatura no %1").arg(i);
      records.append(e);
    }
    return ExpenseList(records);
  }();
  return list;
}

void BM_FilterSearchSort(benchmark::State& state) {
  ExpenseFilterState::Changes c;
  // Every filter is set at once. The custom range drops records older than 2025-06-01, the amount
  // bounds drop the rest outside 100 to 4,000, and only three categories are kept.
  c.categories = std::set{ExpenseCategory::rent, ExpenseCategory::utilities, ExpenseCategory::other};
  c.minAmount = 100;
  c.maxAmount = 4000;
  c.dateFilter = ExpenseDateFilter::custom;
  c.customDateRange = ExpenseDayRange{QDate(2025, 6, 1), QDate(2026, 3, 15)};
  c.sortOption = ExpenseSortOption::amountHigh;
  const ExpenseFilterState filter = ExpenseFilterState::defaults().copyWith(c);
  for (auto _ : state) benchmark::DoNotOptimize(filterExpenses(expenses(), filter, QStringLiteral("a"), kNow));
}
BENCHMARK(BM_FilterSearchSort)->Unit(benchmark::kMillisecond);

void BM_SearchOnlyNewest(benchmark::State& state) {
  for (auto _ : state)
    benchmark::DoNotOptimize(filterExpenses(expenses(), ExpenseFilterState::defaults(), QStringLiteral("kira"), kNow));
}
BENCHMARK(BM_SearchOnlyNewest)->Unit(benchmark::kMillisecond);

void BM_Figures(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(expenseFigures(expenses(), kNow));
}
BENCHMARK(BM_Figures)->Unit(benchmark::kMillisecond);

// The list arriving at a shown 1280 × 800 view: filtered and sorted, handed to the model, laid
// out and its first screenful of tiles painted.
void BM_OpenToFirstPaintedRows(benchmark::State& state) {
  // The view is built, shown and settled once, before the timed loop, so each iteration holds only
  // the refill, the layout and the paint.
  QListView view;
  view.setUniformItemSizes(true);
  auto* model = new ExpenseListModel(&view);
  view.setModel(model);
  view.setItemDelegate(new ExpenseTileDelegate(&view, {}));
  view.resize(1280, 800);
  view.show();
  QCoreApplication::processEvents();
  for (auto _ : state) {
    model->setExpenses(expenses(), filterExpenses(expenses(), ExpenseFilterState::defaults(), {}, kNow));
    // Forces the layout now instead of leaving it to a later event.
    view.doItemsLayout();
    // Grabbing the viewport makes it paint the visible rows into a pixmap.
    benchmark::DoNotOptimize(view.viewport()->grab());
  }
}
BENCHMARK(BM_OpenToFirstPaintedRows)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // Must be set before QApplication is built. Falling back to "offscreen" lets the widgets run
  // with no display, while a value already in the environment is left as it is.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  zentrova::pinProcessLocale();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
