/*
 * Writes the spreadsheet exports and the import templates as xlsx bytes, through one XlsxWriter
 * per call. Each builder adds its sheets in a fixed order, with titles at row 0 and records from
 * row 1. All sheets of a workbook share one Progress counter, so the reported fraction covers the
 * whole workbook, and save runs before the final 1.0. Amounts pass through writeAmount, quantities
 * stay unrounded, and the ledger and sales sheets read their records through the newest-first
 * pointer views the PDF builders also use. The templates are header-only sheets whose text columns
 * are preformatted.
 */
#include "features/settings/data/backup_workbooks.h"

#include <QHash>
#include <algorithm>

#include "core/data/record_limits.h"
#include "core/text/formatters.h"
#include "core/text/quantity_format.h"
#include "platform/xlsx/xlsx_writer.h"

namespace zentrova {

using xlsx::CellFormat;
using xlsx::XlsxWriter;

namespace {

// Title positions match the column indexes the writers below use, so adding a column means
// changing both.
const QStringList kCustomerTitles{QStringLiteral("Ad"), QStringLiteral("Telefon"), QStringLiteral("Not"),
                                  QStringLiteral("Bakiye"), QStringLiteral("Oluşturulma Tarihi")};
const QStringList kTransactionTitles{QStringLiteral("Tarih"),  QStringLiteral("Müşteri"),     QStringLiteral("Tür"),
                                     QStringLiteral("Tutar"),  QStringLiteral("Vade Tarihi"), QStringLiteral("Not"),
                                     QStringLiteral("Ürünler")};
const QStringList kDetailedTitles{QStringLiteral("Müşteri"), QStringLiteral("Tarih"),       QStringLiteral("Tür"),
                                  QStringLiteral("Ürün"),    QStringLiteral("Adet"),        QStringLiteral("Birim Fiyat"),
                                  QStringLiteral("Tutar"),   QStringLiteral("Not")};
const QStringList kProductTitles{QStringLiteral("Ad"),       QStringLiteral("Fiyat"),  QStringLiteral("Stok"),
                                 QStringLiteral("Birim"),    QStringLiteral("Kategori"), QStringLiteral("Barkod"),
                                 QStringLiteral("Hizmet mi")};
const QStringList kSaleTitles{QStringLiteral("Tarih"), QStringLiteral("Tutar"), QStringLiteral("Ürün Sayısı"),
                              QStringLiteral("Not"), QStringLiteral("Ürünler")};

// An absent or invalid time gives an empty cell rather than a placeholder.
QString dateText(const std::optional<QDateTime>& t) { return t && t->isValid() ? Formatters::dateTime(*t) : QString(); }
QString orEmpty(const std::optional<QString>& s) { return s.value_or(QString()); }
// An amount cell holds the amount as shown, to the kuruş: a sum kept in binary ("88.76000000000001")
// is written 88.76.
void writeAmount(XlsxWriter& w, int row, int column, double amount) {
  w.writeNumber(row, column, limits::roundToKurus(amount));
}

// A quantity cell shows every decimal it holds ("General"), not two: 9.245 kg is not 9,25.
constexpr CellFormat kQuantityFormat = CellFormat::general;

// Counts rows written against the whole and reports every so often.
class Progress {
 public:
  // The total is clamped to 1 so that empty lists cannot make step divide by zero.
  Progress(const ExportProgress& fn, qint64 total) : fn_(fn), total_(std::max<qint64>(total, 1)) {}
  void step() {
    // Reports only on every 2000th step. With 5000 rows it sends 0.4 at 2000 and 0.8 at 4000, and
    // finish then sends 1.0.
    if (fn_ && (++done_ % 2000) == 0) fn_(static_cast<double>(done_) / static_cast<double>(total_));
  }
  void finish() const {
    if (fn_) fn_(1.0);
  }

