// The bounds every record is written within, tried through each way in: the forms, the
// repositories (products, customers, ledger, sales, returns, quotations) and the workbook
// import. Expenses have theirs beside the expense repository's tests.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/data/record_limits.h"
#include "features/customers/application/customer_form.h"
#include "features/customers/ledger_fixture.h"
#include "features/products/application/product_form.h"
#include "features/products/data/product_repository.h"
#include "features/quotes/data/quote_repository.h"
#include "features/sales/data/sale_repository.h"
#include "platform/docstore/error.h"

using namespace zentrova;

namespace {

// Non-finite values that no form can type. They go straight to the repositories.
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// The repositories share the fixture's database and business with the ledger repository `repo`, so
// stock and balances seen by one are seen by all.
class RecordLimitsTest : public zentrova::testing::LedgerFixture {
 protected:
  ProductRepository products{*db, kBusiness};
  SaleRepository sales{*db, kBusiness};
  QuoteRepository quotes{*db, kBusiness};

  // Counts every document in one of the business's collections.
  std::size_t count(const QString& collection) { return db->collection(business() + "/" + collection).get().size(); }

  // The message a refused write gives; empty when it was written.
  template <typename F>
  QString refusal(F&& write) {
    // Runs the write. A DatabaseException must carry InvalidArgument, and its message is returned.
    // Any other exception leaves the helper. A write that does not throw returns an empty string,
    // which is how the cases spell "accepted".
    try {
      write();
    } catch (const docstore::DatabaseException& e) {
      EXPECT_EQ(e.code(), docstore::ErrorCode::InvalidArgument) << e.message().toStdString();
      return e.message();
    }
    return {};
  }
};

// A product with a fixed name, so only price and stock vary between cases.
NewProduct product(double price, double stock) {
  NewProduct p;
  p.name = QStringLiteral("Ürün");
  p.price = price;
  p.stock = stock;
  return p;
}

}  // namespace

// Both 1e12 values are accepted, while 1e12 × 1.001 is refused, so the bound sits between them.
// Each case is tried on the repository and on the form, and both must give the same message
// string.
TEST_F(RecordLimitsTest, TheProductFormAndTheRepositoryRefuseTheSameValuesWithTheSameWords) {
  struct Case {
    double price, stock;
    QString message;  // empty: accepted
  };
  const std::vector<Case> cases{
      {0, 0, ""},
      {12.5, 3, ""},
      {1e12, 1e12, ""},
      {-50, 0, limits::kInvalidPriceMessage},
      {1e12 * 1.001, 0, limits::kInvalidPriceMessage},
      {1e300, 0, limits::kInvalidPriceMessage},
      {0, -3, limits::kInvalidStockMessage},
      {0, 1e300, limits::kInvalidStockMessage},
      {0, 1e308, limits::kInvalidStockMessage},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.price);
    SCOPED_TRACE(c.stock);
    EXPECT_EQ(refusal([&] { products.addProduct(product(c.price, c.stock)); }), c.message);
    ProductForm form;
    form.name = QStringLiteral("Ürün");
    // Typed the way a user writes decimals: with a comma.
    auto typed = [](double v) {
      QString text = QString::number(v, 'g', 17);
      if (!text.contains(QLatin1Char('e'))) text.replace(QLatin1Char('.'), QLatin1Char(','));
      return text;
    };
    form.price = typed(c.price);
    form.stock = typed(c.stock);
    const ProductFormErrors errors = validateProductForm(form);
    // At most one field fails in any case, so the concatenation is either empty or exactly that
    // one message.
    EXPECT_EQ(errors.price + errors.stock, c.message);
  }
  for (double bad : {kNaN, kInf, -kInf}) {
    EXPECT_EQ(refusal([&] { products.addProduct(product(bad, 0)); }), limits::kInvalidPriceMessage);
    EXPECT_EQ(refusal([&] { products.addProduct(product(0, bad)); }), limits::kInvalidStockMessage);
  }
  // The refusal is the price message, so the bounds are checked whatever "x" names.
  EXPECT_EQ(refusal([&] { products.updateProduct("x", {.name = "Ürün", .price = -1}); }), limits::kInvalidPriceMessage);
}

