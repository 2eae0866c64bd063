// The customer statement and its helpers on a business of 10,000 customers and 100,000
// ledger entries plus one customer with 5,000 entries, and 5,000 products: opening the
// statement (the customer's list from a warm store, filtered, laid out and painted), one
// search keystroke, the product picker's filter, and a CSV file of 20,000 rows.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QPixmap>
#include <QTemporaryDir>
#include <cstdio>
#include <random>

#include "bench_support.h"
#include "core/text/csv_writer.h"
#include "core/text/formatters.h"
#include "features/customers/application/statement_filter.h"
#include "features/customers/data/customer_repository.h"
#include "features/customers/presentation/widgets/statement_entry_list.h"
#include "features/products/data/product_repository.h"
#include "features/products/presentation/widgets/product_picker_sheet.h"
#include "platform/docstore/docstore.h"

using namespace zentrova;
using namespace zentrova::bench;
using namespace zentrova::docstore;

namespace {

constexpr int kCustomers = 10'000;
constexpr int kEntries = 100'000;
constexpr int kBusyEntries = 5'000;
constexpr int kProducts = 5'000;
// Microseconds in one day (86,400 s × 1,000,000), the unit benchClock()->nowMicros() and Timestamp
// use here.
constexpr std::int64_t kDay = 86'400'000'000LL;
const QString kBusy = QStringLiteral("busy");

class Fixture {
 public:
  // The seeded store is built once, on the first call, and then shared by every benchmark in the
  // process, so the seeding cost lands outside any timed loop that runs after it.
  static Fixture& get() {
    static Fixture f;
    return f;
  }
  Database& db() { return *db_; }

