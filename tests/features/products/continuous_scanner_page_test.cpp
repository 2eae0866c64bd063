#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <memory>

#include "core/overlays/overlay_route.h"
#include "core/window/shell_overlays.h"
#include "core/widget_test_helpers.h"
#include "barcode_labels.h"
#include "features/products/presentation/widgets/barcode_scanner_screens.h"
#include "platform/camera/image_file_scanner_backend.h"
#include "product_screens_fixture.h"
#include "test_support.h"

namespace zentrova::testing {
namespace {

QLineEdit* manualField(QWidget* window) {
  for (auto* f : window->findChildren<QLineEdit*>("manualBarcodeField"))
    if (f->isVisible()) return f;
  return nullptr;
}

// Types `code` into the page's manual entry and confirms it.
void typeCode(QWidget* window, QWidget* page, const QString& code) {
  QKeyEvent key(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, code.left(1));
  QApplication::sendEvent(page, &key);
  QLineEdit* field = nullptr;
  ASSERT_TRUE(waitUntil([&] { return (field = manualField(window)) != nullptr; }));
  field->setText(code);
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QApplication::sendEvent(field, &enter);
  ASSERT_TRUE(waitUntil([&] { return manualField(window) == nullptr; }));
}

// The lookup answers when the test says so: the page shows "Aranıyor..." and its busy state
// meanwhile, keeps taking events, and acts on the answer when it comes.
TEST(ContinuousScannerPage, ShowsSearchingUntilTheLookupAnswers) {
  QWidget window;
  window.resize(1024, 768);
  window.show();
  Product tea;
  tea.id = "p1";
  tea.name = "Çay";
  tea.price = 12.5;
  std::vector<std::pair<QString, std::function<void(const ScanLookupAnswer&)>>> asked;
  ScanLookup lookup = [&](const QString& code, QObject*, std::function<void(const ScanLookupAnswer&)> answer) {
    asked.emplace_back(code, std::move(answer));
  };
  std::optional<std::vector<ScannedCartItem>> result;
  QPointer<QWidget> page = showContinuousBarcodeScannerScreen(&window, ScannerServices{}, lookup,
                                                              [&](std::vector<ScannedCartItem> items) { result = items; });
  ASSERT_TRUE(page);
  auto* status = need<QLabel>(page, "scannerStatus");
  auto* list = need<QListView>(page, "scannedLinesList");
  ASSERT_TRUE(status && list);

  typeCode(&window, page, "8690000000012");
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].first, "8690000000012");
  EXPECT_EQ(status->text(), "Aranıyor...");
  EXPECT_TRUE(status->isVisible());
  EXPECT_TRUE(page->property("scanPaused").toBool());
  typeCode(&window, page, "111");  // dropped while the first is out
  EXPECT_EQ(asked.size(), 1u);

  asked[0].second({tea, false});
  EXPECT_EQ(status->text(), "Çay eklendi");
  EXPECT_EQ(list->model()->rowCount(), 1);
  EXPECT_TRUE(page->property("scanPaused").toBool());  // the pause runs from the answer
  ASSERT_TRUE(waitUntil([&] { return !page->property("scanPaused").toBool(); }));
  typeCode(&window, page, "404");
  ASSERT_EQ(asked.size(), 2u);
  asked[1].second({std::nullopt, false});
  EXPECT_EQ(status->text(), "Ürün bulunamadı: 404");

  // Closed while a lookup is out: its answer reaches nothing.
  ASSERT_TRUE(waitUntil([&] { return !page->property("scanPaused").toBool(); }));
  typeCode(&window, page, "8690000000012");
  ASSERT_EQ(asked.size(), 3u);
  closeWindowOverlays(&window);
  ASSERT_TRUE(waitUntil([&] {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return page.isNull();
  }));
  asked[2].second({tea, false});
  ASSERT_TRUE(result.has_value());
  EXPECT_TRUE(result->empty());
  drainEvents();
}

class ContinuousScannerStoreTest : public ProductScreensFixture {};

// A 48-MP photo of a label whose EAN-13 begins with 0, scanned from a folder, finds the product
// stored earlier under the label's 12-digit UPC-A form, through the application's lookup.
TEST_F(ContinuousScannerStoreTest, ALargePhotoOfAZeroLeadingLabelFindsTheStoredProduct) {
  TempDir dir;
  ASSERT_TRUE(savePhoto48Mp(dir.file("photo.jpg"), ZXing::BarcodeFormat::EAN13, "0012345678905"));
  put("p1", "Un 1 kg", 4, QStringLiteral("012345678905"));
  ScannerServices scanner;
  const QString folder = dir.path();
  scanner.backends = [folder] { return std::make_unique<camera::ImageFileScannerBackend>(folder); };
  // The page outlives this body (the fixture closes it): what it reports goes to shared storage.
  auto result = std::make_shared<std::optional<std::vector<ScannedCartItem>>>();
  QPointer<QWidget> page =
      showContinuousBarcodeScannerScreen(&host, scanner, productScanLookup(providers->get<ProductProviders>()),
                                         [result](std::vector<ScannedCartItem> items) { *result = items; });
  ASSERT_TRUE(page);
  auto* status = need<QLabel>(page, "scannerStatus");
  auto* list = need<QListView>(page, "scannedLinesList");
  ASSERT_TRUE(status && list);
  ASSERT_TRUE(waitUntil([&] { return list->model()->rowCount() == 1; }, 60000)) << status->text().toStdString();
  EXPECT_EQ(status->text(), "Un 1 kg eklendi");
}

}  // namespace
}  // namespace zentrova::testing