// Product "p" starts with 100 in stock, and every refused sale must leave it there. The last
// case's lines are each within bounds, but 1e9 × 1e12 = 1e21 is past the total bound.
TEST_F(RecordLimitsTest, SalesReturnsAndQuotationsRefuseHostileLinesAndLeaveStockAsItWas) {
  putProduct("p", "Çay", 100);
  struct Case {
    QList<TransactionItem> lines;
    QString message;
  };
  const std::vector<Case> cases{
      {{}, limits::kNoLinesMessage},
      {{line("p", -3, 10)}, limits::kInvalidQuantityMessage},
      {{line("p", 0, 10)}, limits::kInvalidQuantityMessage},
      {{line("p", 1e308, 1)}, limits::kInvalidQuantityMessage},
      {{line("p", kNaN, 1)}, limits::kInvalidQuantityMessage},
      {{line("p", 1, -10)}, limits::kInvalidPriceMessage},
      {{line("p", 1, 1e13)}, limits::kInvalidPriceMessage},
      // Each line within bounds, the sale's total past them.
      {{line("p", 1e9, 1e12)}, limits::kInvalidAmountMessage},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message.toStdString());
    EXPECT_EQ(refusal([&] { sales.addSale({.items = c.lines}); }), c.message);
    EXPECT_EQ(stock("p"), 100);
  }
  // No refused sale left a document behind.
  EXPECT_TRUE(db->collection(business() + "/sales").get().empty());

  // A valid sale of 4 takes the stock from 100 to 96. The refunds that follow must not change it.
  const QString sale = sales.addSale({.items = {line("p", 4, 10)}});
  EXPECT_EQ(stock("p"), 96);
  EXPECT_EQ(refusal([&] { sales.refundSaleItems(sale, {line("p", -4, 10)}, std::nullopt); }),
            limits::kInvalidQuantityMessage);
  EXPECT_EQ(refusal([&] { sales.refundSaleItems(sale, {}, std::nullopt); }), limits::kNoLinesMessage);
  EXPECT_EQ(stock("p"), 96);

  QuoteInput quote;
  quote.customerName = QStringLiteral("Ali");
  quote.date = clock->now();
  QuoteItem item;
  item.productId = QStringLiteral("p");
  item.name = QStringLiteral("Çay");
  item.quantity = -5;
  item.unitPrice = 10;
  quote.items = {item};
  // A negative quantity on a quotation is refused with the same words as on a sale.
  EXPECT_EQ(refusal([&] { quotes.addQuotation(quote); }), limits::kInvalidQuantityMessage);
  // A fourth decimal would print as three, and the quotation's row would not multiply out.
  for (const double q : {1.2346, 0.0004}) {
    quote.items[0].quantity = q;
    // This message is a literal, not a shared constant, so it is compared word for word.
    EXPECT_EQ(refusal([&] { quotes.addQuotation(quote); }), "Miktara en fazla 3 ondalık yazın") << q;
  }
  EXPECT_TRUE(db->collection(business() + "/quotes").get().empty());
  // Three decimals, whatever their binary error, are a quotation's quantity.
  for (const double q : {1.255, 0.001, 2.675, 999999.999}) EXPECT_TRUE(limits::isQuoteQuantity(q)) << q;
  // One stored before the bounds held converts no stock upwards.
  quote.items[0].quantity = 5;
  // A valid quotation with quantity 5 is stored first. Its lines are then overwritten directly in
  // the database with -5, bypassing the repository.
  const QString id = quotes.addQuotation(quote);
  db->doc(business() + "/quotes/" + id).update({{"items", docstore::Value(docstore::ArrayValue{docstore::Value(docstore::MapValue{
                                                   {"productId", "p"}, {"name", "Çay"}, {"quantity", -5.0}, {"unitPrice", 10.0}})})}});
  // Converting re-checks the stored lines. A -5 line would otherwise have raised the stock from 96
  // to 101.
  EXPECT_EQ(refusal([&] { quotes.convertToSale(id); }), limits::kInvalidQuantityMessage);
  EXPECT_EQ(stock("p"), 96);
}

