#include <cmath>

#include "core/data/business_scope.h"
#include "core/data/record_error.h"
#include "core/utils/error_text.h"
#include "features/customers/ledger_fixture.h"
#include "features/quotes/application/quote_providers.h"
#include "features/quotes/data/quote_repository.h"
#include "features/sales/data/sale_repository.h"

using namespace zentrova;
using namespace zentrova::docstore;

namespace {

QuoteItem qline(double quantity, double unitPrice, double vatRate = 20, double discountPercent = 0,
                std::optional<QString> productId = std::nullopt, QuoteItemType type = QuoteItemType::product,
                const QString& name = "Kalem") {
  return QuoteItem{productId, name, quantity, QStringLiteral("adet"), unitPrice, type, discountPercent, vatRate};
}

Quotation quoteOf(QList<QuoteItem> items, double discount = 0, QuoteDiscountType type = QuoteDiscountType::amount,
                  bool vatEnabled = true) {
  Quotation q;
  q.items = std::move(items);
  q.discount = discount;
  q.discountType = type;
  q.vatEnabled = vatEnabled;
  return q;
}

TEST(QuotationTotals, WorkedExamples) {
  struct Case {
    const char* name;
    Quotation quote;
    double subtotal, discount, discounted;
    VatBreakdown vat;
    double total;
  };
  const auto twoRates = [] { return QList<QuoteItem>{qline(1, 100, 20), qline(1, 100, 10)}; };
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
  EXPECT_NEAR(qline(2, 50, 20, 10).discountAmount(), 10.0, 1e-12);
}

class QuoteRepositoryTest : public zentrova::testing::LedgerFixture {
 protected:
  QuoteRepository quotes{*db, kBusiness};
  SaleRepository sales{*db, kBusiness};

  DocumentReference quoteRef(const QString& id) { return db->doc(business() + "/quotes/" + id); }
  DocumentReference counters() { return db->doc(business() + "/counters/quotes"); }
  DocumentReference settings() { return db->doc(business() + "/settings/business"); }
  Quotation read(const QString& id) { return *quotes.fetchQuote(id); }

  QuoteInput input(QList<QuoteItem> items = {qline(1, 100)}, QDate day = QDate(2026, 3, 15)) {
    QuoteInput q;
    q.customerName = "Ayşe Yılmaz";
    q.date = QDateTime(day, QTime(11, 0));
    q.items = std::move(items);
    q.title = "Boya işi";
    return q;
  }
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

  quoteRef("q").set({{"discount", "yüzde on"}});
  EXPECT_THROW(read("q"), RecordFormatError);
}

TEST_F(QuoteRepositoryTest, AddWritesThePendingQuotationWithTheYearsNumber) {
  const QString id = quotes.addQuotation(input({qline(2, 50, 20, 10, QString("p1"))}, QDate(2025, 12, 31)));
  const DocumentSnapshot doc = quoteRef(id).get();
  EXPECT_EQ(doc.getString("quoteNumber"), "TKF-2025-00001");
  EXPECT_EQ(doc.getString("status"), "pending");
  ASSERT_TRUE(doc.get("convertedSaleId"));
  EXPECT_TRUE(doc.get("convertedSaleId")->isNull());
  EXPECT_EQ(doc.getString("templateStyle"), "classic");
  EXPECT_EQ(read(id).items, (QList<QuoteItem>{qline(2, 50, 20, 10, QString("p1"))}));
  EXPECT_TRUE(notifications().empty());

  EXPECT_EQ(number(QDate(2026, 1, 1)), "TKF-2026-00001");
  EXPECT_EQ(number(QDate(2025, 6, 1)), "TKF-2025-00002");  // an earlier year takes its own next number
  EXPECT_EQ(counters().get().getInt("y2025"), 2);
  EXPECT_EQ(counters().get().getInt("y2026"), 1);
}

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

  counters().set({});
  settings().set({{"invoiceSeries", "ABC-"}});
  EXPECT_EQ(number(day), "ABC-0001");  // start 1 and four digits by default

  counters().set({{"custom", "on"}});
  const auto before = quotes.quotesCollection().get().size();
  EXPECT_THROW(number(day), RecordFormatError);  // a damaged counter fails the add, writing nothing
  EXPECT_EQ(quotes.quotesCollection().get().size(), before);
}

