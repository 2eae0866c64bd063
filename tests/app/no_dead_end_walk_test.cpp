#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <typeinfo>

#include "app/application.h"
#include "core/application/active_staff_profile.h"
#include "core/router/app_routes.h"
#include "core/shell/app_shell.h"
#include "core/shell/shell_add_actions.h"
#include "core/overlays/overlay_route.h"
#include "core/overlays/sheet_visibility.h"
#include "features/customers/application/customer_providers.h"
#include "app_test_options.h"
#include "test_support.h"

namespace zentrova::testing {
namespace {

template <typename W>
W* findShown(QWidget* root) {
  // The root itself is not checked; the first visible W among its descendants is returned.
  for (QWidget* child : root->findChildren<QWidget*>())
    if (auto* w = dynamic_cast<W*>(child); w && w->isVisible()) return w;
  return nullptr;
}

// Every location of a shell of the route table, ":id" standing for the given id.
void collect(const std::vector<router::Route>& routes, const QString& prefix, const QString& id, QStringList& out) {
  for (const router::Route& r : routes) {
    // Absolute paths stand as they are; a relative one joins its parent with '/', e.g. prefix
    // "/customers" and path ":id" give "/customers/:id".
    QString path = r.path.startsWith(u'/') ? r.path : prefix + u'/' + r.path;
    // Every ":id" becomes the given id, so detail locations open a real record; recursing after
    // appending puts each parent before its children.
    path.replace(QStringLiteral(":id"), id);
    out << path;
    collect(r.routes, path, id, out);
  }
}

QStringList shellLocations(const QString& firstBranch, const QString& id) {
  QStringList out;
  for (const auto& entry : router::appRouteTable().routes) {
    const auto* shell = std::get_if<router::ShellRoute>(&entry);
    // Only a shell whose first branch's first route is firstBranch is flattened, which separates
    // the owner's "/home" shell from the staff "/staff-home" shell.
    if (!shell || shell->branches.empty() || shell->branches.front().routes.front().path != firstBranch) continue;
    for (const router::ShellBranch& branch : shell->branches) collect(branch.routes, QString(), id, out);
  }
  return out;
}

// Whether the window shows a page standing in for a screen that is not there: the router's
// bare page, its error page, or a text saying that something is still being made.
QString standIn(Application& app) {
  QWidget* page = app.router().currentPage();
  if (!page) return QStringLiteral("no page");
  // An instance of exactly QWidget, not of a subclass, is the router's bare page.
  if (typeid(*page) == typeid(QWidget)) return QStringLiteral("an empty page");
  if (app.router().showsError()) return QStringLiteral("the error page");
  for (auto* label : app.window().findChildren<QLabel*>())
    if (label->isVisible() && label->text().contains(QStringLiteral("hazırlanıyor")))
      return QStringLiteral("“") + label->text() + QStringLiteral("”");
  return {};
}

// staff picks the staff sign-in in SetUp, width is the window width, and name names the
// instantiation.
struct Role {
  bool staff;
  int width;
  const char* name;
};

// Lets gtest print a role by its name in failure messages.
void PrintTo(const Role& role, std::ostream* out) { *out << role.name; }

// The owner and a member with every section: each location of their shell opens its screen,
// and each action of the add button (with each row of "Hızlı İşlemler") opens a sheet or a
// page: no stand-in and no button that does nothing.
class NoDeadEndWalkTest : public ::testing::TestWithParam<Role> {
 protected:
  // Each test gets a new directory and application, so no walk sees another's state; a failed
  // ASSERT here stops the test.
  void SetUp() override {
    app = std::make_unique<Application>(appTestOptions(dir));
    app->window().resize(GetParam().width, 800);
    app->window().show();
    ASSERT_TRUE(waitUntil([&] { return app->router().location() == "/login"; }));
    app->context().authRepository().signUpWithEmail("sahip@dukkan.com", "gizli-123");
    ASSERT_TRUE(waitUntil([&] { return app->router().location() == "/home"; }));
    const QString business = app->session().businessUid()->get().value();
    // The customer and its 125.0 debt give the ":id" locations a record to open.
    const CustomerRepository& repo = app->providers().get<CustomerProviders>().customerRepositoryProvider();
    customerId = repo.addCustomer({.name = "Mehmet Demir"});
    repo.addTransaction({.customerId = customerId, .type = TransactionType::debt, .amount = 125.0});
    // The owner's setup ends here, on the owner's "/home".
    if (!GetParam().staff) return;
    // The staff account gets the owner's permissions so the staff shell shows every section.
    app->session().staffRepository().addStaffAccount(business, "Ayşe", "parola1", ownerPermissions(), "05551112233");
    std::optional<StaffSignInOutcome> outcome;
    // The outcome arrives through the callback; the wait on it, then on a "/staff-" location,
    // ensures the staff shell is shown before the test starts.
    app->session().activeStaffProfileController().signInWithCredentials(
        business, "parola1", "05551112233", [&](const StaffSignInOutcome& o) { outcome = o; });
    ASSERT_TRUE(waitUntil([&] { return outcome.has_value(); }));
    ASSERT_TRUE(waitUntil([&] { return app->router().location().startsWith("/staff-"); }));
  }

  void TearDown() override {
    // The application is destroyed before the directory, and drainEvents then runs the events its
    // teardown posted.
    app.reset();
    drainEvents();
  }

  shell::AppShell* shownShell() { return findShown<shell::AppShell>(&app->window()); }

