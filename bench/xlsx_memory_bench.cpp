// What reading a workbook for an import costs in memory, on the shapes a hostile or careless
// file takes within the reader's limits: the process's peak resident memory over where it
// stood before the read, and what is still held once the rows are let go.
//
// Budget: the window (about 134 MB resident with a business open) plus the reading stays at
// or under 300 MB, so the reading's own peak must stay under about 160 MB; after the import
// screen closes the process is back within 20 MB of where it was.
#include <benchmark/benchmark.h>
#include <zip.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <fstream>
#include <memory>
#include <string>

#include "features/settings/data/import_rows.h"
#include "platform/memory/freed_memory.h"
#include "platform/xlsx/xlsx_writer.h"
#include "platform/config/process_locale.h"

using namespace zentrova;

namespace {

// A /proc/self/status figure in MB ("VmRSS", "VmHWM").
double statusMb(const char* key) {
  std::ifstream status("/proc/self/status");
  std::string line;
  const std::string prefix = std::string(key) + ":";
  while (std::getline(status, line))
    if (line.rfind(prefix, 0) == 0) return std::stod(line.substr(prefix.size())) / 1024.0;
  return 0;
}

// Starts the peak (VmHWM) over from the present resident size.
void resetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

QByteArray zipParts(const std::vector<std::pair<const char*, QByteArray>>& parts) {
  QTemporaryDir dir;
  const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("w.xlsx")));
  int error = 0;
  zip_t* zip = zip_open(path.constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (!zip) return {};
  for (const auto& [name, data] : parts)
    zip_file_add(zip, name, zip_source_buffer(zip, data.constData(), static_cast<zip_uint64_t>(data.size()), 0),
                 ZIP_FL_OVERWRITE);
  if (zip_close(zip) != 0) {
    zip_discard(zip);
    return {};
  }
  QFile f(QFile::decodeName(path));
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A one-sheet workbook ("Müşteriler") of `rows` (the inside of <sheetData>) and shared texts.
QByteArray workbook(const QByteArray& rows, const QByteArray& shared) {
  QByteArray rels =
      "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
      "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
      "Target=\"worksheets/sheet1.xml\"/>";
  if (!shared.isEmpty())
    rels += "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
            "sharedStrings\" Target=\"sharedStrings.xml\"/>";
  rels += "</Relationships>";
  std::vector<std::pair<const char*, QByteArray>> parts{
      {"_rels/.rels",
       "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship Id=\"rId1\" "
       "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
       "Target=\"xl/workbook.xml\"/></Relationships>"},
      {"xl/workbook.xml",
       "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
       "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets><sheet "
       "name=\"Müşteriler\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
      {"xl/_rels/workbook.xml.rels", rels},
      {"xl/worksheets/sheet1.xml",
       "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>" + rows +
           "</sheetData></worksheet>"},
  };
  if (!shared.isEmpty())
    parts.push_back({"xl/sharedStrings.xml",
                     "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">" + shared + "</sst>"});
  return zipParts(parts);
}

// Rows of `columns` cells each; `cell(row, column)` gives a cell's inside (<v>…</v>) and type.
template <typename Cell>
QByteArray sheetRows(int rows, int columns, Cell cell) {
  QByteArray out;
  for (int r = 1; r <= rows; ++r) {
    out += "<row r=\"" + QByteArray::number(r) + "\">";
    for (int c = 0; c < columns; ++c) out += cell(r, c);
    out += "</row>";
  }
  return out;
}

// 60 MB of tiny shared texts (base-36 counters, so the part compresses within the ratio).
QByteArray tinySharedStrings() {
  QByteArray shared;
  for (qint64 i = 0; shared.size() < 60LL * 1024 * 1024; ++i) shared += "<si><t>" + QByteArray::number(i * 7919, 36) + "</t></si>";
  return workbook(sheetRows(1000, 3, [](int r, int c) { return "<c t=\"s\"><v>" + QByteArray::number(r * 3 + c) + "</v></c>"; }),
                  shared);
}

// About two million number cells: 49,999 rows of 40.
QByteArray numberCells() {
  return workbook(sheetRows(49'999, 40, [](int r, int c) { return "<c><v>" + QByteArray::number(r * 41 + c) + "</v></c>"; }),
                  {});
}

// 1.9 million distinct shared texts, every one used by a cell: 47,500 rows of 40.
QByteArray manySharedStrings() {
  QByteArray shared;
  for (int i = 0; i < 1'900'000; ++i) shared += "<si><t>Müşteri " + QByteArray::number(i) + "</t></si>";
  return workbook(
      sheetRows(47'500, 40, [](int r, int c) { return "<c t=\"s\"><v>" + QByteArray::number((r - 1) * 40 + c) + "</v></c>"; }),
      shared);
}

// A million rows of one cell each.
QByteArray millionRows() {
  return workbook(sheetRows(1'000'000, 1, [](int r, int) { return "<c><v>" + QByteArray::number(r) + "</v></c>"; }), {});
}

// Reads the workbook the way the import screen does (from its file, on a worker), then lets
// go of the rows as the screen does when it closes.
void readLikeTheImport(benchmark::State& state, QByteArray (*make)()) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("w.xlsx"));
  {
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(make());
  }
  state.counters["file_MB"] = static_cast<double>(QFile(path).size()) / (1024.0 * 1024.0);
  returnFreedMemory();
  for (auto _ : state) {
    const double before = statusMb("VmRSS");
    resetPeak();
    bool accepted = false;
    std::size_t rows = 0;
    {
      std::shared_ptr<const ImportRows> kept;
      try {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        const QByteArray bytes = file.readAll();
        kept = std::make_shared<const ImportRows>(parseImportWorkbook(bytes, ImportKind::customer));
        accepted = true;
        rows = kept->customers.size();
      } catch (const xlsx::XlsxError&) {
      }
      returnFreedMemory();
      state.counters["held_with_rows_MB"] = statusMb("VmRSS") - before;
    }
    returnFreedMemory();
    state.counters["peak_over_start_MB"] = statusMb("VmHWM") - before;
    state.counters["after_close_MB"] = statusMb("VmRSS") - before;
    state.counters["accepted"] = accepted ? 1 : 0;
    state.counters["rows"] = static_cast<double>(rows);
  }
}

void BM_TinySharedStrings60MB(benchmark::State& state) { readLikeTheImport(state, tinySharedStrings); }
void BM_TwoMillionNumberCells(benchmark::State& state) { readLikeTheImport(state, numberCells); }
void BM_ManySharedStrings1_9M(benchmark::State& state) { readLikeTheImport(state, manySharedStrings); }
void BM_MillionRows(benchmark::State& state) { readLikeTheImport(state, millionRows); }

BENCHMARK(BM_TinySharedStrings60MB)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_TwoMillionNumberCells)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ManySharedStrings1_9M)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_MillionRows)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  zentrova::pinProcessLocale();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