TEST_F(QuoteRepositoryTest, ARerunNumberingNeitherSkipsNorRepeats) {
  counters().set({{"y2026", 4}});
  db->setBeforeTransactionCommitHook([&](int attempt) {
    if (attempt == 1) counters().set({{"y2026", 5}}, SetOptions::Merge());  // another device takes 5
  });
  const QString id = quotes.addQuotation(input());
  db->setBeforeTransactionCommitHook({});
  EXPECT_EQ(read(id).quoteNumber, "TKF-2026-00006");
  EXPECT_EQ(counters().get().getInt("y2026"), 6);
  EXPECT_EQ(quotes.quotesCollection().get().size(), 1u);
}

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
  EXPECT_EQ(saleDoc.data().size(), 4u);  // items, amount, note, date only
  const Sale s = *sales.fetchSale(saleId);
  EXPECT_NEAR(s.amount, q.total(), 1e-9);
  EXPECT_EQ(s.paymentMethod, PaymentMethod::cash);
  EXPECT_FALSE(s.saleNumber || s.cashierName);
  EXPECT_EQ(s.note, "Teklif TKF-2026-00001'den satışa çevrildi.\nHizmetler: Montaj x1.5\nSalı teslim");
  ASSERT_EQ(s.items.size(), 5);  // lines with a product id, the deleted product's included
  EXPECT_EQ(s.items[0], (TransactionItem{"p1", "Fırça", 2, "adet", 90, 20}));
  EXPECT_EQ(s.items[4].productId, "gone");

  EXPECT_DOUBLE_EQ(stock("p1"), 8);
  EXPECT_DOUBLE_EQ(stock("p2"), 0);    // 3 and 4, one after the other
  EXPECT_DOUBLE_EQ(stock("svcp"), 0);  // a service keeps its stock, as in every other change
  EXPECT_FALSE(productRef("gone").get().exists());
  const Quotation after = read(id);
  EXPECT_EQ(after.status, QuoteStatus::accepted);
  EXPECT_EQ(after.convertedSaleId, saleId);
  const auto low = notificationsOf(NotificationKind::lowStock);
  ASSERT_EQ(low.size(), 1u);
  EXPECT_EQ(low[0].body, "Rulo stoğu kritik seviyeye düştü");
  EXPECT_TRUE(notificationsOf(NotificationKind::sale).empty());

  EXPECT_EQ(failure([&] { quotes.convertToSale(id); }), "Bad state: Bu teklif zaten satışa çevrilmiş");
  EXPECT_EQ(failure([&] { quotes.convertToSale("nope"); }), "Bad state: Teklif bulunamadı");
  EXPECT_DOUBLE_EQ(stock("p1"), 8);
  EXPECT_EQ(sales.salesCollection().get().size(), 1u);

  // The sale returns like any other: the two lines of one product are one product.
  sales.refundSaleItems(saleId, {TransactionItem{"p2", "Rulo", 5, "adet", 10, 0}}, std::nullopt);
  EXPECT_DOUBLE_EQ(stock("p2"), 5);
  // Its cancellation, like every sale's, skips the product that no longer exists (nothing
  // recreates it) and gives the others their stock back.
  sales.cancelSale(saleId);
  EXPECT_TRUE(sales.fetchSale(saleId)->isCancelled());
  EXPECT_DOUBLE_EQ(stock("p2"), 7);
  EXPECT_DOUBLE_EQ(stock("p1"), 10);
  EXPECT_FALSE(productRef("gone").get().exists());
}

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
      {"a fixed discount above the subtotal sells for 0, never less", {qline(1, 200, 20, 0, QString("p"))}, 250, 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QuoteInput in = input(c.items);
    in.discount = c.discount;
    const QString id = quotes.addQuotation(in);
    const Sale s = *sales.fetchSale(quotes.convertToSale(id));
    EXPECT_NEAR(s.amount, c.amount, 1e-9);
    EXPECT_TRUE(s.note->endsWith(c.noteTail)) << s.note->toStdString();
    EXPECT_GE(s.netAmount(), 0.0);
  }
}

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

  quotes.deleteQuotation(id);
  EXPECT_TRUE(read(id).isTrashed());
  quotes.restoreQuotation(id);
  q = read(id);
  EXPECT_FALSE(q.isTrashed());
  EXPECT_EQ(q.status, QuoteStatus::rejected);
  EXPECT_THROW(quotes.updateQuotation("nope", edit), DatabaseException);
}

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
  quotes.permanentlyDeleteQuotation(recent);
  EXPECT_FALSE(quotes.fetchQuote(recent));
}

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
  EXPECT_FALSE(missing->get().value().has_value());
}

TEST_F(QuoteRepositoryTest, NothingIsWrittenWithoutABusiness) {
  QuoteRepository anonymous(*db, std::nullopt);
  EXPECT_THROW(anonymous.addQuotation(input()), DatabaseException);
  EXPECT_THROW(anonymous.convertToSale("q"), DatabaseException);
  EXPECT_THROW(anonymous.purgeExpiredQuoteTrash(30), DatabaseException);
  EXPECT_THROW(anonymous.setStatus("q", QuoteStatus::accepted), DatabaseException);
  EXPECT_FALSE(db->doc("businesses/anonymous/counters/quotes").get().exists());
  EXPECT_TRUE(db->collection("businesses/anonymous/quotes").get().empty());
}

}  // namespace
