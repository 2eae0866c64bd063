/*
 * Builds an XLSX workbook with libxlsxwriter, which writes the file into a private temporary
 * folder, and returns the finished file's bytes from save(). When an empty text or a fractional
 * number was written, save() also rewrites the worksheet parts through libzip. There it empties
 * the empty-text marks and prints each number in its shortest form. State holds the workbook, the
 * current sheet, four shared formats and the flags that save() reads. A sheet must be added before
 * any cell is written, and once save() has run, every later call that writes throws.
 */
#include "platform/xlsx/xlsx_writer.h"

#include <xlsxwriter.h>
#include <zip.h>

#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <memory>
#include <vector>

#include "platform/config/process_locale.h"

namespace zentrova::xlsx {

namespace {

// The message libxlsxwriter gives for the error code.
QString errorText(lxw_error e) { return QString::fromUtf8(lxw_strerror(e)); }

// Turns any error code other than LXW_NO_ERROR into an XlsxError that carries the library's
// reason.
void check(lxw_error e) {
  if (e != LXW_NO_ERROR) throw XlsxError(QStringLiteral("Excel yazılamadı (") + errorText(e) + QStringLiteral(")"));
}

// At most `limit` characters, never splitting a surrogate pair.
QString cutText(const QString& text, int limit) {
  if (text.size() <= limit) return text;
  int n = limit;
  // With limit 3, if the character at position 2 opens a surrogate pair, n drops to 2 and the pair
  // is left out whole.
  if (n > 0 && text.at(n - 1).isHighSurrogate()) --n;
  return text.left(n);
}

// libxlsxwriter writes no cell for an empty string, so an empty text is written as this
// stand-in (two Unicode noncharacters, never found in interchanged text) and emptied in the
// saved sheets.
const QString kEmptyTextMark = QStringLiteral("\uFDD0\uFDEF");
// The mark as it appears in saved sheet XML; tidySheets replaces each occurrence with "<t></t>".
const QByteArray kEmptyTextXml = QByteArrayLiteral("<t>\xEF\xB7\x90\xEF\xB7\xAF</t>");

// libxlsxwriter prints numbers with the C library's printf, which follows the locale: every
// call into it holds this thread's numbers in "C" (CNumbersOnThisThread), whatever the process's.

// libxlsxwriter prints a number with 16 significant digits ("%.16G"), which puts 88.76 in the
// file as 88.76000000000001. Every value of `xml` is written again in the shortest form that
// reads back as the same number; a shared text's index or a whole number stays as it is.
QByteArray shortestNumbers(const QByteArray& xml) {
  QByteArray out;
  out.reserve(xml.size());
  qsizetype from = 0;
  // Each pass copies everything from the previous "</v>" up to and including the next "<v>", then
  // the value.
  for (qsizetype open = xml.indexOf("<v>"); open >= 0; open = xml.indexOf("<v>", from)) {
    const qsizetype start = open + 3;
    const qsizetype end = xml.indexOf("</v>", start);
    // With no closing tag left, the rest is copied unchanged after the loop.
    if (end < 0) break;
    out.append(xml.constData() + from, start - from);
    double value = 0;
    const char* first = xml.constData() + start;
    const char* last = xml.constData() + end;
    // from_chars does not depend on the locale, so "88.76000000000001" reads as the same double in
    // any process; to_chars then prints it as "88.76".
    const auto read = std::from_chars(first, last, value);
    char buffer[64];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, value);
    // Only a value that parses in full, is finite and fits the buffer is replaced; anything else
    // keeps its original bytes.
    if (read.ec == std::errc() && read.ptr == last && std::isfinite(value) && written.ec == std::errc())
      out.append(buffer, written.ptr - buffer);
    else
      out.append(first, end - start);
    // The "</v>" is copied as the start of the next segment.
    from = end;
  }
  out.append(xml.constData() + from, xml.size() - from);
  return out;
}

// The workbook with every stand-in in its sheets replaced by an empty text and every number in
// its shortest form.
QByteArray tidySheets(const QByteArray& bytes) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source = zip_source_buffer_create(bytes.constData(), static_cast<zip_uint64_t>(bytes.size()), 0, &error);
  zip_error_fini(&error);
  if (!source) throw XlsxError(QStringLiteral("Excel yazılamadı"));
  // An extra reference keeps the source alive after zip_close, so the rewritten archive can be
  // read back from it below.
  zip_source_keep(source);
  // Releases that extra reference on every exit, normal or thrown.
  std::unique_ptr<zip_source_t, decltype(&zip_source_free)> keep(source, &zip_source_free);
  zip_error_init(&error);
  zip_t* zip = zip_open_from_source(source, 0, &error);
  zip_error_fini(&error);
  if (!zip) {
    zip_source_free(source);  // the reference the archive would have taken
    throw XlsxError(QStringLiteral("Excel yazılamadı"));
  }
  std::vector<QByteArray> parts;  // alive until the archive is closed
  const zip_int64_t entries = zip_get_num_entries(zip, 0);
  parts.reserve(static_cast<size_t>(std::max<zip_int64_t>(entries, 0)));
  for (zip_int64_t i = 0; i < entries; ++i) {
    const auto index = static_cast<zip_uint64_t>(i);
    const QByteArray name(zip_get_name(zip, index, 0));
    // Only worksheet parts can hold marks or values; every other entry is left untouched.
    if (!name.startsWith("xl/worksheets/") || !name.endsWith(".xml")) continue;
    zip_file_t* file = zip_fopen_index(zip, index, 0);
    if (!file) {
      zip_discard(zip);
      throw XlsxError(QStringLiteral("Excel yazılamadı"));
    }
    QByteArray xml;
    char buffer[64 * 1024];
    zip_int64_t n = 0;
    while ((n = zip_fread(file, buffer, sizeof buffer)) > 0) xml.append(buffer, static_cast<qsizetype>(n));
    zip_fclose(file);
    // A part that fails to read keeps its stored content.
    if (n < 0) continue;
    const QByteArray tidy =
        shortestNumbers(QByteArray(xml).replace(kEmptyTextXml, QByteArrayLiteral("<t></t>")));
    // An unchanged part is not replaced, so zip_close keeps it as it was.
    if (tidy == xml) continue;
    parts.push_back(tidy);
    // The source reads from parts.back(), which must stay alive until zip_close has written it.
    zip_source_t* part = zip_source_buffer(zip, parts.back().constData(), static_cast<zip_uint64_t>(parts.back().size()), 0);
    if (!part || zip_file_replace(zip, index, part, 0) != 0) {
      if (part) zip_source_free(part);
      zip_discard(zip);
      throw XlsxError(QStringLiteral("Excel yazılamadı"));
    }
  }
  // zip_close writes the whole archive, with the replaced parts, into the source; if that fails,
  // the archive is dropped without writing.
  if (zip_close(zip) != 0) {
    zip_discard(zip);
    throw XlsxError(QStringLiteral("Excel yazılamadı"));
  }
  // The source now holds the new archive; it is opened and read to the end.
  if (zip_source_open(source) != 0) throw XlsxError(QStringLiteral("Excel yazılamadı"));
  QByteArray out;
  char buffer[64 * 1024];
  zip_int64_t n = 0;
  while ((n = zip_source_read(source, buffer, sizeof buffer)) > 0) out.append(buffer, static_cast<qsizetype>(n));
  zip_source_close(source);
  if (n < 0) throw XlsxError(QStringLiteral("Excel yazılamadı"));
  return out;
}

}  // namespace

