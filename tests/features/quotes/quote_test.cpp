/*
 * Checks quotation arithmetic and the quotation store end to end. The first two tests compute
 * totals from in-memory Quotation values. The fixture-based tests write quotations through
 * QuoteRepository onto the ledger fixture's database, read them back, convert them with
 * convertToSale, and then return or cancel the resulting sale through SaleRepository. Both
 * repositories share one database and business, so stock, counters, notifications and sales
 * written through one are seen by the other. The qline and quoteOf helpers default to a 20 % VAT
 * rate and no discount, and the fixture's input builds a one-line quotation dated 15 March 2026.
 */
#include <cmath>

#include "core/data/business_scope.h"
#include "core/data/error_text.h"
#include "core/data/record_limits.h"
#include "core/data/record_error.h"
#include "core/text/formatters.h"
#include "features/customers/ledger_fixture.h"
#include "features/quotes/application/quote_editor_state.h"
#include "features/quotes/application/quote_providers.h"
#include "features/quotes/data/quote_repository.h"
#include "features/quotes/pdf/quote_pdf_builder.h"
#include "features/sales/application/sale_cart.h"
#include "features/sales/data/sale_repository.h"

using namespace zentrova;
using namespace zentrova::docstore;

namespace {

// Builds a quote line from quantity, unit price, VAT rate and line discount percent, in that
// order; the unit is always "adet", and leaving productId empty makes a line with no product
// behind it.
QuoteItem qline(double quantity, double unitPrice, double vatRate = 20, double discountPercent = 0,
                std::optional<QString> productId = std::nullopt, QuoteItemType type = QuoteItemType::product,
                const QString& name = "Kalem") {
  return QuoteItem{productId, name, quantity, QStringLiteral("adet"), unitPrice, type, discountPercent, vatRate};
}

// Wraps lines in a Quotation with an overall discount, read as an amount unless type is percent;
// vatEnabled false drops every VAT row, as the VAT off case shows.
Quotation quoteOf(QList<QuoteItem> items, double discount = 0, QuoteDiscountType type = QuoteDiscountType::amount,
                  bool vatEnabled = true) {
  Quotation q;
  q.items = std::move(items);
  q.discount = discount;
  q.discountType = type;
  q.vatEnabled = vatEnabled;
  return q;
}

// Each case lists the expected subtotal, overall discount, discounted subtotal, VAT rows by rate
// and total. For two lines of 100 at 20 % and 10 % with 10 % off, the discount is 20 and VAT falls
// on each rate's discounted share: 90 × 20 % = 18 and 90 × 10 % = 9, so the total is 180 + 27 =
// 207.
TEST(QuotationTotals, WorkedExamples) {
  struct Case {
    const char* name;
    Quotation quote;
    double subtotal, discount, discounted;
    VatBreakdown vat;
    double total;
  };
  const auto twoRates = [] { return QList<QuoteItem>{qline(1, 100, 20), qline(1, 100, 10)}; };
  // Percent discounts are held between 0 and 100 % and fixed ones between 0 and the subtotal: 150
  // % takes all 200, and 250 off 200 takes 200. The VAT rows then stay present at 0 rather than
  // disappearing, while a 0 % line produces no row at all.
  const std::vector<Case> cases = {
      {"line discount", quoteOf({qline(2, 50, 20, 10)}), 90, 0, 90, {{20, 18}}, 108},
      {"10 percent over two rates",
       quoteOf(twoRates(), 10, QuoteDiscountType::percent),
       200,
       20,
       180,
       {{20, 18}, {10, 9}},
       207},
      {"150 percent is 100", quoteOf(twoRates(), 150, QuoteDiscountType::percent), 200, 200, 0, {{20, 0}, {10, 0}}, 0},
      {"negative percent is 0",
       quoteOf(twoRates(), -5, QuoteDiscountType::percent),
       200,
       0,
       200,
       {{20, 20}, {10, 10}},
       230},
      {"fixed discount above the subtotal is the subtotal",
       quoteOf({qline(1, 200, 20)}, 250),
       200,
       200,
       0,
       {{20, 0}},
       0},
      {"negative fixed discount is none", quoteOf({qline(1, 200, 20)}, -30), 200, 0, 200, {{20, 40}}, 240},
      {"fixed discount on a negative subtotal", quoteOf({qline(1, -50, 20)}, 30), -50, 0, 0, {{20, -10}}, -10},
      {"VAT off", quoteOf(twoRates(), 0, QuoteDiscountType::amount, false), 200, 0, 200, {}, 200},
      {"a 0 % line adds no entry", quoteOf({qline(1, 100, 0), qline(1, 50, 20)}), 150, 0, 150, {{20, 10}}, 160},
  };
  // Rows are compared in order, so the breakdown's order (20 before 10 here) is part of what is
  // checked. vatAmount must equal the sum of the expected rows, not of the computed ones.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Quotation& q = c.quote;
    EXPECT_NEAR(q.subtotal(), c.subtotal, 1e-9);
    EXPECT_NEAR(q.discountAmount(), c.discount, 1e-9);
    EXPECT_NEAR(q.discountedSubtotal(), c.discounted, 1e-9);
    const VatBreakdown vat = q.vatBreakdown();
    ASSERT_EQ(vat.size(), c.vat.size());
    double vatSum = 0;
    for (qsizetype i = 0; i < vat.size(); ++i) {
      EXPECT_EQ(vat[i].first, c.vat[i].first);
      EXPECT_NEAR(vat[i].second, c.vat[i].second, 1e-9);
      vatSum += c.vat[i].second;
    }
    EXPECT_NEAR(q.vatAmount(), vatSum, 1e-9);
    EXPECT_NEAR(q.total(), c.total, 1e-9);
  }
  // A line's own discount is quantity × price × percent: 2 × 50 × 10 % = 10.
  EXPECT_NEAR(qline(2, 50, 20, 10).discountAmount(), 10.0, 1e-12);
}

