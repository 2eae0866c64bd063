/*
 * Drives the add/edit product sheet and the quick lookup sheet through ProductScreensFixture. Each
 * test opens a sheet over the real store, types into fields found by object name and presses
 * buttons. It then checks the stored product documents, the error labels and the barcode
 * catalogue. Barcode lookups are answered either by a barcodeCatalog document or by the fixture's
 * local server with canned JSON from offProduct, and the server's request log shows which of the
 * two answered. The flows exercised are number validation, an edit racing a stock change,
 * catalogue and database fills, trashed barcodes and the quick lookup's hand-off to the add and
 * edit sheets.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QCompleter>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "core/application/feature_providers.h"
#include "core/application/session_context.h"
#include "core/business_fixture.h"
#include "core/kit/kit_switch.h"
#include "core/overlays/messenger.h"
#include "core/overlays/overlay_dialog.h"
#include "core/overlays/overlay_route.h"
#include "core/overlays/sheet_header.h"
#include "core/widget_test_helpers.h"
#include "features/products/application/product_providers.h"
#include "features/products/presentation/widgets/add_edit_product_sheet.h"
#include "features/products/presentation/widgets/product_quick_lookup_sheet.h"
#include "features/products/product_screens_fixture.h"

namespace zentrova::testing {
namespace {

// Builds a found-product answer with status 1 and a product_name; the name is pasted in raw, so it
// must hold no quote or backslash.
QByteArray offProduct(const char* name) {
  return QByteArray("{\"status\":1,\"product\":{\"product_name\":\"") + name + "\"}}";
}

TEST_F(ProductScreensFixture, ANewProductIsCheckedThenSavedAndTheTitleFollowsTheKind) {
  OverlayRoute* sheet = openSheet();
  // A new sheet starts as a product: the title and save button name the product kind.
  EXPECT_EQ(titleOf(sheet), "Yeni Ürün");
  ASSERT_TRUE(button(sheet, "Ürünü Ekle"));
  // The switch turns the sheet into a service, which hides the stock field; the second click at
  // the end restores the product kind for the checks that follow.
  need<QAbstractButton>(sheet, "productServiceSwitch")->click();
  EXPECT_EQ(titleOf(sheet), "Yeni Hizmet");
  EXPECT_TRUE(button(sheet, "Hizmeti Ekle"));
  EXPECT_FALSE(field(sheet, "productStock")->isVisibleTo(sheet));
  need<QAbstractButton>(sheet, "productServiceSwitch")->click();

  // Bad numbers keep the sheet open with their messages.
  field(sheet, "productName")->setText("Kalem");
  // A dot is read as a thousands separator (1.000.000.000.000 is taken as 1e12 below), so "1.25"
  // is refused, while the comma in "12,5" later is accepted as the decimal mark.
  field(sheet, "productPrice")->setText("1.25");
  field(sheet, "productVatRate")->setText("100.5");
  needButton(sheet, "productSaveButton")->click();
  EXPECT_EQ(need<QLabel>(sheet, "productPriceError")->text(), "Geçersiz fiyat");
  EXPECT_EQ(need<QLabel>(sheet, "productVatRateError")->text(), "Geçersiz KDV oranı");
  // A refused save leaves the sheet open with the messages shown.
  EXPECT_TRUE(sheet->isVisible());

  field(sheet, "productPrice")->setText("12,5");
  // A cleared VAT field stores no rate at all, checked by saved.vatRate being empty.
  field(sheet, "productVatRate")->clear();
  field(sheet, "productBarcode")->setText("../x/y");  // no document can be named so: saved, never catalogued
  needButton(sheet, "productSaveButton")->click();
  EXPECT_TRUE(closed(sheet));
  ASSERT_TRUE(waitUntil([&] { return productNames() == QStringList{"Kalem"}; }));
  const Product saved = Product::fromDocument(products().get()[0]);
  EXPECT_DOUBLE_EQ(saved.price, 12.5);
  // The stock field was never filled, so the product is stored with stock 0.
  EXPECT_DOUBLE_EQ(saved.stock, 0);
  EXPECT_EQ(saved.unit, "adet");
  EXPECT_EQ(saved.barcode, "../x/y");
  EXPECT_FALSE(saved.vatRate);
  // Gives any catalogue write a chance to run before the catalogue is checked to be empty.
  drainEvents();
  EXPECT_TRUE(db().collection("barcodeCatalog").get().empty());
}

// Values no shop has, typed into the sheet: refused with the field's words, nothing stored; the
// bounds themselves are taken.
TEST_F(ProductScreensFixture, TheSheetRefusesPricesAndStockOutsideTheBounds) {
  // A 309-digit number, one followed by 308 zeros, above the largest stock the sheet takes.
  const QString huge = QStringLiteral("1") + QString(308, QLatin1Char('0'));
  struct Case {
    QString price, stock;
    QString priceError, stockError;
  };
  // Each row names the error text expected under the price and the stock fields; an empty string
  // means that field passed. 10000000000000 (1e13) is a refused price, while 1e12 is taken below,
  // and "nan" and "inf" are refused in both fields.
  const std::vector<Case> cases{
      {"-50", "0", "Geçersiz fiyat", ""},
      {"12,5", "-3", "", "Geçersiz stok"},
      {"12,5", huge, "", "Geçersiz stok"},
      {"10000000000000", "1", "Geçersiz fiyat", ""},
      {"1e300", "1e308", "Geçersiz fiyat", "Geçersiz stok"},
      {"nan", "inf", "Geçersiz fiyat", "Geçersiz stok"},
  };
  for (const Case& c : cases) {
    // The stock is cut to 20 characters so the 309-digit case does not flood the trace.
    SCOPED_TRACE((c.price + " / " + c.stock.left(20)).toStdString());
    OverlayRoute* sheet = openSheet();
    field(sheet, "productName")->setText("Kalem");
    field(sheet, "productPrice")->setText(c.price);
    field(sheet, "productStock")->setText(c.stock);
    needButton(sheet, "productSaveButton")->click();
    EXPECT_EQ(need<QLabel>(sheet, "productPriceError")->text(), c.priceError);
    EXPECT_EQ(need<QLabel>(sheet, "productStockError")->text(), c.stockError);
    EXPECT_TRUE(sheet->isVisible());
    // Each case closes its sheet and drains events so the next openSheet starts on a fresh sheet;
    // no case may store anything, as checked after the loop.
    closeWindowOverlays(&host);
    drainEvents();
  }
  EXPECT_TRUE(products().get().empty());

  OverlayRoute* sheet = openSheet();
  field(sheet, "productName")->setText("Kalem");
  // With dots as grouping, both texts read as 1e12, at the bound, and the save goes through.
  field(sheet, "productPrice")->setText("1.000.000.000.000");
  field(sheet, "productStock")->setText("1.000.000.000.000");
  needButton(sheet, "productSaveButton")->click();
  EXPECT_TRUE(closed(sheet));
  ASSERT_TRUE(waitUntil([&] { return productNames() == QStringList{"Kalem"}; }));
  // Exact equality holds because 1e12 is exactly representable as a double.
  EXPECT_EQ(Product::fromDocument(products().get()[0]).stock, 1e12);
}

// "Listeden seç" stands at a field only while it has something to offer, and opens the list.
TEST_F(ProductScreensFixture, PickFromListShowsOnlyWithSuggestions) {
  // Finds the line edit's "pickFromList" action, or nullptr when the field has none.
  auto pick = [](QLineEdit* edit) -> QAction* {
    for (QAction* a : edit->actions())
      if (a->objectName() == "pickFromList") return a;
    return nullptr;
  };
  // One product carries a category and no supplier, so only the category field has a suggestion to
  // offer.
  put("a", "Kalem", 1);
  products().doc("a").update(docstore::MapValue{{"category", "Kırtasiye"}});
  OverlayRoute* sheet = openSheet();
  QLineEdit* supplier = field(sheet, "productSupplier");
  QLineEdit* category = field(sheet, "productCategory");
  ASSERT_TRUE(supplier && category && pick(supplier) && pick(category));
  // Suggestions come from the store asynchronously, so the action's visibility is waited for.
  ASSERT_TRUE(waitUntil([&] { return pick(category)->isVisible(); }));
  EXPECT_FALSE(pick(supplier)->isVisible()) << "no product names a supplier";
  // Triggering the action opens the completer's popup with the single category.
  pick(category)->trigger();
  ASSERT_TRUE(waitUntil([&] { return category->completer()->popup()->isVisible(); }));
  EXPECT_EQ(category->completer()->completionModel()->rowCount(), 1);
  // Hidden again so the focus checks below start with the list closed.
  category->completer()->popup()->hide();

  // Tab into the field opens the list; Escape closes it for good, though the focus comes back.
  host.activateWindow();
  ASSERT_TRUE(waitUntil([&] { return host.isActiveWindow(); }));
  // Focus set with OtherFocusReason must not open the list, which the check after it relies on.
  field(sheet, "productName")->setFocus(Qt::OtherFocusReason);
  ASSERT_TRUE(waitUntil([&] { return field(sheet, "productName")->hasFocus(); }));
  ASSERT_FALSE(category->completer()->popup()->isVisible());
  // Focus arriving with TabFocusReason is what opens the list.
  category->setFocus(Qt::TabFocusReason);
  ASSERT_TRUE(waitUntil([&] { return category->completer()->popup()->isVisible(); }));
  pressKey(category->completer()->popup(), Qt::Key_Escape);
  ASSERT_TRUE(waitUntil([&] { return !category->completer()->popup()->isVisible() && category->hasFocus(); }));
  // Several drains give any queued reopen a chance to show the list again.
  for (int i = 0; i < 3; ++i) drainEvents();
  EXPECT_FALSE(category->completer()->popup()->isVisible()) << "the list opened again by itself";
  // Tab goes on out of the field.
  pressKey(category, Qt::Key_Tab);
  EXPECT_FALSE(category->hasFocus());

  // A supplier written into the store later makes the supplier's action appear on the open sheet.
  products().doc("a").update(docstore::MapValue{{"supplier", "Toptan A.Ş."}});
  ASSERT_TRUE(waitUntil([&] { return pick(supplier)->isVisible(); }));
}

TEST_F(ProductScreensFixture, AnEditKeepsASaleMadeWhileItWasOpen) {
  put("p1", "Çay", 10);
  OverlayRoute* sheet = openSheet(stored("p1"));
  EXPECT_EQ(titleOf(sheet), "Ürünü Düzenle");
  // The stored stock is shown with one decimal and a comma.
  EXPECT_EQ(field(sheet, "productStock")->text(), "10,0");
  products().doc("p1").update({{"stock", 7.0}});  // a sale posted meanwhile
  field(sheet, "productName")->setText("Siyah Çay");
  // The name changed but the stock text did not, so the save leaves the stock written meanwhile
  // (7) in place.
  needButton(sheet, "Kaydet")->click();
  EXPECT_TRUE(closed(sheet));
  ASSERT_TRUE(waitUntil([&] { return stored("p1").name == "Siyah Çay"; }));
  EXPECT_DOUBLE_EQ(stored("p1").stock, 7.0);

  // A changed stock text is written.
  sheet = openSheet(stored("p1"));
  field(sheet, "productStock")->setText("20");
  needButton(sheet, "Kaydet")->click();
  ASSERT_TRUE(waitUntil([&] { return stored("p1").stock == 20.0; }));
}

TEST_F(ProductScreensFixture, ACatalogueEntryFillsTheBlankFields) {
  // The catalogue document's id is the barcode itself.
  db().doc("barcodeCatalog/8690001").set({{"name", "Ayran 1 L"}, {"unit", "lt"}, {"category", "İçecek"}});
  OverlayRoute* sheet = openSheet(std::nullopt, QString("8690001"));
  EXPECT_EQ(field(sheet, "productBarcode")->text(), "8690001");
  // The fill is asynchronous, so the name is waited for before the other fields are checked.
  ASSERT_TRUE(waitUntil([&] { return field(sheet, "productName")->text() == "Ayran 1 L"; }));
  EXPECT_EQ(field(sheet, "productCategory")->text(), "İçecek");
  EXPECT_EQ(need<QComboBox>(sheet, "productUnit")->currentText(), "lt");
  // With a catalogue hit, the lookup text stays hidden and the server receives no request.
  EXPECT_FALSE(need<QLabel>(sheet, "productLookupText")->isVisible());
  EXPECT_TRUE(server.requests().isEmpty());  // the catalogue answered
}

TEST_F(ProductScreensFixture, ADatabaseHitIsCataloguedEvenAfterTheSheetClosed) {
  // The product database answer is registered for this barcode's path on the /off prefix.
  server.on("/off/api/v2/product/8690002.json", {200, offProduct("Gazoz"), 1500});
  OverlayRoute* sheet = openSheet(std::nullopt, QString("8690002"));
  // The lookup text shows while the database request is under way.
  ASSERT_TRUE(waitUntil([&] { return need<QLabel>(sheet, "productLookupText")->isVisible(); }));
  // The sheet is closed before the answer is handled; the catalogue entry must still be written,
  // and no product stored.
  closeSheet(field(sheet, "productName"));
  EXPECT_TRUE(closed(sheet));
  ASSERT_TRUE(waitUntil([&] { return db().doc("barcodeCatalog/8690002").get().exists(); }));
  EXPECT_EQ(db().doc("barcodeCatalog/8690002").get().data().find("name")->toString(), "Gazoz");
  EXPECT_TRUE(products().get().empty());
}

TEST_F(ProductScreensFixture, ANameTypedFirstWins) {
  server.on("/off/api/v2/product/8690003.json", {200, offProduct("Gazoz"), 1500});
  OverlayRoute* sheet = openSheet(std::nullopt, QString("8690003"));
  // The name is typed before the database answers; the answer still reaches the catalogue but must
  // not overwrite the name.
  field(sheet, "productName")->setText("Benim Gazozum");
  ASSERT_TRUE(waitUntil([&] { return db().doc("barcodeCatalog/8690003").get().exists(); }));
  // Drains so that any late fill of the name would already have landed.
  drainEvents();
  EXPECT_EQ(field(sheet, "productName")->text(), "Benim Gazozum");
  EXPECT_FALSE(need<QLabel>(sheet, "productLookupText")->isVisible());
}

TEST_F(ProductScreensFixture, AScannedCodeOfATrashedProductOffersToEditIt) {
  put("old", "Eski Kalem", 3, QString("8690004"));
  // Marks the product as trashed with the fixture clock's time.
  products().doc("old").update({{"deletedAt", clock->now()}});
  OverlayRoute* sheet = openSheet();
  field(sheet, "productName")->setText("Yeni");
  // The next scan request answers synchronously with this code.
  nextScan = "8690004";
  needButton(sheet, "productScanButton")->click();
  // The scanned code is in the field before the dialog about the trashed product shows.
  EXPECT_EQ(field(sheet, "productBarcode")->text(), "8690004");
  OverlayRoute* dialog = topRoute();
  // The dialog is its own route above the sheet.
  ASSERT_NE(dialog, sheet);
  EXPECT_TRUE(button(dialog, "Barkodu Temizle"));

  // Dismissing the dialog empties the barcode field.
  closeSheet(button(dialog, "Barkodu Temizle"));
  ASSERT_TRUE(waitUntil([&] { return field(sheet, "productBarcode")->text().isEmpty(); }));

  // nextScan is still set, so scanning again raises the same dialog.
  needButton(sheet, "productScanButton")->click();
  dialog = topRoute();
  // Choosing to edit closes the new-product sheet and opens an edit sheet for the trashed product.
  needButton(dialog, "Mevcut Ürünü Düzenle")->click();
  EXPECT_TRUE(closed(sheet));
  OverlayRoute* edit = nullptr;
  // The edit sheet is the top route that is neither the old sheet nor the dialog, titled for
  // editing.
  ASSERT_TRUE(waitUntil([&] {
    edit = OverlayRoute::topOf(&host);
    return edit && edit != sheet && edit != dialog && titleOf(edit) == "Ürünü Düzenle";
  }));
  EXPECT_EQ(field(edit, "productName")->text(), "Eski Kalem");
}

TEST_F(ProductScreensFixture, TheQuickLookupShowsTheProductOrOffersANewOne) {
  // The product exists only in memory; with no unit set, the stock line still reads "adet".
  Product p;
  p.id = "p1";
  p.name = "Kalem";
  p.price = 12.5;
  p.stock = 2.5;
  showProductQuickLookupSheet(&host, services(), "8690005", p);
  OverlayRoute* sheet = topRoute();
  EXPECT_EQ(need<QLabel>(sheet, "lookupName")->text(), "Kalem");
  EXPECT_EQ(need<QLabel>(sheet, "lookupStock")->text(), "2,5 adet stokta");
  // Edit closes the lookup and opens the edit sheet for this product.
  needButton(sheet, "lookupEdit")->click();
  EXPECT_TRUE(closed(sheet));
  OverlayRoute* edit = topRoute();
  EXPECT_EQ(titleOf(edit), "Ürünü Düzenle");
  closeSheet(field(edit, "productName"));
  EXPECT_TRUE(closed(edit));

  // With no product, the lookup shows the not-found text, and its add button opens a new-product
  // sheet already holding the barcode.
  showProductQuickLookupSheet(&host, services(), "8690006", std::nullopt);
  sheet = topRoute();
  EXPECT_EQ(need<QLabel>(sheet, "lookupNotFound")->text(), "Bu barkod kayıtlı değil");
  needButton(sheet, "lookupAdd")->click();
  EXPECT_TRUE(closed(sheet));
  OverlayRoute* add = topRoute();
  EXPECT_EQ(titleOf(add), "Yeni Ürün");
  EXPECT_EQ(field(add, "productBarcode")->text(), "8690006");
}

}  // namespace
}  // namespace zentrova::testing
