/*
 * Drives the assembled application through one product's life on a temporary directory. An EAN-13
 * label is saved as a PNG into the folder the "images" scanner is pointed at, and a sign-up brings
 * the window to /home. The products page's add sheet then takes its barcode from that scan, and
 * the product is saved, edited, trashed and restored. Steps go through visible buttons found by
 * text or object name, each followed by a waitUntil, because pages, overlays and repository writes
 * land on later event-loop turns. The product and customer repositories are read straight from the
 * providers to check what the screens stored.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDir>
#include <QLineEdit>

#include "app/application.h"
#include "app_test_options.h"
#include "barcode_labels.h"
#include "core/overlays/overlay_route.h"
#include "features/customers/application/customer_providers.h"
#include "features/products/application/product_providers.h"
#include "features/products/presentation/product_list_screen.h"
#include "features/products/presentation/product_trash_screen.h"
#include "screenshot_walk.h"
#include "test_support.h"

namespace zentrova::testing {
namespace {

// Searches every descendant button and returns the first one that is visible and whose text or
// object name matches, so a hidden button with the same label is passed over. Returns null when
// nothing matches, which lets waitUntil predicates poll it.
QAbstractButton* button(QWidget* root, const QString& textOrName) {
  for (auto* b : root->findChildren<QAbstractButton*>())
    if ((b->text() == textOrName || b->objectName() == textOrName) && b->isVisible()) return b;
  return nullptr;
}
// The same once it is there: for a button the test goes on to use.
QAbstractButton* needButton(QWidget* root, const QString& textOrName) {
  // A null root gives null without a search, so a screen or sheet not found yet is handed to
  // needFound rather than dereferenced.
  return needFound([&] { return root ? button(root, textOrName) : nullptr; }, "button", textOrName);
}

// The products branch of the assembled application: a good added by scanning an EAN-13 label
// through the image-file scanner, edited while a debt with it is posted (the sale's stock
// survives), moved to the trash and brought back.
TEST(ProductRoad, ScanAddEditWhileSellingTrashAndRestore) {
  TempDir dir;
  const QString labels = dir.file("labels");
  QDir().mkpath(labels);
  // The label is written before the options point the scanner at its folder; the ASSERT stops the
  // test if the image could not be saved.
  ASSERT_TRUE(saveLabel(labels + "/01.png", ZXing::BarcodeFormat::EAN13, "8690000000036"));
  AppContext::Options options = appTestOptions(dir);
  options.clock = std::make_shared<SystemClock>();
  options.config.scanner = {QStringLiteral("images"), labels};
  // No public database is asked from a test: a closed local port answers at once.
  options.config.openFoodFactsBaseUrl = QStringLiteral("http://127.0.0.1:9");
  options.config.openProductsFactsBaseUrl = QStringLiteral("http://127.0.0.1:9");
  auto app = std::make_unique<Application>(options);
  app->window().resize(1280, 800);
  app->window().show();
  // Pending sign-up info is set before the e-mail sign-up, and reaching /home is the only check
  // that sign-up finished.
  app->session().pendingSignupInfo()->set(PendingSignupInfo::of("Ayşe Yılmaz", "Yılmaz Market"));
  app->context().authRepository().signUpWithEmail("ayse@yilmaz.com.tr", "gizli-123");
  ASSERT_TRUE(waitUntil([&] { return app->router().location() == "/home"; }));

  app->router().go("/products");
  ProductListScreen* screen = nullptr;
  // The page's body (and its add button) follows its frame by a turn.
  ASSERT_TRUE(waitUntil([&] {
    // The assignment inside the predicate keeps the last screen found; the wait passes only once
    // its add button is also there.
    return (screen = findIn<ProductListScreen>(app->router().currentPage())) && button(screen, "productAddButton");
  }));
  needButton(screen, "productAddButton")->click();
  OverlayRoute* sheet = nullptr;
  // The add sheet is the screen's top overlay, taken as ready once its scan button is visible.
  ASSERT_TRUE(waitUntil([&] { return (sheet = OverlayRoute::topOf(screen)) && button(sheet, "productScanButton"); }));
  needButton(sheet, "productScanButton")->click();
  auto* barcode = need<QLineEdit>(sheet, "productBarcode");
  // The barcode field filling with the label's digits is the proof that the image scanner read
  // 01.png.
  ASSERT_TRUE(waitUntil([&] { return barcode->text() == "8690000000036"; }));
  ASSERT_TRUE(waitUntil([&] { return OverlayRoute::topOf(screen) == sheet; }));
  // Both lookup URLs point at a closed local port, and this wait lets that lookup end before the
  // fields are typed.
  ASSERT_TRUE(waitUntil([&] { return !need<QWidget>(sheet, "productLookupText")->isVisible(); }));
  need<QLineEdit>(sheet, "productName")->setText("Çay 1 kg");
  need<QLineEdit>(sheet, "productPrice")->setText("120");
  need<QLineEdit>(sheet, "productStock")->setText("10");
  needButton(sheet, "productSaveButton")->click();

  // The repository is read directly so the checks below do not depend on the list screen.
  const ProductRepository products = app->providers().get<ProductProviders>().productRepositoryProvider();
  std::optional<Product> tea;
  // The save is asynchronous, so the product is polled by barcode until it exists; its stock must
  // be the typed 10.
  ASSERT_TRUE(waitUntil([&] { return (tea = products.findByBarcode("8690000000036")).has_value(); }));
  EXPECT_EQ(tea->name, "Çay 1 kg");
  EXPECT_DOUBLE_EQ(tea->stock, 10);
  ASSERT_TRUE(waitUntil([&] { return screen->rows().size() == 1; }));

  // An edit open while a debt of 3 is posted keeps the debt's stock.
  screen->editProduct(tea->id);
  // The edit sheet is recognised by its "Kaydet" button, unlike the add sheet's object-named
  // buttons.
  ASSERT_TRUE(waitUntil([&] { return (sheet = OverlayRoute::topOf(screen)) && button(sheet, "Kaydet"); }));
  const CustomerRepository customers = app->providers().get<CustomerProviders>().customerRepositoryProvider();
  const QString customer = customers.addCustomer({.name = "Mehmet Demir"});
  // The debt sells 3 units at 120 while the edit sheet is still open.
  customers.addTransaction({.customerId = customer,
                            .items = {TransactionItem{tea->id, tea->name, 3, "adet", 120, 20}}});
  // Stock goes from 10 to 7 in the repository before the sheet is saved; the test stops here if it
  // did not.
  ASSERT_DOUBLE_EQ(products.fetchProduct(tea->id)->stock, 7);
  need<QLineEdit>(sheet, "productName")->setText("Siyah Çay 1 kg");
  needButton(sheet, "Kaydet")->click();
  ASSERT_TRUE(waitUntil([&] { return products.fetchProduct(tea->id)->name == "Siyah Çay 1 kg"; }));
  // Still 7 after the edit: the sheet's save changes the name and leaves the sold stock as it is.
  EXPECT_DOUBLE_EQ(products.fetchProduct(tea->id)->stock, 7);

  // To the trash and back.
  ASSERT_TRUE(waitUntil([&] { return !OverlayRoute::topOf(screen); }));
  screen->confirmDelete(tea->id);
  OverlayRoute* dialog = nullptr;
  ASSERT_TRUE(waitUntil([&] { return (dialog = OverlayRoute::topOf(screen)) && button(dialog, "Sil"); }));
  needButton(dialog, "Sil")->click();
  // Deleting sets deletedAt and keeps the record, so fetchProduct still returns it; the list then
  // drops the row.
  ASSERT_TRUE(waitUntil([&] { return products.fetchProduct(tea->id)->deletedAt.has_value(); }));
  ASSERT_TRUE(waitUntil([&] { return screen->rows().isEmpty(); }));
  needButton(screen, "productTrashButton")->click();
  ProductTrashScreen* trash = nullptr;
  ASSERT_TRUE(waitUntil([&] { return (trash = findIn<ProductTrashScreen>(app->router().currentPage())); }));
  // One days-left text means the trash lists exactly the one product.
  ASSERT_TRUE(waitUntil([&] { return trash->daysLeftTexts().size() == 1; }));
  trash->restore(tea->id);
  ASSERT_TRUE(waitUntil([&] { return !products.fetchProduct(tea->id)->deletedAt.has_value(); }));
  app->router().goBack();
  // Back must return to the very same list screen object, which then shows the restored product
  // again.
  ASSERT_TRUE(waitUntil([&] { return findIn<ProductListScreen>(app->router().currentPage()) == screen; }));
  ASSERT_TRUE(waitUntil([&] { return screen->rows().size() == 1; }));
}

}  // namespace
}  // namespace zentrova::testing
