/*
 * Tests running quick actions against the fixture's recording log, which answers the customer
 * picker and the barcode scanner and writes each step as a string. The last argument to
 * runQuickAction chooses between two starting points, and only with true does an unknown code go
 * straight to adding a product. When the origin is hidden while a dialog is open, the flow stops
 * right after that dialog.
 */
#include "dashboard_fixture.h"
#include "features/dashboard/presentation/quick_actions.h"

using zentrova::testing::need;

using namespace zentrova;
using zentrova::testing::drainEvents;

namespace {

class QuickActionsTest : public zentrova::testing::DashboardFixture {
 protected:
  // The host is built and shown as the fixture is made, so every action has a visible origin.
  std::unique_ptr<QWidget> host = [] {
    auto w = std::make_unique<QWidget>();
    w->resize(1000, 800);
    w->show();
    return w;
  }();
  void TearDown() override { closeAll(host.get()); }
};

TEST_F(QuickActionsTest, TheGridShowsTheLookupForAnUnknownCodeTheSheetMayAddTheProduct) {
  // With openCreateProductDirectly, an unknown code from the false path still shows the lookup,
  // with no product ("none").
  notFound = BarcodeNotFoundAction::openCreateProductDirectly;
  log->scannerAnswer = "8690000000001";
  auto services = shared();
  runQuickAction(QuickAction::ScanBarcode, host.get(), services, false);
  EXPECT_EQ(log->calls, (std::vector<QString>{"scanner", "lookup:8690000000001:none"}));

  log->calls.clear();
  runQuickAction(QuickAction::ScanBarcode, host.get(), services, true);
  EXPECT_EQ(log->calls, (std::vector<QString>{"scanner", "addProduct:8690000000001"}));

  // A known code shows the lookup from either place; a scan without a code ends the flow.
  Product p;
  p.id = "p1";
  barcodeProduct = p;
  log->calls.clear();
  runQuickAction(QuickAction::ScanBarcode, host.get(), services, true);
  EXPECT_EQ(log->calls, (std::vector<QString>{"scanner", "lookup:8690000000001:p1"}));
  // With no scanner answer the scan gives no code, so nothing follows the scanner step.
  log->scannerAnswer.reset();
  log->calls.clear();
  runQuickAction(QuickAction::ScanBarcode, host.get(), services, false);
  EXPECT_EQ(log->calls, std::vector<QString>{"scanner"});
}

TEST_F(QuickActionsTest, ADismissedPickerDoesNothingAndAGoneOriginOpensNothing) {
  auto services = shared();
  // The picker has no answer by default, so the action ends after the picker.
  runQuickAction(QuickAction::AddDebt, host.get(), services, false);
  EXPECT_EQ(log->calls, std::vector<QString>{"picker"});

  Customer c;
  c.id = "c9";
  log->pickerAnswer = c;
  log->calls.clear();
  runQuickAction(QuickAction::TakePayment, host.get(), services, false);
  EXPECT_EQ(log->calls, (std::vector<QString>{"picker", "entry:c9:payment"}));

  // The origin left the screen while the picker or the scanner was open.
  log->calls.clear();
  // beforeAnswer hides the host before the picker answers, so no entry sheet opens even though a
  // customer is picked.
  log->beforeAnswer = [this] { host->hide(); };
  runQuickAction(QuickAction::AddDebt, host.get(), services, false);
  EXPECT_EQ(log->calls, std::vector<QString>{"picker"});
  host->show();
  log->calls.clear();
  log->scannerAnswer = "123";
  // beforeAnswer is still set and hides the host again before the scanner answers, so the code 123
  // leads nowhere.
  runQuickAction(QuickAction::ScanBarcode, host.get(), services, false);
  EXPECT_EQ(log->calls, std::vector<QString>{"scanner"});
}

TEST_F(QuickActionsTest, TheSheetOffersAllSixRowsClosesAndRunsOverItsOrigin) {
  // Even with these four modules off, the sheet lists all six rows in this order.
  disabled->set(state::AsyncValue<QSet<QString>>::data({"veresiye", "tahsilat", "satis", "urunler"}));
  showQuickActionsSheet(host.get(), shared());
  drainEvents();
  QStringList rows;
  for (ClickableRow* r : host->window()->findChildren<ClickableRow*>())
    if (!r->objectName().isEmpty()) rows << r->objectName();
  EXPECT_EQ(rows, (QStringList{"Müşteri Ekle", "Veresiye Ekle", "Tahsilat Yap", "Barkod Oku", "Ürün Ekle", "Teklif Oluştur"}));
  // Choosing the quote row closes the sheet and then pushes /quotes/new over the origin screen,
  // through pushedOver rather than pushed.
  need<ClickableRow>(host->window(), "Teklif Oluştur")->click();
  drainEvents();
  EXPECT_EQ(pushedOver, std::vector<QString>{"/quotes/new"}) << "over the screen it was opened on";
  EXPECT_TRUE(pushed.empty());
  EXPECT_TRUE(routes(host.get()).isEmpty()) << "the sheet closed first";
}

}  // namespace
