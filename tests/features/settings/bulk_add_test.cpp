#include <gtest/gtest.h>

#include <cmath>

#include "features/customers/ledger_fixture.h"
#include "features/products/data/product_repository.h"

using namespace zentrova;

namespace {

class BulkAddTest : public zentrova::testing::LedgerFixture {
 protected:
  ProductRepository products{*db, kBusiness};

  QStringList codes(const QString& collection, const QString& key) {
    QStringList out;
    for (const auto& d : db->collection(business() + "/" + collection).get()) out << d.getString(key);
    out.sort();
    return out;
  }
};

QList<NewCustomer> customerRows(int n) {
  QList<NewCustomer> rows;
  for (int i = 0; i < n; ++i) rows.push_back({.name = QStringLiteral("Müşteri %1").arg(i)});
  return rows;
}

}  // namespace

TEST_F(BulkAddTest, CustomersTakeConsecutiveCodesInBatchesAndNotifyOnceForTheWhole) {
  repo.addCustomer({.name = "Önceki"});
  const BulkAddResult r = repo.addCustomers(customerRows(600));
  EXPECT_EQ(r.added, 600);
  EXPECT_EQ(r.failed, 0);
  EXPECT_EQ(r.ids.size(), 600u);
  QStringList all = codes("customers", "accountCode");
  ASSERT_EQ(all.size(), 601);
  EXPECT_EQ(all.first(), "MST-00001");
  EXPECT_EQ(all.last(), "MST-00601");
  EXPECT_EQ(all.removeDuplicates(), 0);
  // The single add tells of itself; the rows added in bulk are told of once, by the caller.
  EXPECT_EQ(notificationsOf(NotificationKind::newCustomer).size(), 1u);
  clock->advanceSecs(1);
  repo.notifyImported(r.added);
  ASSERT_EQ(notificationsOf(NotificationKind::newCustomer).size(), 2u);
  EXPECT_EQ(notificationsOf(NotificationKind::newCustomer).back().body, "600 müşteri içe aktarıldı");
  EXPECT_EQ(customerRef(r.ids[0]).get().getString("name"), "Müşteri 0");
  // The same name with another phone is another customer; the same name and phone is the one
  // already there, however the phone is spaced.
  repo.addCustomers({{.name = "Ayşe", .phone = "05321112233"}});
  const BulkAddResult again = repo.addCustomers(
      {{.name = "Müşteri 0"}, {.name = "Müşteri 0", .phone = "0532 111 22 33"}, {.name = "Ayşe", .phone = "0532 111 22 33"}});
  EXPECT_EQ(again.added, 1);
  EXPECT_EQ(again.skipped, 2);
  ASSERT_EQ(again.skips.size(), 2u);
  EXPECT_EQ(again.skips[0].row, 0);
  EXPECT_EQ(again.skips[1].row, 2);
  EXPECT_EQ(again.skips[1].reason, "zaten kayıtlı");
  EXPECT_EQ(db->collection(business() + "/customers").get().size(), 603u);
}

TEST_F(BulkAddTest, AFailedBatchIsWrittenAgainRowByRowSoTheCountsStayExact) {
  int calls = 0;
  db->setBeforeTransactionCommitHook([&](int) {
    if (++calls == 2) throw std::runtime_error("disk dolu");  // the second batch's commit
  });
  const BulkAddResult r = repo.addCustomers(customerRows(700));
  db->setBeforeTransactionCommitHook({});
  EXPECT_EQ(r.added, 700);
  EXPECT_EQ(r.failed, 0);
  QStringList all = codes("customers", "accountCode");
  EXPECT_EQ(all.size(), 700);
  EXPECT_EQ(all.removeDuplicates(), 0);
  EXPECT_TRUE(notificationsOf(NotificationKind::newCustomer).empty());
}

TEST_F(BulkAddTest, ProductsWithOneBadRowAddTheRestAndCountIt) {
  QList<NewProduct> rows;
  for (int i = 0; i < 300; ++i) {
    NewProduct p;
    p.name = QStringLiteral("Ürün %1").arg(i);
    p.price = 1.5;
    p.stock = 2;
    rows.push_back(p);
  }
  rows[10].price = std::nan("");
  const BulkAddResult r = products.addProducts(rows);
  EXPECT_EQ(r.added, 299);
  EXPECT_EQ(r.failed, 1);
  QStringList all = codes("products", "productCode");
  EXPECT_EQ(all.size(), 299);
  EXPECT_EQ(all.removeDuplicates(), 0);
  EXPECT_EQ(all.last(), "ÜRN-0299");
  const auto doc = productRef(r.ids.back()).get();
  EXPECT_EQ(doc.getString("unit"), "adet");
  EXPECT_FALSE(doc.getBool("isService"));
}

