/*
 * Builds a receipt as a layout document and renders it to PDF bytes. The header holds the optional
 * logo, the business details and the title with date; then come the customer, either an item table
 * with its summary rows and a filled total box or one framed amount, then the note and a thank-you
 * line. Line totals are worked in whole kuruş from the quantity and unit price as printed, so
 * every row multiplies out on the page. The summary shows what rounding leaves between those lines
 * plus the adjustments and the stated amount. buildReceiptPdf loads the fonts, decodes the logo
 * and renders the document with them.
 */
#include "core/pdf/receipt_pdf_builder.h"

#include <algorithm>
#include <cmath>

#include "core/text/formatters.h"

namespace zentrova {

using namespace pdf;

QString receiptQuantityText(double quantity) { return Formatters::lineQuantity(quantity); }

// Rounded once here so that the printed unit price and the price used for the line total are the
// same number.
double receiptUnitPrice(const ReceiptLine& line) { return Formatters::roundedToKurus(line.unitPrice); }

// Uses the quantity as it is shown rather than the raw one, together with the rounded price, so
// the printed row multiplies out to the printed total in kuruş.
std::int64_t receiptLineKurus(const ReceiptLine& line) {
  return Formatters::lineKurus(receiptUnitPrice(line), Formatters::shownLineQuantity(line.quantity), line.discountPercent);
}

Document buildReceiptDocument(const ReceiptData& data, const BusinessProfile& profile, const QImage& logo,
                              const ReceiptOptions& options) {
  // An empty std::function in the options falls back to the currency form. Every amount on the
  // page goes through this one formatter, so a masked form covers them all.
  const auto amountText = options.formatAmount ? options.formatAmount : [](double v) { return Formatters::currency(v); };
  const TextStyle base;
  const QColor grey(0x75, 0x75, 0x75);

  // Header: logo, business details, title and date.
  std::vector<RowItem> header;
  // With a logo, a 56 pt square image and a 16 pt gap come first. A null image leaves the business
  // column at the left edge.
  if (!logo.isNull()) {
    header.push_back({image(logo, 56, 56, ImageFit::cover), Width::fixed(56)});
    header.push_back({spacer(0), Width::fixed(16)});
  }
  std::vector<BlockPtr> business;
  if (!profile.businessName.isEmpty()) business.push_back(text(profile.businessName, base.withSize(16).withBold()));
  if (!profile.businessAddress.isEmpty()) business.push_back(text(profile.businessAddress, base.withSize(9)));
  if (!profile.businessPhone.isEmpty()) business.push_back(text(profile.businessPhone, base.withSize(9)));
  // The flex column takes the width the logo and title leave. With no name, address or phone it is
  // an empty column that still holds the title to the right.
  header.push_back({column(std::move(business)), Width::flex()});
  // The title and date column is sized to its content and right-aligned.
  header.push_back({column({text(data.title, base.withSize(18).withBold().withColor(kBrandTeal), Align::right),
                            spacer(4), text(Formatters::dateTime(data.date), base.withSize(10), Align::right)}),
                    Width::content()});

  Document doc;
  doc.setTitle(data.title);
  doc.add(row(std::move(header), 0, VAlign::top));
  doc.add(spacer(16)).add(divider(1.2, kBrandTeal)).add(spacer(12));

  // Absent and empty names are treated alike: no customer block is printed.
  if (data.customerName && !data.customerName->isEmpty()) {
    doc.add(text(QStringLiteral("Müşteri"), base.withSize(11).withBold()));
    doc.add(text(*data.customerName, base.withSize(12)));
    doc.add(spacer(16));
  }

  if (data.hasItems()) {
    // The discount column appears only if at least one line has a positive discount. Lines without
    // one then show a dash in it.
    const bool discountColumn = std::any_of(data.items.begin(), data.items.end(),
                                            [](const ReceiptLine& l) { return l.discountPercent > 0; });
    std::vector<std::vector<QString>> rows;
    rows.reserve(data.items.size());
    // Every row multiplies out as printed: the quantity shown × the unit price shown, less the
    // discount; what that leaves off the sale's amount shows as its rounding below.
    std::int64_t linesKurus = 0;
    for (const ReceiptLine& line : data.items) {
      const std::int64_t kurus = receiptLineKurus(line);
      linesKurus += kurus;
      std::vector<QString> cells{line.productName, receiptQuantityText(line.quantity), line.unit,
                                 amountText(receiptUnitPrice(line))};
      if (discountColumn)
        cells.push_back(line.discountPercent > 0 ? QStringLiteral("%") + Formatters::rate(line.discountPercent)
                                                 : QStringLiteral("—"));
      // The line total is kept in kuruş and divided only for display: 1250 kuruş is shown as the
      // amount 12.50.
      cells.push_back(amountText(static_cast<double>(kurus) / 100.0));
      rows.push_back(std::move(cells));
    }
    TableStyle style;
    style.header = base.withSize(10).withBold();
    style.body = base.withSize(10);
    style.headerFill = QColor(0xE0, 0xE0, 0xE0);
    style.cellPadding = QMarginsF(6, 2.5, 6, 2.5);
    style.lineSpacing = 1.0;
    std::vector<TableColumn> columns{{QStringLiteral("Ürün"), Width::flex(), Align::left},
                                     {QStringLiteral("Miktar"), Width::fixed(58), Align::right},
                                     {QStringLiteral("Birim"), Width::fixed(56), Align::left},
                                     {QStringLiteral("Birim Fiyat"), Width::fixed(92), Align::right}};
    if (discountColumn) columns.push_back({QStringLiteral("İsk."), Width::fixed(44), Align::right});
    columns.push_back({QStringLiteral("Tutar"), Width::fixed(92), Align::right});
    doc.add(table(std::move(columns), std::move(rows), style));
    doc.add(spacer(8));
    // Between the lines and the total: their sum, the adjustments and what rounding left.
    std::vector<std::pair<QString, double>> summary;
    std::int64_t summedKurus = linesKurus;
    // Adjustments keep their own signs and order. Each is also converted to kuruş so the rounding
    // below is worked in whole numbers.
    for (const ReceiptAdjustment& a : data.adjustments) {
      summary.emplace_back(a.label, a.amount);
      summedKurus += Formatters::kurus(a.amount);
    }
    // The rounding is what the stated amount leaves over the lines plus adjustments. For lines of
    // 999 kuruş, no adjustments and an amount of 10.00, it is 1000 − 999 = 1 kuruş, printed as
    // 0.01.
    const std::int64_t rounding = Formatters::kurus(data.amount) - summedKurus;
    // Only for receipts whose lines make up the amount, and only when the difference is nonzero.
    // Otherwise the total may differ from the rows with no row explaining it.
    if (data.linesMakeAmount && rounding != 0)
      summary.emplace_back(QStringLiteral("Kuruş yuvarlaması"), static_cast<double>(rounding) / 100.0);
    // The subtotal row is added, first, only when an adjustment or rounding row exists. A bare
    // item list goes straight from the table to the total.
    if (!summary.empty()) {
      summary.insert(summary.begin(), {QStringLiteral("Ara Toplam"), static_cast<double>(linesKurus) / 100.0});
      for (const auto& [label, value] : summary)
        doc.add(row({{text(label, base.withSize(10), Align::right), Width::flex()},
                     {text(amountText(value), base.withSize(10), Align::right), Width::fixed(92)}},
                    6, VAlign::center));
    }
    doc.add(spacer(8));
    BoxStyle total;
    total.fill = kBrandTeal;
    total.radius = 4;
    total.padding = QMarginsF(14, 10, 14, 10);
    total.shrinkToContent = true;
    total.align = Align::right;
    const TextStyle white = base.withSize(13).withBold().withColor(Qt::white);
    // The box shrinks to its text and sits at the right. It shows data.amount, not the summed
    // lines.
    doc.add(box(text({{QStringLiteral("Toplam   "), white}, {amountText(data.amount), white}}, Align::left, 1.15), total));
  } else {
    // Without product lines the receipt is a single framed row: amountLabel on the left and the
    // amount on the right.
    BoxStyle framed;
    framed.border = QColor(0xBD, 0xBD, 0xBD);
    framed.borderWidth = 1;
    framed.radius = 6;
    framed.padding = QMarginsF(14, 14, 14, 14);
    doc.add(box(row({{text(data.amountLabel, base.withSize(13)), Width::flex()},
                     {text(amountText(data.amount), base.withSize(16).withBold().withColor(kBrandTeal), Align::right),
                      Width::content()}},
                    12, VAlign::center),
                framed));
  }

  if (data.note && !data.note->isEmpty()) {
    doc.add(spacer(20));
    doc.add(text(QStringLiteral("Not"), base.withSize(11).withBold()));
    doc.add(text(*data.note, base.withSize(10)));
  }
  doc.add(spacer(30));
  doc.add(text(QStringLiteral("Teşekkür ederiz"), base.withSize(10).withColor(grey), Align::center));

  // A receipt is one page; a long one continues, numbered.
  const FooterFn numbers = pageNumberFooter(base.withSize(8).withColor(grey));
  // The footer gives nullptr on a one-page receipt, so page numbers appear only when there are two
  // or more pages.
  doc.setFooter([numbers](int page, int count) { return count > 1 ? numbers(page, count) : nullptr; });
  return doc;
}

QByteArray buildReceiptPdf(const ReceiptData& data, const BusinessProfile& profile, const QByteArray& logoBytes,
                           const ReceiptOptions& options) {
  const Fonts fonts = Fonts::load(options.fontDir);
  // Empty bytes and bytes that do not decode both give a null QImage, which the document builder
  // leaves out.
  const QImage logo = logoBytes.isEmpty() ? QImage() : QImage::fromData(logoBytes);
  return buildReceiptDocument(data, profile, logo, options).toPdf(fonts);
}

}  // namespace zentrova