// Each figure is to the kuruş and the page adds up: rows sum to the subtotal, the subtotal
// less the discount plus the VAT rows is the total, and the line charges sum to the total.
TEST(QuotationTotals, RoundedPerLineAndAddingUp) {
  struct Case {
    const char* name;
    Quotation quote;
    std::vector<qint64> nets;
    qint64 subtotal, discount;
    std::vector<qint64> vat;
    qint64 total;
  };
  // Three lines of 1310.495 round half up to 131050 each, so the subtotal is 393150 rather than
  // the rounding of their exact sum 3931.485. With 12.5 % off 1.05, the discount is 0.13125 → 13
  // and VAT is 20 % of 0.92 → 18, so 105 − 13 + 18 = 110. Three 8.5 % lines give one row of 0.255
  // → 26 rather than 3 × 9, and the 1 % row of 0.0007 rounds to 0.
  const std::vector<Case> cases = {
      {"half kuruş lines round up each",
       quoteOf({qline(1, 1310.495, 0), qline(1, 1310.495, 0), qline(1, 1310.495, 0)}),
       {131050, 131050, 131050},
       393150, 0, {}, 393150},
      {"a percent discount to the kuruş",
       quoteOf({qline(3, 0.35, 20)}, 12.5, QuoteDiscountType::percent),
       {105}, 105, 13, {18}, 110},
      {"VAT rounded per rate",
       quoteOf({qline(1, 1, 8.5), qline(1, 1, 8.5), qline(1, 1, 8.5), qline(1, 0.07, 1)}),
       {100, 100, 100, 7}, 307, 0, {26, 0}, 333},
  };
  // Formatters::kurus turns an amount into whole kuruş. These sums pass only when totals() rounds
  // each line, the discount and each VAT row before adding them, and when its per-line charges
  // absorb the rounding so that they sum to the total.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QuoteTotals t = c.quote.totals();
    ASSERT_EQ(t.lineNets.size(), static_cast<qsizetype>(c.nets.size()));
    qint64 rows = 0, charges = 0, vats = 0;
    for (qsizetype i = 0; i < t.lineNets.size(); ++i) {
      EXPECT_EQ(Formatters::kurus(t.lineNets[i]), c.nets[static_cast<std::size_t>(i)]);
      rows += Formatters::kurus(t.lineNets[i]);
      charges += Formatters::kurus(t.lineCharges[i]);
    }
    EXPECT_EQ(Formatters::kurus(t.subtotal), c.subtotal);
    EXPECT_EQ(rows, c.subtotal);
    EXPECT_EQ(Formatters::kurus(t.discountAmount), c.discount);
    ASSERT_EQ(t.vatBreakdown.size(), static_cast<qsizetype>(c.vat.size()));
    for (qsizetype i = 0; i < t.vatBreakdown.size(); ++i) {
      EXPECT_EQ(Formatters::kurus(t.vatBreakdown[i].second), c.vat[static_cast<std::size_t>(i)]);
      vats += Formatters::kurus(t.vatBreakdown[i].second);
    }
    EXPECT_EQ(Formatters::kurus(t.total), c.total);
    EXPECT_EQ(c.subtotal - c.discount + vats, c.total);
    EXPECT_EQ(charges, c.total);
  }
}

// The two repositories are default-initialised members, so they are built after the LedgerFixture
// base has set up db and kBusiness, and both act on that same business.
class QuoteRepositoryTest : public zentrova::testing::LedgerFixture {
 protected:
  QuoteRepository quotes{*db, kBusiness};
  SaleRepository sales{*db, kBusiness};

  // Raw document paths under the business, used to plant hand-made or damaged records and to
  // inspect what the repository stored; the counters document holds one field per numbering
  // series.
  DocumentReference quoteRef(const QString& id) { return db->doc(business() + "/quotes/" + id); }
  DocumentReference counters() { return db->doc(business() + "/counters/quotes"); }
  DocumentReference settings() { return db->doc(business() + "/settings/business"); }
  // Dereferences fetchQuote's result without a check, so callers must only read ids that exist.
  Quotation read(const QString& id) { return *quotes.fetchQuote(id); }

  // Defaults to a single line of 1 × 100 dated 15 March 2026 at 11:00, with a fixed customer name
  // and title.
  QuoteInput input(QList<QuoteItem> items = {qline(1, 100)}, QDate day = QDate(2026, 3, 15)) {
    QuoteInput q;
    q.customerName = "Ayşe Yılmaz";
    q.date = QDateTime(day, QTime(11, 0));
    q.items = std::move(items);
    q.title = "Boya işi";
    return q;
  }
  // Adds a one-line quotation dated day and returns the number the store gave it; each call
  // consumes one number from whichever series is in use.
  QString number(QDate day) { return read(quotes.addQuotation(input({qline(1, 1)}, day))).quoteNumber; }
  template <typename F>
  QString failure(F write) {
    try {
      write();
    } catch (...) {
      return errorText(std::current_exception());
    }
    return QStringLiteral("(no failure)");
  }
};