  void closeEverything() {
    // Overlays are dismissed at once and the controller reset, so a sheet left by one step cannot
    // be counted by the next.
    for (OverlayRoute* r : OverlayRoute::presentRoutes(&app->window())) r->dismissNow();
    sheetVisibilityController().reset();
    drainEvents();
  }

  // What the last step opened: a new route over the window or a new location.
  bool openedSomething(const QString& locationBefore, int routesBefore) {
    // With routesBefore at 0, as the add-button test passes it, any present overlay route counts
    // as opened.
    return app->router().location() != locationBefore ||
           OverlayRoute::presentRoutes(&app->window()).size() > routesBefore;
  }

  TempDir dir;
  std::unique_ptr<Application> app;
  QString customerId;
};

TEST_P(NoDeadEndWalkTest, EveryLocationOpensItsScreen) {
  const bool staff = GetParam().staff;
  const QStringList locations = shellLocations(staff ? "/staff-home" : "/home", customerId);
  // More than eight locations shows the right shell was found and flattened.
  ASSERT_GT(locations.size(), 8);
  for (const QString& location : locations) {
    SCOPED_TRACE(location.toStdString());
    app->router().go(location);
    ASSERT_TRUE(waitUntil([&] { return app->router().currentPage() != nullptr; }));
    drainEvents();
    // A different location after the page appears means the router redirected away.
    EXPECT_EQ(app->router().location(), location) << "turned back";
    EXPECT_EQ(standIn(*app), QString());
    closeEverything();
  }
}

TEST_P(NoDeadEndWalkTest, EveryAddButtonActionOpensASheetOrAPage) {
  // Wide windows have no add button, so the wide roles run only the location walk.
  if (GetParam().width >= kWideWindowFrom) GTEST_SKIP() << "the add button belongs to the narrow layout";
  const bool staff = GetParam().staff;
  const QString home = staff ? "/staff-home" : "/home";
  shell::AppShell* shell = shownShell();
  ASSERT_NE(shell, nullptr);
  ASSERT_FALSE(shell->isWide());
  int actions = 0;
  // Ten branch indexes are tried; an index the shell lacks leaves currentBranch unchanged and is
  // skipped.
  for (int branch = 0; branch < 10; ++branch) {
    app->router().go(home);
    ASSERT_TRUE(waitUntil([&] { return (shell = shownShell()) != nullptr; }));
    shell->selectBranch(branch);
    drainEvents();
    if (shell->currentBranch() != branch) continue;
    // From the branch's first page (a row of the quick actions may have left a page on it).
    while (app->router().currentShell() && app->router().currentShell()->branchDepth(branch) > 1) app->router().pop();
    drainEvents();
    const shell::AddAction action = shell::addActionFor(staff, branch);
    // Branches without an add action are skipped and not counted.
    if (action == shell::AddAction::None) continue;
    SCOPED_TRACE("branch " + std::to_string(branch) + ": " + shell::addActionTitle(action).toStdString());
    ++actions;
    const QString before = app->router().location();
    shell->tapAddButton();
    ASSERT_TRUE(waitUntil([&] { return openedSomething(before, 0); }));
    EXPECT_EQ(standIn(*app), QString());

    if (action == shell::AddAction::QuickActions) {
      // Each row of the sheet in turn, from a fresh sheet each time.
      const QStringList rows = {"Müşteri Ekle", "Veresiye Ekle", "Tahsilat Yap", "Barkod Oku", "Ürün Ekle",
                                "Teklif Oluştur"};
      for (const QString& name : rows) {
        SCOPED_TRACE(name.toStdString());
        // Each row starts from a fresh sheet at the branch's page, since the previous row may have
        // opened a sheet or moved the location.
        closeEverything();
        app->router().go(before);
        ASSERT_TRUE(waitUntil([&] { return (shell = shownShell()) != nullptr; }));
        drainEvents();
        shell->tapAddButton();
        QWidget* sheet = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (sheet = app->window().findChild<QWidget*>("quickActionsSheet")); }));
        // A row is found by an object name equal to its title.
        auto* row = dynamic_cast<QAbstractButton*>(sheet->findChild<QWidget*>(name));
        ASSERT_NE(row, nullptr);
        row->click();
        // The row worked when the location moved or an overlay other than the quick-actions sheet
        // is present.
        ASSERT_TRUE(waitUntil([&] {
          if (app->router().location() != before) return true;
          for (OverlayRoute* r : OverlayRoute::presentRoutes(&app->window()))
            if (!r->findChild<QWidget*>("quickActionsSheet")) return true;
          return false;
        }));
        EXPECT_EQ(standIn(*app), QString());
        // "Müşteri Ekle" must open the customer sheet specifically, not just any overlay.
        if (name == "Müşteri Ekle") {
          EXPECT_TRUE(waitUntil([&] { return app->window().findChild<QWidget*>("customerSheet") != nullptr; }));
        }
      }
    }
    closeEverything();
  }
  // At least four branches for staff and five for the owner must have had an action.
  EXPECT_GE(actions, staff ? 4 : 5);
}

// The 600 px roles exercise the add button; the 1280 px roles cover the location walk in the wide
// layout.
INSTANTIATE_TEST_SUITE_P(Roles, NoDeadEndWalkTest,
                         ::testing::Values(Role{false, 600, "Owner"}, Role{true, 600, "Staff"},
                                           Role{false, 1280, "OwnerWide"}, Role{true, 1280, "StaffWide"}),
                         [](const ::testing::TestParamInfo<Role>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace zentrova::testing
