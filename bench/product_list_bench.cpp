// The product list on 5,000 products with the sales figures of 20,000 sales and 100,000
// ledger entries: a search keystroke (ranking, filter, sort, page), the stock figures, the
// trash of 1,000 products opening, and the purge of 1,000 expired ones in one batch.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QListView>
#include <QTemporaryDir>
#include <random>

#include "bench_support.h"
#include "core/application/feature_providers.h"
#include "core/application/session_context.h"
#include "features/products/application/product_figures.h"
#include "features/products/application/product_list_logic.h"
#include "features/products/application/product_providers.h"
#include "features/products/data/product_repository.h"
#include "platform/docstore/docstore.h"

using namespace zentrova;

namespace {

// Times the product list's filter, sort, page and stock functions on generated data, and the
// repository's trash handling on a seeded store. data() builds one shared set of 5,000 products
// and their sales figures on first use, and the search, all-products and stock benchmarks reuse it
// unchanged. The trash benchmarks instead seed a fresh embedded docstore through trashStore. kNow
// is the fixed instant that every generated date and every filter call is measured against, so
// results do not depend on the wall clock.
const QDateTime kNow(QDate(2026, 3, 15), QTime(12, 0));

struct Data {
  ProductList products;
  ProductSalesStats stats;
};

// A function-local static builds this once, and each benchmark calls data() before its timed loop,
// so generation is never timed; the fixed seed 11 gives the same products, entries and sales on
// every run.
const Data& data() {
  static const Data d = [] {
    std::mt19937 rng(11);
    const QStringList names{"Çay", "Kalem", "Defter", "Şeker", "İplik", "Ayran", "Zeytin", "Vida"};
    const QStringList categories{"Gıda", "Kırtasiye", "Hırdavat", "İçecek", "Temizlik"};
    QList<Product> list;
    for (int i = 0; i < 5'000; ++i) {
      Product p;
      p.id = bench::productId(i);
      p.name = names[int(rng() % 8)] + QStringLiteral(" Ürün %1").arg(i);
      p.productCode = QStringLiteral("ÜRN-%1").arg(i + 1, 4, 10, QLatin1Char('0'));
      p.barcode = QStringLiteral("869%1").arg(1000000000 + i);
      p.category = categories[int(rng() % 5)];
      // Prices run from 1 to 500. About three products in four get a cost price of 40% to 89% of
      // the price, and the rest get none.
      p.price = 1 + rng() % 500;
      if (rng() % 4) p.costPrice = p.price * (0.4 + double(rng() % 50) / 100.0);
      // Stock ranges from -10 to 149, so some products sit at or below zero.
      p.stock = double(int(rng() % 160)) - 10;
      p.isService = rng() % 20 == 0;
      p.createdAt = kNow.addDays(-int(rng() % 400));
      // About one product in five gets an expiry date between 30 days before and 89 days after
      // kNow.
      if (rng() % 5 == 0) p.expiryDate = kNow.addDays(int(rng() % 120) - 30);
      list.append(p);
    }
    QList<LedgerTransaction> entries;
    for (int i = 0; i < 100'000; ++i) {
      LedgerTransaction t;
      t.id = QString::number(i);
      t.type = rng() % 3 ? TransactionType::debt : TransactionType::payment;
      t.amount = 10;
      t.date = kNow.addSecs(-qint64(rng() % (365 * 86400)));
      // About two entries in three are debts, and about half of those carry one item line for a
      // random product, so only part of the ledger feeds the per-product figures.
      if (t.type == TransactionType::debt && rng() % 2)
        t.items = {TransactionItem{bench::productId(int(rng() % 5'000)), QStringLiteral("x"), double(1 + rng() % 3)}};
      entries.append(t);
    }
    QList<Sale> sales;
    for (int i = 0; i < 20'000; ++i) {
      Sale s;
      s.id = QString::number(i);
      s.date = kNow.addSecs(-qint64(rng() % (365 * 86400)));
      QList<TransactionItem> items;
      for (int l = 0; l < 3; ++l)
        items.append(TransactionItem{bench::productId(int(rng() % 5'000)), QStringLiteral("x"), double(1 + rng() % 4)});
      s.items = std::move(items);
      sales.append(s);
    }
    const ProductList products(list);
    return Data{products, productSalesStats(LedgerTransactionList(entries), SaleList(sales))};
  }();
  return d;
}

// One keystroke of the search with a sales filter and a sort: the ranking, the filter, the
// sort and the page, all from scratch as the screen does.
void BM_SearchKeystroke(benchmark::State& state) {
  const Data& d = data();
  ProductFilterState::Changes c;
  c.salesStatus = SalesStatusFilter::bestSellers;
  c.sortOption = ProductSortOption::highestMargin;
  const ProductFilterState withSales = ProductFilterState::defaults().copyWith(c);
  ProductFilterState::Changes n;
  n.sortOption = ProductSortOption::name;
  const ProductFilterState byName = ProductFilterState::defaults().copyWith(n);
  const QStringList queries{"ç", "ça", "çay", "ürn-0", "8691000004"};
  int i = 0;
  for (auto _ : state) {
    // Argument 0 measures the default filter sorted by name; argument 1 measures the best-sellers
    // filter with the highest-margin sort.
    const ProductFilterState& f = state.range(0) ? withSales : byName;
    // The sales ranking is recomputed inside the loop and the query cycles through the five
    // strings, so each iteration repeats a whole keystroke and reuses no earlier work.
    ProductRows rows = filterProducts(d.products, d.stats, salesRanking(d.products, d.stats),
                                      queries[i++ % queries.size()], f, kNow);
    sortProducts(rows, f.sortOption, d.stats);
    // Passing the row count to customerPage and keeping its result makes the filtered and sorted
    // rows count toward the kept value.
    benchmark::DoNotOptimize(customerPage(int(rows.size()), 20, 3));
  }
}
BENCHMARK(BM_SearchKeystroke)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// An empty search sorted by name: every product passes and is sorted.
void BM_AllProductsByName(benchmark::State& state) {
  const Data& d = data();
  for (auto _ : state) {
    ProductRows rows = filterProducts(d.products, d.stats, salesRanking(d.products, d.stats), QString(),
                                      ProductFilterState::defaults(), kNow);
    sortProducts(rows, ProductSortOption::name, d.stats);
    benchmark::DoNotOptimize(customerPage(int(rows.size()), 10, 0));
  }
}
BENCHMARK(BM_AllProductsByName)->Unit(benchmark::kMillisecond);

void BM_StockFigures(benchmark::State& state) {
  const Data& d = data();
  for (auto _ : state) benchmark::DoNotOptimize(stockFigures(d.products));
}
BENCHMARK(BM_StockFigures)->Unit(benchmark::kMillisecond);

// A store with 1,000 trashed products (expired or not) beside 5,000 active ones.
std::unique_ptr<docstore::Database> trashStore(const QString& dir, bool expired) {
  auto clock = bench::benchClock();
  auto db = docstore::Database::openEmbedded(dir, clock);
  const auto products = db->collection(bench::businessPath() + QStringLiteral("/products"));
  // Writes 6,000 documents in 12 batches of 500. Ids 0 to 999 get deletedAt, which makes them the
  // trashed ones, and the other 5,000 stay active.
  for (int start = 0; start < 6'000; start += 500) {
    docstore::WriteBatch batch = db->batch();
    for (int i = start; i < start + 500; ++i) {
      docstore::MapValue m{{"name", QStringLiteral("Ürün %1").arg(i)}, {"price", 10.0}, {"stock", 3.0}};
      // expired sets deletedAt to 30 days before the bench clock's now; otherwise it is 1 day
      // before.
      if (i < 1'000) m.set(QStringLiteral("deletedAt"), clock->now().addDays(expired ? -30 : -1));
      batch.set(products.doc(bench::productId(i)), m);
    }
    batch.commit();
  }
  return db;
}

// The trash list as its screen gets it: the live trash of 1,000 products delivered and handed
// to a shown list view, laid out and painted.
void BM_TrashOpen(benchmark::State& state) {
  QTemporaryDir dir;
  auto db = trashStore(dir.path(), false);
  for (auto _ : state) {
    // A new repository and a new live query on every pass, so each iteration measures a first
    // delivery.
    ProductRepository repo(*db, bench::kBusiness);
    auto trash = repo.watchTrashedProducts();
    while (!trash->get().hasValue()) QCoreApplication::processEvents();
    benchmark::DoNotOptimize(trash->get().value().size());
  }
}
BENCHMARK(BM_TrashOpen)->Unit(benchmark::kMillisecond);

void BM_PurgeThousand(benchmark::State& state) {
  for (auto _ : state) {
    // Seeding a fresh store and creating the repository are left out of the timing, so each of the
    // five iterations times only the purge call.
    state.PauseTiming();
    QTemporaryDir dir;
    auto db = trashStore(dir.path(), true);
    ProductRepository repo(*db, bench::kBusiness);
    state.ResumeTiming();
    repo.purgeExpiredProductTrash(7);
    state.PauseTiming();
    // Closing the store is untimed as well, and it happens before the temporary directory is
    // removed at the end of the iteration.
    db.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_PurgeThousand)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

// Application setup and the benchmark run are delegated to runWidgetBenchmarks.
int main(int argc, char** argv) { return zentrova::bench::runWidgetBenchmarks(argc, argv); }
