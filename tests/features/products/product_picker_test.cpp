/*
 * Tests the product picker: first the name filter and the low-stock rule as plain functions, then
 * the picker sheets. The sheets are shown over a real window against an embedded store, which is
 * opened in a temporary directory with a manual clock. The sheet tests write records straight into
 * the store and poll with waitUntil until the sheet's label, list or answer catches up. Each sheet
 * reports through a callback taking an optional product: a product on a pick, or empty when closed
 * without one. errorText's mapping of failures to shown text is checked here too.
 */
#include "features/products/presentation/widgets/product_picker_sheet.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPointer>

#include "core/data/record_error.h"
#include "core/data/error_text.h"
#include "core/overlays/messenger.h"
#include "core/overlays/modal_sheet.h"
#include "features/products/presentation/widgets/catalog_item_picker_sheet.h"
#include "features/products/application/product_providers.h"
#include "core/widget_test_helpers.h"
#include "test_support.h"

using zentrova::testing::need;

namespace zentrova {
namespace {

using testing::waitUntil;

// Every product built here has its name as its id and shares one barcode and one category. The
// filter cases can then show that typing the barcode or category text finds nothing.
Product named(const QString& name, double stock = 10, bool service = false) {
  Product p;
  p.id = name;
  p.name = name;
  p.stock = stock;
  p.isService = service;
  p.barcode = "8690001";
  p.category = "Gıda";
  return p;
}

TEST(ProductPickerTest, NamesAloneAreSearchedCaseFoldedInListOrder) {
  const ProductList list{named("ayran"), named("Çay Bardağı"), named("Ekmek"), named("EKMEK Tost"), named("İnce Kalem")};
  struct Case {
    const char* query;
    std::vector<QString> names;
  };
  // Each case lists the expected names in the list's own order. An empty query keeps all five, and
  // case folding covers Turkish letters such as "Ç" and "İ".
  const Case cases[] = {
      {"", {"ayran", "Çay Bardağı", "Ekmek", "EKMEK Tost", "İnce Kalem"}},
      {"ekmek", {"Ekmek", "EKMEK Tost"}},
      {"AYRAN", {"ayran"}},
      {"k t", {"EKMEK Tost"}},  // blanks take part
      {" ekmek", {}},           // taken as typed, not trimmed
      {"8690001", {}},          // not the barcode
      {"gıda", {}},             // nor the category
      {"ince", {"İnce Kalem"}}, // "İ" folds to "i"
  };
  for (const Case& c : cases) {
    std::vector<QString> got;
    // filterProductsByName yields pointers into list, which outlives the loop. Only the names are
    // copied out for comparison.
    for (const Product* p : filterProductsByName(list, QString::fromUtf8(c.query))) got.push_back(p->name);
    EXPECT_EQ(got, c.names) << c.query;
  }
}

// These are the boundaries. Exactly 5 counts as low, and so do zero and negative stock. 5.5 is
// above the limit, and a service with zero stock is not low.
TEST(ProductPickerTest, LowStockIsFiveOrLessForGoodsOnly) {
  EXPECT_TRUE(isLowStock(named("a", 5)));
  EXPECT_TRUE(isLowStock(named("a", 0)));
  EXPECT_TRUE(isLowStock(named("a", -2)));
  EXPECT_FALSE(isLowStock(named("a", 5.5)));
  EXPECT_FALSE(isLowStock(named("a", 0, true)));
}

TEST(ProductPickerTest, TheSheetSaysWhyItIsEmptyAndAnswersTheChoice) {
  testing::TempDir dir;
  auto clock = std::make_shared<ManualClock>(QDateTime(QDate(2026, 3, 1), QTime(9, 0)));
  auto db = docstore::Database::openEmbedded(dir.path(), clock);
  // The providers read only records under businesses/123456/products, which is where the test
  // writes p1 below.
  ProductProviders providers(*db, QStringLiteral("123456"));
  QWidget window;
  window.resize(900, 700);
  window.show();

  // An empty outer optional means the callback has not run yet. An empty inner optional means the
  // sheet closed without a pick.
  std::optional<std::optional<Product>> answer;
  ModalSheet* sheet = showProductPickerSheet(&window, providers, [&](std::optional<Product> p) { answer = p; });
  auto* message = need<QLabel>(sheet, "productPickerMessage");
  auto* search = need<QLineEdit>(sheet, "productPickerSearch");
  // The store holds no products, so a query that matches nothing still shows the "no products
  // added yet" text, not "not found".
  search->setText("x");
  ASSERT_TRUE(waitUntil([&] { return message->isVisible() && message->text() == "Henüz ürün eklenmedi"; }));

  // With one product stored, the same "x" query now matches nothing, so the message switches to
  // "product not found".
  db->doc("businesses/123456/products/p1").set({{"name", "Kalem"}, {"price", 12.5}, {"stock", 2.5}});
  ASSERT_TRUE(waitUntil([&] { return message->isVisible() && message->text() == "Ürün bulunamadı"; }));
  // "KAL" case-folds to match "Kalem" and leaves one row. Clicking it answers with the stored
  // product, price included.
  search->setText("KAL");
  auto* list = need<QListView>(sheet, "productPickerList");
  ASSERT_TRUE(waitUntil([&] { return list->isVisible() && list->model()->rowCount() == 1; }));
  Q_EMIT list->clicked(list->model()->index(0, 0));
  ASSERT_TRUE(waitUntil([&] { return answer.has_value(); }));
  ASSERT_TRUE(answer->has_value());
  EXPECT_EQ((*answer)->id, "p1");
  EXPECT_EQ((*answer)->price, 12.5);

  answer.reset();
  sheet = showProductPickerSheet(&window, providers, [&](std::optional<Product> p) { answer = p; });
  // Popping the sheet directly still runs the callback, with no product.
  sheet->pop();
  ASSERT_TRUE(waitUntil([&] { return answer.has_value(); }));
  EXPECT_FALSE(answer->has_value()) << "closed without a choice";
}

// A product whose fields do not read is left out of the picker; the others are there to pick,
// and nothing of the damaged one (its path, a failure) shows.
TEST(ProductPickerTest, AProductThatDoesNotReadIsLeftOutAndTheOthersStay) {
  struct Case {
    const char* what;
    docstore::MapValue record;
  };
  // Each case spoils the type of one field on p1. p2 is valid, so the list must hold only "Silgi"
  // and the message label must stay hidden.
  const Case cases[] = {
      {"price as text", {{"name", "Kalem"}, {"price", "on iki"}, {"stock", 2}}},
      {"name as number", {{"name", 42}, {"price", 1}, {"stock", 2}}},
  };
  for (const Case& c : cases) {
    testing::TempDir dir;
    auto clock = std::make_shared<ManualClock>(QDateTime(QDate(2026, 3, 1), QTime(9, 0)));
    auto db = docstore::Database::openEmbedded(dir.path(), clock);
    db->doc("businesses/123456/products/p1").set(c.record);
    db->doc("businesses/123456/products/p2").set({{"name", "Silgi"}, {"price", 3.5}, {"stock", 4}});
    ProductProviders providers(*db, QStringLiteral("123456"));
    QWidget window;
    window.resize(900, 700);
    window.show();
    ModalSheet* sheet = showProductPickerSheet(&window, providers, [](std::optional<Product>) {});
    auto* list = need<QListView>(sheet, "productPickerList");
    ASSERT_TRUE(waitUntil([&] { return list->isVisible() && list->model()->rowCount() == 1; })) << c.what;
    EXPECT_TRUE(list->model()->index(0, 0).data().toString().contains("Silgi")) << c.what;
    EXPECT_FALSE(need<QLabel>(sheet, "productPickerMessage")->isVisible()) << c.what;
  }
}

// In these cases, store failures carrying a code become fixed text without the record path or file
// path. A permission message and a runtime_error with plain text show as they are. A format error
// keeps only its leading phrase, and a runtime_error naming a file becomes generic text.
TEST(ErrorTextTest, FailuresNamingARecordOrFileSayTurkishWithoutIt) {
  struct Case {
    std::exception_ptr error;
    QString shown;
  };
  const Case cases[] = {
      {std::make_exception_ptr(docstore::DatabaseException(docstore::ErrorCode::NotFound,
                                                           "Güncellenecek kayıt bulunamadı: businesses/1/products/p")),
       "Kayıt bulunamadı; silinmiş olabilir"},
      {std::make_exception_ptr(docstore::DatabaseException(docstore::ErrorCode::Unavailable, "/var/lib/x.db kilitli")),
       "Kayıtlara ulaşılamadı; biraz sonra tekrar dene"},
      {std::make_exception_ptr(docstore::DatabaseException(docstore::ErrorCode::PermissionDenied, "Bu işlem için yetkin yok")),
       "Bu işlem için yetkin yok"},
      {std::make_exception_ptr(RecordFormatError("Kayıt okunamadı (businesses/1/products/p): 'price' alanının türü beklenmedik")),
       "Kayıt okunamadı"},
      {std::make_exception_ptr(std::runtime_error("cannot open /tmp/a/b.sqlite")), "Beklenmeyen bir hata oluştu"},
      {std::make_exception_ptr(std::runtime_error("Ürün adı boş olamaz")), "Ürün adı boş olamaz"},
  };
  for (const Case& c : cases) EXPECT_EQ(errorText(c.error), c.shown);
}

// Typing right after the picker opens lands in the search; Down goes into the list, Enter
// picks, and Tab comes round to the search again.
TEST(ProductPickerTest, TheKeyboardAloneSearchesAndPicks) {
  testing::TempDir dir;
  auto clock = std::make_shared<ManualClock>(QDateTime(QDate(2026, 3, 1), QTime(9, 0)));
  auto db = docstore::Database::openEmbedded(dir.path(), clock);
  ProductProviders providers(*db, QStringLiteral("123456"));
  db->doc("businesses/123456/products/p1").set({{"name", "Kalem"}, {"price", 12.5}, {"stock", 20.0}});
  db->doc("businesses/123456/products/p2").set({{"name", "Silgi"}, {"price", 5.0}, {"stock", 20.0}});
  QWidget window;
  window.resize(900, 700);
  window.show();
  window.activateWindow();
  ASSERT_TRUE(waitUntil([&] { return window.isActiveWindow(); }));

  // The same keyboard walk runs on the product picker and the catalogue picker. Their widgets are
  // found by the same names with a different prefix.
  for (const bool catalogue : {false, true}) {
    SCOPED_TRACE(catalogue ? "catalogue" : "products");
    std::optional<std::optional<Product>> answer;
    auto done = [&](std::optional<Product> p) { answer = p; };
    ModalSheet* sheet = catalogue ? showCatalogItemPickerSheet(&window, providers, false, {}, done)
                                  : showProductPickerSheet(&window, providers, done);
    // QPointer becomes null when the sheet is destroyed. The final wait uses this to see the sheet
    // close after the pick.
    QPointer<ModalSheet> guard(sheet);
    const QString name = catalogue ? "catalogPicker" : "productPicker";
    auto* search = need<QLineEdit>(sheet, name + "Search");
    auto* list = need<QListView>(sheet, name + "List");
    ASSERT_TRUE(waitUntil([&] { return search->hasFocus() && list->isVisible(); }));
    for (const QChar c : QString("sil")) {
      // The events carry text but key code 0 and go to whichever widget has focus. "sil" reaching
      // the search therefore proves the search held focus on opening.
      QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
      QApplication::sendEvent(QApplication::focusWidget(), &press);
    }
    EXPECT_EQ(search->text(), "sil");
    ASSERT_TRUE(waitUntil([&] { return list->model()->rowCount() == 1; }));

    // Round the sheet with Tab: the search is one of its stops.
    testing::pressKey(search, Qt::Key_Tab);
    bool reached = false;
    for (int i = 0; i < 8 && !reached; ++i) {
      testing::pressKey(QApplication::focusWidget(), Qt::Key_Tab);
      reached = QApplication::focusWidget() == search;
    }
    EXPECT_TRUE(reached) << "Tab never comes back to the search";

    // Down moves focus from the search into the list, and Return there picks the current row. That
    // row is the single match "Silgi", stored as p2.
    testing::pressKey(search, Qt::Key_Down);
    ASSERT_EQ(QApplication::focusWidget(), list);
    testing::pressKey(list, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return answer.has_value(); }));
    ASSERT_TRUE(answer->has_value());
    EXPECT_EQ((*answer)->id, "p2");
    // After answering, the sheet must also close itself.
    ASSERT_TRUE(waitUntil([&] { return !guard; }));
  }
}

}  // namespace
}  // namespace zentrova
