/*
 * Builds the printable backups as PDF bytes by assembling a pdf::Document from blocks. The blocks
 * are a header with the business name, optional logo and generation time, then one titled table
 * per record kind, or one table per customer for the detailed dump. Each public builder sets the
 * page-number footer and the title, adds the header and its sections in a fixed order, and hands
 * the document to finish, which loads fonts from the context's directory and renders. Headings and
 * tables go in together through addTable, so an empty list yields its grey note in place of a
 * table. Progress is reported only at 0.3 and 1.0.
 */
#include "features/settings/data/backup_pdfs.h"

#include <QHash>
#include <QImage>

#include "core/text/formatters.h"
#include "core/text/quantity_format.h"

namespace zentrova {

using namespace pdf;

namespace {

// Secondary grey for the generation time, empty notes, continuation marks and the footer; kBlack
// below is the body and name colour.
const QColor kPdfGrey(0x75, 0x75, 0x75);
const QColor kBlack(0x21, 0x21, 0x21);

QString money(double v) { return Formatters::currency(v); }
QString dateText(const QDateTime& t) { return t.isValid() ? Formatters::dateTime(t) : QString(); }

// Lays the header out as one row: the logo with a 12 pt gap, a flexible column with name and
// title, and the generation time at its own width on the right. A 1.2 pt teal rule closes it.
BlockPtr reportHeader(const BackupPdfContext& ctx, const QString& title) {
  std::vector<RowItem> items;
  // Bytes that fail to decode give a null image, so a broken logo is dropped together with its gap
  // instead of leaving an empty box.
  const QImage logo = ctx.logoBytes.isEmpty() ? QImage() : QImage::fromData(ctx.logoBytes);
  if (!logo.isNull()) {
    items.push_back({image(logo, 48, 48, ImageFit::cover), Width::fixed(48)});
    items.push_back({spacer(0), Width::fixed(12)});
  }
  // A name that is blank after trimming falls back to "İşletmem"; any other name is shown as
  // stored, untrimmed.
  const QString name = ctx.profile.businessName.trimmed().isEmpty() ? QStringLiteral("İşletmem") : ctx.profile.businessName;
  items.push_back({column({text(name, TextStyle{16, true, kBlack}), text(title, TextStyle{11, false, kBrandTeal})}, 2),
                   Width::flex()});
  // An invalid generatedAt gives an empty date, so the label stands alone.
  items.push_back({text(QStringLiteral("Oluşturulma: ") + dateText(ctx.generatedAt), TextStyle{9, false, kPdfGrey},
                        Align::right),
                   Width::content()});
  return column({row(std::move(items), 0, VAlign::top), spacer(8), divider(1.2, kBrandTeal)});
}

// Page numbers at the foot: a long backup is printed and leafed through.
FooterFn footer() { return pageNumberFooter(TextStyle{8, false, kPdfGrey}); }

// The caller's title carries the opening parenthesis, and this adds the count and the closing one.
// "Müşteriler (" with three customers, if the count formats as "3", reads "Müşteriler (3)". The 20
// pt space above separates one section from the next.
BlockPtr sectionTitle(const QString& title, qsizetype count) {
  return column({spacer(20),
                 text(title + Formatters::count(count) + QStringLiteral(")"), TextStyle{14, true, kBrandTeal}),
                 spacer(8)});
}

BlockPtr emptyNote(const QString& note) { return column({text(note, TextStyle{10, false, kPdfGrey}), spacer(8)}); }

// One style serves every table: white bold headers on teal, 9 pt text, a 1 pt black grid with 5 pt
// padding, and the header row repeated on each page a table spans.
TableStyle tableStyle() {
  TableStyle st;
  st.header = TextStyle{9, true, QColor(Qt::white)};
  st.body = TextStyle{9, false, kBlack};
  st.headerFill = kBrandTeal;
  st.rule = QColor();  // the grid draws every line
  st.grid = QColor(Qt::black);
  st.gridWidth = 1.0;
  st.cellPadding = QMarginsF(5, 5, 5, 5);
  st.repeatHeader = true;
  return st;
}

// A heading and its table (or its empty note), kept together; `continued` heads the rest of
// the table on each further page.
void addTable(Document& doc, BlockPtr heading, std::vector<TableColumn> columns,
              std::vector<std::vector<QString>> rows, const QString& empty, BlockPtr continued = nullptr) {
  // An empty list gets the note instead of a header-only table; the continuation block only
  // applies to tables, so it is dropped here.
  if (rows.empty()) {
    doc.add(headed(std::move(heading), emptyNote(empty)));
    return;
  }
  doc.add(headed(std::move(heading), table(std::move(columns), std::move(rows), tableStyle()), std::move(continued)));
}

void addCustomersSection(Document& doc, const CustomerList& customers) {
  BlockPtr heading = sectionTitle(QStringLiteral("Müşteriler ("), customers.size());
  std::vector<std::vector<QString>> rows;
  rows.reserve(static_cast<size_t>(customers.size()));
  for (const Customer& c : customers)
    rows.push_back({c.name, c.phone.value_or(QString()), c.note.value_or(QString()), money(c.balance)});
  addTable(doc, heading,
           {{QStringLiteral("Ad"), Width::flex(3)},
            {QStringLiteral("Telefon"), Width::flex(2)},
            {QStringLiteral("Not"), Width::flex(3)},
            {QStringLiteral("Bakiye"), Width::flex(2), Align::right}},
           std::move(rows), QStringLiteral("Kayıtlı müşteri yok."));
}

void addEntriesSection(Document& doc, const LedgerTransactionList& entries) {
  BlockPtr heading = sectionTitle(QStringLiteral("Veresiye / Tahsilat Hareketleri ("), entries.size());
  std::vector<std::vector<QString>> rows;
  rows.reserve(static_cast<size_t>(entries.size()));
  // Entries print newest first through a sorted pointer view; the list itself keeps its order.
  for (const LedgerTransaction* t : entriesNewestFirst(entries))
    rows.push_back({dateText(t->date), t->customerName.value_or(QString()), entryTypeText(t->type), money(t->amount)});
  addTable(doc, heading,
           {{QStringLiteral("Tarih"), Width::flex(2)},
            {QStringLiteral("Müşteri"), Width::flex(3)},
            {QStringLiteral("Tür"), Width::flex(1)},
            {QStringLiteral("Tutar"), Width::flex(2), Align::right}},
           std::move(rows), QStringLiteral("Kayıtlı hareket yok."));
}

void addProductsSection(Document& doc, const ProductList& products) {
  BlockPtr heading = sectionTitle(QStringLiteral("Ürünler ("), products.size());
  std::vector<std::vector<QString>> rows;
  rows.reserve(static_cast<size_t>(products.size()));
  for (const Product& p : products)
    rows.push_back({p.name, money(p.price), p.isService ? QStringLiteral("—") : formatQuantity(p.stock),
                    p.category.value_or(QString())});
  addTable(doc, heading,
           {{QStringLiteral("Ad"), Width::flex(3)},
            {QStringLiteral("Fiyat"), Width::flex(2), Align::right},
            {QStringLiteral("Stok"), Width::flex(1), Align::right},
            {QStringLiteral("Kategori"), Width::flex(2)}},
           std::move(rows), QStringLiteral("Kayıtlı ürün yok."));
}

void addSalesSection(Document& doc, const SaleList& sales) {
  BlockPtr heading = sectionTitle(QStringLiteral("Satışlar ("), sales.size());
  std::vector<std::vector<QString>> rows;
  rows.reserve(static_cast<size_t>(sales.size()));
  for (const Sale* s : salesNewestFirst(sales))
    rows.push_back({dateText(s->date), money(s->amount), Formatters::count(s->items.size())});
  addTable(doc, heading,
           {{QStringLiteral("Tarih"), Width::flex(2)},
            {QStringLiteral("Tutar"), Width::flex(2), Align::right},
            {QStringLiteral("Ürün Sayısı"), Width::flex(1), Align::right}},
           std::move(rows), QStringLiteral("Kayıtlı satış yok."));
}

// Adds one customer's block: a heading with the name and balance, then every ledger entry the
// caller grouped for that customer, already newest first.
void addCustomerDetail(Document& doc, const Customer& c, const std::vector<const LedgerTransaction*>& entries) {
  BlockPtr heading = column({spacer(18),
                             row({{text(c.name, TextStyle{12, true, kBlack}), Width::flex()},
                                  {text(QStringLiteral("Bakiye: ") + money(c.balance), TextStyle{10, false, kBrandTeal},
                                        Align::right),
                                   Width::content()}},
                                 8, VAlign::center),
                             spacer(4)});
  // At the top of a further page: whose entries these are.
  BlockPtr continued = column({text(std::vector<TextRun>{{c.name, TextStyle{12, true, kBlack}},
                                                         {QStringLiteral(" (devamı)"), TextStyle{10, false, kPdfGrey}}}),
                               spacer(4)});
  // An entry becomes one row per item, each with the item's quantity, unit price and total,
  // repeating the entry's date and type. An entry without items becomes a single row with empty
  // product columns and the entry's amount. An entry with two items therefore gives two rows and
  // never shows its own amount.
  std::vector<std::vector<QString>> rows;
  for (const LedgerTransaction* t : entries) {
    const QString date = dateText(t->date);
    const QString type = entryTypeText(t->type);
    if (t->items.isEmpty()) rows.push_back({date, type, QString(), QString(), QString(), money(t->amount)});
    for (const TransactionItem& i : t->items)
      rows.push_back({date, type, i.productName, Formatters::lineQuantity(i.quantity),
                      Formatters::unitPrice(i.unitPrice, i.quantity), money(i.total())});
  }
  // The continued block heads each further page, so a long history still names its customer.
  addTable(doc, heading,
           {{QStringLiteral("Tarih"), Width::flex(2)},
            {QStringLiteral("Tür"), Width::flex(1)},
            {QStringLiteral("Ürün"), Width::flex(3)},
            {QStringLiteral("Adet"), Width::flex(1), Align::right},
            {QStringLiteral("Birim Fiyat"), Width::flex(2), Align::right},
            {QStringLiteral("Tutar"), Width::flex(2), Align::right}},
           std::move(rows), QStringLiteral("Bu müşteriye ait hareket yok."), continued);
}

// Reports 0.3 before loading fonts and rendering, the costly part, and 1.0 after, with nothing in
// between. If loading or rendering throws, 1.0 is never sent.
QByteArray finish(Document& doc, const BackupPdfContext& ctx, const ExportProgress& progress) {
  if (progress) progress(0.3);
  const Fonts fonts = Fonts::load(ctx.fontDir);
  QByteArray bytes = doc.toPdf(fonts);
  if (progress) progress(1.0);
  return bytes;
}

}  // namespace

// Sections appear in the order customers, entries, products, sales, each titled with its count.
QByteArray buildBackupPdf(const CustomerList& customers, const ProductList& products, const SaleList& sales,
                          const LedgerTransactionList& transactions, const BackupPdfContext& context,
                          const ExportProgress& progress) {
  Document doc;
  doc.setFooter(footer());
  doc.setTitle(QStringLiteral("Veri Yedeği"));
  doc.add(reportHeader(context, QStringLiteral("Veri Yedeği")));
  addCustomersSection(doc, customers);
  addEntriesSection(doc, transactions);
  addProductsSection(doc, products);
  addSalesSection(doc, sales);
  return finish(doc, context, progress);
}

QByteArray buildCustomerListPdf(const CustomerList& customers, const BackupPdfContext& context,
                                const ExportProgress& progress) {
  Document doc;
  doc.setFooter(footer());
  doc.setTitle(QStringLiteral("Müşteri Listesi"));
  doc.add(reportHeader(context, QStringLiteral("Müşteri Listesi")));
  addCustomersSection(doc, customers);
  return finish(doc, context, progress);
}

QByteArray buildDetailedCustomerPdf(const CustomerList& customers, const LedgerTransactionList& transactions,
                                    const BackupPdfContext& context, const ExportProgress& progress) {
  Document doc;
  doc.setFooter(footer());
  doc.setTitle(QStringLiteral("Detaylı Müşteri Dökümü"));
  doc.add(reportHeader(context, QStringLiteral("Detaylı Müşteri Dökümü")));
  // Entries are grouped by customer id and stay newest first because they are appended in sorted
  // order. Entries with an empty customer id belong to no block and are left out.
  QHash<QString, std::vector<const LedgerTransaction*>> groups;
  for (const LedgerTransaction* t : entriesNewestFirst(transactions))
    if (!t->customerId.isEmpty()) groups[t->customerId].push_back(t);
  // A static empty vector gives a lookup miss something to bind to by reference, so a customer
  // without entries still gets a block with its empty note.
  static const std::vector<const LedgerTransaction*> none;
  // Blocks follow the order of the customers list; entries whose id matches no listed customer are
  // not printed.
  for (const Customer& c : customers) {
    const auto g = groups.constFind(c.id);
    addCustomerDetail(doc, c, g == groups.constEnd() ? none : *g);
  }
  return finish(doc, context, progress);
}

}  // namespace zentrova
