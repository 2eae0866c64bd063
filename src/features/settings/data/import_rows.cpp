#include "features/settings/data/import_rows.h"

#include <cmath>

#include "core/utils/number_input.h"
#include "core/utils/quantity_format.h"

namespace zentrova {

using xlsx::XlsxCell;

namespace {

std::optional<QString> nonEmpty(const QString& s) { return s.isEmpty() ? std::nullopt : std::optional<QString>(s); }

}  // namespace

QString importCellText(const XlsxCell* cell) {
  if (!cell || !cell->hasValue()) return {};
  switch (cell->type) {
    case XlsxCell::Type::text:
      return cell->text.trimmed();
    case XlsxCell::Type::number:
      if (cell->isInteger) return QString::number(static_cast<qint64>(cell->number));
      return formatForEditing(cell->number);
    case XlsxCell::Type::date:
      return cell->date.toString(Qt::ISODate).trimmed();
    default:
      return cell->text.trimmed();
  }
}

double importCellDouble(const XlsxCell* cell) {
  if (!cell || !cell->hasValue()) return 0;
  if (cell->type == XlsxCell::Type::number) return std::isfinite(cell->number) ? cell->number : 0;
  return parseDecimalInput(importCellText(cell)).value_or(0);
}

const xlsx::XlsxSheet* importSheet(const xlsx::XlsxWorkbook& book, ImportKind kind) {
  const QString name = kind == ImportKind::customer ? QStringLiteral("Müşteriler") : QStringLiteral("Ürünler");
  if (const xlsx::XlsxSheet* s = book.sheet(name)) return s;
  return book.sheets.empty() ? nullptr : &book.sheets.front();
}

ImportRows importRowsFromWorkbook(const xlsx::XlsxWorkbook& book, ImportKind kind) {
  ImportRows out;
  const xlsx::XlsxSheet* sheet = importSheet(book, kind);
  if (!sheet) return out;
  for (const xlsx::XlsxRow& row : sheet->rows) {
    if (row.index == 0 || row.cells.empty()) continue;
    const QString name = importCellText(row.cell(0));
    if (name.isEmpty()) continue;
    if (kind == ImportKind::customer) {
      out.customers.push_back({name, nonEmpty(importCellText(row.cell(1))), nonEmpty(importCellText(row.cell(2)))});
    } else {
      ProductImportRow p;
      p.name = name;
      p.price = importCellDouble(row.cell(1));
      p.stock = importCellDouble(row.cell(2));
      const QString unit = importCellText(row.cell(3));
      if (!unit.isEmpty()) p.unit = unit;
      p.category = nonEmpty(importCellText(row.cell(4)));
      p.barcode = nonEmpty(importCellText(row.cell(5)));
      out.products.push_back(std::move(p));
    }
  }
  return out;
}

ImportRows parseImportWorkbook(const QByteArray& bytes, ImportKind kind) {
  return importRowsFromWorkbook(xlsx::readXlsx(bytes), kind);
}

}  // namespace zentrova
