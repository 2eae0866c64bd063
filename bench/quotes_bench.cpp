// Quotations: the list of 2,000 ready from the store to its first painted rows, the totals of
// 200 lines, and a trash purge of 1,000 in one batch.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QListView>
#include <QTemporaryDir>

#include "bench_support.h"
#include "features/quotes/data/quote_repository.h"
#include "features/quotes/presentation/quotes_list_screen.h"

using namespace zentrova;

namespace {

// Times the quotation list, quotation totals and trash purging against an embedded docstore and
// the quote list widgets. lines generates deterministic quote items, quoteDoc turns a numbered
// quotation into a stored document, and seed writes a given count of them in batches. The list
// benchmark times a live query's delivery through the list model, the layout and a grab of the
// viewport. The totals benchmark calls quoteTotals on 200 in-memory lines. The purge benchmark
// refills 1,000 trashed documents outside the timing and times only purgeExpiredQuoteTrash.
QList<QuoteItem> lines(int count) {
  QList<QuoteItem> items;
  for (int i = 0; i < count; ++i)
    items.append(QuoteItem{i % 3 ? std::optional<QString>(bench::productId(i)) : std::nullopt,
                           QStringLiteral("Kalem %1").arg(i), double(1 + i % 7), QStringLiteral("adet"),
                           12.5 + i % 40, i % 3 ? QuoteItemType::product : QuoteItemType::service, double(i % 4) * 5,
                           i % 2 ? 20.0 : 10.0});
  return items;
}

// Each document carries five item lines, a date i hours before the bench clock's now, and discount
// types that alternate with the index. Every index divisible by 3 gets status accepted and the
// others pending; a trashed document also gets deletedAt 30 days back.
docstore::MapValue quoteDoc(int i, bool trashed) {
  docstore::ArrayValue items;
  for (const QuoteItem& item : lines(5)) items.emplace_back(item.toMap());
  docstore::MapValue doc{{"quoteNumber", QStringLiteral("TKF-2026-%1").arg(i + 1, 5, 10, QLatin1Char('0'))},
                         {"customerName", QStringLiteral("Müşteri %1").arg(i)},
                         {"date", bench::benchClock()->now().addSecs(-qint64(i) * 3600)},
                         {"items", docstore::Value(std::move(items))},
                         {"discount", double(i % 5)},
                         {"discountType", i % 2 ? "percent" : "amount"},
                         {"vatEnabled", true},
                         {"vatRate", 20.0},
                         {"status", i % 3 ? "pending" : "accepted"}};
  if (trashed) doc.set(QStringLiteral("deletedAt"), bench::benchClock()->now().addDays(-30));
  return doc;
}

void seed(docstore::Database& db, int count, bool trashed) {
  const QuoteRepository repo(db, bench::kBusiness);
  docstore::WriteBatch batch = db.batch();
  for (int i = 0; i < count; ++i) {
    batch.set(repo.quotesCollection().doc(QStringLiteral("q%1").arg(i, 6, 10, QLatin1Char('0'))), quoteDoc(i, trashed));
    // Commits every 400 writes and starts a new batch, so no batch grows unbounded. The last
    // partial batch is committed after the loop, and a count of zero commits nothing.
    if (batch.size() >= 400) {
      batch.commit();
      batch = db.batch();
    }
  }
  if (batch.size() > 0) batch.commit();
}

// From the live query's first delivery to the list's first screenful painted at 1280 × 800:
// the store's documents become records, their totals are taken once, the view lays out and paints.
void BM_ListOf2000Ready(benchmark::State& state) {
  QTemporaryDir dir;
  auto db = docstore::Database::openEmbedded(dir.path(), bench::benchClock());
  seed(*db, 2000, false);
  const QuoteRepository repo(*db, bench::kBusiness);
  QListView view;
  view.setUniformItemSizes(true);
  auto* model = new QuoteListModel(&view);
  view.setModel(model);
  view.setItemDelegate(new QuoteTileDelegate(model, &view));
  view.resize(1280, 800);
  view.show();
  // The view is shown and events are processed once before timing, so the first iteration does not
  // also pay for the window appearing.
  QCoreApplication::processEvents();
  for (auto _ : state) {
    // A new live query on every pass, so each iteration includes the first delivery from the
    // store.
    auto live = repo.watchQuotes();
    while (!live->get().hasValue()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    model->setQuotes(live->get().value());
    view.doItemsLayout();
    // Grabbing the viewport paints the visible rows into a pixmap, which puts the painting inside
    // the timed part.
    benchmark::DoNotOptimize(view.viewport()->grab());
  }
  // The rows counter reports the model's row count after the last iteration, which shows how many
  // quotations the query delivered.
  state.counters["rows"] = model->rowCount();
}
BENCHMARK(BM_ListOf2000Ready)->Unit(benchmark::kMillisecond);

void BM_TotalsOf200Lines(benchmark::State& state) {
  const QList<QuoteItem> items = lines(200);
  for (auto _ : state) benchmark::DoNotOptimize(quoteTotals(items, 7.5, QuoteDiscountType::percent, true));
}
BENCHMARK(BM_TotalsOf200Lines)->Unit(benchmark::kMicrosecond);

// 1,000 expired quotations among 1,000 kept, deleted in one batch.
void BM_PurgeOf1000(benchmark::State& state) {
  QTemporaryDir dir;
  auto db = docstore::Database::openEmbedded(dir.path(), bench::benchClock());
  // The 1,000 kept quotations are seeded once and never trashed; the trashed ones are added per
  // iteration under ids prefixed t.
  seed(*db, 1000, false);
  const QuoteRepository repo(*db, bench::kBusiness);
  for (auto _ : state) {
    state.PauseTiming();
    docstore::WriteBatch batch = db->batch();
    for (int i = 0; i < 1000; ++i)
      batch.set(repo.quotesCollection().doc(QStringLiteral("t%1").arg(i, 6, 10, QLatin1Char('0'))), quoteDoc(i, true));
    batch.commit();
    state.ResumeTiming();
    repo.purgeExpiredQuoteTrash(7);
  }
}
BENCHMARK(BM_PurgeOf1000)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

int main(int argc, char** argv) { return bench::runWidgetBenchmarks(argc, argv); }
