#include "platform/xlsx/xlsx_writer.h"

#include <xlsxwriter.h>

#include <QFile>
#include <QTemporaryDir>
#include <cmath>

namespace zentrova::xlsx {

namespace {

QString errorText(lxw_error e) { return QString::fromUtf8(lxw_strerror(e)); }

void check(lxw_error e) {
  if (e != LXW_NO_ERROR) throw XlsxError(QStringLiteral("Excel yazılamadı (") + errorText(e) + QStringLiteral(")"));
}

// At most `limit` characters, never splitting a surrogate pair.
QString cutText(const QString& text, int limit) {
  if (text.size() <= limit) return text;
  int n = limit;
  if (n > 0 && text.at(n - 1).isHighSurrogate()) --n;
  return text.left(n);
}

}  // namespace

struct XlsxWriter::State {
  QTemporaryDir dir;
  QByteArray path;
  QByteArray tmpdir;
  lxw_workbook* workbook = nullptr;
  lxw_worksheet* sheet = nullptr;
  lxw_format* decimal2 = nullptr;
  lxw_format* integer = nullptr;
  lxw_format* header = nullptr;
  bool saved = false;

  lxw_format* format(CellFormat f) const {
    switch (f) {
      case CellFormat::general: return nullptr;
      case CellFormat::decimal2: return decimal2;
      case CellFormat::integer: return integer;
      case CellFormat::header: return header;
    }
    return nullptr;
  }

  void requireSheet(int row, int column) const {
    if (saved || !workbook) throw XlsxError(QStringLiteral("Excel zaten kaydedildi"));
    if (!sheet) throw XlsxError(QStringLiteral("Excel sayfası yok"));
    if (row < 0 || row > kMaxRowIndex)
      throw XlsxError(QStringLiteral("bir sayfa en çok 1.048.576 satır alır; veriler sığmıyor"));
    if (column < 0 || column >= LXW_COL_MAX) throw XlsxError(QStringLiteral("sütun sınırı aşıldı"));
  }
};

XlsxWriter::XlsxWriter() : d_(std::make_unique<State>()) {
  if (!d_->dir.isValid()) throw XlsxError(QStringLiteral("geçici klasör oluşturulamadı"));
  d_->path = QFile::encodeName(d_->dir.filePath(QStringLiteral("workbook.xlsx")));
  d_->tmpdir = QFile::encodeName(d_->dir.path());
  lxw_workbook_options options{};
  options.constant_memory = LXW_TRUE;
  options.tmpdir = d_->tmpdir.data();
  options.use_zip64 = LXW_FALSE;
  d_->workbook = workbook_new_opt(d_->path.constData(), &options);
  if (!d_->workbook) throw XlsxError(QStringLiteral("Excel dosyası oluşturulamadı"));
  d_->decimal2 = workbook_add_format(d_->workbook);
  format_set_num_format_index(d_->decimal2, 2);
  d_->integer = workbook_add_format(d_->workbook);
  format_set_num_format_index(d_->integer, 1);
  d_->header = workbook_add_format(d_->workbook);
  format_set_bold(d_->header);
  format_set_font_color(d_->header, 0xFFFFFF);
  format_set_pattern(d_->header, LXW_PATTERN_SOLID);
  format_set_bg_color(d_->header, 0x0F766E);
}

XlsxWriter::~XlsxWriter() {
  // An unsaved workbook is closed to free it; its file goes with the temporary folder.
  if (d_ && d_->workbook && !d_->saved) workbook_close(d_->workbook);
}

void XlsxWriter::addSheet(const QString& name) {
  if (d_->saved) throw XlsxError(QStringLiteral("Excel zaten kaydedildi"));
  const QByteArray utf8 = name.toUtf8();
  lxw_worksheet* sheet = workbook_add_worksheet(d_->workbook, utf8.constData());
  if (!sheet) throw XlsxError(QStringLiteral("sayfa eklenemedi: ") + name);
  d_->sheet = sheet;
}

void XlsxWriter::setColumnWidth(int column, double width) {
  d_->requireSheet(0, column);
  if (width < 0) return;
  check(worksheet_set_column(d_->sheet, static_cast<lxw_col_t>(column), static_cast<lxw_col_t>(column), width, nullptr));
}

void XlsxWriter::writeHeaderRow(const QStringList& titles) {
  for (int c = 0; c < titles.size(); ++c) writeText(0, c, titles.at(c), CellFormat::header);
}

void XlsxWriter::writeText(int row, int column, const QString& text, CellFormat format) {
  d_->requireSheet(row, column);
  const QByteArray utf8 = cutText(text, kMaxTextLength).toUtf8();
  // worksheet_write_string never reads a formula into its text, whatever it starts with.
  check(worksheet_write_string(d_->sheet, static_cast<lxw_row_t>(row), static_cast<lxw_col_t>(column),
                               utf8.constData(), d_->format(format)));
}

void XlsxWriter::writeNumber(int row, int column, double value, CellFormat format) {
  if (!std::isfinite(value)) {
    writeText(row, column, QString());
    return;
  }
  d_->requireSheet(row, column);
  check(worksheet_write_number(d_->sheet, static_cast<lxw_row_t>(row), static_cast<lxw_col_t>(column), value,
                               d_->format(format)));
}

void XlsxWriter::writeInteger(int row, int column, std::int64_t value) {
  writeNumber(row, column, static_cast<double>(value), CellFormat::integer);
}

QByteArray XlsxWriter::save() {
  if (d_->saved) throw XlsxError(QStringLiteral("Excel zaten kaydedildi"));
  d_->saved = true;
  const lxw_error e = workbook_close(d_->workbook);
  d_->workbook = nullptr;
  check(e);
  QFile file(QFile::decodeName(d_->path));
  if (!file.open(QIODevice::ReadOnly)) throw XlsxError(QStringLiteral("Excel dosyası okunamadı"));
  return file.readAll();
}

}  // namespace zentrova::xlsx