// Plants records directly to see how reading repairs them. An unknown style falls back to classic,
// and the status is matched case-sensitively, so "Accepted" reads as pending. A null accent color
// takes the default; missing VAT rate, unit, type, flags and date take 20, "adet", product, the
// shown flags and the clock's now.
TEST_F(QuoteRepositoryTest, RecordReadsItsFallbacks) {
  quoteRef("q").set({{"templateStyle", "modern"},
                     {"status", "Accepted"},
                     {"accentColor", Value()},
                     {"items", ArrayValue{MapValue{{"name", "Boya"}}}}});
  Quotation q = read("q");
  EXPECT_EQ(q.templateStyle, QuoteTemplateStyle::classic);
  EXPECT_EQ(q.status, QuoteStatus::pending);
  EXPECT_EQ(q.accentColor, 0xFF1565C0);
  EXPECT_EQ(q.vatRate, 20.0);
  ASSERT_EQ(q.items.size(), 1);
  EXPECT_EQ(q.items[0].vatRate, 20.0);
  EXPECT_EQ(q.items[0].unit, "adet");
  EXPECT_EQ(q.items[0].type, QuoteItemType::product);
  EXPECT_TRUE(q.vatEnabled && q.showLogo && q.showBusinessName && !q.showContactFooter);
  EXPECT_EQ(q.date, clock->now());

  // A fractional color is cut to its whole part, and an item without its own VAT rate inherits the
  // quotation's 10 rather than 20.
  quoteRef("q").set({{"vatRate", 10},
                     {"templateStyle", "accentFramed"},
                     {"status", "rejected"},
                     {"accentColor", 4278190335.9},
                     {"discountType", "percent"},
                     {"items", ArrayValue{MapValue{{"type", "service"}}, MapValue{{"vatRate", 1}}}}});
  q = read("q");
  EXPECT_EQ(q.templateStyle, QuoteTemplateStyle::accentFramed);
  EXPECT_EQ(label(q.templateStyle), "Vurgu Çerçeveli");
  EXPECT_EQ(q.status, QuoteStatus::rejected);
  EXPECT_EQ(label(q.status), "Reddedildi");
  EXPECT_EQ(q.accentColor, 4278190335);
  EXPECT_EQ(q.discountType, QuoteDiscountType::percent);
  EXPECT_EQ(q.items[0].vatRate, 10.0);  // the quotation's rate
  EXPECT_EQ(q.items[0].type, QuoteItemType::service);
  EXPECT_EQ(q.items[1].vatRate, 1.0);

  // A discount stored as text instead of a number fails the read rather than falling back to a
  // default.
  quoteRef("q").set({{"discount", "yüzde on"}});
  EXPECT_THROW(read("q"), RecordFormatError);
}

// The number's year comes from the quotation's date, 31 December 2025. The counters document keeps
// a separate field per year, so y2025 continues at 2 after y2026 has started at 1.
TEST_F(QuoteRepositoryTest, AddWritesThePendingQuotationWithTheYearsNumber) {
  const QString id = quotes.addQuotation(input({qline(2, 50, 20, 10, QString("p1"))}, QDate(2025, 12, 31)));
  const DocumentSnapshot doc = quoteRef(id).get();
  EXPECT_EQ(doc.getString("quoteNumber"), "TKF-2025-00001");
  EXPECT_EQ(doc.getString("status"), "pending");
  // convertedSaleId is written as an explicit null, so the field exists before any conversion.
  ASSERT_TRUE(doc.get("convertedSaleId"));
  EXPECT_TRUE(doc.get("convertedSaleId")->isNull());
  EXPECT_EQ(doc.getString("templateStyle"), "classic");
  EXPECT_EQ(read(id).items, (QList<QuoteItem>{qline(2, 50, 20, 10, QString("p1"))}));
  // Adding a quotation raises no notification.
  EXPECT_TRUE(notifications().empty());

  EXPECT_EQ(number(QDate(2026, 1, 1)), "TKF-2026-00001");
  EXPECT_EQ(number(QDate(2025, 6, 1)), "TKF-2025-00002");  // an earlier year takes its own next number
  EXPECT_EQ(counters().get().getInt("y2025"), 2);
  EXPECT_EQ(counters().get().getInt("y2026"), 1);
}

// A settings series replaces the yearly numbering: its text is trimmed, and the count starts at
// invoiceStartNumber, padded to invoiceNumberPadding digits. That custom count is shared by every
// series text and ignores a later start number, while the yearly count runs apart from it.
TEST_F(QuoteRepositoryTest, TheOwnSeriesAndTheYearlyOnesCountApart) {
  const QDate day(2026, 3, 15);
  number(day);  // TKF-2026-00001
  settings().set({{"invoiceSeries", " ABC- "}, {"invoiceStartNumber", 100}, {"invoiceNumberPadding", 6}});
  EXPECT_EQ(number(day), "ABC-000100");
  EXPECT_EQ(number(day), "ABC-000101");
  settings().set({{"invoiceStartNumber", 500}}, SetOptions::Merge());  // too late: the count runs on
  EXPECT_EQ(number(day), "ABC-000102");
  settings().set({{"invoiceSeries", "   "}}, SetOptions::Merge());  // blanks are no series
  EXPECT_EQ(number(day), "TKF-2026-00002");
  settings().set({{"invoiceSeries", "XY/"}}, SetOptions::Merge());  // another text continues the same count
  EXPECT_EQ(number(day), "XY/000103");

  // With both documents replaced, the custom count starts over, and with no start or padding in
  // settings it uses 1 and four digits.
  counters().set({});
  settings().set({{"invoiceSeries", "ABC-"}});
  EXPECT_EQ(number(day), "ABC-0001");  // start 1 and four digits by default

  // A non-numeric value under custom in the counters document makes the add throw, and the
  // unchanged quotation count shows nothing was written.
  counters().set({{"custom", "on"}});
  const auto before = quotes.quotesCollection().get().size();
  EXPECT_THROW(number(day), RecordFormatError);  // a damaged counter fails the add, writing nothing
  EXPECT_EQ(quotes.quotesCollection().get().size(), before);
}

