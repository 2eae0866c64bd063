// Every printed row multiplies out: quantity × the unit price as printed, less the printed
// discount, is the printed amount to the kuruş, in each PDF style of the quotation and on the
// receipt of the sale it becomes (which prints the quotation's lines to the kuruş, its discount
// and VAT, and adds up to the total).
#include <gtest/gtest.h>

#include <QDir>
#include <QRegularExpression>

#include "core/pdf/receipt_pdf_builder.h"
#include "core/text/formatters.h"
#include "features/customers/ledger_fixture.h"
#include "features/quotes/data/quote_repository.h"
#include "features/quotes/pdf/quote_pdf_builder.h"
#include "features/quotes/quote_pdf_fixture.h"
#include "features/sales/data/sale_repository.h"
#include "features/sales/presentation/sales_screen.h"
#include "support/pdf_text.h"

using namespace zentrova;
using zentrova::testing::PdfText;

namespace {

struct Row {
  QString name;
  double quantity;
  double unitPrice;
  double discountPercent;
  double vatRate;
};

// A catalogue price of ₺360 with 10 % VAT offered before VAT, a discounted price of three
// decimals, a third of a lira, and an ordinary price.
const QList<Row> kRows{
    {QStringLiteral("Lamba"), 3, 360.0 / 1.1, 0, 10},
    {QStringLiteral("Somun"), 7, 12.345, 12.5, 20},
    {QStringLiteral("Vida"), 3, 1.0 / 3.0, 0, 20},
    {QStringLiteral("Kablo"), 2.5, 12.35, 0, 20},
};

std::optional<std::int64_t> kurusOfPrinted(QString text) {
  text.remove(u'₺').remove(u'.').replace(u',', u'.');
  bool ok = false;
  const double v = text.toDouble(&ok);
  if (!ok) return std::nullopt;
  return Formatters::kurus(v);
}

double valueOfPrinted(QString text) {
  text.remove(u'₺').remove(u'.').replace(u',', u'.');
  return text.toDouble();
}

// The line of the laid-out page text that starts with `name`.
QString rowOf(const QString& page, const QString& name) {
  for (const QString& line : page.split(u'\n'))
    if (line.trimmed().startsWith(name + u' ')) return line;
  return {};
}

// The quantity a row prints: the first figure after the name ("1,255", "3", "1.250,5").
std::optional<double> printedQuantity(const QString& line, const QString& name) {
  const QStringList words = line.trimmed().mid(name.size()).split(u' ', Qt::SkipEmptyParts);
  static const QRegularExpression figure(QStringLiteral("^-?[0-9.]+(,[0-9]+)?$"));
  if (words.isEmpty() || !figure.match(words.front()).hasMatch()) return std::nullopt;
  return valueOfPrinted(words.front());
}

// Checks one printed row from its text alone: the quantity after the name × its first lira
// figure (the unit price), less the discount, is its last lira figure (the amount) to the kuruş.
::testing::AssertionResult multipliesOut(const QString& line, const QString& name, double discountPercent) {
  static const QRegularExpression lira(QStringLiteral("-?₺[0-9.]+,[0-9]+"));
  QStringList figures;
  for (auto it = lira.globalMatch(line); it.hasNext();) figures << it.next().captured();
  if (figures.size() < 2) return ::testing::AssertionFailure() << "no price and amount in '" << line.toStdString() << "'";
  const std::optional<double> quantity = printedQuantity(line, name);
  if (!quantity) return ::testing::AssertionFailure() << "no quantity in '" << line.toStdString() << "'";
  const double price = valueOfPrinted(figures.front());
  const std::int64_t amount = *kurusOfPrinted(figures.back());
  const double gross = *quantity * price;
  const std::int64_t product = Formatters::kurus(gross - discountPercent * gross / 100.0);
  if (product != amount)
    return ::testing::AssertionFailure() << "'" << line.toStdString() << "': " << *quantity << " × "
                                         << figures.front().toStdString() << " less " << discountPercent << " % is "
                                         << product << " kuruş";
  return ::testing::AssertionSuccess();
}

class QuoteRowsMultiplyOut : public zentrova::testing::LedgerFixture {
 protected:
  QuoteRepository quotes{*db, kBusiness};
  SaleRepository sales{*db, kBusiness};

  static QList<QuoteItem> items(std::optional<QString> productId = std::nullopt) {
    QList<QuoteItem> out;
    for (const Row& r : kRows)
      out.append(QuoteItem{productId ? std::optional<QString>(*productId + r.name) : std::nullopt, r.name, r.quantity,
                           QStringLiteral("adet"), r.unitPrice, QuoteItemType::product, r.discountPercent, r.vatRate});
    return out;
  }
};

}  // namespace

