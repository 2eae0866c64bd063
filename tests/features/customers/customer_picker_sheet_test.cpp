/*
 * Drives the customer picker sheet with synthetic Qt mouse and key events and checks four things:
 * its name search, live updates from the customers stream, the answer its callback gives, and
 * keyboard focus order. The fixture's open() shows the sheet over a fresh anchor widget. It wires
 * the callback to count answers and keep the last customer, then returns the top route as a
 * ModalSheet. Each test seeds customers with putCustomer before opening. It then waits on the list
 * model, because rows arrive from the stream rather than at once.
 */
#include <QListView>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

#include "core/overlays/modal_sheet.h"
#include "features/customers/presentation/widgets/customer_picker_sheet.h"
#include "statement_screen_fixture.h"

using namespace zentrova;
using namespace zentrova::testing;

namespace {

// Sends a left-button press and then a release at the same local point straight to the target,
// without going through the event loop. The release carries NoButton as the held-buttons state
// because the button is up by then. The global point is mapped from the local one.
void click(QWidget* target, const QPoint& at) {
  const QPointF local(at), global(target->mapToGlobal(at));
  QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(target, &release);
}

// Delivers one key press and release with no modifiers to the given widget, whichever widget
// currently has focus.
void pressKey(QWidget* target, int key) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
  QApplication::sendEvent(target, &press);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
  QApplication::sendEvent(target, &release);
}

}  // namespace

class CustomerPickerSheetTest : public StatementScreenFixture {
 protected:
  ModalSheet* open() {
    auto* anchor = show(new QWidget);
    showCustomerPickerSheet(anchor, providers->get<CustomerProviders>().customersStreamProvider(),
                            [this](const std::optional<Customer>& c) {
                              ++answers;
                              chosen = c;
                            });
    // dynamic_cast gives null if the top route is not a ModalSheet, so each test asserts non-null
    // before touching the sheet.
    return dynamic_cast<ModalSheet*>(topRoute());
  }
  // Reads the display text of column 0 for each row in the view's current model, so after each
  // setText it shows what the filter let through.
  static QStringList names(QListView* view) {
    QStringList out;
    for (int r = 0; r < view->model()->rowCount(); ++r) out << view->model()->index(r, 0).data().toString();
    return out;
  }
  // Counts callback calls; tests wait for it to reach 1 to know the sheet answered exactly once.
  int answers = 0;
  std::optional<Customer> chosen;
};

TEST_F(CustomerPickerSheetTest, SearchesNamesOnlyFollowsTheStreamAndReturnsTheTappedCustomer) {
  putCustomer("a", "Ali Veli", 10, "0532 111 22 33");
  putCustomer("b", "ayşe kaya", 0);
  putCustomer("c", "MEHMET", -5);
  putCustomer("d", "", 0);
  ModalSheet* sheet = open();
  ASSERT_NE(sheet, nullptr);
  // The sheet opens at 70 percent of the available height.
  EXPECT_NEAR(sheet->currentHeightFraction(), 0.7, 1e-9);
  auto* view = need<QListView>(sheet->content(), "customers");
  auto* search = need<QLineEdit>(sheet->content(), "search");
  auto* status = need<QLabel>(sheet->content(), "status");
  ASSERT_TRUE(view && search && status);
  // All four seeded customers, the nameless one included, must load before any query is typed.
  ASSERT_TRUE(waitUntil([&] { return view->model()->rowCount() == 4; }));

  struct Case {
    QString query;
    QStringList expected;
  };
  // Matching ignores case, so "mehmet" finds "MEHMET". The phone number "0532" finds nothing
  // because only names are searched. " " is not trimmed and matches just the two names that
  // contain a space.
  for (const Case& c : {Case{"ALİ", {"Ali Veli"}},  // Turkish folding: "İ" is "i"
                        Case{"ALI", {"Ali Veli"}}, Case{"AYŞE", {"ayşe kaya"}}, Case{"mehmet", {"MEHMET"}},
                        Case{"0532", {}}, Case{"MST", {}}, Case{" ", {"Ali Veli", "ayşe kaya"}}}) {
    search->setText(c.query);
    QStringList got = names(view);
    // Sorting makes the check independent of the order the list shows.
    got.sort();
    EXPECT_EQ(got, c.expected) << c.query.toStdString();
    // The status label is visible exactly when no row matches.
    EXPECT_EQ(status->isVisibleTo(sheet->content()), c.expected.isEmpty()) << c.query.toStdString();
    if (c.expected.isEmpty()) {
      EXPECT_EQ(status->text(), "Müşteri bulunamadı");
    }
  }

  // A customer added while the sheet is open shows up under the current query.
  search->setText("kaya");
  // Added after the sheet opened. Under the query "kaya" the rows go from 1 to 2, so new stream
  // values are filtered by the current query.
  putCustomer("e", "Fatma Kaya", 0);
  ASSERT_TRUE(waitUntil([&] { return view->model()->rowCount() == 2; }));

  search->setText("fatma");
  ASSERT_EQ(view->model()->rowCount(), 1);
  // The click goes to the centre of the only row's rectangle on the viewport, where the view takes
  // its mouse input.
  const QRect row = view->visualRect(view->model()->index(0, 0));
  click(view->viewport(), row.center());
  ASSERT_TRUE(waitUntil([&] { return answers == 1; }));
  ASSERT_TRUE(chosen.has_value());
  EXPECT_EQ(chosen->id, "e");
  EXPECT_EQ(chosen->name, "Fatma Kaya");
  // Choosing a customer also closes the sheet, leaving no overlay route on the host.
  EXPECT_TRUE(waitUntil([&] { return OverlayRoute::topOf(&host) == nullptr; }));
}

