/*
 * Walks from a customer's detail screen through the debt sheet into the barcode scanner page, once
 * for each Road. With the image backend, a sequence of label files drives the scanner: a known
 * code, blanks, a Code128 code, an unknown code and the first code again. On the camera road,
 * where the machine has no camera, the page shows its error view instead. Both roads then type a
 * code as key events, confirm it with Enter, and save the debt, which must lower the stock. When
 * ZENTROVA_SHOT_DIR is set, snap saves window pictures named by a tag of size, theme and backend.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>

#include "app/application.h"
#include "app_test_options.h"
#include "barcode_labels.h"
#include "core/overlays/modal_sheet.h"
#include "core/overlays/overlay_route.h"
#include "features/customers/application/customer_providers.h"
#include "features/customers/presentation/customer_detail_screen.h"
#include "features/products/application/product_providers.h"
#include "screenshot_walk.h"
#include "test_support.h"

namespace zentrova::testing {
namespace {

// Clicks the first visible button matching by text or object name; if none matches, it records a
// non-fatal failure and the test goes on.
void click(QWidget* root, const QString& textOrName) {
  for (auto* b : root->findChildren<QAbstractButton*>())
    if ((b->text() == textOrName || b->objectName() == textOrName) && b->isVisible()) {
      b->click();
      return;
    }
  ADD_FAILURE() << "no button " << textOrName.toStdString();
}

// Each character becomes a KeyPress carrying only its text; it goes to the focused widget when
// there is one, else to target, so later keys follow focus into a newly opened field.
void typeKeys(QWidget* target, const QString& text) {
  for (QChar c : text) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
    QApplication::sendEvent(QApplication::focusWidget() ? QApplication::focusWidget() : target, &press);
  }
}

// One parameter set: window size, theme, and whether the camera backend is used instead of image
// files.
struct Road {
  int width, height;
  bool dark;
  bool camera;  // the camera backend on a machine without a camera
};

class ScannerRoad : public ::testing::TestWithParam<Road> {};

// "Borç Ekle" → "Barkod Oku": the scanner reads labels from image files (a duplicate and an
// unknown code among them), a code is typed, "Tamam" fills the cart and the saved debt lowers
// the stock. ZENTROVA_SHOT_DIR=dir keeps pictures of the way.
TEST_P(ScannerRoad, DebtCartFromScannedAndTypedCodes) {
  const Road road = GetParam();
  TempDir dir;
  const QString labels = dir.file("labels");
  QDir().mkpath(labels);
  if (!road.camera) {
    // The files give this sequence: 01 tea, 02 blank, 03 sugar (Code128), 04 blank, 05 an unknown
    // code, then blanks, then 14 tea again.
    ASSERT_TRUE(saveLabel(labels + "/01.png", ZXing::BarcodeFormat::EAN13, "8690000000012"));
    ASSERT_TRUE(saveBlank(labels + "/02.png"));
    ASSERT_TRUE(saveLabel(labels + "/03.png", ZXing::BarcodeFormat::Code128, "SKR-1KG"));
    ASSERT_TRUE(saveBlank(labels + "/04.png"));
    ASSERT_TRUE(saveLabel(labels + "/05.png", ZXing::BarcodeFormat::EAN13, "8690000000999"));
    // The not-found status stands for a while, so that a loaded machine still sees it.
    for (int i = 6; i <= 13; ++i) ASSERT_TRUE(saveBlank(labels + QStringLiteral("/%1.png").arg(i, 2, 10, QLatin1Char('0'))));
    // The repeated tea code raises its line's quantity instead of adding a row: two rows, the
    // title count shows 2, and the tea stock later falls 10 → 8.
    ASSERT_TRUE(saveLabel(labels + "/14.png", ZXing::BarcodeFormat::EAN13, "8690000000012"));
  }
  AppContext::Options options = appTestOptions(dir);
  options.clock = std::make_shared<SystemClock>();
  // Camera roads keep the default scanner configuration.
  if (!road.camera) options.config.scanner = {QStringLiteral("images"), labels};
  auto app = std::make_unique<Application>(options);
  app->window().themeMode().setThemeMode(road.dark ? theme::ThemeMode::Dark : theme::ThemeMode::Light);
  app->window().resize(road.width, road.height);
  app->window().show();
  // On a display the keys go where the focus is, which needs an active window.
  app->window().activateWindow();
  // The result is not asserted; the walk goes on even if the window never becomes active.
  waitUntil([&] { return app->window().isActiveWindow(); });
  app->session().pendingSignupInfo()->set(PendingSignupInfo::of("Ayşe Yılmaz", "Yılmaz Market"));
  app->context().authRepository().signUpWithEmail("ayse@yilmaz.com.tr", "gizli-123");
  ASSERT_TRUE(waitUntil([&] { return app->router().location() == "/home"; }));

  const auto& products = app->providers().get<ProductProviders>().productRepositoryProvider();
  const QString tea = products.addProduct({.name = "Çay 1 kg", .price = 120, .stock = 10, .barcode = "8690000000012"});
  const QString sugar = products.addProduct({.name = "Toz Şeker", .price = 45.5, .stock = 5, .barcode = "SKR-1KG"});
  // The soap's barcode is the code typed on the page further down.
  const QString soap = products.addProduct({.name = "Sabun", .price = 20, .stock = 3, .barcode = "4006381333931"});
  const QString customer =
      app->providers().get<CustomerProviders>().customerRepositoryProvider().addCustomer({.name = "Mehmet Demir"});

  const QString shots = qEnvironmentVariable("ZENTROVA_SHOT_DIR");
  // Gives tags such as "1280x800-light" or "600x900-light-nocamera".
  const QString tag = QStringLiteral("%1x%2-%3%4")
                          .arg(road.width)
                          .arg(road.height)
                          .arg(road.dark ? "dark" : "light")
                          .arg(road.camera ? "-nocamera" : "");
  // Does nothing without a shot directory; otherwise it waits about 450 ms so the layout settles,
  // then grabs the window.
  auto snap = [&](const QString& name) {
    if (shots.isEmpty()) return;
    QDir().mkpath(shots);
    QElapsedTimer settle;
    settle.start();
    waitUntil([&] { return settle.elapsed() > 450; }, 2000);
    app->window().grab().save(shots + "/" + tag + "-" + name + ".png");
  };

  app->router().go("/customers/" + customer);
  CustomerDetailScreen* screen = nullptr;
  ASSERT_TRUE(waitUntil([&] { return (screen = findIn<CustomerDetailScreen>(app->router().currentPage())); }));
  screen->openAddSheet(TransactionType::debt);
  ModalSheet* sheet = nullptr;
  ASSERT_TRUE(waitUntil([&] { return (sheet = dynamic_cast<ModalSheet*>(OverlayRoute::topOf(screen))); }));
  click(sheet, "Ürünlerle Ekle");
  // Lets the sheet handle the first click before the "Barkod Oku" button is looked up.
  drainEvents();
  click(sheet, "Barkod Oku");
  QWidget* page = nullptr;
  ASSERT_TRUE(waitUntil([&] { return (page = app->window().findChild<QWidget*>("barcodeScannerPage")); }));
  // The scanner page sits above the debt sheet in the overlay stack.
  EXPECT_EQ(OverlayRoute::topOf(screen), page);  // above the sheet
  auto* title = need<QLabel>(page, "scannerTitle");
  auto* status = need<QLabel>(page, "scannerStatus");
  auto* total = need<QLabel>(page, "scanTotal");
  auto* list = need<QListView>(page, "scannedLinesList");
  ASSERT_TRUE(title && status && total && list);

  if (road.camera) {
    QWidget* error = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (error = page->findChild<QWidget*>("cameraErrorView")) && error->isVisible(); }));
    bool saysUnsupported = false;
    // Passes if any label in the error view contains "desteklemiyor".
    for (auto* l : error->findChildren<QLabel*>()) saysUnsupported |= l->text().contains("desteklemiyor");
    EXPECT_TRUE(saysUnsupported);
    // Nothing has been scanned, so the total is zero.
    EXPECT_EQ(total->text(), "₺0,00");
    snap("1-camera-error");
  } else {
    ASSERT_TRUE(waitUntil([&] { return status->text() == "Ürün bulunamadı: 8690000000999"; }))
        << status->text().toStdString() << " / " << list->model()->rowCount();
    snap("1-not-found");
    ASSERT_TRUE(waitUntil([&] { return list->model()->rowCount() == 2 && status->text() == "Çay 1 kg eklendi"; }));
    EXPECT_EQ(title->text(), "Barkod Okut (2)");
    // A code typed during the pause after a reading would be dropped: wait for its end.
    ASSERT_TRUE(waitUntil([&] { return !page->property("scanPaused").toBool(); }));
  }

  // Keys typed on the page open the manual entry with them already in. A wedge scanner types
  // faster than focus moves: the first keys all reach the page, and still open one entry.
  page->setFocus();
  // The first four keys go straight to the page, bypassing focus, as a fast wedge scanner's would;
  // the rest go through typeKeys, which follows the focus into the entry field.
  for (QChar c : QStringLiteral("4006")) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
    QApplication::sendEvent(page, &press);
  }
  typeKeys(page, "381333931");
  const auto fields = app->window().findChildren<QLineEdit*>("manualBarcodeField");
  // Exactly one field proves the burst opened one entry, not one per key.
  ASSERT_EQ(fields.size(), 1);
  QLineEdit* field = fields.front();
  EXPECT_EQ(field->text(), "4006381333931");
  snap("2-manual-entry");
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QApplication::sendEvent(field, &enter);
  // Camera: only the soap line. Images: tea, sugar and soap, with total 2×120 + 45.5 + 20 =
  // 305.50.
  const int lines = road.camera ? 1 : 3;
  ASSERT_TRUE(waitUntil([&] { return list->model()->rowCount() == lines; }));
  EXPECT_EQ(total->text(), road.camera ? "₺20,00" : "₺305,50");
  snap("3-cart");

  click(page, "scanDoneButton");
  ASSERT_TRUE(waitUntil([&] { return OverlayRoute::topOf(screen) == sheet; }));
  snap("4-entry-sheet");
  click(sheet, "saveButton");
  // Saving closes every overlay on the screen.
  ASSERT_TRUE(waitUntil([&] { return OverlayRoute::topOf(screen) == nullptr; }));
  auto stock = [&](const QString& id) { return products.fetchProduct(id)->stock; };
  // The soap falls 3 → 2 on both roads; the tea and sugar change only where they were scanned.
  ASSERT_TRUE(waitUntil([&] { return stock(soap) == 2; }));
  EXPECT_EQ(stock(tea), road.camera ? 10 : 8);
  EXPECT_EQ(stock(sugar), road.camera ? 5 : 4);
  snap("5-saved");
}

// Two image-file roads, light and dark, at different sizes, and one camera road.
INSTANTIATE_TEST_SUITE_P(Sizes, ScannerRoad,
                         ::testing::Values(Road{1280, 800, false, false}, Road{420, 860, true, false},
                                           Road{600, 900, false, true}));

}  // namespace
}  // namespace zentrova::testing
