#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPointer>

#include "app/application.h"
#include "app/sales_setup.h"
#include "core/overlays/messenger.h"
#include "core/overlays/modal_sheet.h"
#include "core/overlays/overlay_route.h"
#include "features/customers/application/customer_providers.h"
#include "features/customers/presentation/customer_detail_screen.h"
#include "features/products/application/product_providers.h"
#include "features/products/presentation/widgets/product_cart_editor.h"
#include "features/products/presentation/widgets/wedge_scan_reader.h"
#include "features/sales/presentation/sales_screen.h"
#include "features/sales/presentation/widgets/sale_sheets.h"
#include "app_test_options.h"
#include "signed_up_owner.h"
#include "screenshot_walk.h"
#include "test_support.h"

namespace zentrova::testing {
namespace {

// A keyboard-wedge scanner types its code and Return as keys, a few milliseconds apart: on a
// sale or debt sheet whose keyboard is on a button or a cart line, the code adds its product as
// the scanner page would (and its Return opens nothing); in a text field it is typing; keys at
// a person's pace are keys.
class WedgeScanTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(startSignedUpOwner(app, dir, QSize(1366, 768)));
    auto& products = app->providers().get<ProductProviders>();
    products.productRepositoryProvider().addProduct(
        {.name = "Çay", .price = 45, .stock = 50, .barcode = QStringLiteral("8690000000017")});
    products.productRepositoryProvider().addProduct(
        {.name = "Şeker", .price = 60, .stock = 50, .barcode = QStringLiteral("8690000000024")});
    auto live = products.productsStreamProvider();
    ASSERT_TRUE(waitUntil([&] { return live->get().hasValue() && live->get().value().size() == 2; }));
    customer =
        app->providers().get<CustomerProviders>().customerRepositoryProvider().addCustomer({.name = "Mehmet Demir"});
  }

  ModalSheet* topSheet() const {
    ModalSheet* sheet = nullptr;
    if (!waitUntil([&] {
          return (sheet = dynamic_cast<ModalSheet*>(OverlayRoute::topOf(&app->window()))) && !sheet->isAnimating();
        }))
      return nullptr;
    return sheet;
  }
  static QAbstractButton* button(QWidget* root, const QString& textOrName) {
    for (auto* b : root->findChildren<QAbstractButton*>())
      if (b->isVisible() && (b->text() == textOrName || b->objectName() == textOrName)) return b;
    return nullptr;
  }
  static QAbstractButton* needButton(QWidget* root, const QString& textOrName) {
    return needFound([&] { return root ? button(root, textOrName) : nullptr; }, "button", textOrName);
  }
  // The code and Return, typed `gapMs` apart where the keyboard is.
  void type(const QString& code, unsigned long gapMs) {
    for (const QChar c : code + QChar('\r')) {
      const bool enter = c == QChar('\r');
      clockMs += gapMs;
      QKeyEvent press(QEvent::KeyPress, enter ? Qt::Key_Return : 0, Qt::NoModifier, enter ? QString() : QString(c));
      press.setTimestamp(clockMs);
      QApplication::sendEvent(QApplication::focusWidget(), &press);
      QKeyEvent release(QEvent::KeyRelease, enter ? Qt::Key_Return : 0, Qt::NoModifier, enter ? QString() : QString(c));
      release.setTimestamp(clockMs + 2);
      QApplication::sendEvent(QApplication::focusWidget(), &release);
    }
    drainEvents();
  }
  static QString cartOf(ModalSheet* sheet) {
    auto* editor = findIn<ProductCartEditor>(sheet);
    if (!editor) return QStringLiteral("no cart");
    QStringList lines;
    for (const LedgerCartLine& line : editor->cart().lines) lines << line.productName + " x" + QString::number(line.quantity);
    return lines.join(", ");
  }
  QString snack() {
    Messenger* m = app->rootMessenger().currentState();
    return m ? m->currentText() : QString();
  }

  TempDir dir;
  std::unique_ptr<Application> app;
  QString customer;
  unsigned long clockMs = 1'000'000;
};

