/*
 * Drives the expense screens as widgets over a store seeded by BusinessFixture: the add/edit
 * sheet, the list screen with its figures, tiles and delete dialog, and the filter panel. The
 * fixture hosts everything in one window with a messenger and a FeatureProviders that builds
 * ExpenseProviders per scope. By default it seeds a business and waits until the providers switch
 * to it. Sheets, pickers and dialogs open as overlay routes on that window, and tests drive them
 * by clicks, key events and direct setters. Each test then checks both the widgets and the
 * documents under the business's expenses collection, mostly through waitUntil, since saves and
 * list updates are awaited.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "core/application/feature_providers.h"
#include "core/lists/unreadable_notice.h"
#include "core/application/session_context.h"
#include "core/business_fixture.h"
#include "core/kit/compact_range_calendar.h"
#include "core/kit/kit_buttons.h"
#include "core/lists/filter_panel_widgets.h"
#include "core/window/keyboard_support.h"
#include "core/overlays/messenger.h"
#include "core/lists/mobile_filter_bar.h"
#include "core/overlays/overlay_dialog.h"
#include "core/overlays/overlay_route.h"
#include "features/expenses/application/expense_providers.h"
#include "features/expenses/presentation/expense_list_screen.h"
#include "features/expenses/presentation/widgets/add_edit_expense_sheet.h"
#include "features/expenses/presentation/widgets/expense_filter_panel.h"
#include "core/widget_test_helpers.h"

namespace zentrova::testing {
namespace {

class ExpenseScreensTest : public BusinessFixture {
 protected:
  // Id of the seeded business and the default in the expenses collection path.
  static inline const QString kBusiness = QStringLiteral("123456");

  // The messenger is made before messengerKey is attached, because services() hands the key to
  // every screen. The providers are built on the session. Seeding and the wait for businessId come
  // before any test body, so writes go under kBusiness. The window is shown last.
  void SetUp() override {
    host.resize(1280, 800);
    new QVBoxLayout(&host);
    host.layout()->setContentsMargins(0, 0, 0, 0);
    messenger = new Messenger(&host);
    messengerKey.attach(messenger);
    session = std::make_unique<SessionContext>(*app);
    providers = std::make_unique<FeatureProviders>(*app, *session);
    // Each scope gets its own ExpenseProviders bound to that scope's database and business id.
    providers->add<ExpenseProviders>(
        [](const FeatureScope& s) { return std::make_unique<ExpenseProviders>(s.database, s.businessId); });
    if (withBusiness) {
      const QString owner = signUp("sahip@example.com");
      seedOwnerBusiness(kBusiness, owner);
      ASSERT_TRUE(waitUntil([&] { return providers->businessId() == kBusiness; }));
    }
    host.show();
  }

  // Overlays close before the children go. Every direct child except the messenger is then
  // deleted, so the next test starts with an empty window. The final drain runs what those closes
  // and deletes queued.
  void TearDown() override {
    closeWindowOverlays(&host);
    for (QWidget* w : host.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
      if (w != messenger) delete w;
    drainEvents();
  }

  // The bundle that every screen, sheet and dialog opened by a test receives.
  ExpenseScreenServices services() { return {*app, *providers, messengerKey}; }

  // The no-business test reads this with another id to show nothing was written there.
  docstore::CollectionReference expenses(const QString& business = kBusiness) {
    return db().collection("businesses/" + business + "/expenses");
  }
  // Writes straight to the store, bypassing the sheet. Payee and note are written only when given,
  // so an absent field and an empty one can be set up separately.
  QString put(const QString& id, double amount, const QString& category, const QDateTime& date,
              std::optional<QString> payee = std::nullopt, std::optional<QString> note = std::nullopt) {
    docstore::MapValue data{{"amount", amount}, {"category", category}, {"date", date}};
    if (payee) data.set(QStringLiteral("payee"), *payee);
    if (note) data.set(QStringLiteral("note"), *note);
    expenses().doc(id).set(data);
    return id;
  }
  // Parses the document the way the app does, with clock->now() as the time argument.
  Expense stored(const QString& id) { return Expense::fromDocument(expenses().doc(id).get(), clock->now()); }

  // The window is sized before the screen is built, so the wide or narrow layout applies from the
  // start. The wait's result is not checked, so a screen can come back still loading.
  ExpenseListScreen* openList(int width = 1280, int height = 800) {
    host.resize(width, height);
    auto* screen = new ExpenseListScreen(services());
    host.layout()->addWidget(screen);
    drainEvents();
    waitUntil([&] { return screen->bodyState() != "loading"; });
    return screen;
  }

  // Waits for a top route that has stopped animating. If the wait runs out, the last route seen is
  // returned, which may be null or still moving.
  OverlayRoute* topRoute() {
    OverlayRoute* route = nullptr;
    waitUntil([&] { return (route = OverlayRoute::topOf(&host)) && !route->isAnimating(); });
    return route;
  }
  // No expense opens the sheet for a new one; an expense opens it for editing.
  OverlayRoute* openSheet(std::optional<Expense> existing = std::nullopt) {
    showAddEditExpenseSheet(&host, services(), std::move(existing));
    return topRoute();
  }
  // Searches all descendants and returns the first whose text or object name matches, or null.
  static QAbstractButton* button(QWidget* root, const QString& textOrName) {
    for (auto* b : root->findChildren<QAbstractButton*>())
      if (b->text() == textOrName || b->objectName() == textOrName) return b;
    return nullptr;
  }
  // The same once it is there: for a button the test goes on to use.
  static QAbstractButton* needButton(QWidget* root, const QString& textOrName) {
    return needFound([&] { return root ? button(root, textOrName) : nullptr; }, "button", textOrName);
  }
  // A default point, and so also an explicit (0,0), means the widget's center.
  static void click(QWidget* w, QPoint at = {}) {
    if (at.isNull()) at = w->rect().center();
    clickAt(w, at);
  }

  // Read by SetUp; the subclass clears it before calling the base SetUp so no business is seeded.
  bool withBusiness = true;
  QWidget host;
  Messenger* messenger = nullptr;
  MessengerKey messengerKey;
  std::unique_ptr<SessionContext> session;
  std::unique_ptr<FeatureProviders> providers;
};

// Each bad entry must show its message in a visible error label and keep the sheet on top. In the
// sheet, 1e999 and 1.50 both get the form message.
TEST_F(ExpenseScreensTest, TheAmountIsCheckedAndANewExpenseKeepsItsTimeAndLeavesBlanksOut) {
  OverlayRoute* sheet = openSheet();
  auto* amount = need<QLineEdit>(sheet, "amountField");
  auto* error = need<QLabel>(sheet, "amountError");
  struct Case {
    const char* typed;
    const char* message;
  };
  for (const Case& c : {Case{"", "Tutar gerekli"}, Case{"   ", "Tutar gerekli"}, Case{"0", "Geçersiz tutar"},
                        Case{"-5", "Geçersiz tutar"}, Case{"abc", "Geçersiz tutar"}, Case{"nan", "Geçersiz tutar"},
                        Case{"inf", "Geçersiz tutar"}, Case{"1e999", "1.250 ya da 1.234,56 biçiminde yazın"}, Case{"0x10", "Geçersiz tutar"},
                        Case{"1.50", "1.250 ya da 1.234,56 biçiminde yazın"}}) {
    amount->setText(QString::fromUtf8(c.typed));
    needButton(sheet, "saveButton")->click();
    drainEvents();
    EXPECT_EQ(error->text(), QString::fromUtf8(c.message)) << c.typed;
    EXPECT_TRUE(error->isVisible()) << c.typed;
    EXPECT_EQ(OverlayRoute::topOf(&host), sheet) << c.typed;
  }
  // None of the rejected attempts reached the store.
  EXPECT_TRUE(expenses().get().empty());

  // A whitespace-only payee on a new expense is stored as no payee at all, as is the untouched
  // note.
  amount->setText("12,5");
  need<QLineEdit>(sheet, "payeeField")->setText("   ");
  needButton(sheet, "saveButton")->click();
  ASSERT_TRUE(waitUntil([&] { return expenses().get().size() == 1; }));
  const auto doc = expenses().get()[0];
  const Expense e = Expense::fromDocument(doc, clock->now());
  EXPECT_EQ(e.amount, 12.5);
  // The untouched category defaults to other and the date to clock->now().
  EXPECT_EQ(e.category, ExpenseCategory::other);
  EXPECT_EQ(e.date, clock->now()) << "the moment the sheet opened, time of day included";
  EXPECT_FALSE(e.payee.has_value());
  EXPECT_FALSE(e.note.has_value());
  // A successful save closes the sheet.
  EXPECT_TRUE(waitUntil([&] { return OverlayRoute::topOf(&host) == nullptr; }));
}

// Two clicks and a Return before the sheet closes must still write one document. The drain after
// closing lets any late write land before counting.
TEST_F(ExpenseScreensTest, ADoubleSaveWritesOneExpense) {
  OverlayRoute* sheet = openSheet();
  need<QLineEdit>(sheet, "amountField")->setText("40");
  QAbstractButton* save = button(sheet, "saveButton");
  save->click();
  save->click();
  pressKey(sheet->findChild<QLineEdit*>("amountField"), Qt::Key_Return);
  drainEvents();
  ASSERT_TRUE(waitUntil([&] { return OverlayRoute::topOf(&host) == nullptr; }));
  drainEvents();
  EXPECT_EQ(expenses().get().size(), 1);
}

// An edit differs from a new expense: a cleared payee and a blank note are stored as empty strings
// rather than left out, and the stored time of day is kept.
TEST_F(ExpenseScreensTest, EditingPrefillsClearsThePayeeAndTheTileFallsBackToTheLabel) {
  put("e1", 150, "rent", QDateTime(QDate(2026, 2, 20), QTime(14, 30)), QString("Ahmet Bey"), QString("Şubat"));
  ExpenseListScreen* screen = openList();
  ASSERT_EQ(screen->model()->rowCount(), 1);
  // The tile shows the payee when there is one.
  EXPECT_EQ(screen->model()->index(0).data().toString(), "Ahmet Bey");

  QListView* list = screen->listView();
  const QRect row = list->visualRect(screen->model()->index(0));
  // Clicks inside the tile, away from its delete area, which opens the sheet for that row.
  click(list->viewport(), row.topLeft() + QPoint(60, 20));
  OverlayRoute* sheet = topRoute();
  ASSERT_NE(sheet, nullptr);
  // The amount comes back with a comma decimal and one fractional digit.
  EXPECT_EQ(need<QLineEdit>(sheet, "amountField")->text(), "150,0");
  EXPECT_EQ(need<QLineEdit>(sheet, "payeeField")->text(), "Ahmet Bey");
  EXPECT_EQ(need<QLabel>(sheet, "dateText")->text(), "Tarih: 20.02.2026");
  EXPECT_NE(button(sheet, "Kaydet"), nullptr);
  need<QLineEdit>(sheet, "payeeField")->clear();
  need<QPlainTextEdit>(sheet, "noteField")->setPlainText("  ");
  needButton(sheet, "saveButton")->click();
  // Waits on the payee before checking the rest of the stored fields.
  ASSERT_TRUE(waitUntil([&] { return stored("e1").payee == QString(""); }));
  EXPECT_EQ(stored("e1").note, QString(""));
  EXPECT_EQ(stored("e1").date, QDateTime(QDate(2026, 2, 20), QTime(14, 30)));
  // With an empty payee the tile falls back to the category label.
  ASSERT_TRUE(waitUntil([&] { return screen->model()->index(0).data().toString() == "Kira"; }));
}

TEST_F(ExpenseScreensTest, ANewExpenseStartsInTheAmountAndAnEditOpensAtRest) {
  put("e1", 150, "rent", QDateTime(QDate(2026, 2, 20), QTime(14, 30)));
  // Runs once as a new sheet and once as an edit, closing overlays between runs so each starts
  // with none.
  for (const bool edit : {false, true}) {
    SCOPED_TRACE(edit ? "edit" : "new");
    host.activateWindow();
    OverlayRoute* sheet = openSheet(edit ? std::optional<Expense>(stored("e1")) : std::nullopt);
    ASSERT_NE(sheet, nullptr);
    auto* amount = sheet->findChild<QLineEdit*>("amountField");
    if (!edit) {
      EXPECT_TRUE(waitUntil([&] { return host.focusWidget() == amount; }));
    } else {
      drainEvents();  // the turn after opening, in which a sheet picks its field
      QWidget* focus = host.focusWidget();
      EXPECT_EQ(focus, sheet) << "the sheet holds the keyboard, no field has it";
      EXPECT_EQ(amount->text(), "150,0");
      // Tab still goes into the form, and on to the amount.
      for (int i = 0; i < 4 && host.focusWidget() != amount; ++i) {
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        // Sent to whatever holds focus, as a real key would be. Focus must never leave the sheet,
        // and at most four presses reach the amount.
        QApplication::sendEvent(host.focusWidget(), &tab);
        EXPECT_TRUE(sheet->isAncestorOf(host.focusWidget()));
      }
      EXPECT_EQ(host.focusWidget(), amount);
    }
    closeWindowOverlays(&host);
    ASSERT_TRUE(waitUntil([&] { return OverlayRoute::topOf(&host) == nullptr; }));
  }
}

// The categories are one Tab stop on the one chosen: the arrows choose inside the row, and a
// letter typed there goes on to the payee rather than being lost.
TEST_F(ExpenseScreensTest, TheCategoriesAreOneStopWithArrowsInside) {
  host.activateWindow();
  // The window is active before the sheet opens, so the amount field's focus can be awaited.
  ASSERT_TRUE(waitUntil([&] { return host.isActiveWindow(); }));
  OverlayRoute* sheet = openSheet();
  auto* amount = need<QLineEdit>(sheet, "amountField");
  auto* payee = need<QLineEdit>(sheet, "payeeField");
  ASSERT_TRUE(waitUntil([&] { return amount->hasFocus(); }));
  amount->setText("40");
  // Chips are found by the object name category_ followed by the category.
  auto chip = [&](const char* name) { return button(sheet, QStringLiteral("category_") + name); };
  // Selected chips, with the nine-character category_ prefix cut off.
  auto chosen = [&] {
    QStringList on;
    for (auto* c : sheet->findChildren<FilterChipBase*>())
      if (c->objectName().startsWith("category_") && c->isSelected()) on << c->objectName().mid(9);
    return on.join(',');
  };
  // Only the category chips among the sheet's tab stops; the row should give exactly one.
  auto stops = [&] {
    QStringList names;
    for (QWidget* w : sheet->tabStops())
      if (w->objectName().startsWith("category_")) names << w->objectName().mid(9);
    return names.join(',');
  };
  EXPECT_EQ(stops(), "other") << "one stop, on the category chosen";

  QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
  QApplication::sendEvent(amount, &tab);
  // Tab from the amount lands on the chosen chip, the row's only stop.
  ASSERT_EQ(QApplication::focusWidget(), chip("other"));
  struct Step {
    int key;
    const char* focused;  // and chosen
  };
  // Right on the last chip and Left on the first stay put. Home and End jump to rent and other at
  // the row's ends. Up and Down move between lines, with rent above utilities. Each move both
  // focuses and selects.
  const Step steps[] = {{Qt::Key_Right, "other"}, {Qt::Key_Home, "rent"},    {Qt::Key_Left, "rent"},
                        {Qt::Key_Down, "utilities"}, {Qt::Key_Right, "salary"}, {Qt::Key_Up, "utilities"},
                        {Qt::Key_End, "other"},   {Qt::Key_Left, "maintenance"}};
  for (const Step& step : steps) {
    QKeyEvent press(QEvent::KeyPress, step.key, Qt::NoModifier);
    QApplication::sendEvent(QApplication::focusWidget(), &press);
    EXPECT_EQ(QApplication::focusWidget(), chip(step.focused)) << step.focused;
    EXPECT_EQ(chosen(), step.focused);
  }
  EXPECT_EQ(stops(), "maintenance") << "the stop follows the choice";

  // Letters typed on a chip move on to the payee field, which takes both the text and the focus.
  for (const QChar c : QString("Usta")) {
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
    QApplication::sendEvent(QApplication::focusWidget(), &press);
  }
  EXPECT_EQ(payee->text(), "Usta");
  EXPECT_EQ(QApplication::focusWidget(), payee);

  // The category and payee chosen by keyboard are what get stored.
  needButton(sheet, "saveButton")->click();
  ASSERT_TRUE(waitUntil([&] { return expenses().get().size() == 1; }));
  const Expense e = Expense::fromDocument(expenses().get()[0], clock->now());
  EXPECT_EQ(e.category, ExpenseCategory::maintenance);
  EXPECT_EQ(e.payee, QString("Usta"));
}

// The calendar's start is checked against the earliest day offered, 3650 days before today.
// Cancelling keeps the stored date. A picked day is stored at midnight, so the stored 10:00 is
// dropped.
TEST_F(ExpenseScreensTest, ThePickerStaysInBoundsAndAPickedDayIsMidnight) {
  put("old", 75, "tax", QDateTime(QDate(2010, 5, 5), QTime(10, 0)));
  OverlayRoute* sheet = openSheet(stored("old"));
  QWidget* box = need<QWidget>(sheet, "dateBox");
  click(box);
  OverlayRoute* picker = nullptr;
  // The picker is a second route above the sheet, so the wait is for a top route other than the
  // sheet.
  ASSERT_TRUE(waitUntil([&] { return (picker = topRoute()) && picker != sheet; }));
  auto* calendar = findWidget<CompactRangeCalendar>(picker);
  ASSERT_NE(calendar, nullptr);
  const QDate today = clock->now().toLocalTime().date();
  EXPECT_EQ(calendar->start(), today.addDays(-3650)) << "the nearest day offered";
  picker->pop();  // cancelled: the date stays
  ASSERT_TRUE(waitUntil([&] { return OverlayRoute::topOf(&host) == sheet; }));
  EXPECT_EQ(need<QLabel>(sheet, "dateText")->text(), "Tarih: 05.05.2010");

  click(box);
  ASSERT_TRUE(waitUntil([&] { return (picker = topRoute()) && picker != sheet; }));
  // Pops the picker with the day after today as its result.
  picker->pop(today.addDays(1));
  ASSERT_TRUE(waitUntil([&] { return OverlayRoute::topOf(&host) == sheet; }));
  needButton(sheet, "saveButton")->click();
  ASSERT_TRUE(waitUntil([&] { return stored("old").date == QDateTime(today.addDays(1), QTime(0, 0)); }));
}

// Same fixture with no business seeded, so the providers never switch to kBusiness.
class ExpenseScreensNoBusinessTest : public ExpenseScreensTest {
 protected:
  void SetUp() override {
    withBusiness = false;
    ExpenseScreensTest::SetUp();
  }
};

// Without a business the save fails with a messenger text under the save-failure prefix, and
// nothing lands under the anonymous id either.
TEST_F(ExpenseScreensNoBusinessTest, ASaveWithoutABusinessIsRefusedAndSaysSo) {
  OverlayRoute* sheet = openSheet();
  need<QLineEdit>(sheet, "amountField")->setText("99");
  needButton(sheet, "saveButton")->click();
  ASSERT_TRUE(waitUntil([&] { return !messenger->currentText().isEmpty(); }));
  EXPECT_TRUE(messenger->currentText().startsWith("Gider kaydedilemedi: ")) << messenger->currentText().toStdString();
  EXPECT_TRUE(expenses("anonymous").get().empty());
}

// Runs the same checks wide and narrow, with an hour-old expense and one 40 days back whose payee
// is 10,000 characters long.
TEST_F(ExpenseScreensTest, MaskedFiguresAndTilesTheDialogInFullAndTheDelete) {
  const QDateTime now = clock->now().toLocalTime();
  put("a", 1500, "rent", now.addSecs(-3600), QString("Ev Sahibi"));
  put("b", 250.5, "utilities", now.addDays(-40), QString(QString(10'000, QChar('x'))));
  for (auto [w, h] : {std::pair{1280, 800}, std::pair{600, 900}}) {
    ExpenseListScreen* screen = openList(w, h);
    EXPECT_EQ(screen->isWide(), w >= 900);
    ASSERT_EQ(screen->model()->rowCount(), 2);
    // Only the hour-old expense counts toward the month caption.
    EXPECT_EQ(screen->monthCaptionText(), "1 kayıt");
    // Masking hides the figures and the tile amounts but leaves the record counts shown.
    app->privacyMode().setMasked(true);
    ASSERT_TRUE(waitUntil([&] { return screen->monthFigureText() == "₺ ••••"; }));
    EXPECT_EQ(screen->totalFigureText(), "₺ ••••");
    EXPECT_EQ(screen->model()->index(0).data(ExpenseListModel::AmountRole).toString(), "₺ ••••");
    EXPECT_EQ(screen->totalCaptionText(), "2 kayıt");
    // The model keeps the payee at full length; only painting shortens it.
    EXPECT_EQ(screen->model()->index(1).data().toString().size(), 10'000) << "stored and shown as typed, elided";
    screen->grab();  // paints the long payee

    QListView* list = screen->listView();
    const QRect row = list->visualRect(screen->model()->index(0));
    // Clicks the center of the delete area the delegate computes for this row at this width.
    click(list->viewport(), ExpenseTileDelegate::deleteRect(row, w >= 900).center());
    OverlayRoute* dialog = topRoute();
    ASSERT_NE(dialog, nullptr);
    QStringList texts;
    for (auto* l : dialog->findChildren<QLabel*>()) texts << l->text();
    EXPECT_TRUE(texts.contains("Gideri Sil"));
    // The question names the category label and the full formatted amount.
    EXPECT_TRUE(texts.contains("Kira — ₺1.500,00 silinsin mi? Bu işlem geri alınamaz.")) << texts.join("|").toStdString();
    needButton(dialog, "Vazgeç")->click();
    ASSERT_TRUE(waitUntil([&] { return OverlayRoute::topOf(&host) == nullptr; }));
    // Cancelling leaves the document in place.
    EXPECT_TRUE(expenses().doc("a").get().exists());
    app->privacyMode().setMasked(false);
    ASSERT_TRUE(waitUntil([&] { return screen->monthFigureText() == "₺1.500,00"; }));
    // Deleted so the next size starts with a new screen alone in the layout.
    delete screen;
  }

  ExpenseListScreen* screen = openList();
  // Confirming deletes both the document and the row. With the only month expense gone, the month
  // figure and caption drop to zero while the older one stays listed.
  screen->askDeleteRow(0);
  OverlayRoute* dialog = topRoute();
  needButton(dialog, "Sil")->click();
  ASSERT_TRUE(waitUntil([&] { return screen->model()->rowCount() == 1; }));
  EXPECT_FALSE(expenses().doc("a").get().exists());
  EXPECT_EQ(screen->monthFigureText(), "₺0,00");
  EXPECT_EQ(screen->monthCaptionText(), "0 kayıt");
}

// Return on the delete question presses its focused action, the safe one: nothing is deleted.
TEST_F(ExpenseScreensTest, ReturnOnTheDeleteQuestionDeletesNothing) {
  put("a", 1500, "rent", clock->now().toLocalTime().addSecs(-3600), QString("Ev Sahibi"));
  KeyboardSupport keys;
  host.activateWindow();
  ASSERT_TRUE(waitUntil([&] { return host.isActiveWindow(); }));
  ExpenseListScreen* screen = openList();
  ASSERT_EQ(screen->model()->rowCount(), 1);
  screen->askDeleteRow(0);
  OverlayRoute* dialog = topRoute();
  ASSERT_NE(dialog, nullptr);
  // Waits until a button inside the dialog holds focus, so Return goes to the dialog's own focused
  // action.
  ASSERT_TRUE(waitUntil([&] {
    auto* focused = qobject_cast<QAbstractButton*>(QApplication::focusWidget());
    return focused && dialog->isAncestorOf(focused);
  }));
  QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QApplication::sendEvent(QApplication::focusWidget(), &press);
  ASSERT_TRUE(waitUntil([&] { return OverlayRoute::topOf(&host) == nullptr; }));
  drainEvents();
  // Return answered the question without deleting anything.
  EXPECT_TRUE(expenses().doc("a").get().exists());
  EXPECT_EQ(screen->model()->rowCount(), 1);
}

// Wide windows show the expenses as flat rows parted by lines, as the other lists' tables;
// narrow ones as cards with a gap between them. The shape follows the window live.
TEST_F(ExpenseScreensTest, WideWindowsShowFlatRowsAndNarrowOnesCards) {
  put("a", 1500, "rent", clock->now().toLocalTime().addSecs(-3600), QString("Ev Sahibi"));
  ExpenseListScreen* screen = openList();
  ASSERT_EQ(screen->model()->rowCount(), 1);
  struct Case {
    int width;
    int rowHeight;
  };
  // The threshold is inclusive at 900: wide rows are kRowHeight, and narrow ones are a card plus
  // the gap after it. Alternating the widths checks that the shape switches both ways on a live
  // resize.
  for (const Case c : {Case{1280, ExpenseTileDelegate::kRowHeight},
                       Case{600, ExpenseTileDelegate::kTileHeight + ExpenseTileDelegate::kGap},
                       Case{900, ExpenseTileDelegate::kRowHeight},
                       Case{899, ExpenseTileDelegate::kTileHeight + ExpenseTileDelegate::kGap}}) {
    host.resize(c.width, 800);
    EXPECT_TRUE(waitUntil([&] {
      return screen->listView()->visualRect(screen->model()->index(0)).height() == c.rowHeight;
    }, 3000)) << c.width << ": " << screen->listView()->visualRect(screen->model()->index(0)).height();
    // Paints the current shape.
    screen->grab();
  }
}

// An empty store and a query that matches nothing each give the empty state, with different
// titles.
TEST_F(ExpenseScreensTest, EmptyAndErrorStates) {
  ExpenseListScreen* screen = openList();
  EXPECT_EQ(screen->bodyState(), "empty");
  EXPECT_EQ(screen->emptyTitle(), "Henüz gider eklenmedi");
  EXPECT_EQ(screen->totalFigureText(), "₺0,00");
  EXPECT_EQ(screen->totalCaptionText(), "0 kayıt");

  // A document written directly shows up in the open screen without reopening it.
  put("a", 10, "other", clock->now(), QString("Kırtasiye"));
  ASSERT_TRUE(waitUntil([&] { return screen->bodyState() == "list"; }));
  // setQuery and setFilter are checked at once, with no wait.
  screen->setQuery("yok böyle");
  EXPECT_EQ(screen->bodyState(), "empty");
  EXPECT_EQ(screen->emptyTitle(), "Eşleşen gider yok");
  screen->setQuery({});
  ExpenseFilterState::Changes c;
  c.sortOption = ExpenseSortOption::oldest;
  screen->setFilter(screen->filter().copyWith(c));
  EXPECT_EQ(screen->bodyState(), "list");
  EXPECT_EQ(screen->chipsRow()->chipLabels(), QStringList{"Sıralama: En Eski"});
  // The clear-all link is found as a button by its own text; clicking it empties the filter.
  needButton(screen->chipsRow(), screen->chipsRow()->clearAllLink()->text())->click();
  EXPECT_TRUE(screen->filter().isEmpty());

  // An expense that does not read is left out of the list and the figures, and counted.
  expenses().doc("broken").set({{"amount", "on beş"}, {"date", clock->now()}});
  auto* notice = screen->findChild<UnreadableNotice*>();
  ASSERT_TRUE(waitUntil([&] { return notice->isVisible(); }));
  EXPECT_EQ(notice->records().size(), 1);
  EXPECT_EQ(screen->bodyState(), "list");
  // The broken document adds nothing to the record count.
  EXPECT_EQ(screen->totalCaptionText(), "1 kayıt");
}

// Panel edits go to a draft, and the amount fields are read only on apply. The callback gets the
// new state on apply and an empty optional on a close without apply.
TEST_F(ExpenseScreensTest, ThePanelWorksOnADraftAndReadsTheAmountsOnApply) {
  ExpenseFilterState::Changes start;
  start.minAmount = 100;
  start.maxAmount = 200;
  start.dateFilter = ExpenseDateFilter::custom;
  start.customDateRange = ExpenseDayRange{QDate(2026, 2, 1), QDate(2026, 2, 10)};
  const ExpenseFilterState initial = ExpenseFilterState::defaults().copyWith(start);
  std::vector<std::optional<ExpenseFilterState>> results;
  // Each open pushes one result when the panel closes, so results.size() counts closed panels.
  auto open = [&] {
    showExpenseFilterPanel(&host, initial, [&](std::optional<ExpenseFilterState> s) { results.push_back(s); });
    return topRoute();
  };

  // "Bu Ay" drops the custom range; tapped again it leaves all. A category in and out again.
  OverlayRoute* panel = open();
  auto* chrome = findWidget<FilterPanelChrome>(panel);
  EXPECT_EQ(need<QLineEdit>(panel, "minAmountField")->text(), "100");
  // Choosing month drops the custom range, leaving date and amount active. Choosing it again
  // returns the date to all, leaving only the amount.
  needButton(panel, "Bu Ay")->click();
  EXPECT_EQ(chrome->activeCount(), 2);
  needButton(panel, "Bu Ay")->click();
  EXPECT_EQ(chrome->activeCount(), 1);
  // Rent toggled on and off leaves no trace; salary stays.
  needButton(panel, "Kira")->click();
  needButton(panel, "Kira")->click();
  needButton(panel, "Maaş")->click();
  // The min is cleared and the max typed in comma form; both are read only when apply is pressed.
  need<QLineEdit>(panel, "minAmountField")->clear();
  need<QLineEdit>(panel, "maxAmountField")->setText("1500,50");
  chrome->applyButton()->click();
  ASSERT_TRUE(waitUntil([&] { return results.size() == 1; }));
  ASSERT_TRUE(results[0]);
  EXPECT_EQ(results[0]->dateFilter, ExpenseDateFilter::all);
  EXPECT_FALSE(results[0]->customDateRange);
  EXPECT_EQ(results[0]->categories, std::set{ExpenseCategory::salary});
  EXPECT_FALSE(results[0]->minAmount);
  EXPECT_EQ(results[0]->maxAmount, 1500.5);

  // Closing without applying gives nothing back.
  panel = open();
  needButton(panel, "En Yüksek Tutar")->click();
  // Popped without a value, so the sort just picked is discarded.
  panel->pop();
  ASSERT_TRUE(waitUntil([&] { return results.size() == 2; }));
  EXPECT_FALSE(results[1]);

  // "Temizle" resets the draft and empties the fields; the panel stays open.
  panel = open();
  chrome = findWidget<FilterPanelChrome>(panel);
  // Clear resets the draft and the fields in place without closing the panel.
  chrome->clearButton()->click();
  EXPECT_EQ(OverlayRoute::topOf(&host), panel);
  EXPECT_TRUE(need<QLineEdit>(panel, "minAmountField")->text().isEmpty());
  // This text does not parse as a filter amount, so apply leaves the min unset and the result
  // equals the defaults.
  need<QLineEdit>(panel, "minAmountField")->setText("1.50");
  chrome->applyButton()->click();
  ASSERT_TRUE(waitUntil([&] { return results.size() == 3; }));
  EXPECT_EQ(*results[2], ExpenseFilterState::defaults());
}

}  // namespace
}  // namespace zentrova::testing