// Ten units at 2.5 take the stock from 100 to 90 and the balance from 0 to 25. Every refusal
// afterwards must keep both numbers.
TEST_F(RecordLimitsTest, AHugeEntryIsRefusedAndTheLargestAllowedOneUndoesExactly) {
  putCustomer("c", "Ali", 0);
  putProduct("p", "Çay", 100);
  repo.addTransaction({.customerId = "c", .items = {line("p", 10, 2.5)}});
  EXPECT_EQ(stock("p"), 90);
  EXPECT_EQ(balance("c"), 25);

  EXPECT_EQ(refusal([&] { repo.addTransaction({.customerId = "c", .items = {line("p", 1e308, 1)}}); }),
            limits::kInvalidQuantityMessage);
  EXPECT_EQ(refusal([&] { repo.addTransaction({.customerId = "c", .amount = 1e308}); }), limits::kInvalidAmountMessage);
  EXPECT_EQ(refusal([&] { repo.addTransaction({.customerId = "c", .amount = -4}); }), limits::kInvalidAmountMessage);
  EXPECT_EQ(stock("p"), 90);
  EXPECT_EQ(balance("c"), 25);

  // The largest quantity and price allowed, posted and trashed: stock and balance come back to
  // the last digit.
  repo.addTransaction({.customerId = "c", .items = {line("p", limits::kMaxQuantity, 1000)}});
  // The largest allowed quantity is taken out of stock in full.
  EXPECT_EQ(stock("p"), 90 - limits::kMaxQuantity);
  // The first entry's amount is exactly 25, so the only entry above 25 is the huge one.
  QString huge;
  for (const auto& d : entries("c").get())
    if (d.getDouble("amount") > 25) huge = d.id();
  ASSERT_FALSE(huge.isEmpty());
  // Deleting it must give back 90 and 25 exactly, compared as doubles with no tolerance.
  repo.deleteTransaction("c", huge);
  EXPECT_EQ(stock("p"), 90);
  EXPECT_EQ(balance("c"), 25);
}

// One product with barcode …001 is stored first. Of the seven rows, three fail on bounds (price
// -50, stock -3, stock 1e300). Two are skipped: …001 is already stored, and the second …002
// repeats an earlier row. Two are added: the first …002 and the row without a barcode. That leaves
// three stored products.
TEST_F(RecordLimitsTest, TheImportWritesOnlyRowsWithinBoundsAndSkipsKnownBarcodes) {
  products.addProduct([] {
    NewProduct p = product(5, 1);
    p.barcode = QStringLiteral("8690000000001");
    return p;
  }());
  QList<NewProduct> rows{product(-50, 1), product(1, -3), product(1, 1e300), product(2, 2), product(3, 3)};
  rows[3].barcode = QStringLiteral("8690000000001");  // already stored
  rows[4].barcode = QStringLiteral("8690000000002");
  NewProduct again = product(4, 4);
  again.barcode = QStringLiteral("8690000000002");  // earlier in the same rows
  rows << again << product(7, 7);
  // Notifications are counted before the bulk add, so the check can show that it wrote none.
  const int before = static_cast<int>(notifications().size());
  const BulkAddResult r = products.addProducts(rows);
  EXPECT_EQ(r.added, 2);
  EXPECT_EQ(r.failed, 3);
  EXPECT_EQ(r.skipped, 2);
  EXPECT_EQ(db->collection(business() + "/products").get().size(), 3u);
  // Rows write no notification each; the import tells of the whole once.
  EXPECT_EQ(static_cast<int>(notifications().size()), before);
  clock->advanceSecs(1);
  products.notifyImported(r.added);
  ASSERT_EQ(static_cast<int>(notifications().size()), before + 1);
  // The body carries the count passed in, 2 here.
  EXPECT_EQ(notifications().back().body, QStringLiteral("2 ürün içe aktarıldı"));
}

namespace {

// 1,048,576 characters, far past every text bound under test.
const QString kMegabyte(1 << 20, u'a');

// A text with NULs and marks in it, every character kept.
template <std::size_t N>
QString text(const char16_t (&s)[N]) {
  // Takes the length from the array size minus its terminating zero, so embedded NULs are kept as
  // characters.
  return QString::fromUtf16(s, static_cast<qsizetype>(N - 1));
}

}  // namespace