TEST(QuoteUnitPrice, PrintsTheDecimalsTheRowNeeds) {
  struct Case {
    double price, quantity, discount;
    const char* text;
  };
  const Case cases[] = {
      {12.35, 7, 0, "₺12,35"},         {360.0 / 1.1, 3, 0, "₺327,273"}, {12.345, 7, 12.5, "₺12,345"},
      {1.0 / 3.0, 3, 0, "₺0,333"},     {1072.04 / 3, 3, 0, "₺357,347"}, {1250, 1, 0, "₺1.250,00"},
      {0.5, 1000000, 0, "₺0,50"},      {2.0 / 3.0, 1, 0, "₺0,67"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Formatters::unitPrice(c.price, c.quantity, c.discount), QString::fromUtf8(c.text)) << c.price;
    const double printed = valueOfPrinted(QString::fromUtf8(c.text));
    EXPECT_EQ(Formatters::lineKurus(printed, c.quantity, c.discount), Formatters::lineKurus(c.price, c.quantity, c.discount));
  }
}

TEST_F(QuoteRowsMultiplyOut, InEveryPdfStyle) {
  Quotation q = zentrova::testing::sampleQuote();
  q.items = items();
  const QuoteTotals totals = q.totals();
  for (const QuoteTemplateStyle style : {QuoteTemplateStyle::classic, QuoteTemplateStyle::darkModern,
                                         QuoteTemplateStyle::colorHeader, QuoteTemplateStyle::accentFramed}) {
    SCOPED_TRACE(label(style).toStdString());
    q.templateStyle = style;
    const QString page = PdfText(renderQuotePdf(zentrova::testing::quoteProfile(), q, std::nullopt)).text(0, true);
    for (qsizetype i = 0; i < kRows.size(); ++i) {
      const QString line = rowOf(page, kRows[i].name);
      ASSERT_FALSE(line.isEmpty()) << kRows[i].name.toStdString() << " in\n" << page.toStdString();
      EXPECT_TRUE(multipliesOut(line, kRows[i].name, kRows[i].discountPercent));
      EXPECT_TRUE(line.trimmed().endsWith(Formatters::currency(totals.lineNets[i]))) << line.toStdString();
    }
  }
}

TEST_F(QuoteRowsMultiplyOut, OnTheConvertedSalesReceiptAndItsReturns) {
  for (const Row& r : kRows) putProduct("p" + r.name, r.name, 100);
  QuoteInput in;
  in.customerName = QStringLiteral("Ayşe Yılmaz");
  in.date = clock->now();
  in.items = items(QStringLiteral("p"));
  in.discount = 10;
  in.discountType = QuoteDiscountType::percent;
  const QString quoteId = quotes.addQuotation(in);
  const double quoteTotal = quotes.fetchQuote(quoteId)->total();
  const QString saleId = quotes.convertToSale(quoteId);
  const Sale sale = *sales.fetchSale(saleId);
  EXPECT_EQ(sale.amount, quoteTotal);

  // The receipt prints the quotation as quoted: list prices to the kuruş, the line discounts,
  // the overall discount and the VAT; every row multiplies out and the rows add up to the total.
  const QString page = PdfText(buildReceiptPdf(saleReceipt(sale), zentrova::testing::quoteProfile())).text(0, true);
  static const QRegularExpression lira(QStringLiteral("-?₺[0-9.]+,[0-9]+"));
  static const QRegularExpression pastKurus(QStringLiteral("₺[0-9.]+,[0-9]{3,}"));
  EXPECT_FALSE(pastKurus.match(page).hasMatch()) << "no amount past the kuruş in\n" << page.toStdString();
  const auto lastFigure = [&](const QString& line) {
    QString last;
    for (auto it = lira.globalMatch(line); it.hasNext();) last = it.next().captured();
    return kurusOfPrinted(last).value_or(-1);
  };
  std::int64_t rows = 0;
  for (const Row& r : kRows) {
    const QString line = rowOf(page, r.name);
    ASSERT_FALSE(line.isEmpty()) << r.name.toStdString() << " in\n" << page.toStdString();
    EXPECT_TRUE(multipliesOut(line, r.name, r.discountPercent));
    rows += lastFigure(line);
  }
  EXPECT_EQ(lastFigure(rowOf(page, "Ara Toplam")), rows);
  std::int64_t summed = rows;
  for (const QString& label : {QStringLiteral("İndirim (%10)"), QStringLiteral("KDV (%20)"), QStringLiteral("KDV (%10)")}) {
    const QString line = rowOf(page, label);
    ASSERT_FALSE(line.isEmpty()) << label.toStdString() << " in\n" << page.toStdString();
    summed += lastFigure(line);
  }
  if (const QString rounding = rowOf(page, "Kuruş yuvarlaması"); !rounding.isEmpty()) summed += lastFigure(rounding);
  EXPECT_EQ(summed, Formatters::kurus(sale.amount)) << "the rows add up to the total in\n" << page.toStdString();
  EXPECT_EQ(lastFigure(rowOf(page, "Toplam")), Formatters::kurus(sale.amount));

  // One unit at a time, everything back: the returns add up to the sale, never beyond it.
  for (const TransactionItem& item : sale.items)
    for (double left = item.quantity; left > 0; left -= 1)
      sales.refundSaleItems(saleId, {TransactionItem{item.productId, item.productName, std::min(left, 1.0), item.unit,
                                                     item.unitPrice, 0.0}},
                            std::nullopt);
  const Sale back = *sales.fetchSale(saleId);
  EXPECT_EQ(Formatters::kurus(back.returnedAmount()), Formatters::kurus(sale.amount));
  EXPECT_EQ(back.status(), SaleStatus::returned);
  for (const SaleReturn& r : back.returns) EXPECT_EQ(r.amount, Formatters::roundedToKurus(r.amount));
}

