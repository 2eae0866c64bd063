#include "features/products/data/product_repository.h"

#include <QDateTime>

#include "core/data/business_scope.h"
#include "core/data/record_error.h"
#include "core/data/record_limits.h"
#include "core/data/stale_record.h"
#include "features/customers/ledger_fixture.h"
#include "features/products/application/product_providers.h"
#include "features/products/application/scan_lookup.h"

using namespace zentrova;
using namespace zentrova::docstore;

namespace {

class ProductRepositoryTest : public zentrova::testing::LedgerFixture {
 protected:
  ProductRepository products{*db, kBusiness};

  DocumentReference counters() { return db->doc(business() + "/settings/counters"); }
  Product read(const QString& id) { return Product::fromDocument(productRef(id).get()); }
};

TEST_F(ProductRepositoryTest, RecordReadsEveryFallbackAndRefusesWrongTypes) {
  productRef("empty").set({});
  const Product e = read("empty");
  EXPECT_EQ(e.id, "empty");
  EXPECT_EQ(e.name, "");
  EXPECT_EQ(e.price, 0.0);
  EXPECT_EQ(e.stock, 0.0);
  EXPECT_EQ(e.unit, "adet");
  EXPECT_FALSE(e.barcode || e.category || e.createdAt || e.costPrice || e.productCode || e.deletedAt || e.supplier ||
               e.expiryDate || e.vatRate);
  EXPECT_FALSE(e.isService);
  EXPECT_FALSE(e.isTrashed());

  productRef("int").set({{"name", "Çay"}, {"price", 15}, {"stock", 3}, {"vatRate", 10}, {"barcode", Value()}});
  const Product i = read("int");
  EXPECT_DOUBLE_EQ(i.price, 15.0);
  EXPECT_DOUBLE_EQ(i.stock, 3.0);
  EXPECT_EQ(i.vatRate, 10.0);
  EXPECT_FALSE(i.barcode);

  const std::vector<std::pair<const char*, Value>> wrong = {
      {"price", Value("15")}, {"name", Value(3)}, {"deletedAt", Value("dün")}};
  for (const auto& [key, value] : wrong) {
    SCOPED_TRACE(key);
    productRef("bad").set({{QString::fromLatin1(key), value}});
    EXPECT_THROW(read("bad"), RecordFormatError);
    EXPECT_THROW(products.fetchProduct("bad"), RecordFormatError);
  }
  // A damaged service flag reads as "not a service" instead of failing every stock change.
  for (const Value& flag : {Value("true"), Value(1), Value(ArrayValue{true})}) {
    productRef("odd").set({{"name", "Tuhaf"}, {"isService", flag}});
    EXPECT_FALSE(read("odd").isService) << flag.debugString().toStdString();
  }
}

TEST_F(ProductRepositoryTest, AddWritesEveryKeyWithTheNextCodeAndNotifies) {
  const QString id = products.addProduct({.category = "İçecek",
                                          .name = "Çay",
                                          .price = 42.5,
                                          .stock = 12,
                                          .barcode = "8690000000001",
                                          .expiryDate = QDateTime(QDate(2027, 1, 1), QTime(0, 0)),
                                          .vatRate = 10.0});
  const DocumentSnapshot doc = productRef(id).get();
  EXPECT_EQ(doc.getString("productCode"), "ÜRN-0001");
  EXPECT_EQ(doc.getString("barcode"), "8690000000001");
  EXPECT_DOUBLE_EQ(doc.getDouble("stock"), 12.0);
  for (const char* key : {"costPrice", "supplier"}) {
    ASSERT_NE(doc.get(key), nullptr) << key;  // written as null, not left out
    EXPECT_TRUE(doc.get(key)->isNull()) << key;
  }
  EXPECT_EQ(doc.getTimestamp("createdAt")->micros, clock->nowMicros());
  EXPECT_EQ(counters().get().getInt("productSeq"), 1);
  ASSERT_EQ(notifications().size(), 1u);
  EXPECT_EQ(notifications()[0].title, "Yeni Ürün");
  EXPECT_EQ(notifications()[0].body, "Çay eklendi");
  EXPECT_EQ(notifications()[0].relatedId, id);

  clock->advanceSecs(1);
  // A service keeps no stock: stored as the integer 0 whatever is given.
  const QString svc = products.addProduct({.name = "Montaj", .price = 100, .stock = 12, .isService = true});
  const Value* stock = productRef(svc).get().get("stock");
  ASSERT_TRUE(stock && stock->isInteger());
  EXPECT_EQ(stock->toInteger(), 0);
  EXPECT_EQ(read(svc).productCode, "ÜRN-0002");
}

TEST_F(ProductRepositoryTest, CodesCountOnAcrossGapsAndWideNumbers) {
  struct Case {
    Value stored;
    QString expected;
  };
  const std::vector<Case> cases = {
      {Value(), "ÜRN-0001"}, {Value(9999), "ÜRN-10000"}, {Value(41.0), "ÜRN-0042"}, {Value(12344), "ÜRN-12345"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected.toStdString());
    counters().set({{"productSeq", c.stored}, {"customerSeq", 7}});
    const QString id = products.addProduct({.name = "X"});
    EXPECT_EQ(read(id).productCode, c.expected);
    EXPECT_EQ(counters().get().getInt("customerSeq"), 7);  // the other counters are left alone
  }
  // An add that fails after its code was taken leaves a gap: numbers are never reused.
  counters().set({{"productSeq", 0}});
  EXPECT_THROW(products.addProduct({.name = QString(QChar(0xDC00))}), DatabaseException);  // not valid text
  EXPECT_EQ(counters().get().getInt("productSeq"), 1);
  EXPECT_EQ(read(products.addProduct({.name = "Z"})).productCode, "ÜRN-0002");

  // A deleted product's number is never given again.
  counters().set({{"productSeq", 0}});
  products.addProduct({.name = "A"});
  const QString b = products.addProduct({.name = "B"});
  products.permanentlyDeleteProduct(b);
  EXPECT_EQ(read(products.addProduct({.name = "C"})).productCode, "ÜRN-0003");

  // A damaged counter fails the add and writes nothing.
  counters().set({{"productSeq", "on"}});
  const auto before = products.productsCollection().get().size();
  EXPECT_THROW(products.addProduct({.name = "D"}), RecordFormatError);
  EXPECT_EQ(products.productsCollection().get().size(), before);
}

TEST_F(ProductRepositoryTest, ARerunCodeTransactionNeitherSkipsNorRepeats) {
  counters().set({{"productSeq", 4}});
  // Another device takes number 5 while the first attempt is in flight.
  db->setBeforeTransactionCommitHook([&](int attempt) {
    if (attempt == 1) counters().set({{"productSeq", 5}}, SetOptions::Merge());
  });
  const QString id = products.addProduct({.name = "Su"});
  db->setBeforeTransactionCommitHook({});
  EXPECT_EQ(read(id).productCode, "ÜRN-0006");
  EXPECT_EQ(counters().get().getInt("productSeq"), 6);
}

TEST_F(ProductRepositoryTest, UpdateWritesTheEditAndKeepsWhatItMustKeep) {
  const QString id = products.addProduct({.name = "Çay",
                                          .price = 40,
                                          .stock = 10,
                                          .costPrice = 25.0,
                                          .expiryDate = QDateTime(QDate(2027, 1, 1), QTime(0, 0)),
                                          .vatRate = 10.0});
  const QString code = *read(id).productCode;
  // A sale lowers the stock in between; the edit still writes its absolute value.
  productRef(id).update({{"stock", 8.0}});
  products.updateProduct(id, {.name = "Siyah Çay",
                              .price = 45,
                              .stock = 10,
                              .unit = "paket",
                              .barcode = "",
                              .category = "",
                              .supplier = "",
                              .clearExpiryDate = true});
  Product p = read(id);
  EXPECT_EQ(p.name, "Siyah Çay");
  EXPECT_DOUBLE_EQ(p.stock, 10.0);
  EXPECT_EQ(p.costPrice, 25.0);  // not given: kept
  EXPECT_FALSE(p.expiryDate);    // cleared
  EXPECT_EQ(p.vatRate, 10.0);    // neither given nor cleared: kept
  EXPECT_EQ(p.barcode, "");
  EXPECT_EQ(p.productCode, code);
  EXPECT_TRUE(p.createdAt);

  clock->advanceSecs(1);  // notifications are ordered by their time
  products.updateProduct(id, {.name = "Siyah Çay", .price = 45, .stock = 10, .costPrice = 30.0, .clearVatRate = true});
  p = read(id);
  EXPECT_EQ(p.costPrice, 30.0);
  EXPECT_FALSE(p.vatRate);
  EXPECT_EQ(notifications().back().title, "Ürün Güncellendi");
  EXPECT_EQ(notifications().back().body, "Siyah Çay güncellendi");

  EXPECT_THROW(products.updateProduct("nope", {.name = "X"}), DatabaseException);
  EXPECT_THROW(products.updateProduct(id, {.name = "X", .stock = std::nan("")}), DatabaseException);
  EXPECT_DOUBLE_EQ(read(id).stock, 10.0);
  // Without a stock the stored one stays: a sale posted while the edit was open survives it.
  productRef(id).update({{"stock", 7.0}});
  products.updateProduct(id, {.name = "Siyah Çay", .price = 45});
  EXPECT_DOUBLE_EQ(read(id).stock, 7.0);
}

// What reaches the store without the form (the workbook import, another client) is rounded
// there, half away from zero, and a price stored with a fraction before reads as it shows.
TEST_F(ProductRepositoryTest, PricesAreStoredAndReadInWholeKurus) {
  struct Case {
    double given;
    double stored;
  };
  const Case cases[] = {{12.345, 12.35}, {1.005, 1.01}, {2.675, 2.68}, {0.333, 0.33}, {36.26000000000022, 36.26}, {0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.given);
    const QString id = products.addProduct({.name = "Vida", .price = c.given, .costPrice = c.given});
    EXPECT_EQ(productRef(id).get().getDouble("price"), c.stored);
    EXPECT_EQ(productRef(id).get().getDouble("costPrice"), c.stored);
    products.updateProduct(id, {.name = "Vida", .price = c.given + 1, .costPrice = c.given + 1});
    EXPECT_EQ(productRef(id).get().getDouble("price"), limits::roundToKurus(c.given + 1));
    EXPECT_EQ(productRef(id).get().getDouble("costPrice"), limits::roundToKurus(c.given + 1));
    productRef(id).update({{"price", c.given}, {"costPrice", c.given}});
    EXPECT_EQ(read(id).price, c.stored);
    EXPECT_EQ(read(id).costPrice, c.stored);
  }
}

TEST_F(ProductRepositoryTest, BarcodeSearchFindsTrashedProductsButNotEmptyCodes) {
  const QString trashed = products.addProduct({.name = "Eski", .barcode = "111"});
  products.addProduct({.name = "Kodsuz", .barcode = ""});
  products.addProduct({.name = "Boş"});
  products.deleteProduct(trashed);
  ASSERT_TRUE(products.findByBarcode("111"));
  EXPECT_EQ(products.findByBarcode("111")->id, trashed);
  EXPECT_FALSE(products.findByBarcode("11"));
  EXPECT_FALSE(products.findByBarcode(""));
}

TEST_F(ProductRepositoryTest, AZeroLeadingEan13IsFoundFromItsUpcAReadingAndTheOtherWayRound) {
  const QString typed = products.addProduct({.name = "Etiketten", .barcode = "0012345678905"});
  const QString older = products.addProduct({.name = "Eskiden", .barcode = "036000291452"});
  struct Case {
    QString scanned;
    QString found;  // empty: none
  };
  const std::vector<Case> cases{
      {"0012345678905", typed},   // as printed
      {"012345678905", typed},    // a reader of UPC-A
      {"0036000291452", older},   // stored in its 12 digits earlier
      {"036000291452", older},
      {"12345678905", ""},        // zeros lost: another code
      {"0012345678900", ""},
  };
  for (const Case& c : cases) {
    const auto found = products.findByBarcode(c.scanned);
    EXPECT_EQ(found ? found->id : QString(), c.found) << c.scanned.toStdString();
  }
}

// The scanners' lookup searches the live lists on a worker and answers as the store does: the
// same product for every code, trashed ones and both barcode forms included; never inside the
// call, and not after its caller has gone.
TEST_F(ProductRepositoryTest, TheScannersLookupAnswersLaterAsTheStoreDoes) {
  productRef("b-active").set({{"name", "Çay"}, {"barcode", "555"}});
  productRef("a-trashed").set({{"name", "Eski Çay"}, {"barcode", "555"}});
  products.deleteProduct("a-trashed");
  products.addProduct({.name = "Etiketten", .barcode = "0012345678905"});
  products.addProduct({.name = "Eskiden", .barcode = "036000291452"});
  const QString trashed = products.addProduct({.name = "Eski", .barcode = "111"});
  products.deleteProduct(trashed);
  products.addProduct({.name = "Kodsuz", .barcode = ""});
  ProductProviders providers(*db, kBusiness);
  const ScanLookup lookup = productScanLookup(providers);
  auto ask = [&](const QString& code, QObject* context) {
    auto answer = std::make_shared<std::optional<ScanLookupAnswer>>();
    lookup(code, context, [answer](const ScanLookupAnswer& a) { *answer = a; });
    return answer;
  };
  QObject caller;
  for (const QString& code : {QString("555"), QString("111"), QString("11"), QString(), QString("0012345678905"),
                              QString("012345678905"), QString("0036000291452"), QString("036000291452"),
                              QString("12345678905"), QString("a/b"), QString(100000, QLatin1Char('9'))}) {
    SCOPED_TRACE(code.left(20).toStdString());
    const auto answer = ask(code, &caller);
    EXPECT_FALSE(answer->has_value()) << "answered inside the call";
    ASSERT_TRUE(zentrova::testing::waitUntil([&] { return answer->has_value(); }));
    EXPECT_FALSE((*answer)->failed);
    const std::optional<Product> stored = products.findByBarcode(code);
    EXPECT_EQ((*answer)->product ? (*answer)->product->id : QString(), stored ? stored->id : QString());
  }
  EXPECT_EQ(products.findByBarcode("555")->id, "a-trashed");

  // A product added after the lists loaded is found once they have it.
  const QString added = products.addProduct({.name = "Yeni", .barcode = "777"});
  ASSERT_TRUE(zentrova::testing::waitUntil([&] {
    const auto answer = ask("777", &caller);
    zentrova::testing::waitUntil([&] { return answer->has_value(); });
    return answer->has_value() && (*answer)->product && (*answer)->product->id == added;
  }));

  auto gone = std::make_unique<QObject>();
  const auto late = ask("555", gone.get());
  gone.reset();
  const auto after = ask("555", &caller);
  ASSERT_TRUE(zentrova::testing::waitUntil([&] { return after->has_value(); }));
  zentrova::testing::drainEvents();
  EXPECT_FALSE(late->has_value());
}

TEST_F(ProductRepositoryTest, TrashRestoreAndPurgeByRetention) {
  const QString old = products.addProduct({.name = "Eski"});
  const QString recent = products.addProduct({.name = "Yeni"});
  const QString active = products.addProduct({.name = "Aktif"});
  products.deleteProduct(old);
  clock->advanceSecs(60 + 3600);  // 1 h 1 min later
  products.deleteProduct(recent);
  clock->advanceSecs(7 * 86400 - 3600);  // old: 7 days and 1 minute; recent: 6 days 23 hours

  products.purgeExpiredProductTrash(0);  // a retention below a day purges nothing
  EXPECT_TRUE(products.fetchProduct(old));
  products.purgeExpiredProductTrash(7);
  EXPECT_FALSE(products.fetchProduct(old));
  EXPECT_TRUE(products.fetchProduct(recent));
  EXPECT_TRUE(products.fetchProduct(active));

  products.restoreProduct(recent);
  EXPECT_FALSE(read(recent).isTrashed());
  EXPECT_EQ(productRef(recent).get().get("deletedAt"), nullptr);
}

TEST_F(ProductRepositoryTest, LiveListsSeparateActiveAndTrashed) {
  ProductProviders providers(*db, kBusiness);
  auto list = providers.productsStreamProvider();
  auto trash = providers.productTrashStreamProvider();
  const QString b = products.addProduct({.name = "Bal"});
  products.addProduct({.name = "Ayran"});
  const QString c = products.addProduct({.name = "Cips"});
  products.deleteProduct(c);
  clock->advanceSecs(5);
  products.deleteProduct(b);
  ASSERT_TRUE(zentrova::testing::waitUntil(
      [&] { return list->get().hasValue() && trash->get().hasValue() && trash->get().value().size() == 2; }));
  ASSERT_EQ(list->get().value().size(), 1);
  EXPECT_EQ(list->get().value()[0].name, "Ayran");
  EXPECT_EQ(trash->get().value()[0].id, b);  // latest deletion first
  EXPECT_EQ(trash->get().value()[1].id, c);
}

TEST_F(ProductRepositoryTest, NothingIsWrittenWithoutABusiness) {
  ProductRepository anonymous(*db, std::nullopt);
  EXPECT_EQ(anonymous.businessId(), kAnonymousBusinessId);
  EXPECT_THROW(anonymous.addProduct({.name = "X"}), DatabaseException);
  EXPECT_THROW(anonymous.deleteProduct("p"), DatabaseException);
  EXPECT_THROW(anonymous.purgeExpiredProductTrash(7), DatabaseException);
  EXPECT_FALSE(db->doc("businesses/anonymous/settings/counters").get().exists());
  EXPECT_TRUE(db->collection("businesses/anonymous/products").get().empty());
}

}  // namespace