// Each bad customer is tried three ways. A single add must throw. A bulk add must count one
// failure without throwing. An update of the existing "c" must throw with the same message.
TEST_F(RecordLimitsTest, CustomersOutsideTheBoundsAreRefusedByTheSheetTheRepositoryAndTheImport) {
  struct Case {
    const char* what;
    NewCustomer customer;
    QString message;
  };
  // A customer with only a name set.
  auto named = [](const QString& name) { return NewCustomer{.name = name}; };
  // A valid customer named "Ali" with one field changed by the given lambda.
  auto with = [](auto change) {
    NewCustomer c{.name = "Ali"};
    change(c);
    return c;
  };
  const QString longName = limits::tooLongMessage("İsim", limits::kMaxNameLength);
  const std::vector<Case> cases{
      {"empty name", named(""), limits::kCustomerNameRequiredMessage},
      {"blank name", named("   "), limits::kCustomerNameRequiredMessage},
      {"controls and marks only", named(text(u"\u0000\u0007\u200F\u202E\t")), limits::kCustomerNameRequiredMessage},
      {"1 MB name", named(kMegabyte), longName},
      {"201 characters", named(QString(201, u'ş')), longName},
      {"NaN limit", with([](NewCustomer& c) { c.creditLimit = kNaN; }), limits::kInvalidCreditLimitMessage},
      {"negative limit", with([](NewCustomer& c) { c.creditLimit = -5; }), limits::kInvalidCreditLimitMessage},
      {"1e308 limit", with([](NewCustomer& c) { c.creditLimit = 1e308; }), limits::kInvalidCreditLimitMessage},
      {"infinite limit", with([](NewCustomer& c) { c.creditLimit = kInf; }), limits::kInvalidCreditLimitMessage},
      {"500 % discount", with([](NewCustomer& c) { c.discountRate = 500; }), limits::kInvalidDiscountRateMessage},
      {"negative discount", with([](NewCustomer& c) { c.discountRate = -1; }), limits::kInvalidDiscountRateMessage},
      {"NaN discount", with([](NewCustomer& c) { c.discountRate = kNaN; }), limits::kInvalidDiscountRateMessage},
      {"-30 due days", with([](NewCustomer& c) { c.defaultDueDays = -30; }), limits::kInvalidDueDaysMessage},
      {"a century of due days", with([](NewCustomer& c) { c.defaultDueDays = 36500; }), limits::kInvalidDueDaysMessage},
      {"invalid birth date", with([](NewCustomer& c) { c.birthDate = QDateTime(); }), limits::kInvalidBirthDateMessage},
      {"born tomorrow", with([&](NewCustomer& c) { c.birthDate = clock->now().addDays(1); }), limits::kInvalidBirthDateMessage},
      {"1 MB phone", with([](NewCustomer& c) { c.phone = kMegabyte; }), limits::tooLongMessage("Telefon", limits::kMaxShortTextLength)},
      {"1 MB address", with([](NewCustomer& c) { c.address = kMegabyte; }),
       limits::tooLongMessage("Açık Adres", limits::kMaxNoteLength)},
      {"1 MB tag", with([](NewCustomer& c) { c.tags = {kMegabyte}; }), limits::tooLongMessage("Etiket", limits::kMaxShortTextLength)},
  };
  // The one stored customer. Updates aimed at it must leave its name "Ayşe".
  putCustomer("c", "Ayşe", 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(refusal([&] { repo.addCustomer(c.customer); }), c.message);
    const BulkAddResult imported = repo.addCustomers({c.customer});
    EXPECT_EQ(imported.added, 0);
    EXPECT_EQ(imported.failed, 1);
    // The update carries the same fields as the new customer. Tags are passed as a separate
    // argument.
    CustomerChanges change;
    change.name = c.customer.name;
    change.creditLimit = c.customer.creditLimit;
    change.discountRate = c.customer.discountRate;
    change.defaultDueDays = c.customer.defaultDueDays;
    change.birthDate = c.customer.birthDate;
    change.phone = c.customer.phone;
    change.address = c.customer.address;
    EXPECT_EQ(refusal([&] { repo.updateCustomer("c", c.customer.tags, change); }), c.message);
  }
  EXPECT_EQ(count("customers"), 1u);
  EXPECT_EQ(customerRef("c").get().getString("name"), "Ayşe");

  // The sheet refuses what the repository refuses, with the same words.
  struct Typed {
    QString name, creditLimit, discountRate, dueDays;
    QString message;  // empty: accepted
  };
  // "5.000" reads as 5000 with a grouping point, and "12,5" as 12.5. "1e12", "100" and "3650" are
  // accepted as values at the top of their ranges. "40000" due days is refused.
  const std::vector<Typed> typed{
      {"Ali", "5.000", "12,5", "30", ""},
      {"Ali", "0", "0", "0", ""},
      {"Ali", "1e12", "100", "3650", ""},
      {"", "", "", "30", limits::kCustomerNameRequiredMessage},
      {text(u"\u200F\u0007"), "", "", "30", limits::kCustomerNameRequiredMessage},
      {kMegabyte, "", "", "30", longName},
      {"Ali", "-5", "", "30", limits::kInvalidCreditLimitMessage},
      {"Ali", "1e308", "", "30", limits::kInvalidCreditLimitMessage},
      {"Ali", "", "500", "30", limits::kInvalidDiscountRateMessage},
      {"Ali", "", "-1", "30", limits::kInvalidDiscountRateMessage},
      {"Ali", "", "", "-30", limits::kInvalidDueDaysMessage},
      {"Ali", "", "", "40000", limits::kInvalidDueDaysMessage},
  };
  for (const Typed& t : typed) {
    SCOPED_TRACE(t.name.left(20).toStdString() + " " + t.creditLimit.toStdString() + " " + t.discountRate.toStdString() +
                 " " + t.dueDays.toStdString());
    CustomerForm form;
    form.name = t.name;
    form.creditLimit = t.creditLimit;
    form.discountRate = t.discountRate;
    form.defaultDueDays = t.dueDays;
    // No error becomes an empty string, so it can match the empty "accepted" message.
    EXPECT_EQ(customerFormError(form).value_or(QString()), t.message);
    // The same form, turned into a customer, must get the same words from the repository.
    EXPECT_EQ(refusal([&] { repo.addCustomer(newCustomerFrom(form)); }), t.message);
  }

  // A name with controls and marks is kept plain: what shows is what was meant.
  const QString id = repo.addCustomer(named(text(u"  Ali\u0000\u202E Veli\u0007  ")));
  // The NUL, the right-to-left override and the bell are dropped, and the outer spaces are
  // trimmed. The space between the two words stays.
  EXPECT_EQ(customerRef(id).get().getString("name"), "Ali Veli");
}