// Everything the writer keeps between calls. tmpdir is kept as bytes because the workbook options
// point into it for as long as the workbook lives.
struct XlsxWriter::State {
  QTemporaryDir dir;
  QByteArray path;
  QByteArray tmpdir;
  lxw_workbook* workbook = nullptr;
  lxw_worksheet* sheet = nullptr;
  lxw_format* decimal2 = nullptr;
  lxw_format* integer = nullptr;
  lxw_format* header = nullptr;
  lxw_format* text = nullptr;
  bool saved = false;
  // Set when an empty text is written as the mark, so save() knows to tidy.
  bool emptyTexts = false;
  bool fractions = false;  // a number with a fraction was written: its text wants the shortest form

  // CellFormat::general maps to no format, which is the library's default.
  lxw_format* format(CellFormat f) const {
    switch (f) {
      case CellFormat::general: return nullptr;
      case CellFormat::decimal2: return decimal2;
      case CellFormat::integer: return integer;
      case CellFormat::header: return header;
      case CellFormat::text: return text;
    }
    return nullptr;
  }

  // Guards every cell and column call: the workbook must be unsaved, a sheet must exist, and the
  // row and column must lie within the sheet's limits.
  void requireSheet(int row, int column) const {
    if (saved || !workbook) throw XlsxError(QStringLiteral("Excel zaten kaydedildi"));
    if (!sheet) throw XlsxError(QStringLiteral("Excel sayfası yok"));
    if (row < 0 || row > kMaxRowIndex)
      throw XlsxError(QStringLiteral("bir sayfa en çok 1.048.576 satır alır; veriler sığmıyor"));
    if (column < 0 || column >= LXW_COL_MAX) throw XlsxError(QStringLiteral("sütun sınırı aşıldı"));
  }
};

