/*
 * Checks that a menu or dialog left open over a customer's page closes when an owner lock, a
 * sign-out or a business change takes the shell away, and that none of their callbacks reports a
 * "yes". The fixture's SetUp signs up, sets the owner PIN "2468", adds a customer with one debt
 * and opens that customer's page. Each case then calls openOverPage and fire in that order, and
 * the test checks popups, top-level dialogs, overlay routes and the words the callbacks appended
 * to answers. The page, menu and dialog are held by QPointer, so the test can see them deleted
 * without keeping them alive.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QPointer>
#include <QPrinter>

#include "app/application.h"
#include "core/shell/app_shell.h"
#include "core/overlays/overlay_dialog.h"
#include "core/overlays/overlay_route.h"
#include "features/customers/application/customer_providers.h"
#include "features/customers/presentation/customer_detail_screen.h"
#include "features/settings/presentation/settings_screen.h"
#include "features/staff/presentation/staff_management_screen.h"
#include "platform/print/print_service.h"
#include "platform/share/share_service.h"
#include "app_test_options.h"
#include "test_support.h"

namespace zentrova::testing {
namespace {

// What is open over a page of the shell when the window is taken away from it.
enum class Open { rowMenu, confirmDialog, saveDialog, printDialog };
// What takes the window away.
enum class Trigger { lock, signOut, businessChange };

// One parameter row. The name is used when gtest prints the case and as the generated test name.
struct Case {
  Open open;
  Trigger trigger;
  const char* name;
};

// Lets gtest print a failing parameter by its name rather than as raw bytes.
std::ostream& operator<<(std::ostream& out, const Case& c) { return out << c.name; }

// Checks the root itself first, then returns the first descendant of the type, visible or not. A
// null root gives null.
template <typename W>
W* findWidget(QWidget* root) {
  if (!root) return nullptr;
  if (auto* w = dynamic_cast<W*>(root)) return w;
  for (QWidget* child : root->findChildren<QWidget*>())
    if (auto* w = dynamic_cast<W*>(child)) return w;
  return nullptr;
}

// Counts only top-level QDialogs that are still visible, so a dialog that is hidden but not yet
// deleted does not count.
QList<QDialog*> dialogsOnScreen() {
  QList<QDialog*> found;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible()) found << d;
  return found;
}

// A menu, a question, a save or a print dialog open over the customer's statement while the
// lock, a sign-out or another business takes the shell away: everything closes, no answer
// reaches the gone page, and nothing is freed twice.
class PopupsUnderLockTest : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    // The manual clock is shared with the application, so a test can advance the time the idle
    // watcher sees.
    AppContext::Options options = appTestOptions(dir, clock);
    // The real dialogs: their windows are what the lock has to close.
    options.share = std::make_shared<DesktopShareService>();
    options.print = std::make_shared<DialogPrintService>();
    app = std::make_unique<Application>(std::move(options));
    app->window().resize(1280, 800);
    app->window().show();
    ASSERT_TRUE(waitUntil([&] { return app->router().location() == "/login"; }));
    app->context().authRepository().signUpWithEmail("ayse@yilmaz.com.tr", "gizli-123");
    ASSERT_TRUE(waitUntil([&] { return app->router().location() == "/home"; }));
    // The PIN is set and awaited here so the lock case can unlock with "2468" afterwards.
    bool saved = false;
    app->context().ownerAuth().setPassword("2468", &app->window(), [&](bool ok) { saved = ok; });
    ASSERT_TRUE(waitUntil([&] { return saved; }));

    // One debt transaction gives the statement content, so its menu and dialogs have something to
    // act on.
    const CustomerRepository& repo = app->providers().get<CustomerProviders>().customerRepositoryProvider();
    const QString id = repo.addCustomer({.name = "Mehmet Demir"});
    repo.addTransaction({.customerId = id, .type = TransactionType::debt, .amount = 125.0});
    app->router().go("/customers/" + id);
    // The page is looked up under the router's current page and held weakly, so its deletion with
    // the shell can be observed.
    ASSERT_TRUE(waitUntil([&] { return (page = findWidget<CustomerDetailScreen>(app->router().currentPage())); }));
  }

  // The application goes first while the temp directory still exists. Draining then runs any
  // deferred deletions before the other members are destroyed.
  void TearDown() override {
    app.reset();
    drainEvents();
  }

  // A failed ASSERT here returns only from this helper, so the test checks HasFatalFailure after
  // calling it.
  void openOverPage(Open open) {
    switch (open) {
      case Open::rowMenu: {
        // The statement's menu button is found by object name. The menu is taken from the active
        // popup once it appears.
        auto* more = dynamic_cast<QAbstractButton*>(page->findChild<QWidget*>("statementMenu"));
        ASSERT_NE(more, nullptr);
        more->click();
        ASSERT_TRUE(waitUntil([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); }));
        menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        return;
      }
      case Open::confirmDialog:
        // The callback appends "evet" or "hayır", so an answer delivered when the dialog closes
        // can be checked later.
        choice = openChoiceDialog(page, "Kaydı Sil", "Silinsin mi?", "İptal", "Sil", true,
                                  [this](bool yes) { answers << (yes ? "evet" : "hayır"); });
        ASSERT_TRUE(waitUntil([&] { return choice && choice->isVisible(); }));
        return;
      case Open::saveDialog:
        // With the desktop share service installed in SetUp, this opens a real save window. The
        // wait only requires that some dialog is visible.
        app->context().shareService().shareFile(page, "a;b\n", "liste.csv", "text/csv",
                                                [this](ShareOutcome o) { answers << (o == ShareOutcome::shared ? "kaydedildi" : "kaydedilmedi"); });
        ASSERT_TRUE(waitUntil([] { return !dialogsOnScreen().isEmpty(); }));
        return;
      case Open::printDialog:
        // The paint function is empty because only the print dialog's window matters here.
        app->context().printService().print(
            page, "Ekstre", [](QPrinter&) {}, [this](bool printed, std::exception_ptr) { answers << (printed ? "yazdırıldı" : "yazdırılmadı"); });
        ASSERT_TRUE(waitUntil([] { return !dialogsOnScreen().isEmpty(); }));
        return;
    }
  }

  // Each trigger waits for the route it leads to, either the owner login or the sign-in page.
  void fire(Trigger trigger) {
    switch (trigger) {
      case Trigger::lock:
        app->context().ownerAuth().lock();
        ASSERT_TRUE(waitUntil([&] { return app->router().location() == "/owner-login"; }));
        return;
      case Trigger::signOut:
        app->context().authRepository().signOut();
        ASSERT_TRUE(waitUntil([&] { return app->router().location() == "/login"; }));
        return;
      case Trigger::businessChange: {
        // The member document makes this user an active staff member of business "000777". Setting
        // the profile then switches the session, which the wait confirms through businessUid.
        ActiveStaffProfile profile;
        profile.name = "Kasa";
        profile.businessId = "000777";
        profile.staffUid = app->context().authStateChanges()->get().value()->uid();
        app->context().database().doc("businesses/000777/members/" + profile.staffUid).set(
            docstore::MapValue{{"role", "staff"}, {"status", "active"}, {"name", "Kasa"}});
        app->session().activeStaffProfileController().state()->set(profile);
        ASSERT_TRUE(waitUntil([&] { return app->session().businessUid()->get() == QString("000777"); }));
        return;
      }
    }
  }

  TempDir dir;
  std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
  std::unique_ptr<Application> app;
  QPointer<CustomerDetailScreen> page;
  QPointer<QMenu> menu;
  QPointer<OverlayDialog> choice;
  QStringList answers;
};

// Fixed order: open the popup, fire the trigger, check that everything closed and what was
// answered, then unlock when the lock was the trigger.
TEST_P(PopupsUnderLockTest, EverythingOpenClosesAndNoAnswerReachesTheGonePage) {
  const Case c = GetParam();
  openOverPage(c.open);
  if (HasFatalFailure()) return;
  fire(c.trigger);
  if (HasFatalFailure()) return;

  // Closed at once, without waiting for anyone's event loop.
  EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
  // Checked right after the trigger with no wait, so a dialog closed only by a later event loop
  // pass would fail here.
  EXPECT_TRUE(dialogsOnScreen().isEmpty());
  EXPECT_TRUE(OverlayRoute::presentRoutes(&app->window()).isEmpty());
  // The menu and the windows go; the page goes with the shell (not on a business change).
  EXPECT_TRUE(waitUntil([&] { return !menu && dialogsOnScreen().isEmpty(); }));
  // On a business change the shell can stay up, so only the other triggers wait for the page to
  // go.
  if (c.trigger != Trigger::businessChange) {
    EXPECT_TRUE(waitUntil([&] { return !page; }));
  }
  // Draining first lets any late callback append its word before the answers are counted.
  drainEvents();
  // Closed without an answer: no "yes", nothing saved or printed, and at most one word.
  EXPECT_LE(answers.size(), 1);
  const QStringList noAnswers = {"hayır", "kaydedilmedi", "yazdırılmadı"};
  for (const QString& answer : answers) EXPECT_TRUE(noAnswers.contains(answer)) << answer.toStdString();

  // The window works on: the next unlock or sign-in shows a shell again.
  if (c.trigger == Trigger::lock) {
    // Proves the window still works after the lock: the PIN from SetUp has to bring an AppShell
    // back.
    bool opened = false;
    app->context().ownerAuth().verifyPassword("2468", false, &app->window(), [&](bool ok) { opened = ok; });
    ASSERT_TRUE(waitUntil([&] { return opened; }));
    EXPECT_TRUE(waitUntil([&] { return findWidget<shell::AppShell>(&app->window()) != nullptr; }));
  }
}

// The first crash as a shop owner met it: a member's "⋮" on the staff page left open until the
// idle lock closes the window's content.
class StaffMenuUnderIdleLockTest : public PopupsUnderLockTest {};

// Reuses the fixture's sign-up and PIN. The customer page it opens is simply left behind by the
// route to the settings.
TEST_F(StaffMenuUnderIdleLockTest, AMembersMenuLeftOpenClosesWithThePageAtTheIdleLock) {
  const QString business = app->session().businessUid()->get().value();
  // One staff account gives exactly one row, which is the condition waited on before looking for
  // its "İşlemler" button.
  app->session().staffRepository().addStaffAccount(business, "Ayşe", "parola1", {{"sales", true}}, "05551112233");
  // Saving the minutes alone does not reach the watcher. Bumping idleLockReload makes it reload,
  // and the wait confirms it now reports 1.
  ASSERT_TRUE(app->context().ownerAuth().setAutoLockMinutes(1));
  app->context().idleLockReload()->set(app->context().idleLockReload()->get() + 1);
  ASSERT_TRUE(waitUntil([&] { return app->ownerLock().idleWatcher()->autoLockMinutes() == 1; }));

  app->router().go("/settings");
  SettingsScreen* settings = nullptr;
  ASSERT_TRUE(waitUntil([&] { return (settings = findWidget<SettingsScreen>(app->router().currentPage())); }));
  settings->openTile("Personel Yönetimi");
  QPointer<StaffManagementScreen> staff;
  ASSERT_TRUE(waitUntil([&] { return (staff = findWidget<StaffManagementScreen>(&app->window())) && staff->rowSubtitles().size() == 1; }));
  QAbstractButton* more = nullptr;
  ASSERT_TRUE(waitUntil([&] {
    for (auto* b : staff->findChildren<QAbstractButton*>())
      if (b->toolTip() == "İşlemler" && b->isVisible()) more = b;
    return more != nullptr;
  }));
  more->click();
  ASSERT_TRUE(waitUntil([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); }));
  menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());

  app->ownerLock().idleWatcher()->handleActivity();  // the click that opened the menu
  // 61 seconds on the manual clock after the activity above is just past the one-minute limit, so
  // checkTimers locks.
  clock->advanceSecs(61);
  app->ownerLock().idleWatcher()->checkTimers();
  ASSERT_TRUE(waitUntil([&] { return app->router().location() == "/owner-login"; }));
  EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
  EXPECT_TRUE(waitUntil([&] { return !menu && !staff; }));
  drainEvents();

  bool opened = false;
  app->context().ownerAuth().verifyPassword("2468", false, &app->window(), [&](bool ok) { opened = ok; });
  ASSERT_TRUE(waitUntil([&] { return opened; }));
  EXPECT_TRUE(waitUntil([&] { return findWidget<shell::AppShell>(&app->window()) != nullptr; }));
}

// Twelve cases, one for each pair of the four popups and three triggers. Each name must be unique
// and usable as a gtest test name.
INSTANTIATE_TEST_SUITE_P(
    Kinds, PopupsUnderLockTest,
    ::testing::Values(Case{Open::rowMenu, Trigger::lock, "RowMenuLock"},
                      Case{Open::rowMenu, Trigger::signOut, "RowMenuSignOut"},
                      Case{Open::rowMenu, Trigger::businessChange, "RowMenuBusinessChange"},
                      Case{Open::confirmDialog, Trigger::lock, "ConfirmLock"},
                      Case{Open::confirmDialog, Trigger::signOut, "ConfirmSignOut"},
                      Case{Open::confirmDialog, Trigger::businessChange, "ConfirmBusinessChange"},
                      Case{Open::saveDialog, Trigger::lock, "SaveLock"},
                      Case{Open::saveDialog, Trigger::signOut, "SaveSignOut"},
                      Case{Open::saveDialog, Trigger::businessChange, "SaveBusinessChange"},
                      Case{Open::printDialog, Trigger::lock, "PrintLock"},
                      Case{Open::printDialog, Trigger::signOut, "PrintSignOut"},
                      Case{Open::printDialog, Trigger::businessChange, "PrintBusinessChange"}),
    [](const ::testing::TestParamInfo<Case>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace zentrova::testing