// Each bad product is tried through a single add, a bulk add that counts one failure, and an
// update.
TEST_F(RecordLimitsTest, ProductAndSaleTextsAreBoundedAndAProductHasAName) {
  struct Case {
    const char* what;
    NewProduct product;
    QString message;
  };
  auto with = [](auto change) {
    NewProduct p = product(1, 1);
    change(p);
    return p;
  };
  const std::vector<Case> cases{
      {"empty name", with([](NewProduct& p) { p.name = ""; }), limits::kProductNameRequiredMessage},
      {"controls only", with([](NewProduct& p) { p.name = text(u"\u0000\u0007\u202E"); }), limits::kProductNameRequiredMessage},
      {"1 MB name", with([](NewProduct& p) { p.name = kMegabyte; }), limits::tooLongMessage("Ad", limits::kMaxNameLength)},
      {"1 MB barcode", with([](NewProduct& p) { p.barcode = kMegabyte; }),
       limits::tooLongMessage("Barkod", limits::kMaxShortTextLength)},
      {"barcode with NUL", with([](NewProduct& p) { p.barcode = text(u"869\u0000123"); }), "Barkod geçersiz karakter içeriyor"},
      {"1 MB unit", with([](NewProduct& p) { p.unit = kMegabyte; }), limits::tooLongMessage("Birim", limits::kMaxShortTextLength)},
      {"NaN VAT", with([](NewProduct& p) { p.vatRate = kNaN; }), limits::kInvalidVatRateMessage},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(refusal([&] { products.addProduct(c.product); }), c.message);
    EXPECT_EQ(products.addProducts({c.product}).failed, 1);
    // The price is fixed at 1, so the update is refused only for the field under test.
    ProductUpdate u{.name = c.product.name, .price = 1, .unit = c.product.unit, .barcode = c.product.barcode};
    u.vatRate = c.product.vatRate;
    EXPECT_EQ(refusal([&] { products.updateProduct("x", u); }), c.message);
  }
  // None of the refused writes stored a product.
  EXPECT_EQ(count("products"), 0u);
  // The form says the same of the name.
  for (const QString& name : {QString(), text(u"\u0007"), kMegabyte}) {
    // An empty name, a control-only name and a too-long name each get the same words from the
    // form's name check and from the repository.
    ProductForm form;
    form.name = name;
    form.price = "1";
    EXPECT_EQ(validateProductForm(form).name, refusal([&] { products.addProduct(newProductFrom(form)); }));
  }

  putProduct("p", "Çay", 100);
  NewSale sale{.items = {line("p", 1, 10)}};
  sale.cashierName = "Kasa";
  // A too-long note refuses the whole sale before any line is looked at.
  sale.note = kMegabyte;
  EXPECT_EQ(refusal([&] { sales.addSale(sale); }), limits::tooLongMessage("Not", limits::kMaxNoteLength));
  // The note is cleared, so the refusals that follow come from the lines alone.
  sale.note.reset();
  // A line's name or unit that is too long is refused. So is a name holding a direction mark: for
  // sale lines, such a mark is refused rather than cleaned away.
  for (auto [name, unit, message] :
       std::vector<std::tuple<QString, QString, QString>>{
           {kMegabyte, "adet", limits::tooLongMessage("Ürün adı", limits::kMaxNameLength)},
           {"Çay", kMegabyte, limits::tooLongMessage("Birim", limits::kMaxShortTextLength)},
           {text(u"Ça\u202Ey"), "adet", "Ürün adı geçersiz karakter içeriyor"}}) {
    sale.items = {line("p", 1, 10, name)};
    sale.items[0].unit = unit;
    EXPECT_EQ(refusal([&] { sales.addSale(sale); }), message);
  }
  EXPECT_EQ(count("sales"), 0u);
  EXPECT_EQ(stock("p"), 100);
  // The signed-in member's name is not the seller's to type: a huge one is cut, not a refusal.
  sale.items = {line("p", 1, 10)};
  // The override mark is dropped, then the rest is cut to the name length, so the stored name is
  // plain 'a's.
  sale.cashierName = text(u"\u202E") + kMegabyte;
  const QString id = sales.addSale(sale);
  EXPECT_EQ(db->doc(business() + "/sales/" + id).get().getString("cashierName"), kMegabyte.left(limits::kMaxNameLength));
}

