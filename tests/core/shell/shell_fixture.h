#pragma once

#include <gtest/gtest.h>

#include <QString>
#include <QWidget>
#include <memory>
#include <ostream>

#include "core/application/session_context.h"
#include "core/router/session_redirect_sources.h"
#include "core/business_fixture.h"
#include "core/overlays/sheet_visibility.h"
#include "core/router/app_router.h"
#include "core/shell/app_shell.h"
#include "core/shell/app_shell_services.h"
#include "core/widget_test_helpers.h"
#include "core/window/detail_pane.h"

// Readable failures for Qt strings.
inline void PrintTo(const QString& text, std::ostream* os) {
  *os << '"' << text.toStdString() << '"';
}

namespace zentrova::testing {

// The application's router with the real shell over a real store and accounts: an owner
// signs up (business "123456") or a staff member of that business signs in.
class ShellFixture : public BusinessFixture {
 protected:
  static constexpr auto kStaffPhone = "555 111 22 33";
  static constexpr auto kStaffPassword = "parola1";

  void SetUp() override {
    SessionContext::Options options;
    options.businessIdGenerator = drawSequence({"123456"});
    session = std::make_unique<SessionContext>(*app, options);
  }

  void TearDown() override {
    sheetVisibilityController().closeAll();
    detailPaneController().close();
    delete router;
    appRouter.reset();
    drainEvents();
  }

  // Builds the router (and with it the shell once a shell route shows) in a window of `width`.
  void startRouter(int width, int height = 800, shell::AddActionHandlers handlers = {}) {
    shell::AppShellServices services = shell::appShellServices(*app, *session);
    services.addActions = std::move(handlers);
    router::AppScreens screens;
    screens.pages = pages;
    shell::installAppShell(screens, std::make_shared<const shell::AppShellServices>(std::move(services)));
    appRouter = std::make_unique<router::AppRouter>(redirectSourcesFor(*app, *session), screens);
    router = appRouter->router();
    router->resize(width, height);
    router->show();
  }

  void startOwner(int width, int height = 800, shell::AddActionHandlers handlers = {}) {
    startRouter(width, height, std::move(handlers));
    signUp("sahip@dukkan.com");
    ASSERT_TRUE(waitUntil([&] { return router->location() == "/home" && shellWidget(); }))
        << router->location().toStdString();
    drainEvents();
  }

  // A staff member "Ayşe" of business 123456 with `permissions`, signed in on this device.
  void startStaff(const PermissionMap& permissions, int width, int height = 800,
                  shell::AddActionHandlers handlers = {}) {
    const QString owner = signUp("sahip@dukkan.com");
    seedOwnerBusiness("123456", owner);
    StaffRepository repo(db(), auth(), "staff.test", clock);
    staffUid = repo.addStaffAccount("123456", "Ayşe", kStaffPassword, permissions, kStaffPhone);
    app->authRepository().signOut();
    startRouter(width, height, std::move(handlers));
    ASSERT_TRUE(waitUntil([&] { return router->location() == "/login"; }));
    bool done = false;
    session->activeStaffProfileController().signInWithCredentials("123456", kStaffPassword, kStaffPhone,
                                                                  [&](const StaffSignInOutcome&) { done = true; });
    ASSERT_TRUE(waitUntil([&] { return done && router->location().startsWith("/staff-") && shellWidget(); }))
        << router->location().toStdString();
    drainEvents();
  }

  // The owner changes the member's permissions; the device follows the member document.
  void setStaffPermissions(const PermissionMap& permissions) {
    db().doc(QStringLiteral("businesses/123456/members/%1").arg(staffUid))
        .update({{QStringLiteral("permissions"), permissionMapValue(permissions)}});
    ASSERT_TRUE(waitUntil([&] {
      const auto& profile = session->activeStaffProfile()->get();
      return profile && profile->permissions == permissions;
    }));
    drainEvents();
  }

  shell::AppShell* shellWidget() const {
    if (!router) return nullptr;
    for (QWidget* w : router->findChildren<QWidget*>())
      if (auto* s = dynamic_cast<shell::AppShell*>(w); s && !s->isHidden()) return s;
    return nullptr;
  }

  void resizeTo(int width, int height = 800) {
    router->resize(width, height);
    drainEvents();
  }

  std::unique_ptr<SessionContext> session;
  QString staffUid;
  // Pages the router builds (the rest are empty pages), set before it starts.
  std::map<router::Screen, router::PageBuilder> pages;
  std::unique_ptr<router::AppRouter> appRouter;
  router::Router* router = nullptr;
};

}  // namespace zentrova::testing