TEST_F(WedgeScanTest, AScanTypedOnTheSaleSheetAddsItsProduct) {
  app->router().go("/sales");
  auto* screen = findIn<SalesScreen>(app->router().currentPage());
  ASSERT_NE(screen, nullptr);
  showAddSaleSheet(screen, makeSalesServices(app->context(), app->session(), app->providers(), app->rootMessenger()));
  ModalSheet* sheet = topSheet();
  ASSERT_NE(sheet, nullptr);
  QAbstractButton* scan = button(sheet, "scanButton");
  ASSERT_NE(scan, nullptr);
  scan->setFocus(Qt::TabFocusReason);  // where the sheet opens

  type("8690000000017", 8);
  ASSERT_TRUE(waitUntil([&] { return cartOf(sheet) == "Çay x1"; })) << cartOf(sheet).toStdString();
  EXPECT_EQ(OverlayRoute::topOf(&app->window()), sheet) << "the scan's Return opened the camera page";
  EXPECT_EQ(QApplication::focusWidget(), scan) << "the keyboard stays where it was";
  // The same code again is one more; another code its own line, wherever the keyboard is but a field.
  type("8690000000017", 8);
  ASSERT_TRUE(waitUntil([&] { return cartOf(sheet) == "Çay x2"; })) << cartOf(sheet).toStdString();
  needButton(sheet, "method_card")->setFocus(Qt::TabFocusReason);
  type("8690000000024", 8);
  ASSERT_TRUE(waitUntil([&] { return cartOf(sheet) == "Çay x2, Şeker x1"; })) << cartOf(sheet).toStdString();
  EXPECT_EQ(OverlayRoute::topOf(&app->window()), sheet);

  // A code of no product adds nothing and says so, as the scanner page does.
  scan->setFocus(Qt::TabFocusReason);
  type("1234567", 8);
  ASSERT_TRUE(waitUntil([&] { return snack() == "Ürün bulunamadı: 1234567"; })) << snack().toStdString();
  EXPECT_EQ(cartOf(sheet), "Çay x2, Şeker x1");
  EXPECT_EQ(OverlayRoute::topOf(&app->window()), sheet);

  // In the note the scan is typing.
  auto* note = sheet->findChild<QPlainTextEdit*>("noteField");
  note->setFocus(Qt::TabFocusReason);
  type("8690000000024", 8);
  EXPECT_TRUE(note->toPlainText().startsWith("8690000000024")) << note->toPlainText().toStdString();
  EXPECT_EQ(cartOf(sheet), "Çay x2, Şeker x1");

  // Keys at a person's pace are no scan: the payment type's Return is its own again.
  QAbstractButton* card = button(sheet, "method_card");
  card->setFocus(Qt::TabFocusReason);
  type("8690000000024", WedgeScanReader::kKeyGapMs * 4);
  drainEvents();
  EXPECT_EQ(cartOf(sheet), "Çay x2, Şeker x1");
}

TEST_F(WedgeScanTest, AScanTypedOnANewDebtTurnsItToItsLinesAndAddsTheProduct) {
  app->router().go("/customers/" + customer);
  CustomerDetailScreen* screen = nullptr;
  ASSERT_TRUE(waitUntil([&] { return (screen = findIn<CustomerDetailScreen>(app->router().currentPage())); }));
  screen->openAddSheet(TransactionType::debt);
  ModalSheet* sheet = topSheet();
  ASSERT_NE(sheet, nullptr);
  // The amount field takes the digits as an amount; on the mode switch they are a scan.
  QAbstractButton* segment = button(sheet, "Sadece Tutar");
  ASSERT_NE(segment, nullptr);
  segment->setFocus(Qt::TabFocusReason);
  type("8690000000024", 8);
  ASSERT_TRUE(waitUntil([&] { return cartOf(sheet) == "Şeker x1"; })) << cartOf(sheet).toStdString();
  EXPECT_TRUE(needButton(sheet, "Ürünlerle Ekle")->isChecked()) << "the sheet shows the line added";
  EXPECT_EQ(OverlayRoute::topOf(&app->window()), sheet);
  needButton(sheet, "saveButton")->click();
  auto stored = app->providers().get<CustomerProviders>().customerStreamProvider(customer);
  ASSERT_TRUE(waitUntil([&] {
    const auto& v = stored->get();
    return v.hasData() && v.value().has_value() && v.value()->balance == 60;
  }));
}

}  // namespace
}  // namespace zentrova::testing
