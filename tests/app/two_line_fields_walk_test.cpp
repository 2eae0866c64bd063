/*
 * Checks that each two-line text field in the seeded business's sheets and in the business profile
 * keeps both lines visible after a typed Return, and takes a picture of each one. The test moves
 * through the sales, customer, expense and settings screens in turn, and each step follows the
 * same pattern: open a sheet, wait for it with `restingSheet`, check the field with
 * `expectTwoLinesShown`, then `done` snaps and closes the overlays. That close step has to come
 * before the next sheet opens, because `restingSheet` reads whatever overlay is on top of the
 * window. The walk ends by saving a two-line address and checking that the settings hub shows it
 * on one line.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTabWidget>

#include "app/sales_setup.h"
#include "core/overlays/form_dialog.h"
#include "core/overlays/modal_sheet.h"
#include "core/overlays/overlay_route.h"
#include "core/window/shell_overlays.h"
#include "features/customers/presentation/customer_detail_screen.h"
#include "features/customers/presentation/customer_list_screen.h"
#include "features/expenses/presentation/expense_list_screen.h"
#include "features/sales/application/sale_providers.h"
#include "features/sales/presentation/sales_screen.h"
#include "features/sales/presentation/widgets/sale_sheets.h"
#include "features/settings/presentation/business_profile_screen.h"
#include "features/settings/presentation/settings_screen.h"
#include "seeded_walk.h"

namespace zentrova::testing {
namespace {

// The two-line fields of the sheets and the business profile (a note, a refund's reason, an
// address): after a Return the first line stays in view above the second, and both fit the
// field. The settings hub's card keeps a two-line address on one line. Pictures, as for the
// other walks:
//   ZENTROVA_SHOT_DIR=/tmp/shots DISPLAY=:99 app_tests --gtest_filter='Sizes/TwoLineFieldsWalk.*'
class TwoLineFieldsWalk : public ::testing::TestWithParam<std::tuple<int, int, bool>> {};

// Returns the first visible descendant of type W, in `findChildren` order, or null if none is
// visible.
template <typename W>
W* visibleIn(QWidget* root) {
  for (QWidget* child : root->findChildren<QWidget*>())
    if (auto* w = dynamic_cast<W*>(child); w && w->isVisible()) return w;
  return nullptr;
}

// The result of `waitUntil` is ignored, so on a timeout this can return a sheet still moving or
// null; a null sheet then makes `fieldIn` return null, and that fails `ASSERT_NE` in
// `expectTwoLinesShown`.
ModalSheet* restingSheet(QWidget* window) {
  ModalSheet* sheet = nullptr;
  waitUntil([&] {
    sheet = dynamic_cast<ModalSheet*>(OverlayRoute::topOf(window));
    return sheet && !sheet->isAnimating() && sheet->progress() >= 1.0;
  });
  return sheet;
}

// Sends the press and the release synchronously, both carrying the "\r" text a real key would
// carry, so the edit handles them as typed input.
void pressReturn(QWidget* w) {
  QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
  QApplication::sendEvent(w, &press);
  QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
  QApplication::sendEvent(w, &release);
}

// Types a line, a Return and a second line into `field`; both lines must show in it.
void expectTwoLinesShown(QPlainTextEdit* field, const char* what) {
  SCOPED_TRACE(what);
  ASSERT_NE(field, nullptr);
  ASSERT_TRUE(field->isVisible());
  // Gives the field focus so the Return reaches it as keyboard input would, and clears it so
  // earlier content cannot change the expected text.
  field->setFocus(Qt::OtherFocusReason);
  field->clear();
  field->insertPlainText(QStringLiteral("Birinci satır"));
  pressReturn(field);
  field->insertPlainText(QStringLiteral("İkinci satır"));
  drainEvents();
  // The exact text shows that the Return inserted a newline rather than being taken by the sheet.
  ASSERT_EQ(field->toPlainText(), QStringLiteral("Birinci satır\nİkinci satır")) << "Return started a new line";
  // Sets the minimum viewport height to twice the font's line spacing; for example, a spacing of
  // 18 px requires 36 px.
  const int lines = 2 * field->fontMetrics().lineSpacing();
  EXPECT_GE(field->viewport()->height(), lines) << "the field holds two lines of its font";
  // A scroll value of 0 together with the first line's top at or below 0 means the first line is
  // still in view above the second.
  EXPECT_EQ(field->verticalScrollBar()->value(), 0) << "the first line scrolled away";
  QTextCursor start(field->document());
  EXPECT_GE(field->cursorRect(start).top(), 0);
  // The cursor sits at the end of the second line, so its bottom edge must be within the viewport.
  EXPECT_LE(field->cursorRect().bottom(), field->viewport()->height()) << "the second line is cut";
}

// Returns null for a null root, so a sheet that never came to rest fails in the assertion rather
// than crashing.
QPlainTextEdit* fieldIn(QWidget* root, const char* name) { return root ? root->findChild<QPlainTextEdit*>(name) : nullptr; }

TEST_P(TwoLineFieldsWalk, SeededBusiness) {
  const auto [width, height, dark] = GetParam();
  SeededWalk walk;
  ASSERT_EQ(walk.open(width, height, dark), QString());
  Application& app = walk.app();
  QWidget* window = &app.window();
  // Waits 500 before snapping, then closes every overlay of the window and drains events, so the
  // next sheet opens over a bare screen.
  const auto done = [&](const QString& name) {
    walk.snap(name, 500);
    closeWindowOverlays(window);
    drainEvents();
  };

  // A sale and a refund.
  auto* sales = walk.go<SalesScreen>("/sales");
  ASSERT_NE(sales, nullptr);
  const SalesScreenServices saleServices = makeSalesServices(app.context(), app.session(), app.providers(), MessengerKey());
  showAddSaleSheet(sales, saleServices);
  expectTwoLinesShown(fieldIn(restingSheet(window), "noteField"), "sale");
  done("two-lines-sale");
  // Waits up to 20000 for the sales list to fill.
  ASSERT_TRUE(waitUntil([&] { return !sales->view().filtered.rows.empty(); }, 20000));
  std::optional<Sale> sale;
  // Takes the first sale that is neither cancelled nor already refunded, copied so the refund
  // sheet does not depend on the view's row pointers.
  for (const Sale* s : sales->view().filtered.rows)
    if (!s->isCancelled() && s->returns.isEmpty()) {
      sale = *s;
      break;
    }
  ASSERT_TRUE(sale.has_value());
  showRefundSaleSheet(sales, saleServices, *sale);
  expectTwoLinesShown(fieldIn(restingSheet(window), "reasonField"), "refund");
  done("two-lines-refund");

  // A debt and a collection of a customer; the customer's note and addresses.
  auto* customers = walk.go<CustomerListScreen>("/customers");
  ASSERT_NE(customers, nullptr);
  ASSERT_TRUE(waitUntil([&] { return !customers->filtered().isEmpty(); }, 20000));
  const QString customerId = customers->filtered()[0]->id;
  auto* detail = walk.go<CustomerDetailScreen>("/customers/" + customerId);
  ASSERT_NE(detail, nullptr);
  detail->openAddSheet(TransactionType::debt);
  expectTwoLinesShown(fieldIn(restingSheet(window), "noteField"), "debt");
  done("two-lines-debt");
  detail->openAddSheet(TransactionType::payment);
  expectTwoLinesShown(fieldIn(restingSheet(window), "noteField"), "collection");
  done("two-lines-collection");
  customers = walk.go<CustomerListScreen>("/customers");
  ASSERT_NE(customers, nullptr);
  // Opens the edit sheet of the first listed customer; its address and note fields sit on tabs.
  customers->editCustomer(*customers->filtered()[0]);
  ModalSheet* sheet = restingSheet(window);
  ASSERT_NE(sheet, nullptr);
  auto* tabs = sheet->findChild<QTabWidget*>("customerTabs");
  ASSERT_NE(tabs, nullptr);
  for (const char* name : {"address", "note"}) {
    QPlainTextEdit* field = fieldIn(sheet, name);
    ASSERT_NE(field, nullptr) << name;
    // Switches to the tab that contains the field, since `expectTwoLinesShown` asserts that the
    // field is visible.
    for (int i = 0; i < tabs->count(); ++i)
      if (tabs->widget(i)->isAncestorOf(field)) tabs->setCurrentIndex(i);
    drainEvents();
    expectTwoLinesShown(field, name);
    done(QStringLiteral("two-lines-customer-") + name);
    // `done` closed the sheet, so the sheet is reopened, and its tabs are looked up again, before
    // the next field is checked.
    customers->editCustomer(*customers->filtered()[0]);
    sheet = restingSheet(window);
    tabs = sheet->findChild<QTabWidget*>("customerTabs");
  }
  closeWindowOverlays(window);
  drainEvents();

  // An expense.
  auto* expenses = walk.go<ExpenseListScreen>("/expenses");
  ASSERT_NE(expenses, nullptr);
  expenses->addExpense();
  expectTwoLinesShown(fieldIn(restingSheet(window), "noteField"), "expense");
  done("two-lines-expense");

  // The business profile's address, saved on two lines: the hub's card shows it on one.
  app.router().go("/settings");
  SettingsScreen* hub = nullptr;
  ASSERT_TRUE(waitUntil([&] { return (hub = visibleIn<SettingsScreen>(window)) != nullptr; }));
  hub->openTile("İşletme Profili");
  BusinessProfileScreen* profile = nullptr;
  ASSERT_TRUE(waitUntil([&] { return (profile = visibleIn<BusinessProfileScreen>(window)) != nullptr && routesAtRest(window); }));
  profile->editRow("Açık Adres");
  FormDialogBody* form = nullptr;
  ASSERT_TRUE(waitUntil([&] { return (form = visibleIn<FormDialogBody>(window)) != nullptr && routesAtRest(window); }));
  QPlainTextEdit* address = nullptr;
  // Keeps the last plain-text edit among the form's fields as the address.
  for (QWidget* w : form->fields())
    if (auto* a = qobject_cast<QPlainTextEdit*>(w)) address = a;
  expectTwoLinesShown(address, "business address");
  walk.snap("two-lines-business-address", 500);
  // Clicks the first visible "Kaydet" button in the window, which saves the form.
  for (auto* b : window->findChildren<QAbstractButton*>())
    if (b->isVisible() && b->text() == QStringLiteral("Kaydet")) {
      b->click();
      break;
    }
  // Waits for the saved address to reach the hub's subtitle, where its two lines must appear
  // joined by ", " with no newline.
  ASSERT_TRUE(waitUntil([&] { return hub->headerData().subtitle.contains(QStringLiteral("Birinci satır")); }));
  EXPECT_FALSE(hub->headerData().subtitle.contains(u'\n'));
  EXPECT_TRUE(hub->headerData().subtitle.contains(QStringLiteral("Birinci satır, İkinci satır")));
  // The hub itself, its card in view.
  app.router().go("/home");
  drainEvents();
  app.router().go("/settings");
  ASSERT_TRUE(waitUntil([&] { return (hub = visibleIn<SettingsScreen>(window)) != nullptr && routesAtRest(window); }));
  EXPECT_FALSE(hub->headerData().subtitle.contains(u'\n'));
  walk.snap("two-lines-settings-card", 500);
}

// Covers two window sizes, each in light and in dark.
INSTANTIATE_TEST_SUITE_P(Sizes, TwoLineFieldsWalk,
                         ::testing::Values(std::make_tuple(1366, 768, false), std::make_tuple(1366, 768, true),
                                           std::make_tuple(1024, 768, false), std::make_tuple(1024, 768, true)));

}  // namespace
}  // namespace zentrova::testing