// A failed row is told by its place in the rows given and the form's reason, also when a row
// before it was skipped as already stored.
TEST_F(BulkAddTest, FailedRowsAreNamedByTheirPlaceInTheRowsGivenWithTheFormsReason) {
  QList<NewProduct> rows;
  for (const auto& [name, price, barcode] :
       {std::tuple{"Çay", 10.0, "8690000000012"}, std::tuple{"Çay Yine", 10.0, "8690000000012"},
        std::tuple{"Eksi", -1.0, ""}, std::tuple{"Simit", 15.0, ""}, std::tuple{"Dev", 1e300, ""}}) {
    NewProduct p;
    p.name = QString::fromUtf8(name);
    p.price = price;
    if (*barcode) p.barcode = QString::fromUtf8(barcode);
    rows.push_back(p);
  }
  const BulkAddResult r = products.addProducts(rows);
  EXPECT_EQ(r.added, 2);
  EXPECT_EQ(r.skipped, 1);
  EXPECT_EQ(r.failed, 2);
  ASSERT_EQ(r.failures.size(), 2u);
  EXPECT_EQ(r.failures[0].row, 2);
  EXPECT_EQ(r.failures[0].reason, "Geçersiz fiyat");
  EXPECT_EQ(r.failures[1].row, 4);
  EXPECT_EQ(r.failures[1].reason, "Geçersiz fiyat");
  ASSERT_EQ(r.skips.size(), 1u);
  EXPECT_EQ(r.skips[0].row, 1);
  EXPECT_EQ(r.skips[0].reason, "barkod dosyada daha önce geçiyor");
}

// A row that could not be written stands for nothing: the next batch's row with its barcode is
// added, not skipped as met before in the file.
TEST_F(BulkAddTest, ARowThatFailedToBeWrittenDoesNotSkipALaterRowWithItsBarcode) {
  NewProduct first;
  first.name = "Çay";
  first.price = 10;
  first.barcode = "8690000000012";
  NewProduct again = first;
  again.name = "Çay Yine";
  ProductImportMatcher matcher = products.importMatcher();
  db->setBeforeTransactionCommitHook([](int) { throw std::runtime_error("disk dolu"); });
  const BulkAddResult failed = products.addProducts({first}, matcher);
  db->setBeforeTransactionCommitHook({});
  EXPECT_EQ(failed.added, 0);
  EXPECT_EQ(failed.failed, 1);
  const BulkAddResult next = products.addProducts({again}, matcher);
  EXPECT_EQ(next.added, 1);
  EXPECT_EQ(next.skipped, 0);
  EXPECT_EQ(codes("products", "name"), QStringList{"Çay Yine"});
}

NewProduct product(const char* name, const char* unit, std::optional<QString> category = std::nullopt,
                   std::optional<QString> barcode = std::nullopt, double price = 10) {
  NewProduct p;
  p.name = QString::fromUtf8(name);
  p.unit = QString::fromUtf8(unit);
  p.category = std::move(category);
  p.barcode = std::move(barcode);
  p.price = price;
  p.stock = 1;
  return p;
}

// A product without a barcode is the one already there when a stored product without a barcode
// has its name, unit and category, whatever its price and stock now; every such row is skipped,
// and a row repeated in the rows given is added once.
TEST_F(BulkAddTest, ProductsWithoutABarcodeAreMatchedByNameUnitAndCategory) {
  products.addProduct(product("Simit", "adet", "Fırın", std::nullopt, 15));
  products.addProduct(product("Çay", "kg"));
  products.addProduct(product("Kola", "adet", std::nullopt, "8690000000012"));
  const QString trashed = products.addProduct(product("Eski", "adet"));
  products.deleteProduct(trashed);
  const BulkAddResult r = products.addProducts({
      product("Simit", "adet", "Fırın", std::nullopt, 17.5),  // price changed since: still the one
      product("Simit", "adet", "Fırın"),                      // the same one again
      product("Çay", "adet"),                                 // another unit: other goods
      product("Çay", "kg", "İçecek"),                         // another category: other goods
      product("Kola", "adet"),                                // the barcoded Kola stands for no row without one
      product("Eski", "adet"),                                // in the trash
      product("çay", "kg"),                                   // names are told apart as written
      product("Çay", "adet", std::nullopt, std::nullopt, 9),  // a row met before in the rows given
  });
  EXPECT_EQ(r.added, 4);
  EXPECT_EQ(r.skipped, 4);
  std::vector<std::pair<qsizetype, QString>> skips;
  for (const BulkAddFailure& f : r.skips) skips.emplace_back(f.row, f.reason);
  EXPECT_EQ(skips, (std::vector<std::pair<qsizetype, QString>>{
                       {0, "zaten kayıtlı"},
                       {1, "zaten kayıtlı"},
                       {5, "çöp kutusunda kayıtlı"},
                       {7, "aynı ad, birim ve kategori dosyada daha önce geçiyor"}}));
}

