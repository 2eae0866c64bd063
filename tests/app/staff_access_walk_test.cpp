/*
 * Drives the staff features end to end through the real application window. An owner adds a
 * member, the member signs in and gets a restricted staff shell, and a second "device" pauses the
 * member. A refused staff sign-in keeps its page and fields, and the owner's e-mail field regains
 * focus after a staff sign-out. Helpers find visible widgets, answer confirmation dialogs, type
 * the two-step staff login, and start the app on a fixed manual clock. `shoot` takes optional
 * pictures at two sizes. `DeviceFiles` lets two app instances share one store directory while only
 * one keeps its saved sign-in and preferences: stash them before starting the second instance,
 * restore them after it is destroyed.
 */
#include <gtest/gtest.h>

#include <QPointer>

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include "app/application.h"
#include "app_test_options.h"
#include "core/shell/app_shell.h"
#include "core/shell/staff_mode_banner.h"
#include "core/theme/color_scheme.h"
#include "core/window/detail_pane.h"
#include "core/overlays/sheet_visibility.h"
#include "features/auth/presentation/auth_landing_screen.h"
#include "features/auth/presentation/widgets/auth_text_field.h"
#include "core/kit/kit_buttons.h"
#include "features/settings/presentation/settings_screen.h"
#include "features/staff/presentation/staff_account_sheets.h"
#include "features/staff/presentation/staff_home_screen.h"
#include "features/staff/presentation/staff_login_screen.h"
#include "features/staff/presentation/staff_management_screen.h"
#include "features/staff/presentation/widgets/staff_widgets.h"
#include "platform/auth/auth_service.h"
#include "dialog_support.h"
#include "test_support.h"

namespace zentrova::testing {
namespace {

// Returns the first visible descendant of type W anywhere under `root`, or nullptr.
template <typename W>
W* findWidget(QWidget* root) {
  for (QWidget* child : root->findChildren<QWidget*>())
    if (auto* w = dynamic_cast<W*>(child); w && w->isVisible()) return w;
  return nullptr;
}

// Polls until a visible W appears. On timeout it records a non-fatal failure and returns nullptr,
// so callers still need their own `ASSERT_TRUE` to stop.
template <typename W>
W* waitForWidget(Application& app) {
  W* found = nullptr;
  EXPECT_TRUE(waitUntil([&] { return (found = findWidget<W>(&app.window())) != nullptr; }));
  return found;
}

// Answers the dialog the last step opened over `window` with its action `label`.
void answerDialog(const QWidget* window, const QString& label) {
  // Retries until a top dialog offers a visible `label` action and the click succeeds; the label
  // is printed on failure.
  EXPECT_TRUE(waitUntil([&] { return clickTopDialogAction(window, label); })) << label.toStdString();
}

// With ZENTROVA_SHOT_DIR set, each step leaves the window's picture at 1280×800 and 420×860.
const QSize kWide(1280, 800);
const QSize kNarrow(420, 860);

// Does nothing unless `ZENTROVA_SHOT_DIR` is set. Each size writes `<name>-<width>.png`, for
// example `01-settings-1280.png`, and the window's earlier size is put back afterwards.
void shoot(Application& app, const QString& name, const QList<QSize>& sizes = {kWide, kNarrow}) {
  const QString dir = qEnvironmentVariable("ZENTROVA_SHOT_DIR");
  if (dir.isEmpty()) return;
  const QSize before = app.window().size();
  for (const QSize size : sizes) {
    app.window().resize(size);
    // The predicate is never true, so this waits the full 900 ms.
    waitUntil([] { return false; }, 900);  // layouts and sheet animations settle
    app.window().grab().save(QDir(dir).filePath(QStringLiteral("%1-%2.png").arg(name).arg(size.width())));
  }
  app.window().resize(before);
  drainEvents();
}

// The staff sign-in page, pushed, with the business number confirmed and the phone and password
// typed; nothing when it does not get that far.
StaffLoginScreen* typeStaffLogin(Application& app, const QString& businessId, const QString& phone,
                                 const QString& password) {
  // `push` rather than `go`, so that backing out returns to the page underneath.
  app.router().push("/staff-login");
  auto* login = waitForWidget<StaffLoginScreen>(app);
  if (!login) return nullptr;
  login->businessField()->setText(businessId);
  login->confirmBusinessId();
  EXPECT_TRUE(waitUntil([&] { return login->onCredentialsStep(); }));
  // Checked again after the expectation so that a login stuck on the business step returns nullptr
  // instead of typing into fields that are not shown.
  if (!login->onCredentialsStep()) return nullptr;
  login->phoneField()->setText(phone);
  login->passwordField()->setText(password);
  return login;
}

std::unique_ptr<Application> start(const TempDir& dir) {
  // A manual clock fixed at one instant keeps time-dependent text stable between runs.
  auto options =
      appTestOptions(dir, std::make_shared<ManualClock>(QDateTime(QDate(2026, 12, 14), QTime(9, 0), Qt::UTC)));
  // Staff sign-in addresses are built on this domain.
  options.config.staffEmailDomain = QStringLiteral("staff.test");
  auto app = std::make_unique<Application>(std::move(options));
  app->window().resize(1280, 800);
  app->window().show();
  return app;
}

// Keeps one device's own files (preferences and the saved sign-in) aside while another device
// works on the same store, and puts them back afterwards.
struct DeviceFiles {
  // Keeps a copy of the directory path; the `TempDir` must outlive this object for the files to
  // still be there.
  explicit DeviceFiles(const TempDir& dir) : dir_(dir.path()) {}
  // Renames each device file to `<name>.stash`; a file that does not exist is simply not moved.
  void stash() { move("", ".stash"); }
  void restore() {
    // The current files are removed first because `QFile::rename` does not overwrite an existing
    // target.
    for (const QString& f : files()) QFile::remove(QDir(dir_).filePath(f));
    move(".stash", "");
  }

