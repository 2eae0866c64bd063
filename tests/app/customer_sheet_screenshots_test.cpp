/*
 * Takes pictures of each tab of the customer edit sheet, the customer trash and its
 * permanent-delete question, a new product's sheet, and the barcode scanner page. The sheetContent
 * lambda waits for the window's top ModalSheet to stop animating and returns its content. buttonIn
 * finds the buttons clicked along the way. The debtor is deleted and an owner password is set
 * before the trash is opened.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QLineEdit>
#include <QTabWidget>

#include "app/application.h"
#include "app/product_setup.h"
#include "core/lock/owner_lock_services.h"
#include "core/overlays/modal_sheet.h"
#include "core/overlays/overlay_route.h"
#include "core/window/shell_overlays.h"
#include "features/customers/application/customer_providers.h"
#include "features/customers/presentation/customer_list_screen.h"
#include "features/customers/presentation/trash_screens.h"
#include "features/customers/presentation/widgets/trash_page.h"
#include "features/products/presentation/product_list_screen.h"
#include "features/products/presentation/widgets/add_edit_product_sheet.h"
#include "seeded_walk.h"

namespace zentrova::testing {
namespace {

// Pictures of the customer sheet's tabs, the customer trash's delete question, the product
// sheet and the single scanner without a camera, on a copy of a seeded data directory:
//   ZENTROVA_SEED_DIR=/tmp/shop ZENTROVA_SHOT_DIR=/tmp/shots DISPLAY=:99 app_tests
//   --gtest_filter=CustomerSheetScreenshots.*
// Without them, on a small shop seeded for the run.
class CustomerSheetScreenshots : public ::testing::TestWithParam<std::tuple<int, int, bool>> {};

// Returns the first visible button whose text or object name matches, or null when none does.
// Hidden matches, such as buttons on tabs that are not current, are skipped.
QAbstractButton* buttonIn(QWidget* root, const QString& textOrName) {
  for (auto* b : root->findChildren<QAbstractButton*>())
    if ((b->text() == textOrName || b->objectName() == textOrName) && b->isVisible()) return b;
  return nullptr;
}

TEST_P(CustomerSheetScreenshots, SeededBusiness) {
  const auto [width, height, dark] = GetParam();
  SeededWalk walk;
  ASSERT_EQ(walk.open(width, height, dark), QString());
  Application* app = &walk.app();
  auto snap = [&](const QString& name) { walk.snap(name, 600); };

  auto* list = walk.go<CustomerListScreen>("/customers");
  ASSERT_NE(list, nullptr);
  // Waits up to 20 s for the list to have a row, because the first row is copied next.
  ASSERT_TRUE(waitUntil([&] { return !list->filtered().isEmpty(); }, 20000));
  // Copied by value, so it stays usable after the list changes.
  const Customer someone = *list->filtered()[0];

  // A new customer, tab by tab; a company with both boxes unticked on the way.
  auto sheetContent = [&]() -> QWidget* {
    // The result of the wait is ignored; a sheet that never shows gives null, which the caller
    // asserts on.
    ModalSheet* sheet = nullptr;
    waitUntil([&] { return (sheet = dynamic_cast<ModalSheet*>(OverlayRoute::topOf(&app->window()))) &&
                           !sheet->isAnimating(); });
    return sheet ? sheet->content() : nullptr;
  };
  list->editCustomer(someone);
  QWidget* content = sheetContent();
  ASSERT_NE(content, nullptr);
  auto* tabs = need<QTabWidget>(content, "customerTabs");
  ASSERT_NE(tabs, nullptr);
  // Each tab is made current, drained and then changed as needed before its picture, e.g. i = 0
  // gives "1-edit-tab-1".
  for (int i = 0; i < tabs->count(); ++i) {
    tabs->setCurrentIndex(i);
    drainEvents();
    // A missing button records a failure but lets the walk carry on.
    auto tap = [&](const QString& name) {
      if (QAbstractButton* b = buttonIn(content, name)) b->click();
      else ADD_FAILURE() << "no " << name.toStdString();
    };
    if (i == 0) tap("typeCompany");
    if (i == 1) {
      tap("contact:whatsapp");
      need<QCheckBox>(content, "sameWhatsapp")->setChecked(false);
    }
    if (i == 2) need<QCheckBox>(content, "sameDelivery")->setChecked(false);
    // Tab index 3 is pictured with no changes; tab index 4 gets a risk button tapped.
    if (i == 4) tap("risk:moderate");
    snap(QStringLiteral("1-edit-tab-%1").arg(i + 1));
  }
  closeWindowOverlays(&app->window());
  drainEvents();

  // The trash asks with the debt named.
  CustomerProviders& customers = app->providers().get<CustomerProviders>();
  // Falls back to the first customer when no listed customer has a positive balance.
  Customer debtor = someone;
  for (int i = 0; i < int(list->filtered().size()); ++i)
    if (const Customer& c = *list->filtered()[i]; c.balance > 0) {
      debtor = c;
      break;
    }
  // Deleted through the repository directly, with no screen involved.
  customers.customerRepositoryProvider().deleteCustomer(debtor.id);
  bool saved = false;
  // saved becomes true only when the callback reports success; otherwise the wait below fails.
  app->context().ownerAuth().setPassword("2468", nullptr, [&saved](bool ok) { saved = ok; });
  ASSERT_TRUE(waitUntil([&] { return saved; }));
  list->openTrash();
  CustomerTrashScreen* trash = nullptr;
  ASSERT_TRUE(waitUntil([&] { return (trash = findIn<CustomerTrashScreen>(&app->window())) && trash->isVisible(); }));
  snap("2-customer-trash");
  // Asks to delete the debtor for good, and the next picture captures the question this raises.
  trash->page()->deleteForGood(debtor.id);
  snap("3-delete-question");
  closeWindowOverlays(&app->window());
  drainEvents();

  // The product sheet of a new item; then the single scanner on a machine without a camera.
  auto* products = walk.go<ProductListScreen>("/products");
  ASSERT_NE(products, nullptr);
  // The router is held through a QPointer in a shared slot, which reads null once the router is
  // destroyed.
  auto slot = std::make_shared<QPointer<router::Router>>(&app->router());
  const ProductScreenServices services =
      makeProductScreenServices(app->context(), app->providers(), MessengerKey(), OwnerLockServices(), slot);
  showAddEditProductSheet(products, services);
  QWidget* productSheet = sheetContent();
  ASSERT_NE(productSheet, nullptr);
  // Puts focus in the supplier field so the picture shows it focused.
  need<QLineEdit>(productSheet, "productSupplier")->setFocus();
  snap("4-product-sheet");
  // The scanner picture is taken only when the scan button is present and visible.
  if (QAbstractButton* scan = buttonIn(productSheet, "productScanButton")) {
    scan->click();
    QWidget* page = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (page = app->window().findChild<QWidget*>("barcodeScannerPage")); }));
    snap("5-scanner-without-camera");
  }
}

// Four runs: a wide and a narrow size, each in light and in dark.
INSTANTIATE_TEST_SUITE_P(Sizes, CustomerSheetScreenshots,
                         ::testing::Values(std::make_tuple(1280, 800, false), std::make_tuple(1280, 800, true),
                                           std::make_tuple(600, 900, false), std::make_tuple(600, 900, true)));

}  // namespace
}  // namespace zentrova::testing
