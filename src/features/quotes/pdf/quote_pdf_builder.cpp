/*
 * Lays out a quotation as a pdf::Document, which is then turned into PDF bytes or sent to a
 * printer; the file also derives the PDF's file name. quoteDocument resolves the style table for
 * the quotation's templateStyle, plus its accent colour, into one QuoteParts that every block
 * builder reads. The switch then picks one of three page sequences, and all of them end with the
 * totals, the note and the contact footer. Colours come from the style's QuoteInk slots through
 * ink(), which is how darkModern and colorHeader share one layout. Builders with nothing to show
 * return nullptr, and that is passed to Document::add unchanged.
 */
#include "features/quotes/pdf/quote_pdf_builder.h"

#include <QPrinter>
#include <algorithm>
#include <cmath>

#include "core/pdf/receipt_pdf_builder.h"
#include "core/text/formatters.h"
#include "features/quotes/pdf/quote_pdf_style.h"

namespace zentrova {

using namespace pdf;

namespace {

const QColor kBlack(0, 0, 0);
const QColor kGrey(0x61, 0x61, 0x61);
constexpr double kLogoSize = 64.0;
constexpr double kTotalsWidth = 220.0;

// Everything one quotation's pieces need.
struct QuoteParts {
  // Holds references to the caller's profile, quotation and logo, not copies, so a QuoteParts must
  // not outlive quoteDocument's arguments.
  const BusinessProfile& profile;
  const Quotation& quote;
  const std::optional<QImage>& logo;
  const QuotePdfStyle& style;
  QColor accent;

