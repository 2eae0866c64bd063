// Column widths of an unpaged table of 10,000 customers (the credit feed's debtor table), every
// cell formatted by the model as the table reads it: the sizing a search keystroke asks for once
// the rows change, and the whole measuring of the rows turn by turn after it.
#include <benchmark/benchmark.h>

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QTableView>
#include <random>

#include "bench_support.h"
#include "core/utils/formatters.h"
#include "core/widgets/table_columns.h"

using namespace zentrova;

namespace {

constexpr int kRows = 10'000;

class DebtorRows : public QAbstractTableModel {
 public:
  struct Row {
    QString name;
    QDateTime last;
    int count;
    double balance;
  };
  void setRows(std::vector<Row> rows) {
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
  }
  int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(rows_.size()); }
  int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 5; }
  QVariant headerData(int section, Qt::Orientation o, int role) const override {
    if (o != Qt::Horizontal || role != Qt::DisplayRole) return {};
    return QStringList{"Müşteri", "Son İşlem", "Toplam İşlem", "Toplam Borç", ""}.value(section);
  }
  QVariant data(const QModelIndex& index, int role) const override {
    if (role != Qt::DisplayRole) return {};
    const Row& r = rows_[size_t(index.row())];
    switch (index.column()) {
      case 0: return r.name;
      case 1: return Formatters::dateTime(r.last);
      case 2: return Formatters::count(r.count);
      case 3: return Formatters::currency(r.balance);
      default: return {};
    }
  }

 private:
  std::vector<Row> rows_;
};

std::vector<DebtorRows::Row> rows(int shift) {
  std::mt19937 rng(5 + shift);
  const QStringList names{"Ahmet Yılmaz", "Ayşe Kaya", "Mehmet Demir", "Zeynep Çelik", "Anadolu Yapı A.Ş."};
  std::vector<DebtorRows::Row> out;
  for (int i = 0; i < kRows; ++i)
    out.push_back({names[int(rng() % 5)] + QStringLiteral(" %1").arg(i), QDateTime(QDate(2026, 3, 1), QTime(9, 30)).addSecs(-i * 600),
                   int(rng() % 400), double(rng() % 5'000'000) / 100.0});
  // The widest balance lies far down the rows.
  out[size_t(kRows - 3)].balance = 12'345'678.9;
  return out;
}

void BM_DebtorTableKeystrokeSizing(benchmark::State& state) {
  QTableView table;
  DebtorRows model;
  table.setModel(&model);
  table.verticalHeader()->hide();
  table.resize(900, 600);
  table.show();
  using Fit = TableColumn::Fit;
  auto* columns = new TableColumns(&table, {{0, Fit::Fill, 180}, {1, Fit::Content, 0, 1}, {2, Fit::Content, 0, 2},
                                            {3, Fit::Content}, {4, Fit::Fixed, 132}});
  const std::vector<DebtorRows::Row> sets[] = {rows(0), rows(1)};
  int k = 0;
  for (auto _ : state) {
    state.PauseTiming();
    model.setRows(sets[k++ % 2]);
    state.ResumeTiming();
    columns->fit();
  }
}
BENCHMARK(BM_DebtorTableKeystrokeSizing)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The same and every later turn until all 10,000 rows are measured (five turns of 2,000 rows).
void BM_DebtorTableMeasuredWhole(benchmark::State& state) {
  QTableView table;
  DebtorRows model;
  table.setModel(&model);
  table.verticalHeader()->hide();
  table.resize(900, 600);
  table.show();
  using Fit = TableColumn::Fit;
  auto* columns = new TableColumns(&table, {{0, Fit::Fill, 180}, {1, Fit::Content, 0, 1}, {2, Fit::Content, 0, 2},
                                            {3, Fit::Content}, {4, Fit::Fixed, 132}});
  const std::vector<DebtorRows::Row> sets[] = {rows(0), rows(1)};
  int k = 0;
  for (auto _ : state) {
    state.PauseTiming();
    model.setRows(sets[k++ % 2]);
    state.ResumeTiming();
    columns->fit();
    while (!columns->measuredAll()) QCoreApplication::processEvents();
  }
  state.counters["balance_px"] = table.columnWidth(3);
}
BENCHMARK(BM_DebtorTableMeasuredWhole)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) { return bench::runWidgetBenchmarks(argc, argv); }