 private:
  // The two per-device files: preferences and the saved sign-in named by `AuthService`.
  static QStringList files() { return {"preferences.ini", auth::AuthService::sessionFileName()}; }
  void move(const QString& from, const QString& to) {
    for (const QString& f : files()) QFile::rename(QDir(dir_).filePath(f + from), QDir(dir_).filePath(f + to));
  }
  QString dir_;
};

// The owner adds a member with "customers" and "sales" and signs out; the member signs in on
// the same device and works in the staff shell with just those branches; the owner, from
// another device over the same store, pauses the member; the member's device, started again,
// signs the member out.
TEST(StaffAccessWalkTest, AddSignInPauseAndTheDeviceSignsTheMemberOut) {
  TempDir dir;
  auto app = start(dir);
  app->context().authRepository().signUpWithEmail("sahip@dukkan.com", "gizli-123");
  ASSERT_TRUE(waitUntil([&] { return app->router().location() == "/home"; }));
  // The business number is captured here for the member's sign-in later; the member needs it to
  // reach the credentials step.
  const QString businessId = app->session().businessUid()->get().value();

  // The owner: settings, staff management, add a member.
  app->router().go("/settings");
  auto* settings = waitForWidget<SettingsScreen>(*app);
  ASSERT_TRUE(settings);
  shoot(*app, "01-settings");
  settings->openTile("Personel Yönetimi");
  auto* management = waitForWidget<StaffManagementScreen>(*app);
  ASSERT_TRUE(management);
  shoot(*app, "02-management-empty", {kWide});
  management->addStaff();
  auto* sheet = waitForWidget<AddStaffSheet>(*app);
  ASSERT_TRUE(sheet);
  sheet->nameField()->setText("Ayşe Demir");
  sheet->phoneField()->setText("0555 111 22 33");
  sheet->passwordField()->setText("parola1");
  // The preset grants customers only; clicking the sales box then adds sales, and both grants are
  // checked after saving.
  sheet->editor()->presetButton(StaffRolePreset::customersOnly)->click();
  sheet->editor()->moduleBox("sales")->click();
  shoot(*app, "03-add-sheet", {kWide});
  sheet->submit();
  // One row and no open sheets together mean the add succeeded and the sheet closed.
  ASSERT_TRUE(waitUntil([&] { return management->rowSubtitles().size() == 1; }));
  ASSERT_TRUE(waitUntil([&] { return sheetVisibilityController().count() == 0; }));
  // Index 0 is the only member at this point.
  const auto member = app->session().staffAccessList()->get().value().at(0);
  EXPECT_EQ(member.permissions.value("customers"), true);
  EXPECT_EQ(member.permissions.value("sales"), true);
  shoot(*app, "04-management-list", {kWide});
  // On the wide window a row tap shows the member's detail in place.
  management->tapRow(member.id);
  shoot(*app, "05-management-detail", {kWide});
  app->window().themeMode().setThemeMode(theme::ThemeMode::Dark);
  shoot(*app, "06-management-detail-dark", {kWide});
  app->window().themeMode().setThemeMode(theme::ThemeMode::Light);

  // "Bu Cihazda Personel Girişi" opens the staff login over the owner's page, and back returns.
  QPushButton* staffLoginHere = nullptr;
  // Scans all of the page's buttons, so when more than one matches, the last visible match is
  // kept.
  ASSERT_TRUE(waitUntil([&] {
    for (auto* b : management->findChildren<QPushButton*>())
      if (b->isVisible() && b->text() == "Bu Cihazda Personel Girişi") staffLoginHere = b;
    return staffLoginHere != nullptr;
  }));
  staffLoginHere->click();
  ASSERT_TRUE(waitUntil([&] { return app->router().location() == "/staff-login"; }));
  auto* ownersLogin = waitForWidget<StaffLoginScreen>(*app);
  ASSERT_TRUE(ownersLogin);
  QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  // Escape on the staff login goes back; landing on `/settings` with the management page still
  // found shows that the login was pushed over it.
  QApplication::sendEvent(ownersLogin, &esc);
  ASSERT_TRUE(waitUntil([&] { return app->router().location() == "/settings"; }))
      << app->router().location().toStdString();
  ASSERT_TRUE(waitForWidget<StaffManagementScreen>(*app)) << "the owner's page is still there";

  // The same page on a narrow window: a pushed page, and a row tap opens the role sheet.
  detailPaneController().close();
  app->window().resize(kNarrow);
  settings = waitForWidget<SettingsScreen>(*app);
  ASSERT_TRUE(settings);
  settings->openTile("Personel Yönetimi");
  management = waitForWidget<StaffManagementScreen>(*app);
  ASSERT_TRUE(management);
  ASSERT_TRUE(waitUntil([&] { return management->rowSubtitles().size() == 1; }));
  EXPECT_FALSE(management->isWide());
  shoot(*app, "05b-management-narrow", {kNarrow});
  management->tapRow(member.id);
  // On the narrow layout the same row tap opens the role sheet, not an in-place detail.
  ASSERT_TRUE(waitForWidget<EditRoleSheet>(*app));
  shoot(*app, "05c-role-sheet", {kNarrow, kWide});
  // Closes the sheet, pops the pushed page and widens again before the owner signs out from
  // settings.
  sheetVisibilityController().closeAll();
  popDetailScreen(management);
  app->window().resize(kWide);

  // The owner signs out from the settings page.
  settings = waitForWidget<SettingsScreen>(*app);
  ASSERT_TRUE(settings);
  settings->confirmSignOut();
  // Clicks the first visible, enabled kit button labelled "Çıkış Yap" once it appears. The
  // predicate returns true right after the click, so it clicks only once.
  ASSERT_TRUE(waitUntil([&] {
    for (auto* b : app->window().findChildren<QAbstractButton*>())
      if (dynamic_cast<KitButton*>(b) && b->isVisible() && b->isEnabled() && b->text() == "Çıkış Yap") {
        b->click();
        return true;
      }
    return false;
  }));
  ASSERT_TRUE(waitUntil([&] { return app->router().location() == "/login"; }));

  // The member on the same device.
  auto* landing = waitForWidget<AuthLandingScreen>(*app);
  ASSERT_TRUE(landing);
  landing->staffLoginButton()->click();
  auto* login = waitForWidget<StaffLoginScreen>(*app);
  ASSERT_TRUE(login);
  shoot(*app, "07-staff-login-number");
  login->businessField()->setText(businessId);
  login->confirmBusinessId();
  ASSERT_TRUE(waitUntil([&] { return login->onCredentialsStep(); }));
  login->phoneField()->setText("0555 111 22 33");
  login->passwordField()->setText("parola1");
  shoot(*app, "08-staff-login-credentials");
  login->signIn();
  // A member whose grants are customers and sales lands on `/staff-customers`.
  ASSERT_TRUE(waitUntil([&] { return app->router().location() == "/staff-customers"; }));
  auto* shell = waitForWidget<shell::AppShell>(*app);
  ASSERT_TRUE(shell);
  // The shell shows only the tabs at indexes 1 and 4, the customers and sales branches according
  // to the message.
  ASSERT_TRUE(waitUntil([&] { return shell->visibleIndexes() == QList<int>{1, 4}; })) << "customers and sales only";
  EXPECT_TRUE(shell->staffMode());
  ASSERT_TRUE(shell->banner());
  EXPECT_TRUE(shell->banner()->isVisible());
  EXPECT_EQ(shell->banner()->text(), "Personel Modu • Ayşe Demir");
  // The application palette's highlight colour switches to the staff light scheme's primary colour
  // while in staff mode.
  EXPECT_EQ(QApplication::palette().color(QPalette::Highlight).rgba(), theme::staffLightScheme().primary)
      << "the staff colours";
  shoot(*app, "09-staff-shell");
  // Destroying the app leaves the member's saved sign-in on disk for the restart below.
  app.reset();  // the member leaves the device signed in

  // The owner, on another device over the same store, pauses the member.
  DeviceFiles staffDevice(dir);
  // With the member's files put aside, the next instance starts as a fresh device over the same
  // store and lands on `/login`.
  staffDevice.stash();
  app = start(dir);
  ASSERT_TRUE(waitUntil([&] { return app->router().location() == "/login"; }));
  app->context().authRepository().signInWithEmail("sahip@dukkan.com", "gizli-123");
  ASSERT_TRUE(waitUntil([&] { return app->router().location() == "/home"; }));
  app->router().go("/settings");
  settings = waitForWidget<SettingsScreen>(*app);
  ASSERT_TRUE(settings);
  settings->openTile("Personel Yönetimi");
  management = waitForWidget<StaffManagementScreen>(*app);
  ASSERT_TRUE(management);
  ASSERT_TRUE(waitUntil([&] { return management->rowSubtitles().size() == 1; }));
  // The subtitle reflects the member's sign-in made just before on the first instance.
  EXPECT_TRUE(management->rowSubtitles().at(0).endsWith(" · Son giriş az önce"));
  management->toggleStaffStatus(app->session().staffAccessList()->get().value().at(0));
  answerDialog(&app->window(), "Pasife Al");
  // The pause happens only after the "Pasife Al" confirmation, so the test waits for `isActive` to
  // turn false in the session's list.
  ASSERT_TRUE(waitUntil([&] { return !app->session().staffAccessList()->get().value().at(0).isActive; }));
  management->tapRow(member.id);
  shoot(*app, "10-management-paused", {kWide});
  app.reset();
  // Brings back the member's saved sign-in and preferences, replacing the files the owner's
  // instance wrote.
  staffDevice.restore();

  // The member's device starts again and signs the member out.
  app = start(dir);
  ASSERT_TRUE(waitUntil([&] { return app->router().location() == "/login"; }));
  // Started with the paused member's saved sign-in, the app clears both the staff profile and the
  // current user and returns to `/login`.
  EXPECT_FALSE(app->session().activeStaffProfile()->get().has_value());
  EXPECT_FALSE(app->context().authService().currentUser().has_value());
  shoot(*app, "11-after-pause");

  // A member with the counter jobs, for the staff home.
  app->context().authRepository().signInWithEmail("sahip@dukkan.com", "gizli-123");
  ASSERT_TRUE(waitUntil([&] { return app->router().location() == "/home"; }));
  // A second member is added straight through the repository with six grants, which lead to the
  // staff home instead of a single branch.
  app->session().staffRepository().addStaffAccount(
      businessId, "Berk Kaya", "parola2",
      {{"dashboard", true}, {"debts", true}, {"payments", true}, {"sales", true}, {"products", true}, {"stock", true}},
      "0555 222 33 44");
  app->context().authRepository().signOut();
  ASSERT_TRUE(waitUntil([&] { return app->router().location() == "/login"; }));
  // The phone is typed without the spaces used when the account was added, and the sign-in still
  // succeeds.
  login = typeStaffLogin(*app, businessId, "05552223344", "parola2");
  ASSERT_TRUE(login);
  login->signIn();
  ASSERT_TRUE(waitUntil([&] { return app->router().location() == "/staff-home"; }));
  auto* home = waitForWidget<StaffHomeScreen>(*app);
  ASSERT_TRUE(home);
  EXPECT_EQ(home->title(), "Merhaba, Berk Kaya");
  // With these six grants, the staff home shows four actions.
  EXPECT_EQ(home->shownActions().size(), 4u);
  shoot(*app, "12-staff-home");
  app->window().themeMode().setThemeMode(theme::ThemeMode::Dark);
  shoot(*app, "13-staff-home-dark");
  app->window().themeMode().setThemeMode(theme::ThemeMode::Light);
  home->showSoundSettings();
  shoot(*app, "14-sound-sheet");
  sheetVisibilityController().closeAll();
  drainEvents();

  // "Barkod Okut" opens the scanner, not a page still being prepared.
  home->runAction(StaffHomeAction::ScanBarcode);
  QWidget* scanner = nullptr;
  // The scanner is found by its object name; the loop below then checks that no visible label
  // shows the page-in-preparation text.
  EXPECT_TRUE(waitUntil([&] { return (scanner = app->window().findChild<QWidget*>("barcodeScannerPage")) != nullptr; }));
  for (auto* label : app->window().findChildren<QLabel*>()) {
    if (label->isVisible()) {
      EXPECT_NE(label->text(), "Bu bölüm hazırlanıyor.");
    }
  }
  if (scanner) {
    // Escape leaves the scanner so the test ends without it open.
    QKeyEvent leave(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(scanner, &leave);
    drainEvents();
  }
}

// A staff sign-in runs on its own page: a refusal is told there, and the business number and
// phone stay typed for the next try.
TEST(StaffAccessWalkTest, ARefusedStaffSignInIsToldOnTheLoginPageWithItsFieldsKept) {
  TempDir dir;
  auto app = start(dir);
  app->context().authRepository().signUpWithEmail("sahip@dukkan.com", "gizli-123");
  ASSERT_TRUE(waitUntil([&] { return app->router().location() == "/home"; }));
  const QString businessId = app->session().businessUid()->get().value();
  // The member is created directly through the repository, with no management screen involved.
  app->session().staffRepository().addStaffAccount(businessId, "Ayşe", "parola1", {{"sales", true}}, "05551112233");
  app->context().authRepository().signOut();
  ASSERT_TRUE(waitUntil([&] { return app->router().location() == "/login"; }));

  auto* login = typeStaffLogin(*app, businessId, "05551112233", "yanlis-sifre");
  ASSERT_TRUE(login);
  QStringList visited;
  // Records each route the router reports from here on, to prove the refusal never routes through
  // the splash or login pages.
  auto listener = app->router().addListener([&] { visited << app->router().location(); });
  // `QPointer` becomes null if the login page is deleted, which the assertion below would catch.
  QPointer<StaffLoginScreen> page(login);
  login->signIn();
  ASSERT_TRUE(waitUntil([&] {
    // Waits until the pending flag has cleared and the messenger has shown some text, then
    // compares that text below.
    return !app->session().staffSignInPending()->get() && !app->window().messenger().currentText().isEmpty();
  }));
  EXPECT_EQ(app->window().messenger().currentText(), "Bu telefon numarası ve şifreyle kayıtlı bir personel bulunamadı");
  drainEvents();
  EXPECT_EQ(app->router().location(), "/staff-login");
  EXPECT_FALSE(visited.contains("/splash") || visited.contains("/login")) << visited.join(", ").toStdString();
  ASSERT_TRUE(page);
  EXPECT_TRUE(page->onCredentialsStep());
  EXPECT_FALSE(page->isBusy());
  // The confirmed business number and typed phone survive the refusal, so the member only has to
  // retype the password.
  EXPECT_EQ(page->confirmedBusinessId(), businessId);
  EXPECT_EQ(page->phoneField()->text(), "05551112233");
}

// When a member signs out, the owner's sign-in that follows takes typing at once: its e-mail
// field has the focus, as it has when the application starts.
TEST(StaffAccessWalkTest, AfterAStaffSignOutTheOwnersEmailFieldHasTheFocus) {
  TempDir dir;
  auto app = start(dir);
  // Focus checks need an active window, so the test waits for activation first.
  app->window().activateWindow();
  ASSERT_TRUE(waitUntil([&] { return app->window().isActiveWindow(); }));
  ASSERT_TRUE(waitUntil([&] { return app->router().location() == "/login"; }));
  auto* landing = waitForWidget<AuthLandingScreen>(*app);
  ASSERT_TRUE(landing);
  // Establishes the baseline: on the first start, the e-mail input already has focus.
  EXPECT_TRUE(waitUntil([&] { return QApplication::focusWidget() == landing->emailField()->input(); }))
      << "on the first start";

  app->context().authRepository().signUpWithEmail("sahip@dukkan.com", "gizli-123");
  ASSERT_TRUE(waitUntil([&] { return app->router().location() == "/home"; }));
  const QString businessId = app->session().businessUid()->get().value();
  app->session().staffRepository().addStaffAccount(businessId, "Berk Kaya", "parola2",
                                                   {{"dashboard", true}, {"sales", true}, {"products", true}},
                                                   "05552223344");
  app->context().authRepository().signOut();
  ASSERT_TRUE(waitUntil([&] { return app->router().location() == "/login"; }));
  auto* login = typeStaffLogin(*app, businessId, "05552223344", "parola2");
  ASSERT_TRUE(login);
  login->signIn();
  ASSERT_TRUE(waitUntil([&] { return app->router().location() == "/staff-home"; }));
  auto* home = waitForWidget<StaffHomeScreen>(*app);
  ASSERT_TRUE(home);

  home->signOut();
  // The staff home's sign-out asks for confirmation; the member signs out only after "Çıkış Yap"
  // is clicked.
  answerDialog(&app->window(), "Çıkış Yap");
  ASSERT_TRUE(waitUntil([&] { return app->router().location() == "/login"; }));
  landing = waitForWidget<AuthLandingScreen>(*app);
  ASSERT_TRUE(landing);
  EXPECT_TRUE(waitUntil([&] { return QApplication::focusWidget() == landing->emailField()->input(); }))
      << "after the member's sign-out";
}

}  // namespace
}  // namespace zentrova::testing
