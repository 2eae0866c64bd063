// Column widths of an unpaged table of 10,000 customers (the credit feed's debtor table), every
// cell formatted by the model as the table reads it: the sizing a search keystroke asks for once
// the rows change, and the whole measuring of the rows turn by turn after it.
#include <benchmark/benchmark.h>

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QTableView>
#include <random>

#include "bench_support.h"
#include "core/lists/table_columns.h"
#include "core/text/formatters.h"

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

// The debtor table, shown, with its columns' rules and two sets of rows to switch between.
struct DebtorTable {
  QTableView table;
  DebtorRows model;
  TableColumns* columns = nullptr;
  const std::vector<DebtorRows::Row> sets[2] = {rows(0), rows(1)};
  int next = 0;

  DebtorTable() {
    table.setModel(&model);
    table.verticalHeader()->hide();
    table.resize(900, 600);
    table.show();
    using Fit = TableColumn::Fit;
    columns = new TableColumns(&table, {{0, Fit::Name, 180}, {1, Fit::Content}, {2, Fit::Content},
                                        {3, Fit::Content}, {4, Fit::Fixed, 132}});
  }
  void switchRows() { model.setRows(sets[next++ % 2]); }
};

// The sizing a keystroke asks for once the rows change (whole:0), and the same with every later
// turn until all 10,000 rows are measured, 1,000 a turn (whole:1).
void BM_DebtorTableSizing(benchmark::State& state) {
  DebtorTable t;
  const bool whole = state.range(0) != 0;
  for (auto _ : state) {
    state.PauseTiming();
    t.switchRows();
    state.ResumeTiming();
    t.columns->fit();
    while (whole && !t.columns->measuredAll()) QCoreApplication::processEvents();
  }
  state.counters["balance_px"] = t.table.columnWidth(3);
}
BENCHMARK(BM_DebtorTableSizing)->ArgName("whole")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) { return bench::runWidgetBenchmarks(argc, argv); }