 private:
  Fixture() {
    db_ = Database::openEmbedded(tmp_.path(), benchClock());
    CustomerRepository repo(*db_, kBusiness);
    // A fixed seed gives the same products, entries and customer spread on every run, so results
    // stay comparable.
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> price(5.0, 2500.0);
    const char* notes[] = {"Çimento 10 torba", "Elden teslim", "Kum ve çakıl", "", "Boya 2,5 L", "İnşaat demiri"};
    WriteBatch batch = db_->batch();
    // Commits and restarts the batch once it holds 2,000 writes; smaller batches just keep growing
    // until the final commit.
    auto flush = [&] {
      if (batch.size() < 2000) return;
      batch.commit();
      batch = db_->batch();
    };
    // One product in 20 is a service (250 of 5,000), and stock cycles from 10 to 59.
    for (int i = 0; i < kProducts; ++i) {
      batch.set(repo.productsCollection().doc(QStringLiteral("p%1").arg(i)),
                MapValue{{"name", QStringLiteral("Ürün %1").arg(i)}, {"price", price(rng)}, {"stock", 10.0 + i % 50},
                         {"unit", "adet"}, {"isService", i % 20 == 0}});
      flush();
    }
    const std::int64_t now = benchClock()->nowMicros();
    // About two thirds of entries are debts (rng() % 3 != 0). Dates spread evenly over the past
    // year: with total 5,000 each step is 365 × kDay / 5,000 = 6,307,200,000 µs, about 1.75 hours.
    // About half the debts get a due date from 10 days ago to 49 days ahead ((i % 60) − 10 days).
    auto entry = [&](const QString& customer, int i, int total) {
      const bool debt = rng() % 3 != 0;
      const QString note = QString::fromUtf8(notes[rng() % 6]);
      MapValue data{{"type", debt ? "debt" : "payment"},
                    {"amount", price(rng)},
                    {"note", note.isEmpty() ? Value() : Value(note)},
                    {"date", Timestamp{now - 365 * kDay + static_cast<std::int64_t>(i) * (365 * kDay / total)}},
                    {"dueDate", debt && rng() % 2 ? Value(Timestamp{now - 10 * kDay + (i % 60) * kDay}) : Value()},
                    {"items", Value(ArrayValue())},
                    {"customerName", customer},
                    {"uid", kBusiness}};
      // Only payments carry a payment method.
      if (!debt) data.set(QStringLiteral("paymentMethod"), "cash");
      batch.set(repo.customersCollection().doc(customer).collection(QStringLiteral("transactions")).doc(), data);
      flush();
    };
    // The 100,000 ordinary entries go to random customers, about ten each. The busy customer then
    // gets its 5,000 in a separate pass, so its dates also span the whole year.
    for (int i = 0; i < kEntries; ++i) entry(QStringLiteral("c%1").arg(rng() % kCustomers), i, kEntries);
    for (int i = 0; i < kBusyEntries; ++i) entry(kBusy, i, kBusyEntries);
    // Customer documents are written without flush(), so they and any leftover entries all go in
    // the last commit.
    for (int i = 0; i < kCustomers; ++i)
      batch.set(repo.customersCollection().doc(QStringLiteral("c%1").arg(i)),
                MapValue{{"name", QStringLiteral("Müşteri %1").arg(i)}, {"balance", 0.0}});
    batch.set(repo.customersCollection().doc(kBusy), MapValue{{"name", "Çok Hareketli"}, {"balance", 0.0}});
    batch.commit();
    // Warm: the application has every entry loaded for its figures.
    benchmark::DoNotOptimize(db_->collectionGroup(QStringLiteral("transactions")).get().size());
  }
  QTemporaryDir tmp_;
  std::unique_ptr<Database> db_;
};

// A fresh repository and watch on each call, spinning the event loop until the first value
// arrives. That arrival is part of what BM_StatementOpen times.
LedgerTransactionList busyList() {
  CustomerRepository repo(Fixture::get().db(), kBusiness);
  auto live = repo.watchTransactions(kBusy);
  while (!live->get().hasValue()) QCoreApplication::processEvents();
  return live->get().value();
}

// The customer's list arriving, filtered, handed to the view, laid out and painted once.
void BM_StatementOpen(benchmark::State& state) {
  // Forces the seeding before timing starts.
  Fixture::get();
  StatementEntryList list;
  list.resize(1000, 600);
  // The widget is shown so layout and the viewport grab work on a real, sized surface.
  list.show();
  std::size_t rows = 0;
  for (auto _ : state) {
    const LedgerTransactionList entries = busyList();
    auto shown = filterStatement(entries, {}, {}, benchClock()->now());
    rows = shown.size();
    // The model receives both the full list and the filtered rows.
    list.entryModel()->setEntries(entries, std::move(shown));
    list.doItemsLayout();
    // grab() makes the viewport paint into a pixmap, and DoNotOptimize keeps that work from being
    // dropped.
    benchmark::DoNotOptimize(list.viewport()->grab());
  }
  state.counters["rows"] = static_cast<double>(rows);
}
// Five repetitions with only mean, median and deviation reported.
BENCHMARK(BM_StatementOpen)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// One keystroke in the search field: the whole list filtered again and shown.
void BM_StatementSearchKeystroke(benchmark::State& state) {
  // Fetched once outside the loop, so each iteration times only filtering, layout and painting.
  const LedgerTransactionList entries = busyList();
  StatementEntryList list;
  list.resize(1000, 600);
  list.show();
  StatementFilter filter;
  const QStringList typed = {"1", "1.", "1.2", "çim", "ödeme"};
  int k = 0;
  for (auto _ : state) {
    // Cycles through the five inputs: iteration 5 types "1" again, iteration 6 types "1.".
    filter.search = typed[k++ % typed.size()];
    auto shown = filterStatement(entries, filter, {}, benchClock()->now());
    list.entryModel()->setEntries(entries, std::move(shown));
    list.doItemsLayout();
    benchmark::DoNotOptimize(list.viewport()->grab());
  }
}
BENCHMARK(BM_StatementSearchKeystroke)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_ProductPickerFilter(benchmark::State& state) {
  ProductRepository repo(Fixture::get().db(), kBusiness);
  auto live = repo.watchProducts();
  while (!live->get().hasValue()) QCoreApplication::processEvents();
  const ProductList products = live->get().value();
  // Includes an upper-case query and "x", which no "Ürün N" name contains.
  const QStringList typed = {"ü", "ürün 1", "ÜRÜN 12", "ürün 123", "x"};
  int k = 0;
  std::size_t kept = 0;
  for (auto _ : state) {
    kept = filterProductsByName(products, typed[k++ % typed.size()]).size();
    // kept is overwritten each iteration; DoNotOptimize stops the filter call from being
    // discarded.
    benchmark::DoNotOptimize(kept);
  }
  state.counters["products"] = static_cast<double>(products.size());
}
BENCHMARK(BM_ProductPickerFilter)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_CsvWriter20000Rows(benchmark::State& state) {
  // A fixed instant keeps every row's date text, and so the output size, the same across runs.
  const QDateTime at(QDate(2026, 3, 15), QTime(12, 0));
  std::size_t bytes = 0;
  for (auto _ : state) {
    CsvWriter csv;
    csv.row({"Tarih", "Müşteri", "Ödeme Tipi", "Açıklama", "Tutar"});
    // Rows go back ten minutes each. Every row has a semicolon and double quotes in its text
    // fields, and every seventh row has a leading '=', so the writer's treatment of these is in
    // the timed path.
    for (int i = 0; i < 20'000; ++i)
      csv.text(Formatters::dateTime(at.addSecs(-i * 600)))
          .text(QStringLiteral("Müşteri %1; Ltd.").arg(i))
          .text(QStringLiteral("Nakit"))
          .text(i % 7 == 0 ? QStringLiteral("=iade") : QStringLiteral("Elden \"teslim\""))
          .number(1250.5 + i)
          .endRow();
    // Only the last iteration's size is reported.
    bytes = static_cast<std::size_t>(csv.bytes().size());
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_CsvWriter20000Rows)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) { return zentrova::bench::runWidgetBenchmarks(argc, argv); }
