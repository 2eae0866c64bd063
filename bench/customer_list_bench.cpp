// The customer list on 10,000 customers and the ledger figures of 100,000 entries: a search
// keystroke with a filter and paging, the four figures, the CSV of every customer, and the
// narrow list opening on all of them.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QListView>
#include <QPixmap>
#include <random>

#include "features/customers/application/customer_figures.h"
#include "features/customers/application/customer_list_logic.h"
#include "bench_support.h"
#include "core/text/text_fold.h"
#include "features/customers/presentation/widgets/customer_cards.h"

using namespace zentrova;

namespace {

// The same instant as benchClock(), held as a plain value: every date in the data and every "now"
// passed to the filters and figures comes from it, so results do not drift between runs.
const QDateTime kNow(QDate(2026, 3, 15), QTime(12, 0));

struct Data {
  CustomerList customers;
  LedgerFigures figures;
};

// Built on the first call through a function-local static, so the 10,000 customers and 100,000
// entries are made once per process, outside every timed loop; the fixed seed 7 gives the same
// data each run.
const Data& data() {
  static const Data d = [] {
    std::mt19937 rng(7);
    const QStringList names{"Ahmet", "Ayşe", "Mehmet", "Zeynep", "İsmail", "Çağla", "Şule", "Onur"};
    const QStringList tags{"VIP", "Toptancı", "Düzenli", "Riskli", "İnşaat"};
    QList<Customer> list;
    for (int i = 0; i < 10'000; ++i) {
      Customer c;
      c.id = QStringLiteral("c%1").arg(i, 6, 10, QLatin1Char('0'));
      c.name = names[int(rng() % 8)] + QStringLiteral(" Müşteri %1").arg(i);
      c.accountCode = QStringLiteral("MST-%1").arg(i + 1, 5, 10, QLatin1Char('0'));
      c.phone = QStringLiteral("05%1").arg(300000000 + i);
      // rng() % 200'000 minus 50'000 gives cents from -50,000 to 149,999, so balances run from
      // -500.00 to 1,499.99; a draw of 60,000 gives 100.00.
      c.balance = double(int(rng() % 200'000) - 50'000) / 100.0;
      // Only when rng() % 3 is nonzero, about two customers in three, does a customer get a single
      // tag; the rest have none.
      if (rng() % 3) c.tags = {tags[int(rng() % 5)]};
      c.note = QStringLiteral("not; satır\nikinci");
      c.createdAt = kNow.addDays(-int(rng() % 400));
      c.riskLevel = kCustomerRiskLevels[rng() % 4];
      list.append(c);
    }
    QList<LedgerTransaction> entries;
    for (int i = 0; i < 100'000; ++i) {
      LedgerTransaction t;
      t.id = QString::number(i);
      // Each entry points at an existing customer id, so the figures' per-customer maps line up
      // with the list.
      t.customerId = list[int(rng() % 10'000)].id;
      // Two entries in three are debts, and only debts get a due date, 30 days after the entry;
      // entries spread over the past 365 days, so most of those due dates have passed at kNow.
      t.type = rng() % 3 ? TransactionType::debt : TransactionType::payment;
      t.amount = 10 + rng() % 1000;
      t.date = kNow.addSecs(-qint64(rng() % (365 * 86400)));
      if (t.type == TransactionType::debt) t.dueDate = t.date.addDays(30);
      entries.append(t);
    }
    // The ledger figures are computed once here; the benchmarks below reuse their maps and do not
    // time that walk.
    return Data{CustomerList(list), ledgerFigures(LedgerTransactionList(entries), kNow)};
  }();
  return d;
}

void BM_SearchKeystrokeWithFilterAndPage(benchmark::State& state) {
  const Data& d = data();
  CustomerFilterState::Changes changes;
  changes.vadeFilter = VadeFilter::overdue;
  changes.minBalance = 0;
  // Overdue customers with a balance of at least zero, built from the empty state through
  // copyWith.
  const auto filter = CustomerFilterState::empty().copyWith(changes);
  // Growing prefixes, as successive keystrokes, plus an account-code prefix; the index cycles
  // through them.
  const QStringList queries{"m", "mü", "müş", "ş", "mst-0"};
  int i = 0;
  for (auto _ : state) {
    const auto rows = applyCustomerFilters(d.customers, d.figures.customersBoughtThisMonth, d.figures.customerDueDates,
                                           d.figures.customerLastTransactionDates, queries[i++ % queries.size()],
                                           filter, kNow);
    // The page comes from the row count alone, and the customer groups are recomputed each
    // iteration too.
    const auto page = customerPage(int(rows.size()), 25, 3);
    benchmark::DoNotOptimize(page);
    benchmark::DoNotOptimize(customerGroups(d.customers));
  }
}
BENCHMARK(BM_SearchKeystrokeWithFilterAndPage)->Unit(benchmark::kMillisecond);

void BM_ListFigures(benchmark::State& state) {
  const Data& d = data();
  for (auto _ : state) benchmark::DoNotOptimize(customerListFigures(d.customers, d.figures.todayCollections, kNow));
}
BENCHMARK(BM_ListFigures)->Unit(benchmark::kMillisecond);

void BM_PickerFilter(benchmark::State& state) {
  const Data& d = data();
  int i = 0;
  const QStringList queries{"a", "ay", "ayş", "z"};
  for (auto _ : state) {
    // The query is built inside the loop, so its folding is timed; each match adds one to n.
    const FoldedQuery q(queries[i++ % queries.size()]);
    int n = 0;
    for (const Customer& c : d.customers) n += q.matches(c.name);
    benchmark::DoNotOptimize(n);
  }
}
BENCHMARK(BM_PickerFilter)->Unit(benchmark::kMillisecond);

void BM_ExportAllSelected(benchmark::State& state) {
  const Data& d = data();
  QSet<QString> ids;
  // Every id is selected outside the loop, so the CSV covers all 10,000 customers.
  for (const Customer& c : d.customers) ids.insert(c.id);
  for (auto _ : state) benchmark::DoNotOptimize(customersCsv(selectedCustomers(d.customers, ids)));
}
BENCHMARK(BM_ExportAllSelected)->Unit(benchmark::kMillisecond);

// The narrow list opening: every active customer through the (empty) filter, handed to the card
// model of a shown 600 × 900 view, laid out and its first screenful of cards painted.
void BM_NarrowListOpen(benchmark::State& state) {
  const Data& d = data();
  for (auto _ : state) {
    // A new view each iteration: its construction and destruction are timed; model and delegate
    // are parented to it and go with it.
    QListView view;
    view.setUniformItemSizes(true);
    auto* model = new CustomerCardModel(&view);
    view.setModel(model);
    view.setItemDelegate(new CustomerCardDelegate(&view));
    view.resize(600, 900);
    view.show();
    model->setRows(applyCustomerFilters(d.customers, d.figures.customersBoughtThisMonth, d.figures.customerDueDates,
                                        d.figures.customerLastTransactionDates, QString(), CustomerFilterState::empty(),
                                        kNow),
                   false);
    // Forces the layout now instead of on a later event-loop turn, so the grab paints laid-out
    // cards.
    view.doItemsLayout();
    benchmark::DoNotOptimize(view.viewport()->grab());
  }
}
BENCHMARK(BM_NarrowListOpen)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return zentrova::bench::runWidgetBenchmarks(argc, argv); }
