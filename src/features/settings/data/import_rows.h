#pragma once

#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

#include "features/customers/data/customer_repository.h"
#include "features/products/data/product_repository.h"
#include "platform/xlsx/xlsx_reader.h"

namespace zentrova {

enum class ImportKind { customer, product };

struct CustomerImportRow {
  int sheetRow = 0;  // 1-based, as the spreadsheet numbers it
  std::optional<QString> refusal;  // why the store would not take it (checkRows)
  std::optional<QString> skip;     // why the import would skip it as already there (markSkipped)
  QString name;
  std::optional<QString> phone;
  std::optional<QString> note;
  bool phoneUnchecked = false;  // the phone came as a number and may have lost digits
};

struct ProductImportRow {
  int sheetRow = 0;
  std::optional<QString> refusal;
  std::optional<QString> skip;
  QString name;
  double price = 0;  // to the kuruş, as the store keeps it
  double stock = 0;
  QString unit = QStringLiteral("adet");
  std::optional<QString> category;
  std::optional<QString> barcode;
  bool barcodeUnchecked = false;  // the barcode came as a number and may have lost digits
  bool priceUnread = false;       // the price cell held text that is no number: taken as 0
  std::optional<double> priceRead;  // the price as the cell gave it, where it had to be rounded to the kuruş
};

// The rows a filled-in template gives: the sheet named for the kind ("Müşteriler",
// "Ürünler"), else the first sheet; row 1 is the header and is skipped; columns by position;
// a row without a name is skipped.
struct ImportRows {
  std::vector<CustomerImportRow> customers;
  std::vector<ProductImportRow> products;

  int uncheckedPhones() const;
  int uncheckedBarcodes() const;
  int unreadPrices() const;
  // Gives each row of the kind the reason the store would refuse it for, by the same checks as
  // every write (at `now`), in the forms' words; none for a row it takes.
  void checkRows(ImportKind kind, const QDateTime& now);
  // Gives each row the store takes the reason the import would skip it for, as already there
  // by `matcher` (which knows the shop's records); none for a row it adds.
  void markSkipped(ProductImportMatcher matcher);
  void markSkipped(CustomerImportMatcher matcher);
  // The rows of the kind the import adds: neither refused nor skipped.
  int validCount(ImportKind kind) const;
  int rowCount(ImportKind kind) const;
};

// What a row is written as.
NewCustomer newCustomerFrom(const CustomerImportRow& row);
NewProduct newProductFrom(const ProductImportRow& row);

// A digit string (phone, barcode) as the import takes it. A spreadsheet turns such a string typed
// into a "General" cell into a number and drops its leading zeros; the form it was typed in is
// given back only where that is certain, else the number is kept as it is and flagged.
struct ImportedCode {
  QString text;
  bool unchecked = false;
};
// Ten digits starting with 5 are a mobile number without its leading 0.
ImportedCode importPhone(const xlsx::XlsxCell* cell);
// Thirteen digits are a whole EAN-13; a shorter number may have lost zeros.
ImportedCode importBarcode(const xlsx::XlsxCell* cell);

// Reads the workbook's bytes (throws xlsx::XlsxError with a Turkish reason) and its rows.
ImportRows parseImportWorkbook(const QByteArray& bytes, ImportKind kind);

// A cell's text: trimmed text without invisible format characters, whole numbers in digits, other numbers in the shortest form with
// ".0" kept for whole ones (12 → "12.0"), anything else as the reader gives it; empty for none.
QString importCellText(const xlsx::XlsxCell* cell);
// A cell's number: numbers as they are; text through parseImportedNumber ("12,50", "12.50",
// "1.234,56", "₺12,50"); 0 when it does not read ("NaN", "1e999", letters).
double importCellDouble(const xlsx::XlsxCell* cell);

}  // namespace zentrova