// The hook runs before each commit of the numbering transaction. On the first attempt it moves
// y2026 from 4 to 5 behind the transaction's back, so the quotation must end up with 6, the
// counter at 6 and exactly one quotation stored.
TEST_F(QuoteRepositoryTest, ARerunNumberingNeitherSkipsNorRepeats) {
  counters().set({{"y2026", 4}});
  db->setBeforeTransactionCommitHook([&](int attempt) {
    if (attempt == 1) counters().set({{"y2026", 5}}, SetOptions::Merge());  // another device takes 5
  });
  const QString id = quotes.addQuotation(input());
  // Clearing the hook keeps it from firing in later transactions of this test.
  db->setBeforeTransactionCommitHook({});
  EXPECT_EQ(read(id).quoteNumber, "TKF-2026-00006");
  EXPECT_EQ(counters().get().getInt("y2026"), 6);
  EXPECT_EQ(quotes.quotesCollection().get().size(), 1u);
}

// Stock starts at 10 for p1, 7 for p2 and 0 for the service product svcp. The seven lines mix
// plain product lines, two lines of one product, a service and a line with no product, a line on
// the service product, and a product id that was never created.
TEST_F(QuoteRepositoryTest, ConversionWritesTheSaleMovesStockAndRefusesASecondTime) {
  putProduct("p1", "Fırça", 10);
  putProduct("p2", "Rulo", 7);
  putProduct("svcp", "Keşif", 0, /*service=*/true);
  QuoteInput in = input({qline(2, 100, 20, 10, QString("p1"), QuoteItemType::product, "Fırça"),
                         qline(3, 10, 20, 0, QString("p2"), QuoteItemType::product, "Rulo"),
                         qline(4, 10, 20, 0, QString("p2"), QuoteItemType::product, "Rulo"),
                         qline(1.5, 200, 20, 0, std::nullopt, QuoteItemType::service, "Montaj"),
                         qline(1, 5, 20, 0, std::nullopt, QuoteItemType::product, "Serbest satır"),
                         qline(1, 0, 20, 0, QString("svcp"), QuoteItemType::product, "Keşif"),
                         qline(1, 0, 20, 0, QString("gone"), QuoteItemType::product, "Silinmiş")});
  in.note = "Salı teslim";
  const QString id = quotes.addQuotation(in);
  const Quotation q = read(id);

  const QString saleId = quotes.convertToSale(id);
  const DocumentSnapshot saleDoc = db->doc(business() + "/sales/" + saleId).get();
  EXPECT_EQ(saleDoc.data().size(), 5u);  // items, amount, note, date and the quotation as quoted
  const Sale s = *sales.fetchSale(saleId);
  // Kept for the receipt: every line at its list price and discount, the VAT by rate.
  ASSERT_TRUE(s.listing);
  ASSERT_EQ(s.listing.get()->lines.size(), 7);
  EXPECT_EQ(s.listing.get()->lines[0], (SaleListing::Line{"Fırça", 2, "adet", 100, 10}));
  EXPECT_EQ(s.listing.get()->lines[3], (SaleListing::Line{"Montaj", 1.5, "adet", 200, 0}));
  ASSERT_EQ(s.listing.get()->adjustments.size(), 1);
  EXPECT_EQ(s.listing.get()->adjustments[0].label, "KDV (%20)");
  // The listing keeps a single VAT adjustment for the one 20 % rate, equal to the quotation's VAT,
  // and the sale amount is the quotation total.
  EXPECT_NEAR(s.listing.get()->adjustments[0].amount, q.totals().vatAmount, 1e-9);
  EXPECT_NEAR(s.amount, q.total(), 1e-9);
  // A converted sale is paid in cash and carries neither a sale number nor a cashier name.
  EXPECT_EQ(s.paymentMethod, PaymentMethod::cash);
  EXPECT_FALSE(s.saleNumber || s.cashierName);
  // The note gives the quotation number, then each service line with its quantity, then the
  // quotation's own note, one per line. The svcp line has the product type, so it is not listed as
  // a service.
  EXPECT_EQ(s.note, "Teklif TKF-2026-00001'den satışa çevrildi.\nHizmetler: Montaj x1.5\nSalı teslim");
  // Every line, at what it is charged: 2 × 100 less 10 % plus 20 % VAT is 108 a piece; the
  // service and the free line carry no product and move no stock.
  ASSERT_EQ(s.items.size(), 7);
  EXPECT_EQ(s.items[0], (TransactionItem{"p1", "Fırça", 2, "adet", 108, 20}));
  EXPECT_EQ(s.items[3], (TransactionItem{"", "Montaj", 1.5, "adet", 240, 20}));
  EXPECT_EQ(s.items[4], (TransactionItem{"", "Serbest satır", 1, "adet", 6, 20}));
  EXPECT_EQ(s.items[6].productId, "gone");

  // p1 loses its 2 units, and the missing product gone is neither decremented nor created.
  EXPECT_DOUBLE_EQ(stock("p1"), 8);
  EXPECT_DOUBLE_EQ(stock("p2"), 0);    // 3 and 4, one after the other
  EXPECT_DOUBLE_EQ(stock("svcp"), 0);  // a service keeps its stock, as in every other change
  EXPECT_FALSE(productRef("gone").get().exists());
  const Quotation after = read(id);
  EXPECT_EQ(after.status, QuoteStatus::accepted);
  EXPECT_EQ(after.convertedSaleId, saleId);
  // Only Rulo, which reached 0, raises a low-stock notice; p1 at 8 does not, and conversion raises
  // no sale notification.
  const auto low = notificationsOf(NotificationKind::lowStock);
  ASSERT_EQ(low.size(), 1u);
  EXPECT_EQ(low[0].body, "Rulo stoğu kritik seviyeye düştü");
  EXPECT_TRUE(notificationsOf(NotificationKind::sale).empty());

  // A second conversion and an unknown id are both refused with their error texts; no stock moves
  // and there is still only one sale.
  EXPECT_EQ(failure([&] { quotes.convertToSale(id); }), "Bad state: Bu teklif zaten satışa çevrilmiş");
  EXPECT_EQ(failure([&] { quotes.convertToSale("nope"); }), "Bad state: Teklif bulunamadı");
  EXPECT_DOUBLE_EQ(stock("p1"), 8);
  EXPECT_EQ(sales.salesCollection().get().size(), 1u);

  // The sale returns like any other: the two lines of one product are one product.
  sales.refundSaleItems(saleId, {TransactionItem{"p2", "Rulo", 5, "adet", 10, 0}}, std::nullopt);
  // Returning 5 units of p2 draws on its lines of 3 and 4 together, taking stock from 0 to 5.
  EXPECT_DOUBLE_EQ(stock("p2"), 5);
  // Its cancellation, like every sale's, skips the product that no longer exists (nothing
  // recreates it) and gives the others their stock back.
  sales.cancelSale(saleId);
  EXPECT_TRUE(sales.fetchSale(saleId)->isCancelled());
  // Cancelling puts back the 2 units of p2 not yet returned (5 → 7) and the 2 units of p1 (8 →
  // 10).
  EXPECT_DOUBLE_EQ(stock("p2"), 7);
  EXPECT_DOUBLE_EQ(stock("p1"), 10);
  EXPECT_FALSE(productRef("gone").get().exists());
}

