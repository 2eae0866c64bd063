#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTableView>

#include "app/sales_setup.h"
#include "core/kit/compact_range_calendar.h"
#include "core/overlays/date_picker.h"
#include "core/overlays/modal_sheet.h"
#include "core/window/shell_overlays.h"
#include "features/customers/presentation/customer_detail_screen.h"
#include "features/customers/presentation/transactions_feed_screen.h"
#include "features/products/application/product_providers.h"
#include "features/products/presentation/widgets/product_cart_editor.h"
#include "features/sales/presentation/sales_screen.h"
#include "features/sales/presentation/widgets/sale_sheets.h"
#include "seeded_walk.h"

namespace zentrova::testing {
namespace {

// The seeded shop by keys, at a shop's laptop sizes, light and dark: a collection opened from a
// Veresiyeler row names its customer; a debt's due date is typed into its picker (an impossible
// day refused there) and kept; a wedge scanner's code typed on the sale sheet adds its product.
// Pictures: ZENTROVA_SHOT_DIR=/tmp/shots app_tests --gtest_filter='Sizes/TypedDatesAndScansWalk.*'
class TypedDatesAndScansWalk : public ::testing::TestWithParam<std::tuple<int, int, bool>> {
 protected:
  static QWidget* focus() { return QApplication::focusWidget(); }
  static void key(int k) {
    QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier);
    QApplication::sendEvent(focus(), &press);
    QKeyEvent release(QEvent::KeyRelease, k, Qt::NoModifier);
    if (focus()) QApplication::sendEvent(focus(), &release);
    drainEvents();
  }
  // Text as keys; `gapMs` apart (a scanner types a few milliseconds apart).
  void type(const QString& text, quint64 gapMs = 150) {
    for (const QChar c : text) {
      at += gapMs;
      QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
      press.setTimestamp(at);
      QApplication::sendEvent(focus(), &press);
    }
    drainEvents();
  }
  ModalSheet* topSheet(QWidget* window) {
    ModalSheet* sheet = nullptr;
    waitUntil([&] { return (sheet = dynamic_cast<ModalSheet*>(OverlayRoute::topOf(window))) && !sheet->isAnimating(); });
    return sheet;
  }
  quint64 at = 5'000'000;
};

TEST_P(TypedDatesAndScansWalk, SheetsNameTheirCustomerAndTakeWhatIsTyped) {
  const auto [width, height, dark] = GetParam();
  SeededWalk walk;
  ASSERT_EQ(walk.open(width, height, dark), QString());
  QWidget* window = &walk.app().window();
  window->activateWindow();
  ASSERT_TRUE(waitUntil([&] { return window->isActiveWindow(); }));

  // "Tahsilat Yap" on the third debtor: the sheet names that customer and the balance.
  auto* feed = walk.go<TransactionsFeedScreen>("/transactions", 20000);
  ASSERT_NE(feed, nullptr);
  QTableView* table = feed->table();
  ASSERT_TRUE(waitUntil([&] { return table->isVisible() && table->model()->rowCount() > 3; }, 20000));
  drainEvents();
  const QString third = table->model()->index(2, 0).data().toString();
  const QRect cell = table->visualRect(table->model()->index(2, table->model()->columnCount() - 1));
  const QPoint button(cell.right() - 3 * 40 - 4 + 18, cell.center().y());
  QCursor::setPos(table->viewport()->mapToGlobal(button));
  for (const auto type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
    QMouseEvent e(type, button, table->viewport()->mapToGlobal(button), Qt::LeftButton,
                  type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(table->viewport(), &e);
  }
  ModalSheet* sheet = topSheet(window);
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(need<QLabel>(sheet, "entryCustomerName")->text(), third);
  EXPECT_TRUE(need<QLabel>(sheet, "entryCustomerBalance")->text().startsWith("Güncel Bakiye: "));
  walk.snap("collection-sheet", 300);
  closeWindowOverlays(window);
  drainEvents();

  // A debt on the statement: amount, then the due date typed into its picker.
  const QString customer = feed->debtors()[0]->id;
  auto* statement = walk.go<CustomerDetailScreen>("/customers/" + customer);
  ASSERT_NE(statement, nullptr);
  statement->openAddSheet(TransactionType::debt);
  sheet = topSheet(window);
  ASSERT_NE(sheet, nullptr);
  ASSERT_TRUE(waitUntil([&] { return focus() == sheet->findChild<QLineEdit*>("amountField"); }));
  type("250");
  QWidget* row = sheet->findChild<QWidget*>("dueDateRow");
  for (int i = 0; i < 12 && focus() != row; ++i) key(Qt::Key_Tab);
  ASSERT_EQ(focus(), row);
  key(Qt::Key_Return);
  OverlayRoute* picker = nullptr;
  ASSERT_TRUE(waitUntil([&] { return (picker = OverlayRoute::topOf(window)) && picker != sheet && !picker->isAnimating(); }));
  auto* field = picker->findChild<QLineEdit*>("datePickerChosen");
  ASSERT_EQ(focus(), field) << "the keyboard is in the date field";
  walk.snap("due-picker-open", 300);
  type("31.02.2027");
  key(Qt::Key_Return);
  EXPECT_TRUE(picker->isPresent());
  walk.snap("due-picker-impossible", 300);
  const QDate due = QDate::currentDate().addDays(7);
  field->selectAll();
  type(due.toString("dd.MM.yyyy"));
  key(Qt::Key_Return);
  ASSERT_TRUE(waitUntil([&] { return OverlayRoute::topOf(window) == sheet; }));
  EXPECT_EQ(need<QLabel>(sheet, "dueDateText")->text(), "Ödeme Tarihi: " + due.toString("dd.MM.yyyy"));
  EXPECT_EQ(focus(), row) << "the keyboard comes back to the row";
  key(Qt::Key_Tab);
  EXPECT_EQ(focus(), sheet->findChild<QWidget*>("saveButton")) << "Tab stops on no ×";
  walk.snap("debt-sheet-due-set", 300);
  closeWindowOverlays(window);
  drainEvents();

  // A wedge scan on the sale sheet, whose keyboard is on "Barkod Oku".
  auto& products = walk.app().providers().get<ProductProviders>();
  auto live = products.productsStreamProvider();
  ASSERT_TRUE(waitUntil([&] { return live->get().hasValue(); }));
  QString code, name;
  for (const Product& p : live->get().value())
    if (p.barcode && !p.barcode->isEmpty()) {
      code = *p.barcode;
      name = p.name;
      break;
    }
  ASSERT_FALSE(code.isEmpty());
  auto* sales = walk.go<SalesScreen>("/sales");
  ASSERT_NE(sales, nullptr);
  showAddSaleSheet(sales, makeSalesServices(walk.app().context(), walk.app().session(), walk.app().providers(),
                                            walk.app().rootMessenger()));
  sheet = topSheet(window);
  ASSERT_NE(sheet, nullptr);
  for (auto* b : sheet->findChildren<QAbstractButton*>())
    if (b->objectName() == "scanButton") b->setFocus(Qt::TabFocusReason);
  type(code, 6);
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  enter.setTimestamp(at + 6);
  QApplication::sendEvent(focus(), &enter);
  auto* editor = findIn<ProductCartEditor>(sheet);
  ASSERT_TRUE(waitUntil([&] { return editor->cart().lines.size() == 1; }));
  EXPECT_EQ(editor->cart().lines[0].productName, name);
  EXPECT_EQ(OverlayRoute::topOf(window), sheet);
  walk.snap("sale-sheet-scanned", 300);
  closeWindowOverlays(window);
  drainEvents();

  // A range picker: the keyboard in its date field.
  const QDate today = QDate::currentDate();
  OverlayRoute* range = showDateRangePicker(window, DateRange{today.addDays(-10), today}, today, {});
  ASSERT_NE(range, nullptr);
  ASSERT_TRUE(waitUntil([&] { return !range->isAnimating(); }));
  EXPECT_EQ(focus(), findIn<CompactRangeCalendar>(range)->dateField());
  walk.snap("range-picker", 300);
  closeWindowOverlays(window);
  drainEvents();
}

INSTANTIATE_TEST_SUITE_P(Sizes, TypedDatesAndScansWalk,
                         ::testing::Values(std::make_tuple(1366, 768, false), std::make_tuple(1366, 768, true),
                                           std::make_tuple(1024, 768, false), std::make_tuple(1024, 768, true)));

}  // namespace
}  // namespace zentrova::testing