XlsxWriter::XlsxWriter() : d_(std::make_unique<State>()) {
  const CNumbersOnThisThread cNumbers;
  if (!d_->dir.isValid()) throw XlsxError(QStringLiteral("geçici klasör oluşturulamadı"));
  d_->path = QFile::encodeName(d_->dir.filePath(QStringLiteral("workbook.xlsx")));
  d_->tmpdir = QFile::encodeName(d_->dir.path());
  lxw_workbook_options options{};
  // constant_memory makes libxlsxwriter flush each row into the temporary folder rather than hold
  // the whole sheet.
  options.constant_memory = LXW_TRUE;
  options.tmpdir = d_->tmpdir.data();
  options.use_zip64 = LXW_FALSE;
  d_->workbook = workbook_new_opt(d_->path.constData(), &options);
  if (!d_->workbook) throw XlsxError(QStringLiteral("Excel dosyası oluşturulamadı"));
  d_->decimal2 = workbook_add_format(d_->workbook);
  // Built-in number formats: 2 is two decimals, 1 is a whole number, and 49 (below) is text.
  format_set_num_format_index(d_->decimal2, 2);
  d_->integer = workbook_add_format(d_->workbook);
  format_set_num_format_index(d_->integer, 1);
  d_->header = workbook_add_format(d_->workbook);
  // Header cells are bold white text on a solid fill.
  format_set_bold(d_->header);
  format_set_font_color(d_->header, 0xFFFFFF);
  format_set_pattern(d_->header, LXW_PATTERN_SOLID);
  format_set_bg_color(d_->header, 0x0F766E);
  d_->text = workbook_add_format(d_->workbook);
  format_set_num_format_index(d_->text, 49);
}

XlsxWriter::~XlsxWriter() {
  const CNumbersOnThisThread cNumbers;
  // An unsaved workbook is closed to free it; its file goes with the temporary folder.
  if (d_ && d_->workbook && !d_->saved) workbook_close(d_->workbook);
}

// The new sheet becomes the target of every later write; earlier sheets can no longer be written.
void XlsxWriter::addSheet(const QString& name) {
  const CNumbersOnThisThread cNumbers;
  if (d_->saved) throw XlsxError(QStringLiteral("Excel zaten kaydedildi"));
  const QByteArray utf8 = name.toUtf8();
  lxw_worksheet* sheet = workbook_add_worksheet(d_->workbook, utf8.constData());
  if (!sheet) throw XlsxError(QStringLiteral("sayfa eklenemedi: ") + name);
  d_->sheet = sheet;
}