// A customer listed again is added once, across the batches of one import, and a row that failed
// to be written stands for nothing: its repeat in a later batch is added.
TEST_F(BulkAddTest, ACustomerRepeatedInTheRowsIsAddedOnceUnlessTheFirstFailed) {
  repo.addCustomer({.name = "Ali Veli", .phone = "05321112233"});
  CustomerImportMatcher matcher = repo.importMatcher();
  const BulkAddResult first = repo.addCustomers({{.name = "Ali Veli", .phone = "0532 111 22 33"},
                                                 {.name = "Ali Veli", .phone = "0532 111 22 33"},
                                                 {.name = "Ayşe"},
                                                 {.name = "Ayşe"}},
                                                matcher);
  EXPECT_EQ(first.added, 1);
  ASSERT_EQ(first.skips.size(), 3u);
  EXPECT_EQ(first.skips[1].reason, "zaten kayıtlı");
  EXPECT_EQ(first.skips[2].row, 3);
  EXPECT_EQ(first.skips[2].reason, "aynı ad ve telefon dosyada daha önce geçiyor");
  EXPECT_EQ(repo.addCustomers({{.name = "Ayşe"}}, matcher).skipped, 1) << "a later batch of the same import";
  // A row the store refuses, alike one added, frees nothing: the next alike row is still a repeat.
  EXPECT_EQ(repo.addCustomers({{.name = "Ayşe", .discountRate = 500.0}}, matcher).failed, 1);
  EXPECT_EQ(repo.addCustomers({{.name = "Ayşe"}}, matcher).skipped, 1) << "after a refused row alike it";

  db->setBeforeTransactionCommitHook([](int) { throw std::runtime_error("disk dolu"); });
  const BulkAddResult failed = repo.addCustomers({{.name = "Cem"}}, matcher);
  db->setBeforeTransactionCommitHook({});
  EXPECT_EQ(failed.failed, 1);
  const BulkAddResult again = repo.addCustomers({{.name = "Cem"}}, matcher);
  EXPECT_EQ(again.added, 1);
  EXPECT_EQ(db->collection(business() + "/customers").get().size(), 3u);
}

// A Turkish number is one phone however a file writes it: with or without +90, 90, 0090 or the
// trunk 0, with blanks, dashes or parentheses. Another number, or a foreign one that only shares
// its last digits, stays another customer.
TEST_F(BulkAddTest, APhoneWrittenInAnotherUsualFormIsTheCustomerAlreadyThere) {
  repo.addCustomer({.name = "Abdullah Aslan", .phone = "05387052078"});
  const struct {
    const char* phone;
    bool same;
  } cases[] = {
      {"05387052078", true},        {"0538 705 20 78", true},   {"+90 538 705 20 78", true},
      {"538 705 20 78", true},      {"90 538 7052078", true},   {"+90 (538) 705-20-78", true},
      {"0090 538 705 20 78", true}, {"+90 (0)538 705 20 78", true}, {"(0538) 705 20 78", true},
      {"05387052079", false},       {"+49 538 705 20 78", false}, {"5387052078 1", false},
      {"7052078", false},           {"", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.phone);
    CustomerImportMatcher matcher = repo.importMatcher();
    const NewCustomer row{.name = "Abdullah Aslan", .phone = QString::fromUtf8(c.phone)};
    EXPECT_EQ(matcher.skipReason(row), c.same ? std::optional<QString>("zaten kayıtlı") : std::nullopt);
  }

  // One file of four rows for the customer already there and two for a new one adds only the new.
  CustomerImportMatcher matcher = repo.importMatcher();
  const BulkAddResult r = repo.addCustomers({{.name = "Abdullah Aslan", .phone = "+90 538 705 20 78"},
                                             {.name = "Abdullah Aslan", .phone = "538 705 20 78"},
                                             {.name = "Abdullah Aslan", .phone = "90 538 7052078"},
                                             {.name = "Abdullah Aslan", .phone = "0538 705 20 78"},
                                             {.name = "Deniz Kaya", .phone = "0532 111 22 33"},
                                             {.name = "Deniz Kaya", .phone = "+90 532 111 2233"},
                                             {.name = "Deniz Kaya", .phone = "0532 111 22 34"}},
                                            matcher);
  EXPECT_EQ(r.added, 2);
  EXPECT_EQ(r.skipped, 5);
  ASSERT_EQ(r.skips.size(), 5u);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(r.skips[static_cast<std::size_t>(i)].reason, "zaten kayıtlı") << i;
  EXPECT_EQ(r.skips[4].row, 5);
  EXPECT_EQ(r.skips[4].reason, "aynı ad ve telefon dosyada daha önce geçiyor");
  EXPECT_EQ(db->collection(business() + "/customers").get().size(), 3u);
  // What is stored stays as the file wrote it.
  EXPECT_EQ(customerRef(r.ids[0]).get().getString("phone"), "0532 111 22 33");
}

TEST(PhoneMatchKey, TurkishNumbersAreTheirTenNationalDigitsAndOthersTheirDigits) {
  const std::pair<std::optional<QString>, QString> cases[] = {
      {"0532 123 45 67", "5321234567"},  {"+90 532 123 45 67", "5321234567"}, {"0090-532-123-4567", "5321234567"},
      {"+49 30 123456", "4930123456"},    {"0049 30 123456", "4930123456"},    {"444 0 123", "4440123"},
      {"+1 900 555 1234", "19005551234"}, {" yok ", "yok"},                    {std::nullopt, ""},
  };
  for (const auto& [phone, key] : cases) EXPECT_EQ(phoneMatchKey(phone), key) << phone.value_or("<none>").toStdString();
}
