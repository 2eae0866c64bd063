/*
 * Reads an import spreadsheet into customer or product rows and then judges them.
 * parseImportWorkbook streams only the sheet for the kind, and addImportRow reads each row by
 * column position into ImportRows, mending digit cells through importPhone and importBarcode and
 * rounding prices to the kuruş. checkRows then sets each row's refusal. markSkipped sets skip only
 * on rows without a refusal, so it must run after checkRows. validCount counts the rows that have
 * neither. The unchecked and unread counters count the rows that the reading flagged.
 */
#include "features/settings/data/import_rows.h"

#include <algorithm>
#include <cmath>

#include "core/data/record_limits.h"
#include "core/text/number_input.h"
#include "core/text/plain_text.h"
#include "core/text/quantity_format.h"

namespace zentrova {

using xlsx::XlsxCell;

namespace {

std::optional<QString> nonEmpty(const QString& s) { return s.isEmpty() ? std::nullopt : std::optional<QString>(s); }

// The digits of a whole number a cell holds; none for text, fractions and anything past 15 digits.
std::optional<QString> wholeNumberDigits(const XlsxCell* cell) {
  // Text, missing and non-finite cells give none, so callers fall back to the cell's text.
  if (!cell || cell->type != XlsxCell::Type::number || !std::isfinite(cell->number)) return std::nullopt;
  // Below 1e15 every whole double is exact and fits in qint64, so the cast loses nothing. For
  // example, 5321234567.0 gives "5321234567", while 12.5 and -3 give none.
  if (cell->number < 0 || cell->number >= 1e15 || std::floor(cell->number) != cell->number) return std::nullopt;
  return QString::number(static_cast<qint64>(cell->number));
}

bool isNumberCell(const XlsxCell* cell) { return cell && cell->type == XlsxCell::Type::number; }

}  // namespace

QString importCellText(const XlsxCell* cell) {
  if (!cell || !cell->hasValue()) return {};
  switch (cell->type) {
    case XlsxCell::Type::text:
      return withoutInvisibleFormat(cell->text).trimmed();
    case XlsxCell::Type::number:
      // A whole number that the reader marks as an integer is written as plain digits, without the
      // ".0" that formatForEditing would add.
      if (cell->isInteger) return QString::number(static_cast<qint64>(cell->number));
      return formatForEditing(cell->number);
    case XlsxCell::Type::date:
      return cell->date.toString(Qt::ISODate).trimmed();
    default:
      return withoutInvisibleFormat(cell->text).trimmed();
  }
}

double importCellDouble(const XlsxCell* cell) {
  if (!cell || !cell->hasValue()) return 0;
  // A numeric cell holding infinity or NaN counts as 0, not as a price or stock.
  if (cell->type == XlsxCell::Type::number) return std::isfinite(cell->number) ? cell->number : 0;
  // Text and dates go through the same text that importCellText gives, so invisible format
  // characters are gone before parsing.
  return parseImportedNumber(importCellText(cell)).value_or(0);
}

int ImportRows::uncheckedPhones() const {
  return static_cast<int>(std::count_if(customers.begin(), customers.end(), [](const auto& r) { return r.phoneUnchecked; }));
}

int ImportRows::uncheckedBarcodes() const {
  return static_cast<int>(std::count_if(products.begin(), products.end(), [](const auto& r) { return r.barcodeUnchecked; }));
}

int ImportRows::unreadPrices() const {
  return static_cast<int>(std::count_if(products.begin(), products.end(), [](const auto& r) { return r.priceUnread; }));
}

void ImportRows::checkRows(ImportKind kind, const QDateTime& now) {
  // Only the vector for the kind is touched. Each row is judged in the NewCustomer or NewProduct
  // form it would be written in.
  if (kind == ImportKind::customer)
    for (CustomerImportRow& r : customers) r.refusal = customerRefusal(newCustomerFrom(r), now);
  else
    for (ProductImportRow& r : products) r.refusal = productRefusal(newProductFrom(r));
}

void ImportRows::markSkipped(ProductImportMatcher matcher) {
  // A refused row gets no skip reason, so no row ever carries both and the counts stay apart.
  for (ProductImportRow& r : products) r.skip = r.refusal ? std::nullopt : matcher.skipReason(newProductFrom(r));
}

void ImportRows::markSkipped(CustomerImportMatcher matcher) {
  for (CustomerImportRow& r : customers) r.skip = r.refusal ? std::nullopt : matcher.skipReason(newCustomerFrom(r));
}

int ImportRows::validCount(ImportKind kind) const {
  // Only rows that were neither refused nor skipped count, so before checkRows and markSkipped
  // every row counts.
  const auto valid = [](const auto& r) { return !r.refusal && !r.skip; };
  return static_cast<int>(kind == ImportKind::customer ? std::count_if(customers.begin(), customers.end(), valid)
                                                       : std::count_if(products.begin(), products.end(), valid));
}

int ImportRows::rowCount(ImportKind kind) const {
  return static_cast<int>(kind == ImportKind::customer ? customers.size() : products.size());
}

NewCustomer newCustomerFrom(const CustomerImportRow& r) {
  NewCustomer c;
  c.name = r.name;
  c.phone = r.phone;
  c.note = r.note;
  return c;
}

NewProduct newProductFrom(const ProductImportRow& r) {
  NewProduct p;
  p.name = r.name;
  p.price = r.price;
  p.stock = r.stock;
  p.unit = r.unit;
  p.category = r.category;
  p.barcode = r.barcode;
  return p;
}

ImportedCode importPhone(const XlsxCell* cell) {
  // Text cells are taken as typed and never flagged; only a numeric cell can have lost leading
  // zeros.
  if (!isNumberCell(cell)) return {importCellText(cell), false};
  if (const std::optional<QString> digits = wholeNumberDigits(cell)) {
    // For example, the number 5321234567 has ten digits and starts with 5, so it becomes
    // "05321234567" unflagged. 212345678 stays as it is and is flagged.
    if (digits->size() == 10 && digits->startsWith(u'5')) return {QStringLiteral("0") + *digits, false};
    return {*digits, true};
  }
  // A fraction or a number of 15 or more digits keeps the cell's text but is still flagged.
  return {importCellText(cell), true};
}

ImportedCode importBarcode(const XlsxCell* cell) {
  if (!isNumberCell(cell)) return {importCellText(cell), false};
  // Thirteen digits pass unflagged. For example, a 12-digit number may be an EAN-13 that lost its
  // leading 0, so it is flagged.
  if (const std::optional<QString> digits = wholeNumberDigits(cell)) return {*digits, digits->size() != 13};
  return {importCellText(cell), true};
}

namespace {
QString sheetName(ImportKind kind) {
  return kind == ImportKind::customer ? QStringLiteral("Müşteriler") : QStringLiteral("Ürünler");
}

// One row of the sheet into `out`: row 1 is the header, a row without a name is skipped.
void addImportRow(ImportRows& out, const xlsx::XlsxRow& row, ImportKind kind) {
  // row.index is 0-based, so index 0 is the header row. sheetRow stores index + 1 to match the
  // numbering the spreadsheet shows.
  if (row.index == 0 || row.cells.empty()) return;
  const QString name = importCellText(row.cell(0));
  if (name.isEmpty()) return;
  if (kind == ImportKind::customer) {
    const ImportedCode phone = importPhone(row.cell(1));
    // The fields go in declaration order: sheetRow, refusal, skip, name, phone, note,
    // phoneUnchecked. An empty phone is never flagged.
    out.customers.push_back({row.index + 1, std::nullopt, std::nullopt, name, nonEmpty(phone.text),
                             nonEmpty(importCellText(row.cell(2))), phone.unchecked && !phone.text.isEmpty()});
  } else {
    ProductImportRow p;
    p.sheetRow = row.index + 1;
    p.name = name;
    // To the kuruş as the store keeps it, so the preview shows what is written.
    const double read = importCellDouble(row.cell(1));
    // For example, a cell holding 12.345 gives 1234.5 hundredths, which is 0.5 off a whole kuruş,
    // so priceRead keeps 12.345. A cell holding 12.299999999999999 is only about 1e-13 off 1230,
    // so nothing is recorded.
    p.price = limits::roundToKurus(read);
    // Float noise of a formula's cached value (12.299999999999999) is not a rounding to tell of.
    if (std::isfinite(read) && std::fabs(read * 100.0 - std::round(read * 100.0)) > 1e-6) p.priceRead = read;
    // Only a text cell that fails to parse is flagged. Numbers and empty cells never are, although
    // both may end up as 0.
    const QString priceText = isNumberCell(row.cell(1)) ? QString() : importCellText(row.cell(1));
    p.priceUnread = !priceText.isEmpty() && !parseImportedNumber(priceText);
    p.stock = importCellDouble(row.cell(2));
    const QString unit = importCellText(row.cell(3));
    // An empty unit cell keeps the row's default unit.
    if (!unit.isEmpty()) p.unit = unit;
    p.category = nonEmpty(importCellText(row.cell(4)));
    const ImportedCode barcode = importBarcode(row.cell(5));
    p.barcode = nonEmpty(barcode.text);
    p.barcodeUnchecked = barcode.unchecked && !barcode.text.isEmpty();
    out.products.push_back(std::move(p));
  }
}

}  // namespace

ImportRows parseImportWorkbook(const QByteArray& bytes, ImportKind kind) {
  // Only the sheet the kind reads is inflated and parsed, row by row: a row is kept only as
  // the few values the import takes from it.
  ImportRows out;
  // Each row is handed to addImportRow as it is read, so no whole sheet is held in memory.
  xlsx::readXlsxRows(bytes, sheetName(kind), [&](xlsx::XlsxRow&& row) { addImportRow(out, row, kind); });
  return out;
}

}  // namespace zentrova
