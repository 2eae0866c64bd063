// The collections screen, the credit feed and the trash screens on 10,000 customers and
// 100,000 ledger entries: a keystroke of each list (filter, order, figures, page), the side
// panel and figures, the export of 20,000 collections, the narrow lists opening, and a trash
// of 1,000 entries opening and being purged.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QListView>
#include <QPixmap>
#include <QTemporaryDir>
#include <random>

#include "bench_support.h"
#include "features/customers/application/collections_logic.h"
#include "features/customers/application/customer_figures.h"
#include "features/customers/application/transactions_feed_logic.h"
#include "features/customers/data/customer_repository.h"
#include "features/customers/presentation/widgets/ledger_review_widgets.h"
#include "features/customers/presentation/widgets/ledger_tiles.h"
#include "features/customers/presentation/widgets/trash_page.h"
#include "platform/docstore/docstore.h"

using namespace zentrova;
using namespace zentrova::bench;

namespace {

const QDateTime kNow(QDate(2026, 3, 15), QTime(12, 0));

struct Data {
  CustomerList customers;
  LedgerTransactionList entries;
  CustomerDateMap dueDates;
};

const Data& data() {
  static const Data d = [] {
    std::mt19937 rng(11);
    const QStringList names{"Ahmet", "Ayşe", "Mehmet", "Zeynep", "İsmail", "Çağla", "Şule", "Onur"};
    const QStringList authors{"Ayşe", "Mehmet", "Kasa 1"};
    QList<Customer> list;
    for (int i = 0; i < 10'000; ++i) {
      Customer c;
      c.id = customerId(i);
      c.name = names[int(rng() % 8)] + QStringLiteral(" Müşteri %1").arg(i);
      c.phone = QStringLiteral("05%1").arg(300000000 + i);
      c.balance = double(int(rng() % 200'000) - 50'000) / 100.0;
      list.append(c);
    }
    QList<LedgerTransaction> entries;
    for (int i = 0; i < 100'000; ++i) {
      LedgerTransaction t;
      t.id = QString::number(i);
      const int who = int(rng() % 10'000);
      t.customerId = list[who].id;
      t.customerName = list[who].name;
      t.type = rng() % 3 ? TransactionType::debt : TransactionType::payment;
      t.amount = 10 + rng() % 1000;
      // Newest first, as the live list has them.
      t.date = kNow.addSecs(-qint64(i) * 315);
      if (t.type == TransactionType::debt && rng() % 2) t.dueDate = t.date.addDays(30);
      if (t.type == TransactionType::payment) t.paymentMethod = kPaymentMethods[rng() % 4];
      if (rng() % 4 == 0) t.note = QStringLiteral("Elden teslim; kasa");
      if (rng() % 2) t.createdByName = authors[int(rng() % 3)];
      entries.append(t);
    }
    LedgerTransactionList all(entries);
    return Data{CustomerList(list), all, customerDueDates(all)};
  }();
  return d;
}

const QStringList kTyped{"a", "ay", "ayş", "müşteri 12", "0530"};

// One keystroke on the collections screen: the filter and order, the three cards, the ring's
// sums and the page of 20.
void BM_CollectionsKeystroke(benchmark::State& state) {
  const Data& d = data();
  LedgerInstants instants;
  CollectionFilterState f;
  f.dateFilter = CollectionDateFilter::month;
  f.sortOption = CollectionSortOption::amountHigh;
  int k = 0;
  for (auto _ : state) {
    const LedgerRows shown = filterCollections(d.entries, d.customers, kTyped[k++ % kTyped.size()], f, kNow, &instants);
    benchmark::DoNotOptimize(collectionFigures(d.entries, f, kNow, &instants));
    benchmark::DoNotOptimize(collectionMethodSums(shown));
    benchmark::DoNotOptimize(customerPage(int(shown.size()), 20, 2));
  }
}
BENCHMARK(BM_CollectionsKeystroke)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The same with no search and every collection shown, newest first.
void BM_CollectionsAllNewest(benchmark::State& state) {
  const Data& d = data();
  LedgerInstants instants;
  for (auto _ : state) {
    const LedgerRows shown = filterCollections(d.entries, d.customers, {}, {}, kNow, &instants);
    benchmark::DoNotOptimize(collectionMethodSums(shown));
    benchmark::DoNotOptimize(collectionFigures(d.entries, {}, kNow, &instants));
  }
}
BENCHMARK(BM_CollectionsAllNewest)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The wide feed's walk as the screen runs it: the rows per customer gathered while filtering,
// the customers' places kept across keystrokes.
std::pair<LedgerRows, DebtorRows> feedWalk(const Data& d, const QString& typed, const TransactionsFeedFilterState& f,
                                           LedgerInstants& instants) {
  static CustomerPlaces places;
  DebtorCollector debtors(d.customers, d.dueDates, f.sortOption, &places);
  const LedgerRows filtered = filterFeed(d.entries, typed, f, kNow, &instants, &debtors);
  return {sortFeed(filtered, f.sortOption, &instants), debtors.finish()};
}

// One keystroke on the wide credit feed: filter, order and the rows per customer.
void BM_FeedKeystroke(benchmark::State& state) {
  const Data& d = data();
  LedgerInstants instants;
  TransactionsFeedFilterState f;
  f.dueStatus = TransactionDueStatus::overdue;
  int k = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(feedWalk(d, kTyped[k++ % kTyped.size()], f, instants));
  }
}
BENCHMARK(BM_FeedKeystroke)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// Every entry shown, newest first, with a row per customer (the feed as it opens), and the
// same ordered by the most overdue due date.
void BM_FeedAllEntries(benchmark::State& state) {
  const Data& d = data();
  LedgerInstants instants;
  for (auto _ : state) {
    benchmark::DoNotOptimize(feedWalk(d, {}, {}, instants));
  }
}
BENCHMARK(BM_FeedAllEntries)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_FeedMostOverdueKeystroke(benchmark::State& state) {
  const Data& d = data();
  LedgerInstants instants;
  TransactionsFeedFilterState f;
  f.sortOption = TransactionSortOption::mostOverdue;
  int k = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(feedWalk(d, kTyped[k++ % kTyped.size()], f, instants));
  }
}
BENCHMARK(BM_FeedMostOverdueKeystroke)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The four figures and the side panel's cards from the customers.
void BM_FeedFiguresAndSidePanel(benchmark::State& state) {
  const Data& d = data();
  for (auto _ : state) {
    benchmark::DoNotOptimize(feedBalanceFigures(d.customers));
    benchmark::DoNotOptimize(debtSidePanel(topDebtors(d.customers), upcomingDueEntries(d.customers, d.dueDates)));
  }
}
BENCHMARK(BM_FeedFiguresAndSidePanel)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_Export20000Collections(benchmark::State& state) {
  const Data& d = data();
  const LedgerRows all = filterCollections(d.entries, {}, {}, {}, kNow);
  const std::vector<const LedgerTransaction*> shown = all.pointerList();
  std::vector<const LedgerTransaction*> first(shown.begin(), shown.begin() + 20'000);
  const LedgerRows rows(d.entries, std::move(first));
  for (auto _ : state) benchmark::DoNotOptimize(collectionsCsv(rows));
}
BENCHMARK(BM_Export20000Collections)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The narrow lists opening: every entry filtered, handed to the tile model of a shown
// 420 × 860 list, laid out and its first screenful painted.
template <typename Model, typename Delegate>
void narrowOpen(benchmark::State& state, bool collections) {
  const Data& d = data();
  for (auto _ : state) {
    LedgerInstants instants;
    LedgerTileList view([](const QRect&) { return QRect(); });
    auto* model = new Model(&view);
    view.setModel(model);
    view.setItemDelegate(new Delegate(&view));
    view.resize(420, 860);
    view.show();
    QElapsedTimer t;
    t.start();
    LedgerRows rows = collections ? filterCollections(d.entries, d.customers, {}, {}, kNow, &instants)
                                  : sortFeed(filterFeed(d.entries, {}, {}, kNow, &instants), {}, &instants);
    state.counters["filterMs"] = double(t.nsecsElapsed()) / 1e6;
    t.restart();
    model->setRows(rows, false);
    state.counters["modelMs"] = double(t.nsecsElapsed()) / 1e6;
    t.restart();
    view.doItemsLayout();
    state.counters["layoutMs"] = double(t.nsecsElapsed()) / 1e6;
    t.restart();
    benchmark::DoNotOptimize(view.viewport()->grab());
    state.counters["paintMs"] = double(t.nsecsElapsed()) / 1e6;
  }
}
void BM_NarrowCollectionsOpen(benchmark::State& state) {
  narrowOpen<CollectionTileModel, CollectionTileDelegate>(state, true);
}
BENCHMARK(BM_NarrowCollectionsOpen)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
void BM_NarrowFeedOpen(benchmark::State& state) { narrowOpen<FeedTileModel, FeedTileDelegate>(state, false); }
BENCHMARK(BM_NarrowFeedOpen)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// A customer's trash of 1,000 entries in a store.
class TrashStore {
 public:
  static TrashStore& get() {
    static TrashStore s;
    return s;
  }
  docstore::Database& db() { return *db_; }
  CustomerRepository repo() { return CustomerRepository(*db_, kBusiness); }
  // 1,000 entries trashed 10 to 19 days ago.
  void fill() {
    docstore::WriteBatch batch = db_->batch();
    const auto trash = repo().customersCollection().doc(QStringLiteral("c1")).collection(QStringLiteral("trash"));
    const std::int64_t now = benchClock()->nowMicros();
    for (int i = 0; i < 1000; ++i)
      batch.set(trash.doc(QStringLiteral("t%1").arg(i)),
                docstore::MapValue{{"type", i % 3 ? "debt" : "payment"},
                                   {"amount", 10.0 + i},
                                   {"uid", kBusiness},
                                   {"date", docstore::Timestamp{now - std::int64_t(30) * 86'400'000'000}},
                                   {"deletedAt", docstore::Timestamp{now - std::int64_t(10 + i % 10) * 86'400'000'000}}});
    batch.commit();
  }

 private:
  TrashStore() {
    db_ = docstore::Database::openEmbedded(tmp_.path(), benchClock());
    repo().customersCollection().doc(QStringLiteral("c1")).set(docstore::MapValue{{"name", "Ali"}, {"balance", 0.0}});
    fill();
  }
  QTemporaryDir tmp_;
  std::unique_ptr<docstore::Database> db_;
};

// The trash opening: its live list arriving, made into cards, laid out and painted once.
void BM_TrashOpen1000(benchmark::State& state) {
  TrashStore& store = TrashStore::get();
  std::size_t cards = 0;
  for (auto _ : state) {
    TrashCardList list([](const QDateTime& at) { return at.toString(); }, [] { return true; });
    list.resize(800, 860);
    list.show();
    auto live = store.repo().watchTrash(QStringLiteral("c1"));
    while (!live->get().hasValue()) QCoreApplication::processEvents();
    std::vector<TrashRow> rows;
    for (const LedgerTransaction& e : live->get().value())
      rows.push_back({e.id, e.isDebt() ? "Veresiye (Borç)" : "Ödeme", Formatters::dateTime(e.date), e.deletedAt,
                      Formatters::currency(e.amount), kDebtRed, TrashRow::Avatar::debt});
    cards = rows.size();
    list.setRows(std::move(rows));
    list.doItemsLayout();
    benchmark::DoNotOptimize(list.viewport()->grab());
  }
  state.counters["cards"] = double(cards);
}
BENCHMARK(BM_TrashOpen1000)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_TrashPurge1000(benchmark::State& state) {
  TrashStore& store = TrashStore::get();
  for (auto _ : state) {
    state.PauseTiming();
    store.fill();
    state.ResumeTiming();
    store.repo().purgeExpiredTrash(QStringLiteral("c1"), 7);
  }
}
BENCHMARK(BM_TrashPurge1000)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(3)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) { return zentrova::bench::runWidgetBenchmarks(argc, argv); }