  QColor ink(QuoteInk i) const { return inkColor(i, accent); }
};

TextStyle textStyle(double size, bool bold = false, const QColor& color = kBlack) { return TextStyle{size, bold, color}; }

// Treats an empty string like a missing one, so an empty phone, title or note produces no line at
// all.
bool given(const std::optional<QString>& s) { return s && !s->isEmpty(); }

// A line of `thickness` in the middle of a `space` high gap.
BlockPtr spacedDivider(double thickness, const QColor& color, double space) {
  // Splits the rest of the gap evenly above and below the line: a space of 16 with thickness 1.2
  // gives 7.4 on each side. The clamp at 0 means a line thicker than the gap still draws, and the
  // block is then taller than `space`.
  const double pad = std::max(0.0, (space - thickness) / 2.0);
  return column({spacer(pad), divider(thickness, color), spacer(pad)});
}

BlockPtr logoBlock(const QuoteParts& p) {
  // Returns no block when the image is missing, failed to decode (isNull) or is hidden by the
  // quotation; headerRow then leaves out the logo column and its gap.
  if (!p.logo || p.logo->isNull() || !p.quote.showLogo) return nullptr;
  if (p.style.logo == QuoteLogoShape::plain) return image(*p.logo, kLogoSize, kLogoSize, ImageFit::cover);
  BoxStyle white;
  white.fill = QColor(0xFF, 0xFF, 0xFF);
  white.padding = QMarginsF(4, 4, 4, 4);
  // The image is shrunk by 8 so that, with 4 of padding on each side, the white box still comes
  // out at kLogoSize (56 + 4 + 4 = 64). That matches the fixed width headerRow gives the logo
  // column.
  return box(image(*p.logo, kLogoSize - 8, kLogoSize - 8, ImageFit::cover, 32), white);
}

BlockPtr validUntilText(const QuoteParts& p, const QColor& color) {
  // Without a validity date this slot holds a zero-height spacer, which adds nothing to the title
  // column.
  if (!p.quote.validUntil) return spacer(0);
  return text(QStringLiteral("Geçerlilik: ") + Formatters::dateOnly(p.quote.validUntil->toLocalTime()),
              textStyle(10, false, color), Align::right);
}

BlockPtr headerRow(const QuoteParts& p) {
  std::vector<RowItem> items;
  // The logo and a 16-wide gap are added only when logoBlock returns a block. The business column
  // then flexes, and the title column takes its content width at the right.
  if (BlockPtr logo = logoBlock(p)) {
    items.push_back({logo, Width::fixed(kLogoSize)});
    items.push_back({spacer(0), Width::fixed(16)});
  }
  const BusinessProfile& b = p.profile;
  std::vector<BlockPtr> business;
  if (p.quote.showBusinessName && !b.businessName.isEmpty())
    business.push_back(text(b.businessName, textStyle(18, true, p.ink(p.style.businessName))));
  if (!b.businessAddress.isEmpty())
    business.push_back(text(b.businessAddress, textStyle(10, false, p.ink(p.style.addressAndPhone))));
  if (!b.businessPhone.isEmpty())
    business.push_back(text(b.businessPhone, textStyle(10, false, p.ink(p.style.addressAndPhone))));
  items.push_back({column(std::move(business)), Width::flex()});
  items.push_back({column({text(QStringLiteral("TEKLİF"), textStyle(20, true, p.ink(p.style.title)), Align::right),
                           spacer(4), text(p.quote.quoteNumber, textStyle(11, false, p.ink(p.style.number)), Align::right),
                           text(Formatters::dateOnly(p.quote.date.toLocalTime()), textStyle(11, false, p.ink(p.style.date)),
                                Align::right),
                           validUntilText(p, p.ink(p.style.validity))}),
                   Width::content()});
  return row(std::move(items), 0, VAlign::top);
}

// The header row on the style's full-width band, or bare.
BlockPtr header(const QuoteParts& p) {
  // A style whose band ink is none draws the header without a box. Any other style puts it on a
  // filled, rounded band padded 20 on every side.
  if (p.style.band == QuoteInk::none) return headerRow(p);
  BoxStyle band;
  band.fill = p.ink(p.style.band);
  band.radius = 6;
  band.padding = QMarginsF(20, 20, 20, 20);
  return box(headerRow(p), band);
}

BlockPtr customerAndTitleSection(const Quotation& q) {
  std::vector<BlockPtr> parts{text(QStringLiteral("Müşteri"), textStyle(12, true))};
  if (!q.customerName.isEmpty()) parts.push_back(text(q.customerName, textStyle(12)));
  if (given(q.customerPhone)) parts.push_back(text(*q.customerPhone, textStyle(11)));
  if (given(q.title)) {
    parts.push_back(spacer(12));
    parts.push_back(text(*q.title, textStyle(13, true)));
  }
  return column(std::move(parts));
}

BlockPtr itemsTable(const Quotation& q, const QColor& headerFill, const QColor& headerText) {
  // The discount and VAT columns appear only when some line uses them. The VAT column also needs
  // vatEnabled, so a quotation without VAT shows no KDV column even if its lines carry rates.
  const bool discountColumn =
      std::any_of(q.items.begin(), q.items.end(), [](const QuoteItem& i) { return i.discountPercent > 0; });
  const bool vatColumn =
      q.vatEnabled && std::any_of(q.items.begin(), q.items.end(), [](const QuoteItem& i) { return i.vatRate > 0; });

  // Fixed widths keep long tables cheap to lay out and every page alike; the description
  // takes what is left.
  std::vector<TableColumn> columns{{QStringLiteral("Açıklama"), Width::flex(), Align::left},
                                   {QStringLiteral("Miktar"), Width::fixed(52), Align::right},
                                   {QStringLiteral("Birim"), Width::fixed(48), Align::left},
                                   {QStringLiteral("Birim Fiyat"), Width::fixed(84), Align::right}};
  if (discountColumn) columns.push_back({QStringLiteral("İsk."), Width::fixed(42), Align::right});
  if (vatColumn) columns.push_back({QStringLiteral("KDV"), Width::fixed(42), Align::right});
  columns.push_back({QStringLiteral("Tutar"), Width::fixed(90), Align::right});

  const QString none = QStringLiteral("—");
  std::vector<std::vector<QString>> rows;
  rows.reserve(static_cast<std::size_t>(q.items.size()));
  // The rows show the rounded line amounts the subtotal is the sum of, so the page adds up.
  const QList<double> nets = q.totals().lineNets;
  for (qsizetype i = 0; i < q.items.size(); ++i) {
    const QuoteItem& item = q.items[i];
    std::vector<QString> cells{item.name, receiptQuantityText(item.quantity), item.unit,
                               Formatters::unitPrice(item.unitPrice, item.quantity, item.discountPercent)};
    if (discountColumn)
      cells.push_back(item.discountPercent > 0 ? QStringLiteral("%") + quotePercentText(item.discountPercent) : none);
    if (vatColumn) cells.push_back(item.vatRate > 0 ? QStringLiteral("%") + quotePercentText(item.vatRate) : none);
    cells.push_back(Formatters::currency(nets[i]));
    rows.push_back(std::move(cells));
  }

  TableStyle style;
  style.header = textStyle(10, true, headerText);
  style.body = textStyle(10);
  style.headerFill = headerFill;
  style.rule = QColor();
  style.grid = kBlack;
  style.gridWidth = 1;
  style.cellPadding = QMarginsF(5, 5, 5, 5);
  style.lineSpacing = 1.0;
  return table(std::move(columns), std::move(rows), style);
}

BlockPtr totalRow(const QString& label, double amount, bool bold, const QColor& color = kBlack) {
  const TextStyle style = bold ? textStyle(13, true, color) : textStyle(11, false, color);
  BoxStyle space;
  space.padding = QMarginsF(0, 2, 0, 2);
  return box(row({{text(label, style), Width::flex()},
                  {text(Formatters::currency(amount), style, Align::right), Width::content()}},
                 8, VAlign::center),
             space);
}

BlockPtr totalsBox(const QuoteParts& p) {
  const Quotation& q = p.quote;
  const QuoteTotals t = q.totals();
  std::vector<BlockPtr> rows{totalRow(QStringLiteral("Ara Toplam"), t.subtotal, false)};
  // Uses the same quoteAdjustments list that convertToSale copies into the sale's listing, so the
  // receipt and the PDF show the same discount and VAT rows.
  for (const auto& [label, amount] : quoteAdjustments(q, t)) rows.push_back(totalRow(label, amount, false));
  rows.push_back(spacer(4));
  const double total = t.total;
  // Styles with filledGrandTotal show "Genel Toplam" in white on an accent-filled box. The others
  // draw a black rule in a 16-high gap, followed by a bold "Toplam" row.
  if (p.style.total == QuoteTotalKind::filledGrandTotal) {
    BoxStyle filled;
    filled.fill = p.accent;
    filled.radius = 4;
    filled.padding = QMarginsF(10, 8, 10, 8);
    rows.push_back(box(totalRow(QStringLiteral("Genel Toplam"), total, true, QColor(0xFF, 0xFF, 0xFF)), filled));
  } else {
    rows.push_back(spacedDivider(1, kBlack, 16));
    rows.push_back(totalRow(QStringLiteral("Toplam"), total, true));
  }
  BlockPtr totals = column(std::move(rows));
  if (p.style.totalsAccentLine) {
    BoxStyle line;
    line.accent = p.accent;
    line.accentWidth = 3;
    // The left padding is the 3-wide accent line plus a gap of 10, which keeps the figures clear
    // of the line.
    line.padding = QMarginsF(3 + 10, 0, 0, 0);
    totals = box(totals, line);
  }
  // A flexible spacer pushes the totals box to the right edge, at a fixed width of 220.
  return row({{spacer(0), Width::flex()}, {totals, Width::fixed(kTotalsWidth)}});
}

BlockPtr noteSection(const Quotation& q) {
  if (!given(q.note)) return nullptr;
  return column({spacer(20), text(QStringLiteral("Not"), textStyle(11, true)), text(*q.note, textStyle(10))});
}

BlockPtr contactFooter(const QuoteParts& p) {
  if (!p.quote.showContactFooter) return nullptr;
  QStringList parts;
  if (!p.profile.businessPhone.isEmpty()) parts << QStringLiteral("Tel: ") + p.profile.businessPhone;
  if (!p.profile.businessEmail.isEmpty()) parts << QStringLiteral("E-posta: ") + p.profile.businessEmail;
  // If the footer is switched on but the profile has neither phone nor email, nothing is drawn,
  // not even the spacer or the accent bar.
  if (parts.isEmpty()) return nullptr;
  std::vector<BlockPtr> out{spacer(20)};
  if (p.style.footerBar) out.push_back(divider(2, p.accent));
  out.push_back(spacer(8));
  out.push_back(text(parts.join(QStringLiteral("   •   ")), textStyle(10, false, kGrey), Align::center));
  return column(std::move(out));
}

BlockPtr styledItemsTable(const QuoteParts& p) {
  return itemsTable(p.quote, p.ink(p.style.tableHeaderFill), p.ink(p.style.tableHeaderText));
}

// The closing pieces every style shares.
void addTotalsNoteAndFooter(Document& doc, const QuoteParts& p) {
  doc.add(totalsBox(p)).add(noteSection(p.quote)).add(contactFooter(p));
}

void buildClassicContent(Document& doc, const QuoteParts& p) {
  doc.add(header(p)).add(spacer(20)).add(spacedDivider(1.2, p.accent, 16)).add(spacer(12));
  doc.add(customerAndTitleSection(p.quote)).add(spacer(16));
  doc.add(styledItemsTable(p)).add(spacer(16));
  addTotalsNoteAndFooter(doc, p);
}

// darkModern and colorHeader: they differ only in their style table entries.
void buildBandContent(Document& doc, const QuoteParts& p) {
  doc.add(header(p)).add(spacer(20));
  doc.add(customerAndTitleSection(p.quote)).add(spacer(16));
  doc.add(styledItemsTable(p)).add(spacer(16));
  addTotalsNoteAndFooter(doc, p);
}

void buildAccentFramedContent(Document& doc, const QuoteParts& p) {
  // The accent-framed style opens and closes the page with a 6-wide accent bar, and puts a 2-wide
  // one just above the table.
  doc.add(divider(6, p.accent)).add(spacer(16));
  doc.add(header(p)).add(spacer(20));
  doc.add(customerAndTitleSection(p.quote)).add(spacer(16));
  doc.add(divider(2, p.accent)).add(spacer(2));
  doc.add(styledItemsTable(p)).add(spacer(16));
  addTotalsNoteAndFooter(doc, p);
  doc.add(spacer(16)).add(divider(6, p.accent));
}

}  // namespace

Document quoteDocument(const BusinessProfile& profile, const Quotation& quote, const std::optional<QImage>& logo) {
  const QuoteParts parts{profile, quote, logo, quotePdfStyle(quote.templateStyle), quoteAccentColor(quote.accentColor)};
  Document doc;
  // A quotation without a number gets the title "Teklif" alone, rather than one with a trailing
  // space.
  doc.setTitle(quote.quoteNumber.isEmpty() ? QStringLiteral("Teklif") : QStringLiteral("Teklif ") + quote.quoteNumber);
  // A value outside the four styles matches no case and yields a document that has only its title.
  switch (quote.templateStyle) {
    case QuoteTemplateStyle::classic: buildClassicContent(doc, parts); break;
    case QuoteTemplateStyle::darkModern:
    case QuoteTemplateStyle::colorHeader: buildBandContent(doc, parts); break;
    case QuoteTemplateStyle::accentFramed: buildAccentFramedContent(doc, parts); break;
  }
  return doc;
}

QByteArray renderQuotePdf(const BusinessProfile& profile, const Quotation& quote, const std::optional<QImage>& logo,
                          const QString& fontDir) {
  // When reached through renderOnWorker, this runs on a pool thread, after Fonts::load() has
  // already been called once on the GUI thread.
  const Fonts fonts = Fonts::load(fontDir);
  return quoteDocument(profile, quote, logo).toPdf(fonts);
}

void printQuote(QPrinter& printer, const BusinessProfile& profile, const Quotation& quote,
                const std::optional<QImage>& logo) {
  quoteDocument(profile, quote, logo).print(printer, Fonts::load());
}

QString quotePdfFileName(const QString& quoteNumber) {
  static const QString kForbidden = QStringLiteral("/\\:*?\"<>|");
  QString name;
  name.reserve(quoteNumber.size());
  for (const QChar c : quoteNumber)
    name += (kForbidden.contains(c) || c.category() == QChar::Other_Control) ? QLatin1Char('_') : c;
  const auto dropEnds = [](QString& s) {
    while (!s.isEmpty() && (s.back() == QLatin1Char('.') || s.back() == QLatin1Char(' '))) s.chop(1);
  };
  qsizetype lead = 0;
  while (lead < name.size() && name.at(lead) == QLatin1Char('.')) ++lead;
  name.remove(0, lead);
  dropEnds(name);
  // The name is capped at 100 UTF-16 units. If unit 100 would be the first half of a surrogate
  // pair, that half is dropped too and 99 units remain. The cut can leave new trailing dots or
  // spaces, so those are dropped again.
  if (name.size() > 100) {
    qsizetype keep = 100;
    if (name.at(keep - 1).isHighSurrogate()) --keep;  // never half a character
    name.truncate(keep);
    dropEnds(name);
  }
  // A number made only of dots and spaces, or an empty one, falls back to "teklif.pdf".
  if (name.isEmpty()) name = QStringLiteral("teklif");
  return name + QStringLiteral(".pdf");
}

}  // namespace zentrova
