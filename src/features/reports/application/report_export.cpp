/*
 * Turns computed report figures into the two export forms. reportExportData copies the figures
 * into a flat record and turns payment methods into label text. buildReportDocument lays that
 * record out as PDF tables, and buildReportExcel streams the same record into a workbook of five
 * sheets. Both builders read only ReportExportData, so the PDF and the workbook print one
 * computation. Private helpers supply the section titles, the empty-period note and the two table
 * styles they share.
 */
#include "features/reports/application/report_export.h"

#include <cmath>

#include "core/data/record_limits.h"
#include "core/text/csv_writer.h"
#include "core/text/formatters.h"
#include "platform/xlsx/xlsx_writer.h"

namespace zentrova {

namespace {

const QColor kMuted(0x75, 0x75, 0x75);
const QString kEmptyNote = QStringLiteral("Bu dönemde veri yok.");

QString quantityText(double q) {
  return Formatters::lineQuantity(q);
}

// The 18 points above separate a section from the one before it; the 8 below keep the table close
// to its own title.
pdf::BlockPtr sectionTitle(const QString& text) {
  return pdf::column({pdf::spacer(18), pdf::text(text, pdf::TextStyle{13, true, pdf::kBrandTeal}), pdf::spacer(8)});
}

// Takes the place of a table when a section has no rows, so a title is never left standing alone.
pdf::BlockPtr emptyNote() {
  return pdf::column({pdf::text(kEmptyNote, pdf::TextStyle{10, false, kMuted}), pdf::spacer(8)});
}

// Shared by the two product tables and the payment table, so all ranked tables look alike: a
// filled teal header with white bold text and a one-point black grid.
pdf::TableStyle dataStyle() {
  pdf::TableStyle s;
  s.header = pdf::TextStyle{9, true, Qt::white};
  s.body = pdf::TextStyle{9, false};
  s.headerFill = pdf::kBrandTeal;
  s.rule = QColor();
  s.grid = Qt::black;
  s.gridWidth = 1.0;
  s.cellPadding = QMarginsF(5, 5, 5, 5);
  return s;
}

// A two-column label and value table with no real header. `rows` must not be empty, because
// front() is read unchecked. The label column is 2 parts wide against 1.4 for the right-aligned
// value.
pdf::BlockPtr kvTable(std::vector<std::vector<QString>> rows) {
  pdf::TableStyle s;
  s.body = pdf::TextStyle{10, false};
  s.rule = QColor();
  s.grid = Qt::black;
  s.gridWidth = 1.0;
  s.cellPadding = QMarginsF(6, 4, 6, 4);
  // No header row: the table starts with its first data row.
  auto first = rows.front();
  rows.erase(rows.begin());
  // The header row takes the body style and no fill, so the first pair reads like every other row.
  s.header = s.body;
  s.headerFill = QColor();
  return pdf::table({{first[0], pdf::Width::flex(2.0), pdf::Align::left}, {first[1], pdf::Width::flex(1.4), pdf::Align::right}},
                    std::move(rows), s);
}

// Each row shows the name, then the quantity followed by a space and the unit, then the value as
// currency. `valueHeader` names the last column, "Ciro" or "Kâr". With no rows, the empty note
// stands in.
pdf::BlockPtr productsTable(const QList<ReportProductRow>& rows, const QString& valueHeader) {
  if (rows.isEmpty()) return emptyNote();
  std::vector<std::vector<QString>> cells;
  for (const auto& r : rows)
    cells.push_back({r.name, quantityText(r.quantity) + QLatin1Char(' ') + r.unit, Formatters::currency(r.value)});
  return pdf::table({{QStringLiteral("Ürün"), pdf::Width::flex(2.2), pdf::Align::left},
                     {QStringLiteral("Miktar"), pdf::Width::flex(1), pdf::Align::right},
                     {valueHeader, pdf::Width::flex(1.2), pdf::Align::right}},
                    std::move(cells), dataStyle());
}

}  // namespace

// The cast assigns the whole ReportTotals part of the figures in one step; the remaining fields
// are copied one by one. Payment methods keep their order and become their label text.
ReportExportData reportExportData(const ReportFigures& f) {
  ReportExportData d;
  static_cast<ReportTotals&>(d) = f;
  d.netProfit = f.netProfit;
  d.cashSalesRevenue = f.cashSalesRevenue;
  d.topProductsByRevenue = f.topProductsByRevenue;
  for (const auto& [method, amount] : f.paymentBreakdown) d.paymentBreakdown.append({label(method), amount});
  d.topProfitProducts = f.topProfitProducts;
  d.outOfStockCount = f.outOfStockCount;
  d.criticalStockCount = f.criticalStockCount;
  d.lowStockCount = f.lowStockCount;
  d.overstockCount = f.overstockCount;
  return d;
}

// `extension` is appended as given, so it must carry its dot, as in ".pdf".
QString reportFileName(const QDateTime& now, const QString& extension) {
  return QStringLiteral("rapor_") + csvTimestamp(now) + extension;
}

pdf::Document buildReportDocument(const ReportExportData& d, const BusinessProfile& profile, const QDateTime& now) {
  using pdf::TextStyle;
  pdf::Document doc;
  doc.setTitle(QStringLiteral("Rapor"));
  // A blank or whitespace-only business name falls back to "İşletmem"; a non-blank one is printed
  // as stored, untrimmed.
  const QString name = profile.businessName.trimmed().isEmpty() ? QStringLiteral("İşletmem") : profile.businessName;
  auto left = pdf::column({pdf::text(name, TextStyle{16, true}),
                           pdf::text(QStringLiteral("Rapor: ") + d.periodLabel, TextStyle{11, false, pdf::kBrandTeal}),
                           pdf::text(d.startLabel + QStringLiteral(" - ") + d.endLabel, TextStyle{9, false, kMuted})},
                          2);
  auto right = pdf::text(QStringLiteral("Oluşturulma: ") + now.toString(QStringLiteral("dd.MM.yyyy HH:mm")),
                         TextStyle{9, false, kMuted}, pdf::Align::right);
  // The name, period and date range sit stacked on the left and take the free width. The creation
  // time on the right takes only its content width.
  doc.add(pdf::row({{left, pdf::Width::flex()}, {right, pdf::Width::content()}}, 12));
  doc.add(pdf::spacer(8));
  doc.add(pdf::divider(1.2, pdf::kBrandTeal));

  doc.add(sectionTitle(QStringLiteral("Genel Özet")));
  // The first pair here becomes kvTable's header row; it is still shown as an ordinary row.
  doc.add(kvTable({
      {QStringLiteral("Toplam Veresiye (%1 müşteri)").arg(Formatters::count(d.debtorCount)), Formatters::currency(d.totalDebt)},
      {QStringLiteral("Toplam Tahsilat (%1 tahsilat)").arg(Formatters::count(d.collectionCount)), Formatters::currency(d.totalCollection)},
      {QStringLiteral("Net Değişim (Veresiye - Tahsilat)"), Formatters::currency(d.netChange)},
      {QStringLiteral("Peşin Satış Cirosu"), Formatters::currency(d.cashSalesRevenue)},
      {QStringLiteral("Net Kâr (Satış + Tahsilat - Gider)"), Formatters::currency(d.netProfit)},
      {QStringLiteral("Toplam İşlem Sayısı"), Formatters::count(d.transactionCount)},
  }));
  doc.add(sectionTitle(QStringLiteral("En Çok Satan Ürünler")));
  doc.add(productsTable(d.topProductsByRevenue, QStringLiteral("Ciro")));
  doc.add(sectionTitle(QStringLiteral("En Kârlı Ürünler")));
  doc.add(productsTable(d.topProfitProducts, QStringLiteral("Kâr")));
  doc.add(sectionTitle(QStringLiteral("Ödeme Yöntemi Dağılımı")));
  // Built inline rather than through productsTable, because a payment row has only a label and an
  // amount.
  if (d.paymentBreakdown.isEmpty()) {
    doc.add(emptyNote());
  } else {
    std::vector<std::vector<QString>> cells;
    for (const auto& [method, amount] : d.paymentBreakdown) cells.push_back({method, Formatters::currency(amount)});
    doc.add(pdf::table({{QStringLiteral("Ödeme Yöntemi"), pdf::Width::flex(2), pdf::Align::left},
                        {QStringLiteral("Tutar"), pdf::Width::flex(1.4), pdf::Align::right}},
                       std::move(cells), dataStyle()));
  }
  doc.add(sectionTitle(QStringLiteral("Stok Durumu")));
  doc.add(kvTable({{QStringLiteral("Stok Bitti"), Formatters::count(d.outOfStockCount)},
                   {QStringLiteral("Kritik Seviyede"), Formatters::count(d.criticalStockCount)},
                   {QStringLiteral("Azaldı"), Formatters::count(d.lowStockCount)},
                   {QStringLiteral("Fazla Stok"), Formatters::count(d.overstockCount)}}));
  return doc;
}

// Every sheet goes through `sheet`, which writes the titles as row 0, so data rows start at 1 on
// each sheet.
QByteArray buildReportExcel(const ReportExportData& d) {
  xlsx::XlsxWriter book;
  // Widths first: the writer streams rows in constant memory.
  auto sheet = [&book](const QString& name, const QStringList& titles, const QList<double>& widths) {
    // Column widths are set between addSheet and the first row, as the writer streams rows.
    book.addSheet(name);
    for (int c = 0; c < widths.size(); ++c) book.setColumnWidth(c, widths[c]);
    book.writeHeaderRow(titles);
  };
  // Unlike the PDF, the unit gets its own column. The quantity and value are stored as numbers, so
  // a spreadsheet can sort and sum them.
  auto productSheet = [&](const QString& name, const QString& valueHeader, const QList<ReportProductRow>& rows) {
    sheet(name, {QStringLiteral("Ürün"), QStringLiteral("Miktar"), QStringLiteral("Birim"), valueHeader}, {28, 12, 10, 16});
    int r = 1;
    for (const auto& row : rows) {
      book.writeText(r, 0, row.name);
      // As the report shows it, every decimal it holds: a total in binary (3.2550000000000003) is 3.255.
      book.writeNumber(r, 1, Formatters::shownLineQuantity(row.quantity), xlsx::CellFormat::general);
      book.writeText(r, 2, row.unit);
      // Rounded to the kuruş, so the cell holds no binary tail beyond two decimals.
      book.writeNumber(r, 3, limits::roundToKurus(row.value));
      ++r;
    }
  };
  // Summary values are written as preformatted text, not numbers. The period and the date range
  // come before the amounts.
  sheet(QStringLiteral("Özet"), {QStringLiteral("Alan"), QStringLiteral("Değer")}, {26, 20});
  const QList<QPair<QString, QString>> summary{
      {QStringLiteral("Dönem"), d.periodLabel},
      {QStringLiteral("Tarih Aralığı"), d.startLabel + QStringLiteral(" - ") + d.endLabel},
      {QStringLiteral("Toplam Veresiye"), Formatters::currency(d.totalDebt)},
      {QStringLiteral("Borçlu Müşteri Sayısı"), Formatters::count(d.debtorCount)},
      {QStringLiteral("Toplam Tahsilat"), Formatters::currency(d.totalCollection)},
      {QStringLiteral("Tahsilat Sayısı"), Formatters::count(d.collectionCount)},
      {QStringLiteral("Net Değişim"), Formatters::currency(d.netChange)},
      {QStringLiteral("Peşin Satış Cirosu"), Formatters::currency(d.cashSalesRevenue)},
      {QStringLiteral("Net Kâr"), Formatters::currency(d.netProfit)},
      {QStringLiteral("Toplam İşlem Sayısı"), Formatters::count(d.transactionCount)},
  };
  int r = 1;
  for (const auto& [k, v] : summary) {
    book.writeText(r, 0, k);
    book.writeText(r, 1, v);
    ++r;
  }
  // Sheet order: summary, best sellers, most profitable, payment methods, stock; five sheets in
  // all.
  productSheet(QStringLiteral("En Çok Satan Ürünler"), QStringLiteral("Ciro"), d.topProductsByRevenue);
  productSheet(QStringLiteral("En Kârlı Ürünler"), QStringLiteral("Kâr"), d.topProfitProducts);
  sheet(QStringLiteral("Ödeme Yöntemi Dağılımı"), {QStringLiteral("Ödeme Yöntemi"), QStringLiteral("Tutar")}, {22, 16});
  r = 1;
  for (const auto& [m, amount] : d.paymentBreakdown) {
    book.writeText(r, 0, m);
    // A sum of amounts, written as shown: to the kuruş.
    book.writeNumber(r, 1, limits::roundToKurus(amount));
    ++r;
  }
  sheet(QStringLiteral("Stok Durumu"), {QStringLiteral("Durum"), QStringLiteral("Ürün Sayısı")}, {22, 14});
  const QList<QPair<QString, int>> stock{{QStringLiteral("Stok Bitti"), d.outOfStockCount},
                                         {QStringLiteral("Kritik Seviyede"), d.criticalStockCount},
                                         {QStringLiteral("Azaldı"), d.lowStockCount},
                                         {QStringLiteral("Fazla Stok"), d.overstockCount}};
  r = 1;
  for (const auto& [k, n] : stock) {
    book.writeText(r, 0, k);
    // Stock counts are whole numbers of products, so they are written as integers.
    book.writeInteger(r, 1, n);
    ++r;
  }
  // The workbook as bytes; a failure to write it leaves through the exception the declaration
  // announces.
  return book.save();
}

}  // namespace zentrova
