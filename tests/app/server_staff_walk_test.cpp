// Two processes of the application on one shop server: the owner adds a member with
// "customers" and "sales"; the member signs in on the other process and sees only those
// branches; a debt the member posts appears on the owner's open statement; the owner pauses
// the member and the member's process is signed out.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QTextStream>
#include <QTimer>
#include <cstdio>

#include "app/application.h"
#include "app_test_options.h"
#include "core/data/server_accounts_fixture.h"
#include "core/shell/app_shell.h"
#include "core/window/detail_pane.h"
#include "core/overlays/sheet_visibility.h"
#include "features/auth/presentation/auth_landing_screen.h"
#include "features/customers/data/customer_repository.h"
#include "features/customers/data/models/ledger_transaction.h"
#include "features/settings/presentation/settings_screen.h"
#include "features/staff/presentation/staff_account_sheets.h"
#include "features/staff/presentation/staff_login_screen.h"
#include "features/staff/presentation/staff_management_screen.h"
#include "features/staff/presentation/widgets/staff_widgets.h"
#include "dialog_support.h"
#include "test_support.h"

namespace zentrova::testing {
namespace {

template <typename W>
W* findWidget(QWidget* root) {
  for (QWidget* child : root->findChildren<QWidget*>())
    if (auto* w = dynamic_cast<W*>(child); w && w->isVisible()) return w;
  return nullptr;
}

template <typename W>
W* waitForWidget(Application& app) {
  W* found = nullptr;
  EXPECT_TRUE(waitUntil([&] { return (found = findWidget<W>(&app.window())) != nullptr; }));
  return found;
}

// Answers the dialog the last step opened over `window` with its action `label`.
void answerDialog(const QWidget* window, const QString& label) {
  EXPECT_TRUE(waitUntil([&] { return clickTopDialogAction(window, label); })) << label.toStdString();
}

// With ZENTROVA_SHOT_DIR set, a step leaves the window's picture.
void shoot(Application& app, const QString& name) {
  const QString dir = qEnvironmentVariable("ZENTROVA_SHOT_DIR");
  if (dir.isEmpty()) return;
  waitUntil([] { return false; }, 900);  // layouts and animations settle
  app.window().grab().save(QDir(dir).filePath(name + QStringLiteral(".png")));
}

std::unique_ptr<Application> start(const TempDir& dir, const docstore::ServerOptions& server) {
  auto options = appTestOptions(dir, std::make_shared<ManualClock>(QDateTime(QDate(2026, 12, 14), QTime(9, 0), Qt::UTC)));
  options.config.staffEmailDomain = QStringLiteral("staff.test");
  options.config.server.postgres = server.conninfo;
  options.config.server.passwordFile = server.passwordFile;
  auto app = std::make_unique<Application>(std::move(options));
  app->window().resize(1280, 800);
  app->window().show();
  return app;
}

bool holdsNote(const LiveAsync<LedgerTransactionList>& live, const QString& note) {
  const auto* list = live->get().valueOrNull();
  if (!list) return false;
  for (const auto& entry : *list)
    if (entry.note == note) return true;
  return false;
}

void say(const char* line) {
  std::printf("%s\n", line);
  std::fflush(stdout);
}

// The member's process: signs in through the staff login, posts a debt when told to, and
// waits to be signed out. Details come in the environment, the password on standard input.
TEST(ServerStaffWalkChild, DISABLED_Member) {
  TempDir dir;
  docstore::ServerOptions server;
  server.conninfo = qEnvironmentVariable("ZENTROVA_TEST_CONNINFO");
  server.passwordFile = qEnvironmentVariable("ZENTROVA_TEST_DEVICE_PASSWORD_FILE");
  const QString businessId = qEnvironmentVariable("ZENTROVA_TEST_BUSINESS");
  QTextStream in(stdin);
  const QString password = in.readLine();
  auto app = start(dir, server);
  app->sessionWatch().setIntervalMs(1000);
  ASSERT_TRUE(waitUntil([&] { return app->router().location() == "/login"; }));
  auto* landing = waitForWidget<AuthLandingScreen>(*app);
  ASSERT_TRUE(landing);
  // A sign-in on the server ends with the application: nothing offers to keep it.
  EXPECT_TRUE(landing->rememberMeBox()->isHidden());
  landing->staffLoginButton()->click();
  auto* login = waitForWidget<StaffLoginScreen>(*app);
  ASSERT_TRUE(login);
  login->businessField()->setText(businessId);
  login->confirmBusinessId();
  ASSERT_TRUE(waitUntil([&] { return login->onCredentialsStep(); }));
  login->phoneField()->setText("0555 111 22 33");
  login->passwordField()->setText(password);
  shoot(*app, "staff-01-login");
  login->signIn();
  ASSERT_TRUE(waitUntil([&] { return app->router().location() == "/staff-customers"; }))
      << app->router().location().toStdString();
  auto* shell = waitForWidget<shell::AppShell>(*app);
  ASSERT_TRUE(shell);
  ASSERT_TRUE(waitUntil([&] { return shell->visibleIndexes() == QList<int>{1, 4}; })) << "customers and sales only";
  shoot(*app, "staff-02-shell");
  say("signed-in");

  // The debt, written by the member's own process through its store.
  const QString customerId = in.readLine();
  CustomerRepository customers(app->context().database(), businessId);
  NewLedgerEntry debt;
  debt.customerId = customerId;
  debt.type = TransactionType::debt;
  debt.amount = 250.0;
  debt.note = QStringLiteral("Personelden veresiye");
  debt.createdByName = QStringLiteral("Ayşe Demir");
  customers.addTransaction(debt);
  say("posted");

  // Paused by the owner: signed out by the periodic session check (it runs once a minute, or
  // when the window is activated; here every second, so the walk waits for the check's
  // outcome rather than for the minute).
  ASSERT_TRUE(waitUntil([&] { return app->router().location() == "/login"; }, 65000))
      << app->router().location().toStdString();
  EXPECT_FALSE(app->context().authService().currentUser().has_value());
  shoot(*app, "staff-03-signed-out");
  say("signed-out");
  std::_Exit(::testing::Test::HasFailure() ? 1 : 0);
}

class ServerStaffWalkTest : public ServerAccountsFixture {};

TEST_F(ServerStaffWalkTest, OwnerAddsAMemberWhoWorksLiveOnAnotherProcessUntilPaused) {
  TempDir ownerDir;
  auto app = start(ownerDir, deviceOptions());
  ASSERT_TRUE(waitUntil([&] { return app->router().location() == "/login"; }));
  app->context().authRepository().signUpWithEmail("sahip@dukkan.com", "gizli-123");
  ASSERT_TRUE(waitUntil([&] { return app->router().location() == "/home"; })) << app->router().location().toStdString();
  ASSERT_TRUE(waitUntil([&] { return app->session().businessUid()->get().has_value(); }));
  const QString businessId = app->session().businessUid()->get().value();
  CustomerRepository customers(app->context().database(), businessId);
  const QString customerId = customers.addCustomer(NewCustomer{QStringLiteral("Ali Yılmaz")});

  // Staff management: a member with "customers" and "sales".
  app->router().go("/settings");
  auto* settings = waitForWidget<SettingsScreen>(*app);
  ASSERT_TRUE(settings);
  settings->openTile("Personel Yönetimi");
  auto* management = waitForWidget<StaffManagementScreen>(*app);
  ASSERT_TRUE(management);
  management->addStaff();
  auto* sheet = waitForWidget<AddStaffSheet>(*app);
  ASSERT_TRUE(sheet);
  sheet->nameField()->setText("Ayşe Demir");
  sheet->phoneField()->setText("0555 111 22 33");
  sheet->passwordField()->setText("parola1");
  sheet->editor()->presetButton(StaffRolePreset::customersOnly)->click();
  sheet->editor()->moduleBox("sales")->click();
  shoot(*app, "owner-01-add-staff");
  sheet->submit();
  ASSERT_TRUE(waitUntil([&] { return management->rowSubtitles().size() == 1; }));
  ASSERT_TRUE(waitUntil([&] { return sheetVisibilityController().count() == 0; }));
  shoot(*app, "owner-02-staff-list");

  // The member's process.
  QProcess child;
  auto env = QProcessEnvironment::systemEnvironment();
  env.insert("ZENTROVA_TEST_CONNINFO", deviceOptions().conninfo);
  env.insert("ZENTROVA_TEST_DEVICE_PASSWORD_FILE", deviceOptions().passwordFile);
  env.insert("ZENTROVA_TEST_BUSINESS", businessId);
  child.setProcessEnvironment(env);
  child.setProcessChannelMode(QProcess::MergedChannels);
  child.start(QCoreApplication::applicationFilePath(),
              {"--gtest_also_run_disabled_tests", "--gtest_filter=ServerStaffWalkChild.DISABLED_Member"});
  ASSERT_TRUE(child.waitForStarted());
  child.write("parola1\n");
  QByteArray output;
  const auto said = [&](const char* line) {
    output += child.readAll();
    return output.contains(line) || child.state() == QProcess::NotRunning;
  };
  ASSERT_TRUE(waitUntil([&] { return said("signed-in"); }, 60000));
  ASSERT_TRUE(output.contains("signed-in")) << output.constData();

  // The owner's statement of the customer is open while the member posts the debt.
  detailPaneController().close();
  app->router().go("/customers/" + customerId);
  ASSERT_TRUE(waitUntil([&] { return app->router().location() == "/customers/" + customerId; }))
      << app->router().location().toStdString();
  shoot(*app, "owner-03a-statement-before");
  const auto feed = customers.watchTransactions(customerId);
  child.write((customerId + "\n").toUtf8());
  ASSERT_TRUE(waitUntil([&] { return holdsNote(feed, QStringLiteral("Personelden veresiye")); }, 30000))
      << (output + child.readAll()).constData();
  shoot(*app, "owner-03-live-debt");

  // The owner pauses the member.
  detailPaneController().close();
  app->router().go("/settings");
  settings = waitForWidget<SettingsScreen>(*app);
  ASSERT_TRUE(settings);
  settings->openTile("Personel Yönetimi");
  management = waitForWidget<StaffManagementScreen>(*app);
  ASSERT_TRUE(management);
  ASSERT_TRUE(waitUntil([&] { return management->rowSubtitles().size() == 1; }));
  management->toggleStaffStatus(app->session().staffAccessList()->get().value().at(0));
  answerDialog(&app->window(), "Pasife Al");
  ASSERT_TRUE(waitUntil([&] { return !app->session().staffAccessList()->get().value().at(0).isActive; }));
  shoot(*app, "owner-04-paused");

  ASSERT_TRUE(waitUntil([&] { return said("signed-out"); }, 70000)) << output.constData();
  ASSERT_TRUE(waitUntil([&] { return child.state() == QProcess::NotRunning; }, 60000));
  EXPECT_EQ(child.exitCode(), 0) << (output + child.readAll()).constData();
}

}  // namespace
}  // namespace zentrova::testing
