#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <stdexcept>

namespace zentrova::xlsx {

// The media type a workbook is saved and shared under.
inline const QString kMimeType = QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet");

// A workbook that cannot be written or read; the message is Turkish and ready to show.
class XlsxError : public std::runtime_error {
 public:
  explicit XlsxError(const QString& message) : std::runtime_error(message.toStdString()), message_(message) {}
  const QString& message() const { return message_; }

 private:
  QString message_;
};

// The cell formats our workbooks use.
enum class CellFormat {
  general,   // text, "General"
  decimal2,  // built-in "0.00"
  integer,   // built-in "0"
  header,    // bold white text on teal
  text,      // built-in "@": what is typed into the cell stays text (leading zeros kept)
};

// Writes an XLSX workbook row by row in constant memory. Only the sheets added exist, in the
// order added; texts are always text cells (never formulas), cut to the 32,767 characters a
// cell holds; an empty text is an empty text cell, not a missing one. Rows of a sheet are written top to bottom; a row past the last one a sheet can
// hold fails with XlsxError rather than saving a cut workbook.
class XlsxWriter {
 public:
  // The largest row index (0-based) a sheet holds: 1,048,576 rows in all.
  static constexpr int kMaxRowIndex = 1'048'575;
  static constexpr int kMaxTextLength = 32'767;

  XlsxWriter();
  ~XlsxWriter();
  XlsxWriter(const XlsxWriter&) = delete;
  XlsxWriter& operator=(const XlsxWriter&) = delete;

  // Starts a new sheet; later writes go to it.
  void addSheet(const QString& name);
  // The width of a column of the current sheet, in characters; a negative width is skipped.
  void setColumnWidth(int column, double width);
  // The format cells of a column take when typed into later (the width stays the default).
  void setColumnFormat(int column, CellFormat format);
  // A note shown on hovering the cell.
  void writeComment(int row, int column, const QString& text);
  // Row 0 of the current sheet: one header-styled text cell per title.
  void writeHeaderRow(const QStringList& titles);

  void writeText(int row, int column, const QString& text, CellFormat format = CellFormat::general);
  // A value that is not finite is written as an empty text cell.
  void writeNumber(int row, int column, double value, CellFormat format = CellFormat::decimal2);
  void writeInteger(int row, int column, std::int64_t value);

  // Closes the workbook and returns its bytes. The writer cannot be used afterwards.
  QByteArray save();

 private:
  struct State;
  std::unique_ptr<State> d_;
};

}  // namespace zentrova::xlsx