 private:
  // Holds a reference to the caller's callback, so a Progress must not outlive the builder call
  // that made it.
  const ExportProgress& fn_;
  qint64 total_;
  qint64 done_ = 0;
};

// One row per customer in list order, below the title row.
void writeCustomersSheet(XlsxWriter& w, const CustomerList& customers, Progress& p) {
  w.addSheet(QStringLiteral("Müşteriler"));
  w.writeHeaderRow(kCustomerTitles);
  int row = 1;
  for (const Customer& c : customers) {
    w.writeText(row, 0, c.name);
    w.writeText(row, 1, orEmpty(c.phone));
    w.writeText(row, 2, orEmpty(c.note));
    writeAmount(w, row, 3, c.balance);
    w.writeText(row, 4, dateText(c.createdAt));
    ++row;
    p.step();
  }
}

void writeTransactionsSheet(XlsxWriter& w, const LedgerTransactionList& entries, Progress& p) {
  w.addSheet(QStringLiteral("Hareketler"));
  w.writeHeaderRow(kTransactionTitles);
  int row = 1;
  // Newest first, as in the PDF; the item list goes into one cell through itemListText.
  for (const LedgerTransaction* t : entriesNewestFirst(entries)) {
    w.writeText(row, 0, dateText(t->date));
    w.writeText(row, 1, orEmpty(t->customerName));
    w.writeText(row, 2, entryTypeText(t->type));
    writeAmount(w, row, 3, t->amount);
    w.writeText(row, 4, dateText(t->dueDate));
    w.writeText(row, 5, orEmpty(t->note));
    w.writeText(row, 6, itemListText(t->items));
    ++row;
    p.step();
  }
}

// Bears the same sheet name, "Hareketler", as the plain transactions sheet but uses the detailed
// columns, one row per item.
void writeDetailedTransactionsSheet(XlsxWriter& w, const CustomerList& customers, const LedgerTransactionList& entries,
                                    Progress& p) {
  w.addSheet(QStringLiteral("Hareketler"));
  w.writeHeaderRow(kDetailedTitles);
  // Groups entries by customer id in newest-first order; entries without a customer id are left
  // out.
  QHash<QString, std::vector<const LedgerTransaction*>> groups;
  for (const LedgerTransaction* t : entriesNewestFirst(entries))
    if (!t->customerId.isEmpty()) groups[t->customerId].push_back(t);
  int row = 1;
  for (const Customer& c : customers) {
    const auto group = groups.constFind(c.id);
    // Unlike the PDF dump, a customer without entries adds no rows here.
    if (group == groups.constEnd()) continue;
    for (const LedgerTransaction* t : *group) {
      const QString date = dateText(t->date);
      const QString type = entryTypeText(t->type);
      const QString note = orEmpty(t->note);
      // An entry without items takes one row with its own amount and empty product cells. An entry
      // with items takes one row per item, with the item total in the amount column, so the
      // entry's own amount is not written.
      if (t->items.isEmpty()) {
        w.writeText(row, 0, c.name);
        w.writeText(row, 1, date);
        w.writeText(row, 2, type);
        w.writeText(row, 3, QString());
        w.writeText(row, 4, QString());
        w.writeText(row, 5, QString());
        writeAmount(w, row, 6, t->amount);
        w.writeText(row, 7, note);
        ++row;
      }
      for (const TransactionItem& item : t->items) {
        w.writeText(row, 0, c.name);
        w.writeText(row, 1, date);
        w.writeText(row, 2, type);
        w.writeText(row, 3, item.productName);
        // The quantity is written as a number in General format, so 9.245 stays 9.245.
        w.writeNumber(row, 4, item.quantity, kQuantityFormat);
        writeAmount(w, row, 5, item.unitPrice);
        writeAmount(w, row, 6, item.total());
        w.writeText(row, 7, note);
        ++row;
      }
      // Progress counts entries, not rows, so an entry with many items is a single step.
      p.step();
    }
  }
}

void writeProductsSheet(XlsxWriter& w, const ProductList& products, Progress& p) {
  w.addSheet(QStringLiteral("Ürünler"));
  w.writeHeaderRow(kProductTitles);
  int row = 1;
  for (const Product& pr : products) {
    w.writeText(row, 0, pr.name);
    writeAmount(w, row, 1, pr.price);
    w.writeNumber(row, 2, pr.stock, kQuantityFormat);
    w.writeText(row, 3, pr.unit);
    w.writeText(row, 4, orEmpty(pr.category));
    w.writeText(row, 5, orEmpty(pr.barcode));
    // Written as the text "Evet" or "Hayır", not as a boolean cell.
    w.writeText(row, 6, pr.isService ? QStringLiteral("Evet") : QStringLiteral("Hayır"));
    ++row;
    p.step();
  }
}

void writeSalesSheet(XlsxWriter& w, const SaleList& sales, Progress& p) {
  w.addSheet(QStringLiteral("Satışlar"));
  w.writeHeaderRow(kSaleTitles);
  int row = 1;
  for (const Sale* s : salesNewestFirst(sales)) {
    w.writeText(row, 0, dateText(s->date));
    writeAmount(w, row, 1, s->amount);
    // The item count goes in as an integer cell; the items themselves follow in column 4 as text.
    w.writeInteger(row, 2, s->items.size());
    w.writeText(row, 3, orEmpty(s->note));
    w.writeText(row, 4, itemListText(s->items));
    ++row;
    p.step();
  }
}

// A template's sheet: the header, and every text column formatted as text, so that a
// spreadsheet keeps what is typed there ("0532…", "0012…", a note "1.250") instead of turning it
// into a number or a date. The digit-string columns say so in a note on their title.
struct ColumnNote {
  int column;
  QString note;
};
// Each call builds and saves a fresh single-sheet workbook. Column formats are set before the
// header is written, and the single note is attached to the title cell at row 0 of note.column.
QByteArray headerOnly(const QString& sheet, const QStringList& titles, const std::vector<int>& textColumns,
                      const ColumnNote& note) {
  XlsxWriter w;
  w.addSheet(sheet);
  for (const int c : textColumns) w.setColumnFormat(c, CellFormat::text);
  w.writeHeaderRow(titles);
  w.writeComment(0, note.column, note.note);
  return w.save();
}

template <typename T>
std::vector<const T*> newestFirst(const RecordList<T>& list) {
  std::vector<const T*> out;
  out.reserve(static_cast<size_t>(list.size()));
  for (const T& r : list) out.push_back(&r);
  // stable_sort keeps records with equal dates in their list order. The pointers refer into the
  // caller's list and are valid only while that list is unchanged.
  std::stable_sort(out.begin(), out.end(), [](const T* a, const T* b) { return a->date > b->date; });
  return out;
}

}  // namespace

std::vector<const LedgerTransaction*> entriesNewestFirst(const LedgerTransactionList& list) { return newestFirst(list); }
std::vector<const Sale*> salesNewestFirst(const SaleList& list) { return newestFirst(list); }

QString itemListText(const QList<TransactionItem>& items) {
  QStringList parts;
  parts.reserve(items.size());
  // The quantity with a point, so the comma only ever parts items: "Zeytin x1.25, Mercimek x4.0".
  for (const TransactionItem& i : items) parts << i.productName + QStringLiteral(" x") + shortestDecimalText(i.quantity);
  return parts.join(QStringLiteral(", "));
}

QString entryTypeText(TransactionType type) {
  // Every type other than debt reads as "Ödeme".
  return type == TransactionType::debt ? QStringLiteral("Borç") : QStringLiteral("Ödeme");
}

QByteArray buildBackupExcel(const CustomerList& customers, const ProductList& products, const SaleList& sales,
                            const LedgerTransactionList& transactions, const ExportProgress& progress) {
  // The total counts every record of the four lists, one step per row across the four sheets.
  Progress p(progress, customers.size() + products.size() + sales.size() + transactions.size());
  XlsxWriter w;
  writeCustomersSheet(w, customers, p);
  writeTransactionsSheet(w, transactions, p);
  writeProductsSheet(w, products, p);
  writeSalesSheet(w, sales, p);
  // Saving comes before finish, so 1.0 is reported only once the bytes exist; a save that throws
  // sends no 1.0.
  QByteArray bytes = w.save();
  p.finish();
  return bytes;
}

QByteArray buildCustomerListExcel(const CustomerList& customers, const ExportProgress& progress) {
  Progress p(progress, customers.size());
  XlsxWriter w;
  writeCustomersSheet(w, customers, p);
  QByteArray bytes = w.save();
  p.finish();
  return bytes;
}

QByteArray buildDetailedCustomerExcel(const CustomerList& customers, const LedgerTransactionList& transactions,
                                      const ExportProgress& progress) {
  // Both sheets share one counter: the customers sheet steps once per customer, and the detailed
  // sheet once per grouped entry.
  Progress p(progress, customers.size() + transactions.size());
  XlsxWriter w;
  writeCustomersSheet(w, customers, p);
  writeDetailedTransactionsSheet(w, customers, transactions, p);
  QByteArray bytes = w.save();
  p.finish();
  return bytes;
}

QByteArray buildCustomerImportTemplate() {
  // Columns 0 to 2 are text-formatted so that a phone keeps its leading zero; the note sits on the
  // phone title.
  return headerOnly(QStringLiteral("Müşteriler"), {QStringLiteral("Ad"), QStringLiteral("Telefon"), QStringLiteral("Not")},
                    {0, 1, 2},
                    {1, QStringLiteral("Bu sütun metin olarak biçimlendirildi: telefonu başındaki 0 ile yazın "
                                       "(örneğin 05321234567).")});
}

// Price and stock, columns 1 and 2, stay unformatted so they can be typed as numbers. Name, unit,
// category and barcode are text, and the note sits on the barcode title.
QByteArray buildProductImportTemplate() {
  return headerOnly(QStringLiteral("Ürünler"), {QStringLiteral("Ad"), QStringLiteral("Fiyat"), QStringLiteral("Stok"),
                                                QStringLiteral("Birim"), QStringLiteral("Kategori"),
                                                QStringLiteral("Barkod")},
                    {0, 3, 4, 5},
                    {5, QStringLiteral("Bu sütun metin olarak biçimlendirildi: barkodu başındaki sıfırlarla birlikte "
                                       "yazın (örneğin 0012345678905).")});
}

}  // namespace zentrova