// Each case converts a fresh quotation. 2 × 100 less 10 % is 180, and 20 % VAT makes 216. A
// service quantity of 2 prints as x2 while 1.255 keeps its three decimals, and 250 off a subtotal
// of 200 sells for 0.
TEST_F(QuoteRepositoryTest, ConversionExamples) {
  putProduct("p", "Boya", 20);
  struct Case {
    const char* name;
    QList<QuoteItem> items;
    double discount;
    double amount;
    QString noteTail;
  };
  const std::vector<Case> cases = {
      {"2 × 100 at 10 % off and 20 % VAT", {qline(2, 100, 20, 10, QString("p"))}, 0, 216, ""},
      {"whole service quantity",
       {qline(1, 10, 0, 0, QString("p")), qline(2, 50, 0, 0, std::nullopt, QuoteItemType::service, "Montaj")},
       0,
       110,
       "\nHizmetler: Montaj x2"},
      {"a service quantity with three decimals keeps them",
       {qline(1.255, 100, 0, 0, std::nullopt, QuoteItemType::service, "Montaj")},
       0,
       125.5,
       "\nHizmetler: Montaj x1.255"},
      {"a fixed discount above the subtotal sells for 0, never less", {qline(1, 200, 20, 0, QString("p"))}, 250, 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QuoteInput in = input(c.items);
    in.discount = c.discount;
    const QString id = quotes.addQuotation(in);
    const Sale s = *sales.fetchSale(quotes.convertToSale(id));
    EXPECT_NEAR(s.amount, c.amount, 1e-9);
    // An empty tail matches any note, so the first and last cases check only the amount.
    EXPECT_TRUE(s.note->endsWith(c.noteTail)) << s.note->toStdString();
    EXPECT_GE(s.netAmount(), 0.0);
  }
}

// Whatever the discounts, rates and rounding, the sale's lines add up to its amount, which is
// the quotation's total to the kuruş, and returning everything pays back exactly that amount.
TEST_F(QuoteRepositoryTest, AConvertedSaleAddsUpAndAFullReturnPaysBackItsAmount) {
  putProduct("p", "Boya", 1000);
  putProduct("r", "Rulo", 1000);
  const auto svc = [](double quantity, double price, double rate) {
    return qline(quantity, price, rate, 0, std::nullopt, QuoteItemType::service, "Montaj");
  };
  struct Case {
    const char* name;
    QList<QuoteItem> items;
    double discount;
    QuoteDiscountType type;
    bool vat;
    // An amountKurus of −1 skips the total check, and an empty lineKurus skips the per-line check.
    qint64 amountKurus;
    std::vector<qint64> lineKurus;  // each line's quantity × unit price, to the kuruş
  };
  const QString p("p"), r("r");
  // For a fixed 10 off lines of 99.99 and 10, the first line's share is 10 × 99.99 / 109.99 ≈
  // 9.09. That leaves 90.90 × 1.2 = 109.08, and the second line gives 9.091 × 1.2 ≈ 10.91,
  // together 11999 = 99.99 × 1.2. Three 1.085 lines would round to 109 each, 327, but the total is
  // 300 + 26 = 326, so the last line is 108.
  const std::vector<Case> cases = {
      {"line discount and VAT", {qline(2, 100, 20, 10, p)}, 0, QuoteDiscountType::amount, true, 21600, {21600}},
      {"overall percent over two rates",
       {qline(1, 100, 20, 0, p), qline(1, 100, 10, 0, r)},
       10,
       QuoteDiscountType::percent,
       true,
       20700,
       {10800, 9900}},
      {"a fixed discount shared in proportion",
       {qline(3, 33.33, 20, 0, p), qline(1, 10, 20, 0, r)},
       10,
       QuoteDiscountType::amount,
       true,
       11999,
       {10908, 1091}},
      {"the last line takes the kuruş of rounding",
       {qline(1, 1, 8.5, 0, p), qline(1, 1, 8.5, 0, r), qline(1, 1, 8.5, 0, p)},
       0,
       QuoteDiscountType::amount,
       true,
       326,
       {109, 109, 108}},
      {"services and a free line are lines of the sale",
       {qline(2, 12.345, 20, 0, p), svc(1.5, 200, 20), qline(1, 5, 0, 0, std::nullopt, QuoteItemType::product, "Vida")},
       7,
       QuoteDiscountType::percent,
       true,
       -1,
       {}},
      {"VAT off",
       {qline(3, 19.99, 20, 5, p), svc(1, 150, 20)},
       12.34,
       QuoteDiscountType::amount,
       false,
       19463,
       {5357, 14106}},
      {"a fixed discount of the whole subtotal", {qline(1, 200, 20, 0, p)}, 250, QuoteDiscountType::amount, true, 0, {0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QuoteInput in = input(c.items);
    in.discount = c.discount;
    in.discountType = c.type;
    in.vatEnabled = c.vat;
    const QString id = quotes.addQuotation(in);
    const qint64 quoteTotal = Formatters::kurus(read(id).total());
    const QString saleId = quotes.convertToSale(id);
    const Sale s = *sales.fetchSale(saleId);

    // The sale amount must already be a whole number of kuruş, not merely round to the quotation's
    // total.
    EXPECT_EQ(Formatters::kurus(s.amount), quoteTotal);
    EXPECT_DOUBLE_EQ(s.amount, quoteTotal / 100.0) << "the amount is a whole number of kuruş";
    if (c.amountKurus >= 0) {
      EXPECT_EQ(quoteTotal, c.amountKurus);
    }
    ASSERT_EQ(s.items.size(), c.items.size());
    qint64 lines = 0;
    for (qsizetype i = 0; i < s.items.size(); ++i) {
      const qint64 k = Formatters::kurus(s.items[i].total());
      lines += k;
      if (!c.lineKurus.empty()) {
        EXPECT_EQ(k, c.lineKurus[static_cast<std::size_t>(i)]) << "line " << i;
      }
      // With VAT off, every sale line carries a rate of 0 even though its quote line had 20.
      EXPECT_EQ(s.items[i].vatRate, c.vat ? c.items[i].vatRate : 0.0) << "line " << i;
    }
    EXPECT_EQ(lines, quoteTotal) << "the receipt's lines add up to its total";

    // Returned a unit at a time, every return stores exactly what the refund sheet showed
    // for it, the last one included, and together they pay back the amount.
    {
      // A second copy of the quotation is converted and returned one unit of the first remaining
      // line at a time; guard stops the loop after 100 returns if the refund sheet never empties.
      const QString oneByOneId = quotes.convertToSale(quotes.addQuotation(in));
      for (int guard = 0; guard < 100; ++guard) {
        const Sale now = *sales.fetchSale(oneByOneId);
        RefundSelection sheet(now);
        if (sheet.isEmpty()) break;
        sheet.step(0, 1.0);
        const double shown = sheet.total();
        sales.refundSaleItems(oneByOneId, sheet.items(), std::nullopt);
        const Sale after = *sales.fetchSale(oneByOneId);
        ASSERT_EQ(after.returns.size(), now.returns.size() + 1);
        EXPECT_EQ(Formatters::kurus(after.returns.last().amount), Formatters::kurus(shown))
            << "return " << after.returns.size();
      }
      // The returns together pay back the quotation total, or 0 when that total is 0 or less.
      EXPECT_EQ(Formatters::kurus(sales.fetchSale(oneByOneId)->returnedAmount()), std::max<qint64>(quoteTotal, 0));
    }

    // Returning everything the sale lets return pays back exactly its amount.
    const QList<TransactionItem> all = s.returnableItems();
    ASSERT_EQ(all.size(), s.items.size());
    // A sale of 0 has nothing to pay back, so the full return is only made when the total is
    // positive.
    if (quoteTotal > 0) {
      sales.refundSaleItems(saleId, all, std::nullopt);
      const Sale back = *sales.fetchSale(saleId);
      EXPECT_EQ(Formatters::kurus(back.returnedAmount()), quoteTotal);
      EXPECT_EQ(back.status(), SaleStatus::returned);
      EXPECT_EQ(Formatters::kurus(back.netAmount()), 0);
      EXPECT_TRUE(back.returnableItems().isEmpty());
    }
  }
}

// A service returned alone is that service: the lines without a product are told apart by
// name, and the other lines stay returnable at their own prices.
TEST_F(QuoteRepositoryTest, ALineWithoutAProductReturnsOnItsOwn) {
  putProduct("p", "Boya", 10);
  const QString id = quotes.addQuotation(
      input({qline(1, 100, 0, 0, QString("p"), QuoteItemType::product, "Boya"),
             qline(1, 300, 0, 0, std::nullopt, QuoteItemType::service, "Montaj"),
             qline(1, 50, 0, 0, std::nullopt, QuoteItemType::service, "Keşif")}));
  const QString saleId = quotes.convertToSale(id);
  // The return names Keşif with an empty product id, so it must be matched by name alone, leaving
  // Boya and Montaj returnable.
  sales.refundSaleItems(saleId, {TransactionItem{"", "Keşif", 1, "adet", 50, 0}}, std::nullopt);
  const QList<TransactionItem> left = sales.fetchSale(saleId)->returnableItems();
  ASSERT_EQ(left.size(), 2);
  EXPECT_EQ(left[0].productName, "Boya");
  EXPECT_EQ(left[1].productName, "Montaj");
  EXPECT_DOUBLE_EQ(left[1].unitPrice, 300);
  // Keşif's single unit has already been returned, so a second one is refused.
  EXPECT_EQ(failure([&] {
              sales.refundSaleItems(saleId, {TransactionItem{"", "Keşif", 1, "adet", 50, 0}}, std::nullopt);
            }),
            "Bad state: İade miktarı satılan miktarı aşamaz");
  // Boya was sold and never returned, so its stock stays at 10 − 1.
  EXPECT_DOUBLE_EQ(stock("p"), 9);
}

// Converts a quotation, then edits it with a 2027 date, a new style and a new customer, and
// rejects it. The number given in 2026 stays, and the link to the sale survives both the edit and
// the status change.
TEST_F(QuoteRepositoryTest, EditsStatusAndTrashKeepNumberAndConversion) {
  putProduct("p", "Boya", 20);
  const QString id = quotes.addQuotation(input({qline(1, 10, 20, 0, QString("p"))}));
  const QString saleId = quotes.convertToSale(id);
  QuoteInput edit = input({qline(5, 10)}, QDate(2027, 1, 5));
  edit.templateStyle = QuoteTemplateStyle::darkModern;
  edit.customerId = "c9";
  quotes.updateQuotation(id, edit);
  quotes.setStatus(id, QuoteStatus::rejected);
  Quotation q = read(id);
  EXPECT_EQ(q.quoteNumber, "TKF-2026-00001");  // a new year does not renumber it
  EXPECT_EQ(q.date.date(), QDate(2027, 1, 5));
  EXPECT_EQ(q.templateStyle, QuoteTemplateStyle::darkModern);
  EXPECT_EQ(q.customerId, "c9");
  EXPECT_EQ(q.status, QuoteStatus::rejected);
  EXPECT_EQ(q.convertedSaleId, saleId);

  // Trashing and restoring leave the rejected status as it was.
  quotes.deleteQuotation(id);
  EXPECT_TRUE(read(id).isTrashed());
  quotes.restoreQuotation(id);
  q = read(id);
  EXPECT_FALSE(q.isTrashed());
  EXPECT_EQ(q.status, QuoteStatus::rejected);
  // Updating an id that does not exist throws rather than creating the quotation.
  EXPECT_THROW(quotes.updateQuotation("nope", edit), DatabaseException);
}

// old is trashed at the start and recent 3660 s later. The clock then moves 7 days less 3600 s, so
// old has been in the trash 7 days and 60 s and recent 7 days less an hour. A 7-day purge removes
// only old, kept was never trashed, and a retention of 0 or −3 days removes nothing.
TEST_F(QuoteRepositoryTest, PurgeDeletesOnlyWhatIsOlderThanTheRetention) {
  const QString old = quotes.addQuotation(input());
  const QString recent = quotes.addQuotation(input());
  const QString kept = quotes.addQuotation(input());
  quotes.deleteQuotation(old);
  clock->advanceSecs(3660);
  quotes.deleteQuotation(recent);
  clock->advanceSecs(7 * 86400 - 3600);
  for (int days : {0, -3}) {
    quotes.purgeExpiredQuoteTrash(days);  // below one day: nothing at all
    EXPECT_TRUE(quotes.fetchQuote(old));
  }
  quotes.purgeExpiredQuoteTrash(7);
  EXPECT_FALSE(quotes.fetchQuote(old));
  EXPECT_TRUE(quotes.fetchQuote(recent));
  EXPECT_TRUE(quotes.fetchQuote(kept));
  // Permanent deletion removes a trashed quotation whatever its age.
  quotes.permanentlyDeleteQuotation(recent);
  EXPECT_FALSE(quotes.fetchQuote(recent));
}

// The providers exist before any write, so their streams must pick up later changes. waitUntil
// polls until the list holds two quotations, the trash holds one, and both single streams have
// delivered.
TEST_F(QuoteRepositoryTest, LiveListsAndOneQuotation) {
  QuoteProviders providers(*db, kBusiness);
  auto list = providers.quotesStreamProvider();
  auto trash = providers.quoteTrashStreamProvider();
  auto missing = providers.quoteStreamProvider("nope");
  const QString a = quotes.addQuotation(input({qline(1, 1)}, QDate(2026, 1, 10)));
  const QString b = quotes.addQuotation(input({qline(1, 1)}, QDate(2026, 2, 10)));
  const QString c = quotes.addQuotation(input({qline(1, 1)}, QDate(2026, 3, 10)));
  auto one = providers.quoteStreamProvider(b);
  quotes.deleteQuotation(a);
  ASSERT_TRUE(zentrova::testing::waitUntil([&] {
    return list->get().hasValue() && list->get().value().size() == 2 && trash->get().hasValue() &&
           trash->get().value().size() == 1 && one->get().hasValue() && missing->get().hasValue();
  }));
  EXPECT_EQ(list->get().value()[0].id, c);  // newest date first
  EXPECT_EQ(list->get().value()[1].id, b);
  EXPECT_EQ(trash->get().value()[0].id, a);
  EXPECT_EQ(one->get().value()->id, b);
  // A stream for an id that does not exist delivers a value holding no quotation rather than an
  // error.
  EXPECT_FALSE(missing->get().value().has_value());
}

TEST_F(QuoteRepositoryTest, NothingIsWrittenWithoutABusiness) {
  // Without a business, each operation throws DatabaseException, and nothing appears under
  // businesses/anonymous.
  QuoteRepository anonymous(*db, std::nullopt);
  EXPECT_THROW(anonymous.addQuotation(input()), DatabaseException);
  EXPECT_THROW(anonymous.convertToSale("q"), DatabaseException);
  EXPECT_THROW(anonymous.purgeExpiredQuoteTrash(30), DatabaseException);
  EXPECT_THROW(anonymous.setStatus("q", QuoteStatus::accepted), DatabaseException);
  EXPECT_FALSE(db->doc("businesses/anonymous/counters/quotes").get().exists());
  EXPECT_TRUE(db->collection("businesses/anonymous/quotes").get().empty());
}

}  // namespace

// A discount is stored as the PDF prints it: an amount to the kuruş, a rate to two decimals. The
// editor totals with the same values, so the total it shows is the one stored, printed and sold.
TEST_F(QuoteRepositoryTest, DiscountsAreStoredAsTheyArePrintedAndTheTotalsAgree) {
  struct Case {
    const char* typed;
    QuoteDiscountType type;
    double lineRate;
    double discount, storedLineRate;  // as stored
    QString printed;                  // the quotation's discount as the PDF writes a rate
  };
  // A comma is the decimal mark. Percents are stored to two decimals, so 12,555 → 12.56 and a line
  // rate of 7.125 → 7.13, and quotePercentText prints 12,5 and 150 without trailing zeros. 150 %
  // is stored as typed; the 100 % cap only applies when totals are computed.
  const std::vector<Case> cases = {
      // An amount of more than two decimals is refused before it gets here (the editor's check).
      {"12,35", QuoteDiscountType::amount, 0, 12.35, 0, ""},
      {"0,01", QuoteDiscountType::amount, 0, 0.01, 0, ""},
      {"12,5", QuoteDiscountType::percent, 0, 12.5, 0, "12,5"},
      {"12,555", QuoteDiscountType::percent, 7.125, 12.56, 7.13, "12,56"},
      {"33,333", QuoteDiscountType::percent, 2.5, 33.33, 2.5, "33,33"},
      {"150", QuoteDiscountType::percent, 0, 150, 0, "150"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    // The quotation is built through the editor, so that input() does the parsing and rounding;
    // only the first line carries the case's line rate.
    QuoteEditorState editor = QuoteEditorState::forNew(QDateTime(QDate(2026, 3, 15), QTime(10, 0)));
    editor.customerNameText = "Ayşe Yılmaz";
    editor.addLine(qline(3, 33.33, 20, c.lineRate));
    editor.addLine(qline(1, 19.99, 10));
    editor.discountText = QString::fromUtf8(c.typed);
    editor.discountType = c.type;
    const QString id = quotes.addQuotation(editor.input());
    const Quotation stored = read(id);
    EXPECT_EQ(stored.discount, c.discount);
    EXPECT_EQ(stored.items[0].discountPercent, c.storedLineRate);
    if (c.type == QuoteDiscountType::percent) {
      EXPECT_EQ(quotePercentText(stored.discount), c.printed);
    }
    EXPECT_EQ(quotePercentText(stored.items[0].discountPercent), quotePercentText(c.storedLineRate));
    // The line rate was typed with three decimals: the dialog rounds it as the store does.
    QuoteEditorState reopened = QuoteEditorState::forExisting(stored);
    EXPECT_EQ(reopened.totals().total, stored.total());
    // The typed-into editor is compared only when the line rate needs no rounding, since with
    // 7.125 its totals may differ from those of the stored 7.13.
    if (c.lineRate == limits::roundRate(c.lineRate)) {
      EXPECT_EQ(editor.totals().total, stored.total());
    }
    const QuoteTotals t = stored.totals();
    std::int64_t lines = 0;
    for (const double charge : t.lineCharges) lines += Formatters::kurus(charge);
    EXPECT_EQ(lines, Formatters::kurus(t.total)) << "the lines add up to the total";
    EXPECT_EQ(Formatters::kurus(t.discountedSubtotal) + Formatters::kurus(t.vatAmount), Formatters::kurus(t.total));
    // Converting the stored quotation must sell for the same total in kuruş.
    EXPECT_EQ(Formatters::kurus(sales.fetchSale(quotes.convertToSale(id))->amount), Formatters::kurus(t.total));
  }
}
