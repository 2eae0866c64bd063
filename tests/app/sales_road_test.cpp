/*
 * Drives the assembled application through one sale from start to finish. The steps are: scan and
 * pick into a cart, save, return part of it, cancel it, and export the list. Overlays animate and
 * lists fill only after events are processed, so each step waits with waitUntil for the router,
 * the overlay stack or a list model to reach a state before it clicks. The stock checks after the
 * save, return and cancel tie each screen action to the product repository. The export is checked
 * on the recording share service.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDir>
#include <QLabel>
#include <QListView>

#include "app/application.h"
#include "app_test_options.h"
#include "barcode_labels.h"
#include "core/kit/kit_buttons.h"
#include "core/overlays/overlay_route.h"
#include "core/widget_test_helpers.h"
#include "features/products/application/product_providers.h"
#include "features/products/presentation/widgets/quantity_line_tile.h"
#include "features/sales/application/sale_providers.h"
#include "features/sales/presentation/sales_screen.h"
#include "recording_services.h"
#include "screenshot_walk.h"
#include "test_support.h"

namespace zentrova::testing {
namespace {

// Returns the first visible button whose text or object name equals the argument, or nullptr if
// there is none; the callers below click the result directly, so they expect the button to be
// there.
QAbstractButton* buttonIn(QWidget* root, const QString& textOrName) {
  for (auto* b : root->findChildren<QAbstractButton*>())
    if ((b->text() == textOrName || b->objectName() == textOrName) && b->isVisible()) return b;
  return nullptr;
}

// "/sales" in the assembled application: "Satış Ekle" fills the cart from the image-file
// scanner and the picker, the sale lowers the stock and shows in the list; part of it comes
// back, it is cancelled, and the list is exported.
TEST(SalesRoad, ScanPickSellReturnCancelAndExport) {
  TempDir dir;
  const QString labels = dir.file("labels");
  QDir().mkpath(labels);
  // Only the first image carries a code, and it equals the tea's barcode below, so exactly one
  // product is scanned.
  ASSERT_TRUE(saveLabel(labels + "/01.png", ZXing::BarcodeFormat::EAN13, "8690000000012"));
  // The padded arg turns 2 into "02.png", giving blank images "02.png" to "05.png".
  for (int i = 2; i <= 5; ++i) ASSERT_TRUE(saveBlank(labels + QStringLiteral("/%1.png").arg(i, 2, 10, QLatin1Char('0'))));
  AppContext::Options options = appTestOptions(dir);
  options.clock = std::make_shared<SystemClock>();
  // The image-file scanner backend reads its labels from the directory filled above.
  options.config.scanner = {QStringLiteral("images"), labels};
  auto app = std::make_unique<Application>(options);
  app->window().resize(1280, 800);
  app->window().show();
  app->session().pendingSignupInfo()->set(PendingSignupInfo::of("Ayşe Yılmaz", "Yılmaz Market"));
  app->context().authRepository().signUpWithEmail("ayse@yilmaz.com.tr", "gizli-123");
  // Signing up routes to "/home"; products are added only after that.
  ASSERT_TRUE(waitUntil([&] { return app->router().location() == "/home"; }));
  const auto& products = app->providers().get<ProductProviders>().productRepositoryProvider();
  const QString tea = products.addProduct({.name = "Çay 1 kg", .price = 120, .stock = 10, .barcode = "8690000000012"});
  const QString soap = products.addProduct({.name = "Sabun", .price = 20, .stock = 3});

  app->router().go("/sales");
  SalesScreen* screen = nullptr;
  // The assignment inside the lambda keeps the screen found on the successful poll.
  ASSERT_TRUE(waitUntil([&] { return (screen = findIn<SalesScreen>(app->router().currentPage())); }));
  screen->addSale();
  OverlayRoute* sheet = nullptr;
  // Waits until the add-sale sheet is on top and no longer animating, so the click reaches settled
  // widgets.
  ASSERT_TRUE(waitUntil([&] { return (sheet = OverlayRoute::topOf(screen)) && !sheet->isAnimating(); }));
  buttonIn(sheet, "scanButton")->click();
  QWidget* page = nullptr;
  ASSERT_TRUE(waitUntil([&] { return (page = app->window().findChild<QWidget*>("barcodeScannerPage")); }));
  auto* list = need<QListView>(page, "scannedLinesList");
  // One row, because only 01.png holds a readable code.
  ASSERT_TRUE(waitUntil([&] { return list->model()->rowCount() == 1; }));
  buttonIn(page, "scanDoneButton")->click();
  ASSERT_TRUE(waitUntil([&] { return OverlayRoute::topOf(screen) == sheet; }));
  buttonIn(sheet, "pickButton")->click();
  OverlayRoute* picker = nullptr;
  // The picker must be a new top overlay, distinct from the sheet, and finished animating.
  ASSERT_TRUE(waitUntil([&] { return (picker = OverlayRoute::topOf(screen)) != sheet && picker && !picker->isAnimating(); }));
  auto* products_ = need<QListView>(picker, "productPickerList");
  ASSERT_TRUE(waitUntil([&] { return products_->model()->rowCount() == 2; }));
  // Turkish order: "Çay 1 kg" before "Sabun".
  clickAt(products_->viewport(), products_->visualRect(products_->model()->index(1, 0)).center());  // Sabun
  ASSERT_TRUE(waitUntil([&] { return OverlayRoute::topOf(screen) == sheet; }));
  // Each line has quantity 1: tea 120 + soap 20 = 140, shown in Turkish currency format as
  // "₺140,00".
  ASSERT_TRUE(waitUntil([&] { return need<QLabel>(sheet, "cartTotal")->text() == "₺140,00"; }));
  buttonIn(sheet, "saveButton")->click();

  auto stock = [&](const QString& id) { return products.fetchProduct(id)->stock; };
  // Saving lowers each stock by one: soap 3 → 2, tea 10 → 9.
  ASSERT_TRUE(waitUntil([&] { return stock(soap) == 2 && stock(tea) == 9; }));
  ASSERT_TRUE(waitUntil([&] { return screen->view().filtered.size() == 1; }));
  const Sale sale = screen->view().filtered[0];
  EXPECT_EQ(sale.saleNumber, "SAT-0001");
  EXPECT_EQ(sale.cashierName, "İşletmem");

  screen->refund(sale);
  OverlayRoute* refund = nullptr;
  ASSERT_TRUE(waitUntil([&] { return (refund = OverlayRoute::topOf(screen)) && !refund->isAnimating(); }));
  // Takes the first QuantityLineTile among the widgets named "cartLine"; raising it marks one unit
  // of that line for return.
  QuantityLineTile* first = nullptr;
  for (auto* w : refund->findChildren<QWidget*>(QStringLiteral("cartLine")))
    if ((first = dynamic_cast<QuantityLineTile*>(w))) break;
  ASSERT_NE(first, nullptr);
  first->raiseButton()->click();
  // Lets the quantity change be processed before the save is clicked.
  drainEvents();
  buttonIn(refund, "saveButton")->click();
  // Only one line comes back, so the sale becomes partially returned rather than fully returned.
  ASSERT_TRUE(waitUntil([&] { return screen->view().filtered.size() == 1 &&
                                     screen->view().filtered[0].status() == SaleStatus::partiallyReturned; }));
  // The returned line was the tea's, so its stock goes from 9 back to 10.
  EXPECT_EQ(stock(tea), 10);

  screen->cancel(screen->view().filtered[0]);
  OverlayRoute* dialog = nullptr;
  ASSERT_TRUE(waitUntil([&] { return (dialog = OverlayRoute::topOf(screen)) && !dialog->isAnimating(); }));
  buttonIn(dialog, "İptal Et")->click();
  ASSERT_TRUE(waitUntil([&] { return screen->view().filtered[0].status() == SaleStatus::cancelled; }));
  // Cancelling restores the unit not yet returned: soap 2 → 3.
  EXPECT_EQ(stock(soap), 3);

  // The cast relies on the test options installing a RecordingShareService, which keeps the shared
  // files and their names.
  auto& share = static_cast<RecordingShareService&>(app->context().shareService());
  screen->exportCsv();
  ASSERT_TRUE(waitUntil([&] { return share.files.size() == 1; }));
  EXPECT_TRUE(share.fileNames[0].startsWith("satislar_"));
  EXPECT_TRUE(share.files[0].contains("SAT-0001"));
}

}  // namespace
}  // namespace zentrova::testing
