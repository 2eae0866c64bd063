/*
 * Tests the catalog item picker at two levels: its pure helpers (filtering by kind and query, row
 * subtitles, quick-create checks and parsing) through case tables, and the sheet itself over an
 * embedded document store. The fixture opens the store in a temporary folder with a manual clock,
 * binds ProductProviders to a business id, and shows a window with a messenger. open() routes the
 * sheet's answer into answer_. Widgets are found by object name, and waitUntil polls because store
 * changes reach the sheet later. Results are checked against both the callback answer and what the
 * product repository stored.
 */
#include "features/products/presentation/widgets/catalog_item_picker_sheet.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>

#include "core/kit/kit_buttons.h"
#include "core/overlays/form_dialog.h"
#include "core/overlays/messenger.h"
#include "core/overlays/modal_sheet.h"
#include "dialog_support.h"
#include "features/products/application/product_providers.h"
#include "test_support.h"

using zentrova::testing::need;

namespace zentrova {
namespace {

using testing::waitUntil;

// Uses `name` as the id too, so expected ids can be written as names; stock defaults to 3 unless
// given.
Product item(const QString& name, bool service, std::optional<QString> category = std::nullopt, double stock = 3) {
  Product p;
  p.id = name;
  p.name = name;
  p.isService = service;
  p.category = category;
  p.stock = stock;
  return p;
}

TEST(CatalogItemPickerTest, OneKindIsListedAndSearchedByName) {
  // Two goods and two services, with the good "Boya" a prefix of the service "Boya Badana", so one
  // query can hit both kinds.
  const ProductList list{item("Boya", false), item("Boya Badana", true), item("Montaj", true), item("Vida", false)};
  struct Case {
    bool services;
    const char* query;
    std::vector<QString> names;
  };
  // Matching ignores case and compares the query untrimmed as a substring: "a b" matches across
  // the space in "boya badana", while " montaj" with its leading space matches nothing. An empty
  // query lists the whole kind in input order.
  const Case cases[] = {
      {false, "", {"Boya", "Vida"}},
      {true, "", {"Boya Badana", "Montaj"}},
      {false, "boya", {"Boya"}},  // the service matches too, but is of the other kind
      {true, "BOYA", {"Boya Badana"}},
      {true, "a b", {"Boya Badana"}},
      {true, " montaj", {}},
  };
  for (const Case& c : cases) {
    std::vector<QString> got;
    for (const Product* p : filterCatalogItems(list, c.services, QString::fromUtf8(c.query))) got.push_back(p->name);
    // The whole vector is compared, so the order of the returned items matters as much as which
    // ones are returned.
    EXPECT_EQ(got, c.names) << c.services << " " << c.query;
  }
}

// Goods show stock with a comma decimal separator, keeping the digits given (2.5 gives "2,5",
// 9.245 gives "9,245"), then "•" and the category if one is set. Services show only the category,
// or "Hizmet" when it is absent or an empty string.
TEST(CatalogItemPickerTest, RowsShowStockAndCategoryForGoodsAndTheCategoryForServices) {
  EXPECT_EQ(catalogItemSubtitle(item("a", false, "Hırdavat", 12)), "12 adet stokta • Hırdavat");
  EXPECT_EQ(catalogItemSubtitle(item("a", false, std::nullopt, 2.5)), "2,5 adet stokta");
  EXPECT_EQ(catalogItemSubtitle(item("a", false, std::nullopt, 9.245)), "9,245 adet stokta");
  EXPECT_EQ(catalogItemSubtitle(item("a", true, "Tadilat")), "Tadilat");
  EXPECT_EQ(catalogItemSubtitle(item("a", true)), "Hizmet");
  EXPECT_EQ(catalogItemSubtitle(item("a", true, QString())), "Hizmet");
}

// The name is trimmed before the check. checkQuickCreateNumber returns an empty string when the
// text is acceptable and the given message otherwise: blank, comma decimals and zero pass, while
// negatives, trailing letters, "nan" and two separators fail.
TEST(CatalogItemPickerTest, QuickCreateChecksAndReadsItsFields) {
  EXPECT_EQ(checkQuickCreateName("  "), "Ad gerekli");
  EXPECT_EQ(checkQuickCreateName(" Vida "), "");
  struct Case {
    const char* text;
    bool valid;
  };
  for (const Case& c : {Case{"", true}, Case{"  ", true}, Case{"12,5", true}, Case{"0", true}, Case{"-1", false},
                        Case{"12a", false}, Case{"nan", false}, Case{"1.2.3", false}})
    EXPECT_EQ(checkQuickCreateNumber(c.text, "Geçersiz fiyat").isEmpty(), c.valid) << c.text;

  // Fields go in the order name, price, stock, unit, category. Text is trimmed, " 12,5 " reads as
  // 12.5, and a blank category becomes no category.
  const NewProduct good = quickCreateProduct({" Vida ", " 12,5 ", "4,25", "paket", "  "}, false);
  EXPECT_EQ(good.name, "Vida");
  EXPECT_EQ(good.price, 12.5);
  EXPECT_EQ(good.stock, 4.25);
  EXPECT_EQ(good.unit, "paket");
  EXPECT_FALSE(good.category.has_value());
  EXPECT_FALSE(good.isService);

  // The "7" in the stock slot is dropped because the item is a service.
  const NewProduct service = quickCreateProduct({"Montaj", "", "7", "saat", " Tadilat "}, true);
  EXPECT_EQ(service.price, 0.0) << "a blank price is 0";
  EXPECT_EQ(service.stock, 0.0) << "a service never sends a stock";
  EXPECT_EQ(service.category, "Tadilat");
  EXPECT_TRUE(service.isService);
}

// Members initialise in declaration order, so dir_ and clock_ exist before db_ opens, and db_
// exists before providers_ binds to it. The window is shown so that isVisible checks can pass.
class CatalogSheetTest : public ::testing::Test {
 protected:
  CatalogSheetTest()
      : clock_(std::make_shared<ManualClock>(QDateTime(QDate(2026, 3, 1), QTime(9, 0)))),
        db_(docstore::Database::openEmbedded(dir_.path(), clock_)),
        providers_(*db_, QStringLiteral("123456")) {
    window_.resize(900, 700);
    messenger_.attach(new Messenger(&window_));
    window_.show();
  }