// Weighed lines print every decimal of their quantity, so 1,255 kg at ₺150 is ₺188,25 on the
// page as in the sale; a price of three decimals multiplies out on the receipt (to the kuruş)
// and on the quotation (with its decimals) alike.
TEST_F(QuoteRowsMultiplyOut, WeighedLinesOnTheReceiptAndTheQuotation) {
  const QList<Row> weighed{
      {QStringLiteral("Beyaz Peynir"), 1.255, 150, 0, 20},
      {QStringLiteral("Zeytin"), 0.5, 237.5, 0, 20},
      {QStringLiteral("Lamba"), 3, 327.273, 0, 20},
      {QStringLiteral("Kaşar"), 0.755, 419.99, 10, 20},
  };
  ReceiptData receipt;
  receipt.title = QStringLiteral("Satış Fişi");
  receipt.date = clock->now();
  receipt.amountLabel = QStringLiteral("Satış Tutarı");
  receipt.linesMakeAmount = true;
  Quotation q = zentrova::testing::sampleQuote();
  q.items.clear();
  double amount = 0;
  for (const Row& r : weighed) {
    receipt.items.push_back({r.name, r.quantity, QStringLiteral("kg"), r.unitPrice, r.discountPercent});
    q.items.append(QuoteItem{std::nullopt, r.name, r.quantity, QStringLiteral("kg"), r.unitPrice,
                             QuoteItemType::product, r.discountPercent, r.vatRate});
    amount += Formatters::roundedToKurus(r.quantity * r.unitPrice * (1 - r.discountPercent / 100));
  }
  receipt.amount = amount;
  const PdfText receiptPdf(buildReceiptPdf(receipt, zentrova::testing::quoteProfile()));
  const PdfText quotePdf(renderQuotePdf(zentrova::testing::quoteProfile(), q, std::nullopt));
  const QString receiptPage = receiptPdf.text(0, true);
  const QString quotePage = quotePdf.text(0, true);
  // The pages to look at, when ZENTROVA_QUOTE_SHOTS names a folder.
  if (const QString shots = qEnvironmentVariable("ZENTROVA_QUOTE_SHOTS"); !shots.isEmpty()) {
    QDir().mkpath(shots);
    receiptPdf.pageImage(1, 100).save(shots + "/weighed-receipt.png");
    quotePdf.pageImage(1, 100).save(shots + "/weighed-quote.png");
  }
  for (const QString& page : {receiptPage, quotePage}) {
    for (const Row& r : weighed) {
      const QString line = rowOf(page, r.name);
      ASSERT_FALSE(line.isEmpty()) << r.name.toStdString() << " in\n" << page.toStdString();
      EXPECT_TRUE(multipliesOut(line, r.name, r.discountPercent));
      EXPECT_EQ(printedQuantity(line, r.name), r.quantity) << line.toStdString();
    }
  }
  EXPECT_TRUE(rowOf(receiptPage, "Beyaz Peynir").simplified().startsWith("Beyaz Peynir 1,255 kg ₺150,00 — ₺188,25"))
      << receiptPage.toStdString();
  EXPECT_TRUE(rowOf(receiptPage, "Zeytin").simplified().startsWith("Zeytin 0,5 kg")) << receiptPage.toStdString();
  EXPECT_TRUE(rowOf(receiptPage, "Lamba").simplified().startsWith("Lamba 3 kg ₺327,27 — ₺981,81"))
      << receiptPage.toStdString();
  EXPECT_TRUE(rowOf(quotePage, "Lamba").simplified().contains("3 kg ₺327,273")) << quotePage.toStdString();
}