TEST_F(RecordLimitsTest, LedgerLinesWithoutAValidVatAndEntriesOfNothingAreRefused) {
  putCustomer("c", "Ali", 0);
  putProduct("p", "Çay", 100);
  // NaN, negative, just over 100 and infinite VAT rates are refused the same way by the ledger and
  // by sales.
  for (double vat : {kNaN, -50.0, 100.5, kInf}) {
    SCOPED_TRACE(vat);
    TransactionItem item = line("p", 1, 10);
    item.vatRate = vat;
    EXPECT_EQ(refusal([&] { repo.addTransaction({.customerId = "c", .items = {item}}); }), limits::kInvalidVatRateMessage);
    EXPECT_EQ(refusal([&] { sales.addSale({.items = {item}}); }), limits::kInvalidVatRateMessage);
  }
  // An entry of no amount is refused. So are lines that multiply out to zero: 3 × 0.
  EXPECT_EQ(refusal([&] { repo.addTransaction({.customerId = "c", .amount = 0.0}); }), limits::kInvalidAmountMessage);
  EXPECT_EQ(refusal([&] { repo.addTransaction({.customerId = "c", .items = {line("p", 3, 0)}}); }),
            limits::kInvalidAmountMessage);
  EXPECT_EQ(refusal([&] { repo.addTransaction({.customerId = "c", .amount = 5.0, .note = kMegabyte}); }),
            limits::tooLongMessage("Not", limits::kMaxNoteLength));
  EXPECT_TRUE(entries("c").get().empty());
  EXPECT_EQ(balance("c"), 0);
  EXPECT_EQ(stock("p"), 100);
  // An edit to ₺0 is refused the same way and leaves the entry as it was.
  repo.addTransaction({.customerId = "c", .amount = 5.0});
  // The one entry worth 5. Refusing the edit to 0 must keep the balance at 5.
  const QString id = onlyEntry("c").id();
  EXPECT_EQ(refusal([&] { repo.updateTransaction({.customerId = "c", .transactionId = id, .amount = 0.0}); }),
            limits::kInvalidAmountMessage);
  EXPECT_EQ(balance("c"), 5);
}

