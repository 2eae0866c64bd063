/*
 * Drives the customer statement screen and its sheets end to end on the fixture's store: each test
 * seeds documents directly or posts through the repository as another device would, opens
 * CustomerDetailScreen in the host window, acts through real widgets with clicks, sent key and
 * mouse events or swipes, waits for the live feed to catch up, then checks both the widgets and
 * the stored documents. Several test classes share the fixture; only StatementScreenTest adds
 * openStatement, post and rows, and the entry sheet, keyboard and actions classes reuse the
 * fixture unchanged.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QFile>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPlainTextEdit>

#include "core/notifications/app_notification.h"
#include "core/kit/compact_range_calendar.h"
#include "core/lists/filter_panel_widgets.h"
#include "core/overlays/overlay_dialog.h"
#include "features/customers/presentation/customer_detail_screen.h"
#include "features/customers/presentation/widgets/ledger_entry_sheets.h"
#include "features/customers/presentation/widgets/statement_entry_list.h"
#include "core/overlays/sheet_permission.h"
#include "core/theme/app_theme.h"
#include "core/theme/theme_controller.h"
#include "core/widget_test_helpers.h"
#include "live_theme.h"
#include "pdf_text.h"
#include "statement_screen_fixture.h"

namespace zentrova::testing {
namespace {

class StatementScreenTest : public StatementScreenFixture {
 protected:
  CustomerDetailScreen* openStatement(const QString& id) {
    auto* screen = show(new CustomerDetailScreen(services(), id));
    // Returns once the screen shows either its error message or the entry list; the wait's result
    // is ignored, so a bad or missing customer still hands back the screen for the test to
    // inspect.
    waitUntil([&] { return screen->findChild<QWidget*>("statementMessage") || screen->entryList()->isVisible(); });
    return screen;
  }
  // Posts through the repository, as another device would.
  void post(const QString& customer, TransactionType type, double amount, std::optional<QDateTime> due = {}) {
    NewLedgerEntry e;
    e.customerId = customer;
    e.type = type;
    e.amount = amount;
    e.dueDate = due;
    // Going through the repository moves the balance and reaches the open screen through its feed,
    // the path another device's post takes.
    providers->get<CustomerProviders>().customerRepositoryProvider().addTransaction(e);
  }
  // Counts the model's rows, so type, search and date filters and entries hidden mid-delete all
  // lower it.
  int rows(CustomerDetailScreen* screen) { return screen->entryList()->model()->rowCount(); }
};

// Balance 100 plus a cart of Çimento twice at 150 and Kum once at 40, 340 in all, gives 440; stock
// falls from 7 to 5 and from 50 to 49, and the trimmed note, the lines' rates and the
// notifications are checked on the stored documents.
TEST_F(StatementScreenTest, ATwoProductDebtMovesBalanceStockAndTheNotification) {
  putCustomer("c1", "Ayşe Yılmaz", 100);
  putProduct("p1", "Çimento", 150, 7);
  putProduct("p2", "Kum", 40, 50, 8);
  CustomerDetailScreen* screen = openStatement("c1");
  ASSERT_TRUE(waitUntil([&] { return need<QLabel>(screen, "balance")->text() == "₺100,00"; }));

  screen->openAddSheet(TransactionType::debt);
  OverlayRoute* sheet = topRoute();
  ASSERT_NE(sheet, nullptr);
  needButton(sheet, "Ürünlerle Ekle")->click();
  for (int row : {0, 1, 0}) {  // in the Turkish alphabet: Çimento, Kum; so Çimento, Kum, Çimento again (one line of 2)
    needButton(sheet, "Ürün Seç")->click();
    OverlayRoute* picker = nullptr;
    // The picker is a second route over the sheet, so a top route equal to the sheet means it has
    // not opened yet.
    ASSERT_TRUE(waitUntil([&] { return (picker = topRoute()) && picker != sheet; }));
    auto* list = need<QListView>(picker, "productPickerList");
    ASSERT_TRUE(waitUntil([&] { return list->isVisible() && list->model()->rowCount() == 2; }));
    const QRect rect = list->visualRect(list->model()->index(row, 0));
    // Clicks the row's centre on the viewport, as a pointer would, rather than setting the
    // selection.
    clickAt(list->viewport(), rect.center());
    // Waits for the picker to close and the sheet to be on top again before the next pick, so the
    // next Ürün Seç click reaches the sheet.
    ASSERT_TRUE(waitUntil([&] { return OverlayRoute::topOf(&host) == sheet; }));
  }
  ASSERT_TRUE(waitUntil([&] { return need<QLabel>(sheet, "cartTotal")->text() == "₺340,00"; }));
  need<QPlainTextEdit>(sheet, "noteField")->setPlainText("  iki ürün  ");
  needButton(sheet, "saveButton")->click();
  // It closes once the entry is stored (a failure would keep it open with what was typed).
  EXPECT_TRUE(waitUntil([&] { return !sheet->isPresent(); }));

  // The balance is polled until the 340 lands on the stored customer.
  ASSERT_TRUE(waitUntil([&] { return balance("c1") == 440; }));
  EXPECT_EQ(stock("p1"), 5);
  EXPECT_EQ(stock("p2"), 49);
  const auto stored = entries("c1").get();
  ASSERT_EQ(stored.size(), 1u);
  const LedgerTransaction e = LedgerTransaction::fromDocument(stored[0], clock->now());
  EXPECT_EQ(e.note, "iki ürün");
  ASSERT_EQ(e.items.size(), 2);
  EXPECT_EQ(e.items[0].quantity, 2);
  EXPECT_EQ(e.items[0].vatRate, 20) << "no rate of its own, no business default yet";
  EXPECT_EQ(e.items[1].vatRate, 8);
  EXPECT_EQ(e.createdByName, "Sahip");
  std::vector<AppNotification> notes;
  for (const auto& d : db().collection(business() + "/notifications").get())
    notes.push_back(AppNotification::fromDocument(d, clock->now()));
  // The body joins the formatted amount, the customer's name and the poster's name; only its
  // presence among all notifications is required, not its position.
  ASSERT_TRUE(std::any_of(notes.begin(), notes.end(), [](const AppNotification& n) {
    return n.title == "Yeni Veresiye" && n.body == "₺340,00 veresiye eklendi — Ayşe Yılmaz — Sahip";
  }));
  EXPECT_TRUE(std::any_of(notes.begin(), notes.end(), [](const AppNotification& n) { return n.title == "Düşük Stok"; }));
  // The open screen follows the store live: one row and the new balance without reopening.
  ASSERT_TRUE(waitUntil([&] { return rows(screen) == 1 && need<QLabel>(screen, "balance")->text() == "₺440,00"; }));
}

// Every invalid text is tried with a click on save: the sheet stays, the error label shows the
// matching message, and nothing is posted; then a comma-decimal amount with a chosen method goes
// through.
TEST_F(StatementScreenTest, InvalidAmountsKeepTheSheetOpenAndPostNothing) {
  putCustomer("c1", "Ayşe", 0);
  CustomerDetailScreen* screen = openStatement("c1");
  screen->openAddSheet(TransactionType::payment);
  OverlayRoute* sheet = topRoute();
  auto* amount = need<QLineEdit>(sheet, "amountField");
  auto* error = need<QLabel>(sheet, "amountError");
  struct Case {
    const char* text;
    const char* message;
  };
  // Blank or spaces ask for an amount; zero, negatives, letters, nan, hex and 1000000000001 are
  // invalid values; 1.25 and 1e400 get the format hint instead.
  const Case cases[] = {{"", "Tutar gerekli"},       {"   ", "Tutar gerekli"},
                        {"0", "Geçerli bir tutar girin"}, {"-3", "Geçerli bir tutar girin"},
                        {"abc", "Geçerli bir tutar girin"}, {"1.25", "1.250 ya da 1.234,56 biçiminde yazın"},
                        {"nan", "Geçerli bir tutar girin"}, {"0x10", "Geçerli bir tutar girin"},
                        {"1e400", "1.250 ya da 1.234,56 biçiminde yazın"}, {"1000000000001", "Geçerli bir tutar girin"}};
  for (const Case& c : cases) {
    amount->setText(QString::fromUtf8(c.text));
    needButton(sheet, "saveButton")->click();
    EXPECT_TRUE(sheet->isPresent()) << c.text;
    EXPECT_EQ(error->text(), QString::fromUtf8(c.message)) << c.text;
    EXPECT_TRUE(error->isVisible());
  }
  // Lets any late save finish before checking that the collection stayed empty.
  drainEvents();
  EXPECT_TRUE(entries("c1").get().empty());

  // A decimal comma and a chosen method post.
  amount->setText("12,5");
  needButton(sheet, "Havale/EFT")->click();
  needButton(sheet, "saveButton")->click();
  // A collection lowers the balance: 0 minus 12.5.
  ASSERT_TRUE(waitUntil([&] { return balance("c1") == -12.5; }));
  const auto stored = entries("c1").get();
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].getString("paymentMethod"), "transfer");
  // The field must exist and hold null; an absent field fails the first half of the check.
  EXPECT_TRUE(stored[0].get("dueDate") && stored[0].get("dueDate")->isNull()) << "a collection never posts a due date";
}

// A new entry starts in its amount, so the keyboard alone posts one: type, Enter.
// Return in the amount goes on into the note, as in every form, rather than saving at once
// without it; the save button saves.
TEST_F(StatementScreenTest, ANewEntryTakesItsAmountFromTheKeyboardAndReturnGoesOnToTheNote) {
  putCustomer("c1", "Ayşe", 0);
  CustomerDetailScreen* screen = openStatement("c1");
  // Focus, and so QApplication::focusWidget, belongs to the active window, so the test waits for
  // the host to be it before typing.
  host.activateWindow();
  ASSERT_TRUE(waitUntil([&] { return host.isActiveWindow(); }));
  for (const TransactionType type : {TransactionType::debt, TransactionType::payment}) {
    screen->openAddSheet(type);
    OverlayRoute* sheet = topRoute();
    auto* amount = need<QLineEdit>(sheet, "amountField");
    ASSERT_TRUE(waitUntil([&] { return amount->hasFocus(); })) << "no initial focus";
    // Characters go to whatever holds focus, so the 25 lands in the amount only if the sheet
    // really opened with focus there.
    for (const QChar c : QString("25")) {
      QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
      QApplication::sendEvent(QApplication::focusWidget(), &press);
    }
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    // Return is sent to the amount itself; afterwards the sheet must still be open and focus must
    // be in the note.
    QApplication::sendEvent(amount, &enter);
    drainEvents();
    EXPECT_TRUE(sheet->isPresent()) << "Return in the amount saved at once";
    EXPECT_EQ(QApplication::focusWidget(), sheet->findChild<QWidget*>("noteField"));
    for (const QChar c : QString("not")) {
      QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
      QApplication::sendEvent(QApplication::focusWidget(), &press);
    }
    need<QAbstractButton>(sheet, "saveButton")->click();
    ASSERT_TRUE(waitUntil([&] { return !OverlayRoute::topOf(&host); })) << "the save button saves";
  }
  // A debt of 25 and a payment of 25 leave the balance at 0.
  ASSERT_TRUE(waitUntil([&] { return entries("c1").get().size() == 2; }));
  EXPECT_EQ(balance("c1"), 0.0);

  // Editing opens on the amount with its value selected, so typing replaces it; an invalid
  // amount keeps the sheet open and the keyboard in the amount.
  const LedgerTransaction entry = *screen->entryList()->entryModel()->entryAt(0);
  showEditTransactionSheet(screen, services(), "c1", entry);
  OverlayRoute* sheet = topRoute();
  auto* amount = need<QLineEdit>(sheet, "amountField");
  ASSERT_TRUE(waitUntil([&] { return amount->hasFocus(); }));
  EXPECT_FALSE(amount->text().isEmpty());
  // The whole value is selected, so the first typed character replaces it.
  EXPECT_EQ(amount->selectedText(), amount->text());
  amount->setText("abc");
  auto* save = need<QAbstractButton>(sheet, "saveButton");
  // Focus is moved to save first, so the later wait proves the error pulls the keyboard back into
  // the amount rather than finding it still there.
  save->setFocus(Qt::TabFocusReason);
  save->click();
  EXPECT_TRUE(sheet->isPresent());
  EXPECT_EQ(need<QLabel>(sheet, "amountError")->text(), "Geçerli bir tutar girin");
  EXPECT_TRUE(waitUntil([&] { return amount->hasFocus(); })) << "the amount in error takes the keyboard";
}

// The payment methods are one Tab stop: the arrows choose inside it, and typing there goes on
// into the note instead of being lost.
TEST_F(StatementScreenTest, ThePaymentMethodsAreOneStopWithArrowsInside) {
  putCustomer("c1", "Ayşe", 0);
  CustomerDetailScreen* screen = openStatement("c1");
  host.activateWindow();
  ASSERT_TRUE(waitUntil([&] { return host.isActiveWindow(); }));
  screen->openAddSheet(TransactionType::payment);
  OverlayRoute* sheet = topRoute();
  auto* amount = need<QLineEdit>(sheet, "amountField");
  auto* note = need<QPlainTextEdit>(sheet, "noteField");
  ASSERT_TRUE(waitUntil([&] { return amount->hasFocus(); }));
  amount->setText("30");
  // The four method chips in their row order; chosen lists those selected, stops those that are
  // tab stops of the sheet.
  const QStringList methods{"Nakit", "Kart", "Havale/EFT", "Çek"};
  auto chosen = [&] {
    QStringList on;
    for (const QString& m : methods)
      if (auto* chip = dynamic_cast<FilterChipBase*>(button(sheet, m)); chip && chip->isSelected()) on << m;
    return on.join(',');
  };
  auto stops = [&] {
    QStringList names;
    for (QWidget* w : sheet->tabStops())
      if (auto* b = qobject_cast<QAbstractButton*>(w); b && methods.contains(b->text())) names << b->text();
    return names.join(',');
  };
  EXPECT_EQ(stops(), "Nakit") << "one stop, on the method chosen";

  QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
  QApplication::sendEvent(amount, &tab);
  ASSERT_EQ(QApplication::focusWidget(), button(sheet, "Nakit"));
  struct Step {
    int key;
    const char* focused;  // and chosen
  };
  // Right and Down go forward, Left back, Home and End to the ends, without wrapping: Right on Çek
  // and Left on Nakit stay put. Each move also chooses the chip it lands on.
  const Step steps[] = {{Qt::Key_Right, "Kart"}, {Qt::Key_Down, "Havale/EFT"}, {Qt::Key_End, "Çek"},
                        {Qt::Key_Right, "Çek"},  {Qt::Key_Home, "Nakit"},      {Qt::Key_Left, "Nakit"},
                        {Qt::Key_Right, "Kart"}};
  for (const Step& step : steps) {
    QKeyEvent press(QEvent::KeyPress, step.key, Qt::NoModifier);
    QApplication::sendEvent(QApplication::focusWidget(), &press);
    EXPECT_EQ(QApplication::focusWidget(), button(sheet, step.focused)) << step.focused;
    EXPECT_EQ(chosen(), step.focused);
  }
  EXPECT_EQ(stops(), "Kart") << "the stop follows the choice";

  // Letters typed on the chips land in the note; Tab from there leaves the row behind.
  for (const QChar c : QString("Elden")) {
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
    // Each letter goes to the focused chip first; the sheet must pass it on to the note and move
    // focus there.
    QApplication::sendEvent(QApplication::focusWidget(), &press);
  }
  EXPECT_EQ(note->toPlainText(), "Elden");
  EXPECT_EQ(QApplication::focusWidget(), note);
  QKeyEvent backtab(QEvent::KeyPress, Qt::Key_Backtab, Qt::ShiftModifier);
  QApplication::sendEvent(note, &backtab);
  EXPECT_EQ(QApplication::focusWidget(), button(sheet, "Kart")) << "Shift+Tab comes back to the chosen one";

  needButton(sheet, "saveButton")->click();
  ASSERT_TRUE(waitUntil([&] { return entries("c1").get().size() == 1; }));
  const auto stored = entries("c1").get();
  // Kart is stored as card, and the letters typed on the chips as the note.
  EXPECT_EQ(stored[0].getString("paymentMethod"), "card");
  EXPECT_EQ(stored[0].getString("note"), "Elden");
}

TEST_F(StatementScreenTest, ACustomerDeletedBeforeSavingWritesNothing) {
  putCustomer("c1", "Ayşe", 0);
  CustomerDetailScreen* screen = openStatement("c1");
  screen->openAddSheet(TransactionType::debt);
  OverlayRoute* sheet = topRoute();
  need<QLineEdit>(sheet, "amountField")->setText("50");
  // The customer is removed after the sheet opened, so the save must fail and write no entry under
  // it.
  customerRef("c1").remove();
  needButton(sheet, "saveButton")->click();
  ASSERT_TRUE(waitUntil([&] { return snackBar().startsWith("Kaydedilemedi: "); }));
  EXPECT_TRUE(entries("c1").get().empty());
}

// A debt of 100 and, a minute later, a payment of 30 leave the balance at 70, with the later
// payment at row 0. Swipe distances are fractions of the list's width.
TEST_F(StatementScreenTest, DragDeleteMovesTheEntryToTheTrashAndAFailureBringsItBack) {
  putCustomer("c1", "Ayşe", 0);
  post("c1", TransactionType::debt, 100);
  // Advancing the clock gives the two entries distinct times, so their order in the list is fixed.
  clock->advanceMs(60000);
  post("c1", TransactionType::payment, 30);
  db().doc(business() + "/settings/trash").set({{"retentionDays", 30}});
  CustomerDetailScreen* screen = openStatement("c1");
  ASSERT_TRUE(waitUntil([&] { return rows(screen) == 2; }));
  StatementEntryList* list = screen->entryList();
  const QString newest = list->entryModel()->entryAt(0)->id;

  // A short drag slides back and asks nothing.
  list->swipeRow(0, -list->width() / 4);
  drainEvents();
  EXPECT_EQ(OverlayRoute::topOf(&host), nullptr);

  // Past 40 %: the question names the retention; "İptal" keeps everything.
  list->swipeRow(0, -list->width() / 2);
  // A half-width swipe passes the 40 % mark; the question that opens must name the 30 days set in
  // the trash settings.
  auto* dialog = dynamic_cast<OverlayDialog*>(topRoute());
  ASSERT_NE(dialog, nullptr);
  // Accepts the retention phrase in the last label or in any label of the dialog.
  EXPECT_TRUE(dialog->findChildren<QLabel*>().last()->text().contains("30 gün içinde") ||
              std::any_of(dialog->findChildren<QLabel*>().begin(), dialog->findChildren<QLabel*>().end(),
                          [](QLabel* l) { return l->text().contains("30 gün içinde çöp kutusundan geri getirilebilir."); }));
  needButton(dialog, "İptal")->click();
  ASSERT_TRUE(waitUntil([&] { return list->swipeOffset(newest) == 0; }));
  EXPECT_EQ(rows(screen), 2);

  // A forced failure: hidden at once, then shown again with the label.
  db().setBeforeTransactionCommitHook([](int) { throw std::runtime_error("Bağlantı koptu"); });
  // The hook makes every transaction commit throw, so the move to the trash fails after the row
  // has been hidden.
  list->swipeRow(0, -list->width());
  needButton(topRoute(), "Sil")->click();
  // Checked at once after the click, before events are drained, to catch the row hidden ahead of
  // the store's answer.
  EXPECT_EQ(rows(screen), 1) << "hidden before the move finishes";
  ASSERT_TRUE(waitUntil([&] { return snackBar() == "Hareket çöp kutusuna taşınamadı: Bağlantı koptu"; }));
  ASSERT_TRUE(waitUntil([&] { return rows(screen) == 2; }));
  EXPECT_TRUE(trash("c1").get().empty());
  // Nothing moved: both entries still count, 100 minus 30.
  EXPECT_EQ(balance("c1"), 70);

  // The real move.
  db().setBeforeTransactionCommitHook({});
  // Clears the failure's snack bar so the next wait matches only the success text.
  messenger->clearSnackBars();
  list->swipeRow(0, -list->width());
  needButton(topRoute(), "Sil")->click();
  ASSERT_TRUE(waitUntil([&] { return snackBar() == "Hareket çöp kutusuna taşındı"; }));
  EXPECT_EQ(trash("c1").get().size(), 1u);
  // Moving the 30 payment to the trash takes its effect off the balance: 70 back to 100.
  EXPECT_EQ(balance("c1"), 100);
  ASSERT_TRUE(waitUntil([&] { return rows(screen) == 1; }));

  // A retention that cannot be read asks nothing: the card slides back.
  db().doc(business() + "/settings/trash").set({{"retentionDays", "otuz"}});
  // With a retention that cannot be read as a number, a full swipe opens no question and deletes
  // nothing.
  list->swipeRow(0, -list->width());
  drainEvents();
  EXPECT_EQ(OverlayRoute::topOf(&host), nullptr);
  EXPECT_EQ(rows(screen), 1);

  // Restored from the trash while the statement is still open: back at once, hidden no more.
  ASSERT_TRUE(providers->get<CustomerProviders>().customerRepositoryProvider().restoreTransaction("c1", newest));
  // Restoring through the repository brings the row back live, and the screen drops it from its
  // hidden ids.
  ASSERT_TRUE(waitUntil([&] { return rows(screen) == 2; }));
  EXPECT_TRUE(screen->hiddenIds().isEmpty());
}

// The entry is due on 5 January 2024, before the first day the picker offers: the picker opens
// inside its bounds, and closing it without a choice keeps the old date through a save that
// changes only the amount.
TEST_F(StatementScreenTest, AnOldDueDateOpensThePickerInBoundsAndStaysUnlessChanged) {
  putCustomer("c1", "Ayşe", 0);
  const QDateTime old(QDate(2024, 1, 5), QTime(0, 0));
  post("c1", TransactionType::debt, 100, old);
  CustomerDetailScreen* screen = openStatement("c1");
  ASSERT_TRUE(waitUntil([&] { return rows(screen) == 1; }));
  const LedgerTransaction entry = *screen->entryList()->entryModel()->entryAt(0);
  showEditTransactionSheet(screen, services(), "c1", entry);
  OverlayRoute* sheet = topRoute();
  // The stored 100 is shown with a decimal comma and one decimal place.
  EXPECT_EQ(need<QLineEdit>(sheet, "amountField")->text(), "100,0");
  EXPECT_EQ(need<QLabel>(sheet, "dueDateText")->text(), "Ödeme Tarihi: 05.01.2024");
  click(sheet->findChild<QWidget*>("dueDateRow"));
  OverlayRoute* picker = nullptr;
  ASSERT_TRUE(waitUntil([&] { return (picker = topRoute()) && picker != sheet; }));
  auto* calendar = findWidget<CompactRangeCalendar>(picker);
  ASSERT_NE(calendar, nullptr);
  const auto [first, last] = dueDatePickerBounds(clock->now());
  EXPECT_EQ(calendar->start(), first) << "opens on yesterday, the first day offered";
  // 63,072,000 seconds is 730 days of 86,400; the last day offered lies that far from now, taken
  // in local time.
  EXPECT_EQ(last, clock->now().toLocalTime().addSecs(63'072'000).date());
  picker->pop();
  ASSERT_TRUE(waitUntil([&] { return OverlayRoute::topOf(&host) == sheet; }));
  EXPECT_EQ(need<QLabel>(sheet, "dueDateText")->text(), "Ödeme Tarihi: 05.01.2024");
  need<QLineEdit>(sheet, "amountField")->setText("120");
  needButton(sheet, "saveButton")->click();
  ASSERT_TRUE(waitUntil([&] { return balance("c1") == 120; }));
  const auto stored = LedgerTransaction::fromDocument(entries("c1").get()[0], clock->now());
  // The old due date comes back unchanged although it lies outside the picker's range.
  EXPECT_EQ(stored.dueDate, old);
}

// A due date typed is the one saved: the picker opens with the keyboard in its date field, so
// "24.12.2026" and Return take that day (an impossible day is refused there, and the picker
// stays). Once set, Tab walks past the row to the save button without stopping on its "×"
// (whose Return dropped the day); Delete on the row is the keyboard's way to clear it.
TEST_F(StatementScreenTest, ATypedDueDateIsSavedAsTyped) {
  putCustomer("c1", "Ayşe", 0);
  host.resize(1366, 768);
  CustomerDetailScreen* screen = openStatement("c1");
  host.activateWindow();
  ASSERT_TRUE(waitUntil([&] { return host.isActiveWindow(); }));
  // Sends each character as a key press carrying that text to whatever holds focus, as typing
  // would.
  const auto type = [](const QString& text) {
    for (const QChar c : text) {
      QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
      QApplication::sendEvent(QApplication::focusWidget(), &press);
    }
  };
  const auto key = [](int k) { pressKey(QApplication::focusWidget(), k); };
  screen->openAddSheet(TransactionType::debt);
  OverlayRoute* sheet = topRoute();
  auto* amount = sheet->findChild<QLineEdit*>("amountField");
  ASSERT_TRUE(waitUntil([&] { return amount->hasFocus(); }));
  type("250");
  auto* row = sheet->findChild<QWidget*>("dueDateRow");
  auto* text = sheet->findChild<QLabel*>("dueDateText");
  // Opens the picker from the focused row with Return, types 31.02.2026, which February 2026's 28
  // days refuse, then types the given day over it, which must close the picker and bring the sheet
  // back on top.
  const auto pickTyped = [&](const QString& day) {
    row->setFocus(Qt::TabFocusReason);
    key(Qt::Key_Return);
    OverlayRoute* picker = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (picker = topRoute()) && picker != sheet; }));
    auto* field = picker->findChild<QLineEdit*>("datePickerChosen");
    ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == field; })) << "the keyboard is not in the date field";
    type("31.02.2026");
    key(Qt::Key_Return);
    drainEvents();
    EXPECT_TRUE(picker->isPresent()) << "an impossible day was taken";
    EXPECT_EQ(need<QLabel>(picker, "calendarDateError")->text(), "31.02.2026 diye bir gün yok: Şubat 2026 28 gün.");
    // Selecting all makes the new day replace the refused text rather than append to it.
    field->selectAll();
    type(day);
    key(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return OverlayRoute::topOf(&host) == sheet && !picker->isPresent(); }));
  };
  pickTyped("24.12.2026");
  EXPECT_EQ(text->text(), "Ödeme Tarihi: 24.12.2026");

  // Tab from the row: the save button, not the "×".
  row->setFocus(Qt::TabFocusReason);
  key(Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), sheet->findChild<QWidget*>("saveButton"));
  // Delete on the row clears the day; a day typed again is kept.
  row->setFocus(Qt::TabFocusReason);
  key(Qt::Key_Delete);
  EXPECT_EQ(text->text(), "Ödeme Tarihi (opsiyonel)");
  pickTyped("24.12.2026");
  EXPECT_EQ(text->text(), "Ödeme Tarihi: 24.12.2026");
  row->setFocus(Qt::TabFocusReason);
  key(Qt::Key_Tab);
  ASSERT_EQ(QApplication::focusWidget(), sheet->findChild<QWidget*>("saveButton"));
  // Space on the focused save button presses it.
  key(Qt::Key_Space);
  ASSERT_TRUE(waitUntil([&] { return entries("c1").get().size() == 1; }));
  const auto stored = LedgerTransaction::fromDocument(entries("c1").get()[0], clock->now());
  EXPECT_EQ(stored.amount, 250);
  ASSERT_TRUE(stored.dueDate.has_value());
  // The saved moment is compared in local time: midnight at the start of 24 December 2026.
  EXPECT_EQ(stored.dueDate->toLocalTime(), QDateTime(QDate(2026, 12, 24), QTime(0, 0)));
}

// A tap acts on the entry it was pressed on: an entry arriving between the press and the release
// (the list refilled, the pressed entry a row down) opens nothing, where it opened the newcomer.
TEST_F(StatementScreenTest, ATapOpensOnlyTheEntryItWasPressedOn) {
  putCustomer("c1", "Ayşe", 0);
  // One debt of 100 is at row 0 when the press lands.
  post("c1", TransactionType::debt, 100);
  CustomerDetailScreen* screen = openStatement("c1");
  ASSERT_TRUE(waitUntil([&] { return rows(screen) == 1; }));
  StatementEntryList* list = screen->entryList();
  const QPoint at = list->visualRect(list->model()->index(0, 0)).center();
  // Builds a left-button press or release at the row's centre, with the button held only for the
  // press, sends it to the viewport and drains events.
  const auto mouse = [&](QEvent::Type type) {
    QMouseEvent e(type, at, list->viewport()->mapToGlobal(at), Qt::LeftButton,
                  type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(list->viewport(), &e);
    drainEvents();
  };
  mouse(QEvent::MouseButtonPress);
  clock->advanceSecs(60);
  // A minute later a 70 debt arrives and takes row 0, pushing the pressed 100 entry down while the
  // button is still held.
  post("c1", TransactionType::debt, 70);
  ASSERT_TRUE(waitUntil([&] { return rows(screen) == 2; }));
  mouse(QEvent::MouseButtonRelease);
  EXPECT_EQ(OverlayRoute::topOf(&host), nullptr) << "the entry that took the pressed row opened";

  // A fresh press and release on row 0 open the entry now there, the 70 debt.
  mouse(QEvent::MouseButtonPress);
  mouse(QEvent::MouseButtonRelease);
  OverlayRoute* sheet = topRoute();
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(need<QLineEdit>(sheet, "amountField")->text(), "70,0") << "the entry under the tap";
}

TEST_F(StatementScreenTest, TheReceiptCarriesTheEntry) {
  putCustomer("c1", "Ayşe Yılmaz", 0);
  post("c1", TransactionType::debt, 250);
  CustomerDetailScreen* screen = openStatement("c1");
  ASSERT_TRUE(waitUntil([&] { return rows(screen) == 1; }));
  StatementEntryList* list = screen->entryList();
  // Clicks the receipt button drawn in row 0; the print service, not the share service, must
  // receive the receipt, which the test then reads back as printed.pdf from its directory.
  clickAt(list->viewport(), list->receiptButtonRect(0).center());
  auto& printer = dynamic_cast<RecordingPrintService&>(app->printService());
  ASSERT_TRUE(waitUntil([&] { return !printer.documentNames.isEmpty(); }));
  EXPECT_EQ(printer.documentNames[0], "Veresiye Fişi.pdf");
  EXPECT_TRUE(dynamic_cast<RecordingShareService&>(app->shareService()).files.isEmpty());
  QFile printed(dir.file("printed.pdf"));
  ASSERT_TRUE(printed.open(QIODevice::ReadOnly));
  // Extracts the PDF's text to check the title, the debt amount label and the customer's name.
  const QString text = PdfText(printed.readAll()).text();
  EXPECT_TRUE(text.contains("Veresiye Fişi"));
  EXPECT_TRUE(text.contains("Borç Tutarı"));
  EXPECT_TRUE(text.contains("Ayşe Yılmaz"));
}

TEST_F(StatementScreenTest, MaskingTheBadRouteIdAndTheMissingCustomer) {
  putCustomer("c1", "Ayşe", 1500, "0532 111 22 33");
  // A stored balance of 1500 plus a posted debt of 75 shows as ₺1.575,00.
  post("c1", TransactionType::debt, 75);
  CustomerDetailScreen* screen = openStatement("c1");
  ASSERT_TRUE(waitUntil([&] { return rows(screen) == 1; }));
  auto* balanceLabel = need<QLabel>(screen, "balance");
  EXPECT_EQ(balanceLabel->text(), "₺1.575,00");
  // Privacy mode masks the balance, the phone and the tile amount live; it is switched off again
  // so the later screens show real text.
  app->privacyMode().setMasked(true);
  ASSERT_TRUE(waitUntil([&] { return balanceLabel->text() == "₺ ••••"; }));
  EXPECT_EQ(need<QLabel>(screen, "phone")->text(), "••••••••");
  EXPECT_EQ(statementTileText(*screen->entryList()->entryModel()->entryAt(0), clock->now(), true).amount, "₺ ••••");
  app->privacyMode().setMasked(false);

  // An id holding a slash gets the generic error text; a well-formed id with no document gets the
  // not-found text.
  auto* bad = openStatement("a/b");
  ASSERT_TRUE(waitUntil([&] {
    auto* m = bad->findChild<QLabel*>("statementMessage");
    return m && m->isVisible() && m->text().startsWith("Bir hata oluştu: ");
  }));
  auto* missing = openStatement("yok");
  ASSERT_TRUE(waitUntil([&] {
    auto* m = missing->findChild<QLabel*>("statementMessage");
    return m && m->isVisible() && m->text() == "Müşteri bulunamadı";
  }));
}

TEST_F(StatementScreenTest, FiltersListAndEmptyTexts) {
  putCustomer("c1", "Ayşe", 0);
  CustomerDetailScreen* screen = openStatement("c1");
  auto* message = need<QLabel>(screen, "listMessage");
  // With no entries the list message says there are none yet.
  ASSERT_TRUE(waitUntil([&] { return message->isVisible() && message->text() == "Henüz hareket yok"; }));
  post("c1", TransactionType::debt, 100);
  post("c1", TransactionType::payment, 40);
  ASSERT_TRUE(waitUntil([&] { return rows(screen) == 2; }));
  screen->setTypeFilter(StatementTypeFilter::payment);
  EXPECT_EQ(rows(screen), 1);
  // Payments only, searched for veresiye, matches nothing, so the message changes to no matching
  // entry; switching back to all types lets the 100 debt match.
  screen->setSearchText("veresiye");
  EXPECT_TRUE(message->isVisible());
  EXPECT_EQ(message->text(), "Eşleşen hareket bulunamadı");
  screen->setTypeFilter(StatementTypeFilter::all);
  EXPECT_EQ(rows(screen), 1);
  screen->toggleSearch();
  screen->toggleSearch();  // closing the field keeps the search
  EXPECT_EQ(rows(screen), 1);
  EXPECT_TRUE(screen->filter().hasActiveFilter());

  // Choosing a custom range and cancelling the picker leaves the filter as it was.
  screen->chooseDateFilter(StatementDateFilter::today);
  // Choosing custom opens the range picker; popping it without a range must leave the earlier
  // today filter in force.
  screen->chooseDateFilter(StatementDateFilter::custom);
  OverlayRoute* picker = topRoute();
  ASSERT_NE(picker, nullptr);
  picker->pop();
  drainEvents();
  EXPECT_EQ(screen->filter().date, StatementDateFilter::today);

  screen->toggleFilterRow();
  screen->setSearchText("");
  screen->chooseDateFilter(StatementDateFilter::all);
  // With the search cleared and the date filter back to all, both entries show again.
  EXPECT_EQ(rows(screen), 2);
  screen->findChild<QWidget*>("statementMenu");
}

}  // namespace
}  // namespace zentrova::testing

namespace zentrova::testing {
namespace {

class EntrySheetTest : public StatementScreenFixture {};

// Posting 2 × 120 at rate 8 takes stock from 10 to 8; the product's price then moves to 175, but
// the edit keeps the line at 120, so the cart shows 240 and an unchanged save leaves balance,
// stock and items as they were.
TEST_F(EntrySheetTest, EditingLinesKeepsTheirPricesAndAnEmptyCartIsRefused) {
  putCustomer("c1", "Ayşe", 0);
  putProduct("p1", "Çimento", 150, 10, 8);
  db().doc(business() + "/settings/business").set({{"defaultVatRate", 10.0}});
  // Waits for the session to read the business default of 10, which a new line without its own
  // rate takes.
  ASSERT_TRUE(waitUntil([&] {
    const auto& v = session->defaultVatRate()->get();
    return v.hasValue() && v.value() == 10.0;
  }));
  NewLedgerEntry e;
  e.customerId = "c1";
  e.items = {TransactionItem{"p1", "Çimento", 2, "torba", 120, 8}};
  providers->get<CustomerProviders>().customerRepositoryProvider().addTransaction(e);
  productRef("p1").update({{"price", 175.0}});
  auto* screen = show(new CustomerDetailScreen(services(), "c1"));
  ASSERT_TRUE(waitUntil([&] { return screen->entryList()->model()->rowCount() == 1; }));
  const LedgerTransaction entry = *screen->entryList()->entryModel()->entryAt(0);

  showEditTransactionSheet(screen, services(), "c1", entry);
  OverlayRoute* sheet = topRoute();
  EXPECT_FALSE(need<QLineEdit>(sheet, "amountField")->isVisible()) << "an entry with lines has no amount field";
  EXPECT_EQ(sheet->findChildren<QFrame*>("cartLine").size(), 1);
  EXPECT_EQ(need<QLabel>(sheet, "cartTotal")->text(), "₺240,00");
  // Unchanged save: balance, stock, price and rate stay.
  needButton(sheet, "saveButton")->click();
  drainEvents();
  ASSERT_TRUE(waitUntil([&] { return OverlayRoute::topOf(&host) == nullptr; }));
  EXPECT_EQ(balance("c1"), 240);
  EXPECT_EQ(stock("p1"), 8);
  EXPECT_EQ(LedgerTransaction::fromDocument(entries("c1").get()[0], clock->now()).items, entry.items);

  // Removing every line: the sheet stays and says why.
  showEditTransactionSheet(screen, services(), "c1", entry);
  sheet = topRoute();
  // Presses every line's remove button, found by its tooltip.
  for (auto* b : sheet->findChildren<QAbstractButton*>())
    if (b->toolTip() == "Kaldır") b->click();
  drainEvents();
  EXPECT_EQ(need<QLabel>(need<QWidget>(sheet, "emptyCart"))->text(), "Sepette ürün yok");
  needButton(sheet, "saveButton")->click();
  EXPECT_TRUE(sheet->isPresent());
  // An edit emptied of lines is refused with this message; a new entry saved before any product is
  // picked gets a different one.
  EXPECT_EQ(snackBar(), "Sepette en az bir ürün olmalı");
  sheet->pop();
  drainEvents();

  // A new line takes the product's own rate; one without takes the business default.
  putProduct("p2", "Kum", 40, 50);
  messenger->clearSnackBars();
  screen->openAddSheet(TransactionType::debt);
  sheet = topRoute();
  needButton(sheet, "Ürünlerle Ekle")->click();
  needButton(sheet, "saveButton")->click();
  EXPECT_TRUE(sheet->isPresent());
  EXPECT_EQ(snackBar(), "Sepete en az bir ürün ekle");
  needButton(sheet, "Ürün Seç")->click();
  OverlayRoute* picker = nullptr;
  ASSERT_TRUE(waitUntil([&] { return (picker = topRoute()) && picker != sheet; }));
  auto* list = need<QListView>(picker, "productPickerList");
  ASSERT_TRUE(waitUntil([&] { return list->isVisible() && list->model()->rowCount() == 2; }));
  // Emits clicked directly on the first row rather than simulating a pointer.
  Q_EMIT list->clicked(list->model()->index(0, 0));  // "Kum" sorts first
  ASSERT_TRUE(waitUntil([&] { return OverlayRoute::topOf(&host) == sheet; }));
  needButton(sheet, "saveButton")->click();
  ASSERT_TRUE(waitUntil([&] { return entries("c1").get().size() == 2; }));
  // The new entry is found by its line's product id rather than by its position in the collection.
  for (const auto& d : entries("c1").get()) {
    const auto posted = LedgerTransaction::fromDocument(d, clock->now());
    if (posted.items[0].productId == "p2") {
      EXPECT_EQ(posted.items[0].vatRate, 10);
    }
  }
}

TEST_F(EntrySheetTest, TheRiskPickerSetsTheLevelAndTheBadgeFollows) {
  putCustomer("c1", "Ayşe", 0);
  auto* screen = show(new CustomerDetailScreen(services(), "c1"));
  auto* badge = need<QWidget>(screen, "riskBadge");
  ASSERT_TRUE(waitUntil([&] { return badge->isVisible(); }));
  EXPECT_EQ(badge->toolTip(), "Belirtilmedi");
  screen->openRiskPicker();
  OverlayRoute* picker = topRoute();
  ASSERT_NE(picker, nullptr);
  EXPECT_NE(picker->findChild<QWidget*>("risk:none"), nullptr);
  // Choosing risky writes riskLevel to the customer document, and the badge's tooltip follows from
  // the store.
  click(picker->findChild<QWidget*>("risk:risky"));
  ASSERT_TRUE(waitUntil([&] { return badge->toolTip() == "Riskli / Veresiye Verilmesin"; }));
  EXPECT_EQ(customerRef("c1").get().getString("riskLevel"), "risky");
}

}  // namespace
}  // namespace zentrova::testing

namespace zentrova::testing {
namespace {

class StatementKeyboardTest : public StatementScreenFixture {};

// A collection is the collections module's even on a customer's statement: the shell closes
// its sheet for a member without it (a debt needs nothing beyond the section).
TEST_F(StatementKeyboardTest, TheCollectionSheetNamesThePermissionItsWorkNeeds) {
  putCustomer("c1", "Ayşe", 0);
  auto* screen = show(new CustomerDetailScreen(services(), "c1"));
  struct Case {
    const char* button;
    QString permission;
  };
  // Each button opens its sheet, whose permission tag must be payments for a collection and empty
  // for a debt; Escape then closes it before the next case.
  for (const Case& c : {Case{"addPayment", "payments"}, Case{"addDebt", ""}}) {
    SCOPED_TRACE(c.button);
    QAbstractButton* open = button(screen, c.button);
    ASSERT_NE(open, nullptr);
    open->click();
    OverlayRoute* sheet = topRoute();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheetPermission(sheet), c.permission);
    pressKey(sheet, Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return OverlayRoute::topOf(&host) == nullptr; }));
  }
}

// A member without "payments" is offered no collection: "Ödeme Al" hides and a collection's
// row opens no sheet, following grants and withdrawals live; the owner always has both.
TEST_F(StatementKeyboardTest, CollectionsAreOfferedOnlyWithThePaymentsPermission) {
  putCustomer("c1", "Ayşe", 0);
  NewLedgerEntry e;
  e.customerId = "c1";
  e.type = TransactionType::payment;
  e.amount = 40;
  providers->get<CustomerProviders>().customerRepositoryProvider().addTransaction(e);
  // With a permission map it writes an active staff member document carrying those permissions and
  // sets the matching staff profile; with none it clears the profile, which the steps treat as the
  // owner. Draining lets the screen react before the checks.
  auto signIn = [&](const std::optional<PermissionMap>& permissions) {
    std::optional<ActiveStaffProfile> profile;
    if (permissions) {
      profile = ActiveStaffProfile{"Ayşe", "5551112233", kBusiness, "uid-1", *permissions};
      docstore::MapValue granted;
      // Copies each permission into a store map value so the member document carries the same
      // grants as the profile.
      for (auto it = permissions->cbegin(); it != permissions->cend(); ++it) granted.set(it.key(), it.value());
      db().doc(business() + "/members/uid-1")
          .set({{"role", "staff"}, {"status", "active"}, {"name", "Ayşe"}, {"permissions", granted}});
    }
    session->activeStaffProfileController().state()->set(profile);
    drainEvents();
  };
  // Signs in as a member before the screen opens, so its first state is the restricted one.
  signIn(PermissionMap{{"customers", true}});
  auto* screen = show(new CustomerDetailScreen(services(), "c1"));
  StatementEntryList* list = screen->entryList();
  ASSERT_TRUE(waitUntil([&] { return list->model()->rowCount() == 1 && list->isVisible(); }));
  QAbstractButton* pay = button(screen, "addPayment");
  ASSERT_NE(pay, nullptr);
  const struct {
    const char* who;
    std::optional<PermissionMap> staff;
    bool payments;
  } steps[] = {
      {"member with customers only", PermissionMap{{"customers", true}}, false},
      {"payments granted", PermissionMap{{"customers", true}, {"payments", true}}, true},
      {"payments taken back", PermissionMap{{"customers", true}, {"payments", false}}, false},
      {"owner", std::nullopt, true},
  };
  // All steps run on the same screen, so each checks that the change of grants reached it live.
  for (const auto& step : steps) {
    SCOPED_TRACE(step.who);
    signIn(step.staff);
    // Clears old snack bars so the check below sees only this step's message.
    messenger->clearSnackBars();
    EXPECT_EQ(pay->isVisible(), step.payments);
    EXPECT_TRUE(needButton(screen, "addDebt")->isVisible());
    list->setFocus();
    list->setCurrentIndex(list->model()->index(0, 0));
    // Return on the collection's row opens its sheet only with payments; without it nothing opens
    // and the snack bar says why.
    pressKey(list, Qt::Key_Return);
    if (step.payments) {
      OverlayRoute* sheet = topRoute();
      ASSERT_NE(sheet, nullptr);
      EXPECT_NE(sheet->findChild<QWidget*>("ledgerEntrySheet"), nullptr);
      pressKey(sheet, Qt::Key_Escape);
      ASSERT_TRUE(waitUntil([&] { return OverlayRoute::topOf(&host) == nullptr; }));
    } else {
      drainEvents();
      EXPECT_EQ(OverlayRoute::topOf(&host), nullptr);
      EXPECT_EQ(snackBar(), "«Tahsilatlar» yetkiniz olmadığı için ödemeler düzenlenemez");
    }
  }
}

TEST_F(StatementKeyboardTest, EnterOpensTheEntryAndDeleteAsksToMoveIt) {
  putCustomer("c1", "Ayşe", 0);
  NewLedgerEntry e;
  e.customerId = "c1";
  e.amount = 60;
  providers->get<CustomerProviders>().customerRepositoryProvider().addTransaction(e);
  auto* screen = show(new CustomerDetailScreen(services(), "c1"));
  StatementEntryList* list = screen->entryList();
  ASSERT_TRUE(waitUntil([&] { return list->model()->rowCount() == 1 && list->isVisible(); }));
  list->setFocus();
  list->setCurrentIndex(list->model()->index(0, 0));
  // Return on the current row opens the entry's sheet.
  pressKey(list, Qt::Key_Return);
  OverlayRoute* sheet = topRoute();
  ASSERT_NE(sheet, nullptr);
  EXPECT_NE(sheet->findChild<QWidget*>("ledgerEntrySheet"), nullptr);
  pressKey(sheet, Qt::Key_Escape);
  ASSERT_TRUE(waitUntil([&] { return OverlayRoute::topOf(&host) == nullptr; }));

  list->setFocus();
  // Delete on the list asks about the current row with a Sil button; Escape dismisses the
  // question.
  pressKey(list, Qt::Key_Delete);
  OverlayRoute* dialog = topRoute();
  ASSERT_NE(dialog, nullptr);
  EXPECT_NE(button(dialog, "Sil"), nullptr);
  pressKey(dialog, Qt::Key_Escape);
  ASSERT_TRUE(waitUntil([&] { return OverlayRoute::topOf(&host) == nullptr; }));
  EXPECT_EQ(list->model()->rowCount(), 1) << "a dismissed question changes nothing";
}

}  // namespace
}  // namespace zentrova::testing

namespace zentrova::testing {
namespace {

class StatementActionsTest : public StatementScreenFixture {};

TEST_F(StatementActionsTest, CallAndShareUseTheLauncherAndTheShareService) {
  // The phone is stored with spaces, brackets and dashes; the dialled link keeps only its digits.
  putCustomer("c1", "Ayşe Yılmaz", 250, "0 (532) 111-22-33");
  putCustomer("c2", "Mehmet", 0);
  // A default, active template whose placeholders take the customer's name and the formatted
  // balance when the statement is shared.
  db().doc(business() + "/whatsappTemplates/t1")
      .set({{"name", "Hatırlatma"}, {"category", "tahsilat"}, {"active", true}, {"isDefault", true},
            {"content", "Sayın {musteri_adi}, bakiyeniz {tutar}."}});
  auto* screen = show(new CustomerDetailScreen(services(), "c1"));
  ASSERT_TRUE(waitUntil([&] { return need<QLabel>(screen, "balance")->text() == "₺250,00"; }));
  auto* call = need<QWidget>(screen, "action:Ara");
  ASSERT_TRUE(call && call->isVisible());
  click(call);
  auto& launcher = dynamic_cast<RecordingLauncher&>(app->launcher());
  ASSERT_EQ(launcher.opened.size(), 1);
  EXPECT_EQ(launcher.opened[0].toString(), "tel:05321112233");

  click(screen->findChild<QWidget*>("action:Paylaş"));
  auto& share = dynamic_cast<RecordingShareService&>(app->shareService());
  ASSERT_EQ(share.texts.size(), 1);
  EXPECT_EQ(share.texts[0], "Sayın Ayşe Yılmaz, bakiyeniz ₺250,00.");
  // Sharing also reports that the message was copied to the clipboard.
  EXPECT_EQ(snackBar(), "Mesaj panoya kopyalandı");

  screen->openTrash();
  // Opening the trash goes through the services' push, recorded by the fixture.
  EXPECT_EQ(pushed, std::vector<QString>{"/customers/c1/trash"});

  // No phone: no "Ara", but "WhatsApp" stays.
  auto* other = show(new CustomerDetailScreen(services(), "c2"));
  ASSERT_TRUE(waitUntil([&] { return need<QLabel>(other, "balance")->text() == "₺0,00"; }));
  EXPECT_FALSE(need<QWidget>(other, "action:Ara")->isVisible());
  EXPECT_TRUE(need<QWidget>(other, "action:WhatsApp")->isVisible());
}

// The due-date row of the debt sheet stands among text fields and is drawn as they are: their
// ground, and their placeholder colour for its hint, in either theme and after a live switch.
TEST_F(StatementScreenTest, TheDueDateRowIsDrawnAsTheFieldsBesideIt) {
  // Brightness switches are applied through LiveTheme while the sheet stays open.
  const LiveTheme live;
  auto apply = [&live](theme::Brightness b) { live.apply(b); };
  // A point of the ground, clear of the text, the edge and the corners.
  auto ground = [](QWidget* w) {
    const QImage image = w->grab().toImage();
    return image.pixelColor(image.width() - 24, 6);
  };
  apply(theme::Brightness::Light);
  putCustomer("c1", "Ayşe", 0);
  CustomerDetailScreen* screen = openStatement("c1");
  screen->openAddSheet(TransactionType::debt);
  OverlayRoute* sheet = topRoute();
  auto* row = need<QWidget>(sheet, "dueDateRow");
  auto* hint = need<QLabel>(sheet, "dueDateText");
  auto* amount = need<QLineEdit>(sheet, "amountField");
  ASSERT_TRUE(row && hint && amount);
  QColor lightGround;
  // Light, dark, then light again, so the second light pass checks a switch back as well as the
  // first paint.
  for (const theme::Brightness b : {theme::Brightness::Light, theme::Brightness::Dark, theme::Brightness::Light}) {
    SCOPED_TRACE(b == theme::Brightness::Dark ? "dark" : "light");
    apply(b);
    EXPECT_EQ(ground(row), ground(amount)) << "the row is filled as the amount field";
    // The expected ground is the theme's input fill for that brightness and its scheme.
    EXPECT_EQ(ground(row), QColor::fromRgba(theme::inputFillFor(b, theme::AppTheme::forBrightness(b).scheme)));
    EXPECT_EQ(hint->palette().color(hint->foregroundRole()), amount->palette().color(QPalette::PlaceholderText))
        << "the hint is grey as the fields' placeholders";
    // Records the ground of the first light pass only, for the dark pass to differ from.
    if (b == theme::Brightness::Light && !lightGround.isValid()) lightGround = ground(row);
    if (b == theme::Brightness::Dark) {
      EXPECT_NE(ground(row), lightGround) << "the switch reached the row";
    }
  }
}

}  // namespace
}  // namespace zentrova::testing
