#pragma once

#include <QByteArray>
#include <QColor>
#include <QDateTime>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "platform/xlsx/xlsx_writer.h"

namespace zentrova::xlsx {

// One cell as a workbook stores it. A formula gives its cached value.
struct XlsxCell {
  enum class Type { empty, text, number, boolean, error, date };
  Type type = Type::empty;
  QString text;        // text, error code, or the stored form of a number or boolean
  double number = 0;   // numbers, booleans (0/1) and dates as serial days
  bool isInteger = false;  // a number written without a fraction or exponent
  QDateTime date;      // dates (UTC wall time of the serial value or ISO text)
  int style = 0;       // index into XlsxWorkbook::styles

  bool hasValue() const { return type != Type::empty; }
};

struct XlsxRow {
  int index = 0;  // 0-based row number
  std::vector<std::pair<int, XlsxCell>> cells;  // by column (0-based), ascending

  // The cell at `column`; none when the row has none there.
  const XlsxCell* cell(int column) const;
};

struct XlsxSheet {
  QString name;
  std::vector<XlsxRow> rows;  // ascending by index, only rows that hold cells
};

struct XlsxStyle {
  int numFmtId = 0;
  QString formatCode;  // custom formats only
  bool bold = false;
  QColor fontColor;
  QColor fillColor;
  bool isDate = false;
};

struct XlsxWorkbook {
  std::vector<XlsxSheet> sheets;
  std::vector<XlsxStyle> styles;
  bool date1904 = false;

  const XlsxSheet* sheet(const QString& name) const;
  const XlsxStyle* style(int index) const;
};

// What a workbook from outside may cost.
struct XlsxReadLimits {
  qint64 maxFileBytes = 20LL * 1024 * 1024;
  int maxEntries = 1000;
  qint64 maxPartBytes = 64LL * 1024 * 1024;  // inflated size of one part
  qint64 maxRatio = 100;                      // inflated ÷ compressed
  qint64 maxTotalBytes = 160LL * 1024 * 1024;  // inflated size of every part read
  int maxRows = 50'000;                       // per sheet read
  qint64 maxCells = 2'000'000;                // in the sheets read
  int maxCellChars = 32'767;                  // one cell's text, as spreadsheets hold it
  qint64 maxTextChars = 40'000'000;           // all text read: shared strings and cells
  qint64 maxSharedStrings = 2'000'000;        // entries of the shared-text table
  qint64 maxSharedStringBytes = 32LL * 1024 * 1024;  // their text, kept in UTF-8
};

// Reads an XLSX workbook: every sheet, or with `onlySheet` the sheet of that name (the first
// sheet when none has it) and no other, so the others cost nothing and their sizes do not
// matter. Any damage or excess fails with XlsxError carrying a Turkish reason (naming the sheet
// where one is too large); nothing is evaluated, no DTD or entity is accepted.
XlsxWorkbook readXlsx(const QByteArray& bytes, const XlsxReadLimits& limits = {},
                      const std::optional<QString>& onlySheet = std::nullopt);

// Reads one sheet (the one named `sheet`, else the first) row by row: each row that holds cells
// goes to `onRow` as soon as it is read and is not kept, so a reading holds the compressed
// bytes, one chunk of a part, the shared texts (compact and bounded) and one row. Fails as
// readXlsx does, as soon as a limit is crossed.
void readXlsxRows(const QByteArray& bytes, const QString& sheet, const std::function<void(XlsxRow&&)>& onRow,
                  const XlsxReadLimits& limits = {});

// "B12" → {11, 1}; none for anything else or beyond the sheet's limits (16,384 columns,
// 1,048,576 rows).
std::optional<std::pair<int, int>> parseCellReference(QStringView reference);

}  // namespace zentrova::xlsx