TEST_F(CustomerPickerSheetTest, ClosingWithoutAChoiceAnswersNone) {
  putCustomer("a", "Ali", 0);
  ModalSheet* sheet = open();
  ASSERT_NE(sheet, nullptr);
  // Escape dismisses the sheet; the callback still fires once, with an empty optional.
  pressKey(sheet, Qt::Key_Escape);
  ASSERT_TRUE(waitUntil([&] { return answers == 1; }));
  EXPECT_FALSE(chosen.has_value());
}

// The keyboard alone picks: the sheet opens with its search focused, typed text lands there, Tab
// reaches it from the close button, Down goes into the list and Enter chooses the row.
TEST_F(CustomerPickerSheetTest, TheKeyboardAlonePicksACustomer) {
  putCustomer("a", "Ali Veli", 10);
  putCustomer("b", "Ayşe Kaya", 0);
  ModalSheet* sheet = open();
  ASSERT_NE(sheet, nullptr);
  auto* search = need<QLineEdit>(sheet->content(), "search");
  auto* view = need<QListView>(sheet->content(), "customers");
  ASSERT_TRUE(search && view);
  // Focus reaches the search only after the sheet is shown, so the test waits for it.
  ASSERT_TRUE(waitUntil([&] { return sheet->window()->focusWidget() == search; }));
  for (const QChar c : QStringLiteral("kaya")) {
    // Text-only key events with Key_unknown go to whichever widget holds focus, showing that typed
    // characters land in the search without aiming at it.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
    QApplication::sendEvent(sheet->window()->focusWidget(), &press);
  }
  EXPECT_EQ(search->text(), "kaya");
  ASSERT_TRUE(waitUntil([&] { return view->model()->rowCount() == 1; }));
  // Backtab must move focus off the search, and Tab from the widget that then has focus must bring
  // it back.
  pressKey(search, Qt::Key_Backtab);
  ASSERT_NE(sheet->window()->focusWidget(), search);
  pressKey(sheet->window()->focusWidget(), Qt::Key_Tab);
  EXPECT_EQ(sheet->window()->focusWidget(), search);
  // Down from the search moves focus into the list.
  pressKey(search, Qt::Key_Down);
  ASSERT_EQ(sheet->window()->focusWidget(), view);
  // Return on the list chooses its current row, the single "kaya" match, which is customer "b".
  pressKey(view, Qt::Key_Return);
  ASSERT_TRUE(waitUntil([&] { return answers == 1; }));
  ASSERT_TRUE(chosen.has_value());
  EXPECT_EQ(chosen->id, "b");
}