TEST_F(RecordLimitsTest, QuotationsWithoutLinesADateOrACustomerAreRefused) {
  QuoteItem item;
  item.name = QStringLiteral("Boya");
  item.quantity = 1;
  item.unitPrice = 10;
  // Builds a valid quotation and then applies the given change to it, so each case breaks one
  // thing.
  auto quote = [&](auto change) {
    QuoteInput q;
    q.customerName = QStringLiteral("Ali");
    q.date = clock->now();
    q.items = {item};
    change(q);
    return q;
  };
  struct Case {
    const char* what;
    QuoteInput input;
    QString message;
  };
  const std::vector<Case> cases{
      {"no lines", quote([](QuoteInput& q) { q.items.clear(); }), limits::kNoQuoteLinesMessage},
      {"no date", quote([](QuoteInput& q) { q.date = {}; }), limits::kInvalidDateMessage},
      {"invalid validity", quote([](QuoteInput& q) { q.validUntil = QDateTime(); }), limits::kInvalidDateMessage},
      {"no customer", quote([](QuoteInput& q) { q.customerName = " \u0007 "; }), limits::kQuoteCustomerRequiredMessage},
      {"1 MB customer", quote([](QuoteInput& q) { q.customerName = kMegabyte; }),
       limits::tooLongMessage("Müşteri adı", limits::kMaxNameLength)},
      {"1 MB line name", quote([](QuoteInput& q) { q.items[0].name = kMegabyte; }),
       limits::tooLongMessage("Ad", limits::kMaxNameLength)},
      {"NaN discount", quote([](QuoteInput& q) { q.items[0].discountPercent = kNaN; }), limits::kInvalidRateMessage},
  };
  // A valid quotation is stored first. Each bad input is then tried as a new quotation and as an
  // update of this one.
  const QString kept = quotes.addQuotation(quote([](QuoteInput&) {}));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(refusal([&] { quotes.addQuotation(c.input); }), c.message);
    EXPECT_EQ(refusal([&] { quotes.updateQuotation(kept, c.input); }), c.message);
  }
  // Refused updates neither add a quotation nor empty the stored one's lines.
  EXPECT_EQ(count("quotes"), 1u);
  EXPECT_EQ(quotes.fetchQuote(kept)->items.size(), 1);
}

// plainLine returns nothing when the cleaned text is too long. It never returns a cut text. 198
// 'a' plus the two-unit emoji is 200 units and fits. 199 plus the emoji is 201 units and is
// refused. 300 leading spaces are removed before measuring, so "Ali" fits.
TEST(RecordTextLimits, TextsAreCleanedThenMeasuredAndNeverCutToFit) {
  const QString emoji = QStringLiteral("😀");  // two UTF-16 units
  struct Case {
    QString given;
    std::optional<QString> stored;  // none: too long
  };
  const std::vector<Case> cases{
      {QString(198, u'a') + emoji, QString(198, u'a') + emoji},
      {QString(199, u'a') + emoji, std::nullopt},  // a cut there would drop half of the pair and fit
      {QString(201, u'a'), std::nullopt},
      {QStringLiteral("  Ali \t\n Veli  "), QStringLiteral("Ali Veli")},
      {QString::fromUtf16(u"\u202EAli\u200F\u2066"), QStringLiteral("Ali")},
      {QString(300, u' ') + QStringLiteral("Ali"), QStringLiteral("Ali")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.given.left(40).toStdString());
    EXPECT_EQ(limits::plainLine(c.given, limits::kMaxNameLength), c.stored);
  }
  EXPECT_EQ(limits::plainNote(QStringLiteral(" bir\nsatır\u0007 daha\u202E ")), QStringLiteral("bir\nsatır daha"));
  // A 2001-character note is too long and comes back empty, not cut.
  EXPECT_EQ(limits::plainNote(QString(2001, u'x')), std::nullopt);
}
