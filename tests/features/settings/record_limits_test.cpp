// The bounds every record is written within, tried through each way in: the product form, the
// repositories (products, ledger, sales, returns, quotations) and the workbook import.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/data/record_limits.h"
#include "features/customers/ledger_fixture.h"
#include "features/products/application/product_form.h"
#include "features/products/data/product_repository.h"
#include "features/quotes/data/quote_repository.h"
#include "features/sales/data/sale_repository.h"
#include "platform/docstore/error.h"

using namespace zentrova;

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

class RecordLimitsTest : public zentrova::testing::LedgerFixture {
 protected:
  ProductRepository products{*db, kBusiness};
  SaleRepository sales{*db, kBusiness};
  QuoteRepository quotes{*db, kBusiness};

  // The message a refused write gives; empty when it was written.
  template <typename F>
  QString refusal(F&& write) {
    try {
      write();
    } catch (const docstore::DatabaseException& e) {
      EXPECT_EQ(e.code(), docstore::ErrorCode::InvalidArgument) << e.message().toStdString();
      return e.message();
    }
    return {};
  }
};

NewProduct product(double price, double stock) {
  NewProduct p;
  p.name = QStringLiteral("Ürün");
  p.price = price;
  p.stock = stock;
  return p;
}

}  // namespace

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
    EXPECT_EQ(errors.price + errors.stock, c.message);
  }
  for (double bad : {kNaN, kInf, -kInf}) {
    EXPECT_EQ(refusal([&] { products.addProduct(product(bad, 0)); }), limits::kInvalidPriceMessage);
    EXPECT_EQ(refusal([&] { products.addProduct(product(0, bad)); }), limits::kInvalidStockMessage);
  }
  EXPECT_EQ(refusal([&] { products.updateProduct("x", {.name = "Ürün", .price = -1}); }), limits::kInvalidPriceMessage);
}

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
  EXPECT_TRUE(db->collection(business() + "/sales").get().empty());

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
  EXPECT_EQ(refusal([&] { quotes.addQuotation(quote); }), limits::kInvalidQuantityMessage);
  EXPECT_TRUE(db->collection(business() + "/quotes").get().empty());
  // One stored before the bounds held converts no stock upwards.
  quote.items[0].quantity = 5;
  const QString id = quotes.addQuotation(quote);
  db->doc(business() + "/quotes/" + id).update({{"items", docstore::Value(docstore::ArrayValue{docstore::Value(docstore::MapValue{
                                                   {"productId", "p"}, {"name", "Çay"}, {"quantity", -5.0}, {"unitPrice", 10.0}})})}});
  EXPECT_EQ(refusal([&] { quotes.convertToSale(id); }), limits::kInvalidQuantityMessage);
  EXPECT_EQ(stock("p"), 96);
}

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
  EXPECT_EQ(stock("p"), 90 - limits::kMaxQuantity);
  QString huge;
  for (const auto& d : entries("c").get())
    if (d.getDouble("amount") > 25) huge = d.id();
  ASSERT_FALSE(huge.isEmpty());
  repo.deleteTransaction("c", huge);
  EXPECT_EQ(stock("p"), 90);
  EXPECT_EQ(balance("c"), 25);
}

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
  EXPECT_EQ(notifications().back().body, QStringLiteral("2 ürün içe aktarıldı"));
}