void XlsxWriter::setColumnWidth(int column, double width) {
  const CNumbersOnThisThread cNumbers;
  // Row 0 is passed only so that the column is checked.
  d_->requireSheet(0, column);
  // A negative width is ignored without an error.
  if (width < 0) return;
  check(worksheet_set_column(d_->sheet, static_cast<lxw_col_t>(column), static_cast<lxw_col_t>(column), width, nullptr));
}

void XlsxWriter::setColumnFormat(int column, CellFormat format) {
  const CNumbersOnThisThread cNumbers;
  d_->requireSheet(0, column);
  // Keeps the default width and sets only the format.
  check(worksheet_set_column(d_->sheet, static_cast<lxw_col_t>(column), static_cast<lxw_col_t>(column),
                             LXW_DEF_COL_WIDTH, d_->format(format)));
}

void XlsxWriter::writeComment(int row, int column, const QString& text) {
  const CNumbersOnThisThread cNumbers;
  d_->requireSheet(row, column);
  // A comment is cut to the same length limit as cell text.
  const QByteArray utf8 = cutText(text, kMaxTextLength).toUtf8();
  check(worksheet_write_comment(d_->sheet, static_cast<lxw_row_t>(row), static_cast<lxw_col_t>(column), utf8.constData()));
}

void XlsxWriter::writeHeaderRow(const QStringList& titles) {
  // Titles go in row 0, one per column from column 0, in the header format.
  for (int c = 0; c < titles.size(); ++c) writeText(0, c, titles.at(c), CellFormat::header);
}

void XlsxWriter::writeText(int row, int column, const QString& text, CellFormat format) {
  const CNumbersOnThisThread cNumbers;
  d_->requireSheet(row, column);
  if (text.isEmpty()) d_->emptyTexts = true;
  // An empty text becomes the mark, because otherwise libxlsxwriter would write no cell at all.
  const QByteArray utf8 = (text.isEmpty() ? kEmptyTextMark : cutText(text, kMaxTextLength)).toUtf8();
  // worksheet_write_string never reads a formula into its text, whatever it starts with.
  check(worksheet_write_string(d_->sheet, static_cast<lxw_row_t>(row), static_cast<lxw_col_t>(column),
                               utf8.constData(), d_->format(format)));
}

void XlsxWriter::writeNumber(int row, int column, double value, CellFormat format) {
  const CNumbersOnThisThread cNumbers;
  // NaN and infinities cannot be stored as numbers, so the cell gets an empty text and loses its
  // format.
  if (!std::isfinite(value)) {
    writeText(row, column, QString());
    return;
  }
  d_->requireSheet(row, column);
  // For example, 88.76 differs from its truncation 88 and sets the flag; 5.0 does not.
  if (value != std::trunc(value)) d_->fractions = true;
  check(worksheet_write_number(d_->sheet, static_cast<lxw_row_t>(row), static_cast<lxw_col_t>(column), value,
                               d_->format(format)));
}

void XlsxWriter::writeInteger(int row, int column, std::int64_t value) {
  // Every integer is written with the whole-number format.
  writeNumber(row, column, static_cast<double>(value), CellFormat::integer);
}

QByteArray XlsxWriter::save() {
  const CNumbersOnThisThread cNumbers;
  if (d_->saved) throw XlsxError(QStringLiteral("Excel zaten kaydedildi"));
  // saved is set and the pointer cleared before the result is checked, so a failed close still
  // blocks further writes and the destructor does not close the workbook again.
  d_->saved = true;
  const lxw_error e = workbook_close(d_->workbook);
  d_->workbook = nullptr;
  check(e);
  QFile file(QFile::decodeName(d_->path));
  if (!file.open(QIODevice::ReadOnly)) throw XlsxError(QStringLiteral("Excel dosyası okunamadı"));
  const QByteArray bytes = file.readAll();
  // The file is tidied only when a mark or a fractional number was written; otherwise it is
  // returned exactly as libxlsxwriter wrote it.
  return d_->emptyTexts || d_->fractions ? tidySheets(bytes) : bytes;
}

}  // namespace zentrova::xlsx