  // answer_ nests optionals: an empty outer value means the callback has not run yet, and an empty
  // inner value means it ran without a product.
  ModalSheet* open(bool services) {
    return showCatalogItemPickerSheet(&window_, providers_, services, messenger_,
                                      [this](std::optional<Product> p) { answer_ = p; });
  }

  testing::TempDir dir_;
  std::shared_ptr<ManualClock> clock_;
  std::unique_ptr<docstore::Database> db_;
  ProductProviders providers_;
  QWidget window_;
  MessengerKey messenger_;
  std::optional<std::optional<Product>> answer_;
};

// The store starts with only a good. A services sheet shows the no-services message whatever the
// query. When a service is written, it switches to the no-result message for "vida", so the sheet
// follows store changes while open.
TEST_F(CatalogSheetTest, TheSheetSaysWhyItIsEmptyByKindAndAnswersTheChoice) {
  db_->doc("businesses/123456/products/g1").set({{"name", "Vida"}, {"price", 2.5}, {"stock", 100.0}});
  ModalSheet* sheet = open(true);
  auto* message = need<QLabel>(sheet, "catalogPickerMessage");
  auto* search = need<QLineEdit>(sheet, "catalogPickerSearch");
  search->setText("vida");
  ASSERT_TRUE(waitUntil([&] { return message->isVisible() && message->text() == "Henüz hizmet eklenmedi"; }))
      << "no service exists, whatever the query";

  db_->doc("businesses/123456/products/s1").set({{"name", "Montaj"}, {"price", 300.0}, {"isService", true}});
  ASSERT_TRUE(waitUntil([&] { return message->isVisible() && message->text() == "Sonuç bulunamadı"; }));
  search->setText("MON");
  auto* list = need<QListView>(sheet, "catalogPickerList");
  ASSERT_TRUE(waitUntil([&] { return list->isVisible() && list->model()->rowCount() == 1; }));
  // The click is emitted directly on the model index, so no pixel position is needed.
  Q_EMIT list->clicked(list->model()->index(0, 0));
  ASSERT_TRUE(waitUntil([&] { return answer_.has_value(); }));
  ASSERT_TRUE(answer_->has_value());
  EXPECT_EQ((*answer_)->id, "s1");
  EXPECT_EQ((*answer_)->price, 300.0);
}

// Cancelling the quick-create dialog must leave the sheet, its query and answer_ untouched. The
// first create attempt fails on every field and writes nothing; the second stores the product and
// answers with it.
TEST_F(CatalogSheetTest, QuickCreateAddsTheProductAndAnswersIt) {
  ModalSheet* sheet = open(false);
  auto* search = need<QLineEdit>(sheet, "catalogPickerSearch");
  search->setText("abc");
  auto* create = need<KitButton>(sheet, "catalogPickerCreate");
  ASSERT_NE(create, nullptr);
  EXPECT_EQ(create->text(), "+ Yeni Ürün Oluştur");

  // Cancelling keeps the sheet and its query.
  create->click();
  ASSERT_NE(testing::topDialogOf(&window_), nullptr);
  ASSERT_TRUE(testing::clickTopDialogAction(&window_, "İptal"));
  ASSERT_TRUE(waitUntil([&] { return testing::topDialogOf(&window_) == nullptr; }));
  EXPECT_FALSE(answer_.has_value());
  EXPECT_EQ(search->text(), "abc");

  create->click();
  auto* body = need<FormDialogBody>(testing::topDialogOf(&window_), "catalogQuickCreate");
  ASSERT_NE(body, nullptr);
  const auto& fields = body->fields();
  ASSERT_EQ(fields.size(), 5u) << "name, price, stock, unit, category";
  auto line = [&](int i) { return qobject_cast<QLineEdit*>(fields[static_cast<std::size_t>(i)]); };
  // The name is left empty and price and stock are invalid, so all three field errors show from
  // one press.
  line(1)->setText("1x");
  line(2)->setText("-3");
  ASSERT_TRUE(testing::clickTopDialogAction(&window_, "Oluştur"));
  EXPECT_EQ(body->errorOf(fields[0]), "Ad gerekli");
  EXPECT_EQ(body->errorOf(fields[1]), "Geçersiz fiyat");
  EXPECT_EQ(body->errorOf(fields[2]), "Geçersiz stok");
  EXPECT_TRUE(db_->collection("businesses/123456/products").get().empty()) << "nothing written";

  line(0)->setText("Dübel");
  line(1)->setText("1,75");
  line(2)->setText("40");
  // The unit field is a combo box, so its text is set rather than typed.
  qobject_cast<QComboBox*>(fields[3])->setCurrentText("paket");
  ASSERT_TRUE(testing::clickTopDialogAction(&window_, "Oluştur"));
  ASSERT_TRUE(waitUntil([&] { return answer_.has_value(); }));
  ASSERT_TRUE(answer_->has_value());
  const Product& created = **answer_;
  EXPECT_EQ(created.name, "Dübel");
  EXPECT_EQ(created.price, 1.75);
  EXPECT_EQ(created.stock, 40.0);
  EXPECT_EQ(created.unit, "paket");
  EXPECT_FALSE(created.isService);
  const auto stored = providers_.productRepositoryProvider().fetchProduct(created.id);
  ASSERT_TRUE(stored.has_value());
  EXPECT_EQ(stored->name, "Dübel");
  EXPECT_EQ(stored->unit, "paket");
  // The first product created in an empty business gets code "ÜRN-0001".
  EXPECT_EQ(stored->productCode, "ÜRN-0001");
}

// A services sheet builds the form without the stock field. With only a name filled, the service
// is stored with price 0 and stock 0.
TEST_F(CatalogSheetTest, AServiceIsCreatedWithoutStockField) {
  ModalSheet* sheet = open(true);
  need<KitButton>(sheet, "catalogPickerCreate")->click();
  auto* body = need<FormDialogBody>(testing::topDialogOf(&window_), "catalogQuickCreate");
  ASSERT_EQ(body->fields().size(), 4u) << "name, price, unit, category";
  qobject_cast<QLineEdit*>(body->fields()[0])->setText("Montaj");
  ASSERT_TRUE(testing::clickTopDialogAction(&window_, "Oluştur"));
  ASSERT_TRUE(waitUntil([&] { return answer_.has_value(); }));
  ASSERT_TRUE(answer_->has_value());
  EXPECT_TRUE((*answer_)->isService);
  EXPECT_EQ((*answer_)->price, 0.0);
  const auto stored = providers_.productRepositoryProvider().fetchProduct((*answer_)->id);
  ASSERT_TRUE(stored.has_value());
  EXPECT_TRUE(stored->isService);
  EXPECT_EQ(stored->stock, 0.0);
}

TEST(CatalogSheetFailureTest, AFailedCreateKeepsTheSheetOpenAndSaysWhy) {
  testing::TempDir dir;
  auto db = docstore::Database::openEmbedded(dir.path(), std::make_shared<ManualClock>(QDateTime::currentDateTime()));
  ProductProviders providers(*db, std::nullopt);  // no business: every write is refused
  QWidget window;
  window.resize(900, 700);
  MessengerKey messenger;
  // A raw pointer to the messenger is kept so that its current text can be read after the failed
  // write.
  auto* shown = new Messenger(&window);
  messenger.attach(shown);
  window.show();
  std::optional<std::optional<Product>> answer;
  ModalSheet* sheet =
      showCatalogItemPickerSheet(&window, providers, false, messenger, [&](std::optional<Product> p) { answer = p; });
  need<KitButton>(sheet, "catalogPickerCreate")->click();
  auto* body = need<FormDialogBody>(testing::topDialogOf(&window), "catalogQuickCreate");
  qobject_cast<QLineEdit*>(body->fields()[0])->setText("Vida");
  ASSERT_TRUE(testing::clickTopDialogAction(&window, "Oluştur"));
  // The failure reaches the user as messenger text with this prefix. No answer is given, so the
  // sheet stays visible.
  ASSERT_TRUE(waitUntil([&] { return shown->currentText().startsWith("Ürün oluşturulamadı: "); }));
  EXPECT_FALSE(answer.has_value()) << "the sheet stays open";
  EXPECT_TRUE(sheet->isVisible());
}

}  // namespace
}  // namespace zentrova