// An edit writes only over the product its sheet was opened on. Sales move the stock: an edit
// that leaves the stock alone still goes through after one, an edit that writes the stock does
// not (it would undo the sale).
TEST_F(ProductRepositoryTest, AnEditWritesOnlyOverTheProductItWasOpenedOn) {
  putProduct("p1", "Boya", 10);
  const Product opened = read("p1");
  ProductUpdate rename{.name = "Boya 2,5 lt", .price = 120.0};
  rename.opened = opened;
  productRef("p1").update({{"stock", 8.0}});  // a sale meanwhile
  products.updateProduct("p1", rename);
  EXPECT_EQ(read("p1").name, "Boya 2,5 lt");
  EXPECT_EQ(read("p1").stock, 8) << "the sale's stock stays";

  ProductUpdate restock{.name = "Boya", .price = 120.0, .stock = 20.0};
  restock.opened = opened;
  EXPECT_THROW(products.updateProduct("p1", restock), StaleRecordError);
  EXPECT_EQ(read("p1").stock, 8);
  EXPECT_EQ(read("p1").name, "Boya 2,5 lt");

  ProductUpdate fresh = restock;
  fresh.opened = read("p1");
  products.updateProduct("p1", fresh);
  EXPECT_EQ(read("p1").stock, 20);
}
