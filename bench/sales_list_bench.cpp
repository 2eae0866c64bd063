// The sales list on 20,000 sales (10 % with returns, 3 % cancelled) and 5,000 products: a
// search keystroke with filters and an order, the figures (stats, summary, payment split), the
// CSV of every sale, and the rows arriving at a shown table and tile list (first page painted).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QHeaderView>
#include <QListView>
#include <QTableView>
#include <random>

#include "bench_support.h"
#include "features/sales/application/sales_list_logic.h"
#include "features/sales/presentation/widgets/sale_rows.h"

using namespace zentrova;

namespace {

const QDateTime kNow(QDate(2026, 3, 15), QTime(12, 0));
constexpr int kProducts = 5'000;
constexpr int kSales = 20'000;

const QStringList kCategories{"Gıda", "İçecek", "Temizlik", "Kırtasiye", "Elektrik", "Hırdavat", "Kozmetik", "Oyuncak"};

const ProductList& products() {
  static const ProductList list = [] {
    QList<Product> records;
    for (int i = 0; i < kProducts; ++i) {
      Product p;
      p.id = QStringLiteral("p%1").arg(i, 5, 10, QLatin1Char('0'));
      p.name = QStringLiteral("Ürün %1").arg(i);
      p.category = kCategories[i % kCategories.size()];
      records.append(p);
    }
    return ProductList(records);
  }();
  return list;
}

const SaleList& sales() {
  static const SaleList list = [] {
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> price(5.0, 500.0);
    const QStringList cashiers{"İşletmem", "Ayşe Yılmaz", "Mehmet Kaya", "Zeynep Çelik"};
    QList<Sale> records;
    for (int i = 0; i < kSales; ++i) {
      Sale s;
      s.id = QStringLiteral("s%1").arg(i, 6, 10, QLatin1Char('0'));
      s.saleNumber = formatSaleNumber(kSales - i);
      s.cashierName = cashiers[int(rng() % cashiers.size())];
      s.paymentMethod = kPaymentMethods[rng() % kPaymentMethods.size()];
      s.date = kNow.addSecs(-qint64(i) * 1500);
      const int lines = 1 + int(rng() % 4);
      QList<TransactionItem> items;
      for (int k = 0; k < lines; ++k) {
        const int p = int(rng() % kProducts);
        const TransactionItem item{products()[p].id, products()[p].name, 1.0 + rng() % 3, QStringLiteral("adet"),
                                   price(rng), 20.0};
        s.amount += item.total();
        items.append(item);
      }
      s.items = std::move(items);
      if (i % 10 == 0) {  // a return: half of them everything
        TransactionItem back = s.items[0];
        if (i % 20 != 0) back.quantity = 1;
        s.returns.append(SaleReturn{{back}, back.total(), s.date.addSecs(600), std::nullopt});
      }
      if (i % 33 == 1) s.cancelledAt = s.date.addSecs(900);
      if (rng() % 5 == 0) s.note = QStringLiteral("Kapıda teslim; fatura %1").arg(i);
      records.append(s);
    }
    return SaleList(records);
  }();
  return list;
}

// Read once per list, as the screen keeps it between keystrokes.
const SalesIndex& index() {
  static const SalesIndex built(sales());
  return built;
}

const QHash<QString, QString>& categoryOf() {
  static const QHash<QString, QString> map = salesCatalog(products()).categoryOf;
  return map;
}

void BM_FilterSearchSort(benchmark::State& state) {
  const SalesFilterState filter = SalesFilterState{}.copyWith({.paymentMethod = PaymentMethod::cash,
                                                               .dateFilter = SaleDateFilter::custom,
                                                               .customDateRange = SaleDayRange{QDate(2025, 6, 1), QDate(2026, 3, 15)},
                                                               .statuses = std::set{SaleStatus::completed, SaleStatus::partiallyReturned},
                                                               .category = QStringLiteral("Gıda"),
                                                               .minAmount = 50.0,
                                                               .maxAmount = 1500.0,
                                                               .sortOption = SaleSortOption::amountHigh});
  for (auto _ : state) benchmark::DoNotOptimize(filterSales(index(), filter, categoryOf(), QStringLiteral("sat-1"), kNow));
}
BENCHMARK(BM_FilterSearchSort)->Unit(benchmark::kMillisecond);

void BM_SearchAllNewest(benchmark::State& state) {
  for (auto _ : state)
    benchmark::DoNotOptimize(filterSales(index(), SalesFilterState{}, categoryOf(), QStringLiteral("ayşe"), kNow));
}
BENCHMARK(BM_SearchAllNewest)->Unit(benchmark::kMillisecond);

// What a changed list costs once: reading every sale's instant, folding the search texts and
// ordering the list, before the first keystroke over it.
void BM_IndexAfterAChange(benchmark::State& state) {
  for (auto _ : state) {
    const SalesIndex fresh(sales());
    benchmark::DoNotOptimize(filterSales(fresh, SalesFilterState{}, categoryOf(), QStringLiteral("a"), kNow));
  }
}
BENCHMARK(BM_IndexAfterAChange)->Unit(benchmark::kMillisecond);

void BM_StatsSummarySplit(benchmark::State& state) {
  const SaleRows all = filterSales(index(), SalesFilterState{}, categoryOf(), {}, kNow);
  for (auto _ : state) {
    benchmark::DoNotOptimize(salesStats(index(), kNow));
    benchmark::DoNotOptimize(salesSummary(all));
    benchmark::DoNotOptimize(paymentSplit(all));
  }
}
BENCHMARK(BM_StatsSummarySplit)->Unit(benchmark::kMillisecond);

// Everything the screen derives in one turn of a keystroke (rows, figures and the page over the
// lists it has seen), and in its first turn (the index and the catalog too).
void BM_WholeView(benchmark::State& state) {
  const auto s = state::AsyncValue<SaleList>::data(sales());
  const auto p = state::AsyncValue<ProductList>::data(products());
  SalesViewCache cache;
  SalesViewInputs in;
  for (auto _ : state) {
    in.query = in.query.isEmpty() ? QStringLiteral("sat") : QString();
    benchmark::DoNotOptimize(computeSalesView(s, p, in, kNow, cache));
  }
}
BENCHMARK(BM_WholeView)->Unit(benchmark::kMillisecond);

void BM_FirstWholeView(benchmark::State& state) {
  const auto s = state::AsyncValue<SaleList>::data(sales());
  const auto p = state::AsyncValue<ProductList>::data(products());
  for (auto _ : state) benchmark::DoNotOptimize(computeSalesView(s, p, SalesViewInputs{}, kNow));
}
BENCHMARK(BM_FirstWholeView)->Unit(benchmark::kMillisecond);

void BM_Csv20000(benchmark::State& state) {
  const SaleRows all = filterSales(sales(), SalesFilterState{}, categoryOf(), {}, kNow);
  for (auto _ : state) benchmark::DoNotOptimize(salesCsv(all));
}
BENCHMARK(BM_Csv20000)->Unit(benchmark::kMillisecond);

// The screen's first page: the view derived from both lists, handed to the table model of a
// shown 1280 × 800 table, laid out and painted.
void BM_OpenToFirstPaintedPage(benchmark::State& state) {
  QTableView table;
  auto* model = new SaleRowsModel(&table);
  table.setModel(model);
  table.setItemDelegate(new SaleRowDelegate(&table, {}, SaleRowDelegate::Shape::cell));
  table.verticalHeader()->setDefaultSectionSize(56);
  table.horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
  table.resize(1280, 800);
  table.show();
  QCoreApplication::processEvents();
  const auto s = state::AsyncValue<SaleList>::data(sales());
  const auto p = state::AsyncValue<ProductList>::data(products());
  for (auto _ : state) {
    const SalesView v = computeSalesView(s, p, SalesViewInputs{}, kNow);
    model->setRows(v.filtered, v.page.first, v.page.count, false);
    table.doItemsLayout();
    benchmark::DoNotOptimize(table.viewport()->grab());
  }
}
BENCHMARK(BM_OpenToFirstPaintedPage)->Unit(benchmark::kMillisecond);

// The narrow list: every sale as a tile, the first screenful painted.
void BM_OpenToFirstPaintedTiles(benchmark::State& state) {
  QListView list;
  list.setUniformItemSizes(true);
  auto* model = new SaleRowsModel(&list);
  list.setModel(model);
  list.setItemDelegate(new SaleRowDelegate(&list, {}, SaleRowDelegate::Shape::tile));
  list.resize(420, 860);
  list.show();
  QCoreApplication::processEvents();
  const auto s = state::AsyncValue<SaleList>::data(sales());
  const auto p = state::AsyncValue<ProductList>::data(products());
  for (auto _ : state) {
    const SalesView v = computeSalesView(s, p, SalesViewInputs{}, kNow);
    model->setRows(v.filtered, 0, v.filtered.size(), false);
    list.doItemsLayout();
    benchmark::DoNotOptimize(list.viewport()->grab());
  }
}
BENCHMARK(BM_OpenToFirstPaintedTiles)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return zentrova::bench::runWidgetBenchmarks(argc, argv); }
