#include <gtest/gtest.h>

#include "app/application.h"
#include "app_test_options.h"
#include "core/overlays/overlay_route.h"
#include "core/shell/app_shell.h"
#include "features/customers/application/customer_providers.h"
#include "features/dashboard/presentation/dashboard_screen.h"
#include "test_support.h"

namespace zentrova::testing {
namespace {

template <typename W>
W* findWidget(QWidget* root) {
  if (!root) return nullptr;
  if (auto* w = dynamic_cast<W*>(root)) return w;
  for (QWidget* child : root->findChildren<QWidget*>())
    if (auto* w = dynamic_cast<W*>(child)) return w;
  return nullptr;
}

// "/home" of a signed-in owner is the dashboard over the application's providers: a new entry
// reaches its cards, and the narrow add button opens the quick actions.
TEST(DashboardRoadTest, HomeIsTheDashboardItsCardsFollowANewEntryAndTheAddButtonOpensQuickActions) {
  TempDir dir;
  auto app = std::make_unique<Application>(appTestOptions(dir));
  app->window().resize(1280, 800);
  app->window().show();
  app->session().pendingSignupInfo()->set(PendingSignupInfo::of("Ayşe Yılmaz", "Yılmaz Hırdavat"));
  app->context().authRepository().signUpWithEmail("ayse@yilmaz.com.tr", "gizli-123");
  ASSERT_TRUE(waitUntil([&] { return app->router().location() == "/home"; }));
  DashboardScreen* home = nullptr;
  ASSERT_TRUE(waitUntil([&] {
    home = findWidget<DashboardScreen>(app->router().currentPage());
    return home && home->statCard("Toplam Alacak") != nullptr;
  }));
  EXPECT_TRUE(home->isWide());

  const CustomerRepository& repo = app->providers().get<CustomerProviders>().customerRepositoryProvider();
  const QString id = repo.addCustomer({.name = "Mehmet Demir"});
  repo.addTransaction({.customerId = id, .type = TransactionType::debt, .amount = 125.0});
  // The customers and the entries are two lists, mapped off the GUI thread each: either may
  // come first.
  EXPECT_TRUE(waitUntil([&] {
    return home->statCard("Toplam Alacak")->valueText() == "₺125,00" && home->recentEntryIds().size() == 1;
  })) << home->statCard("Toplam Alacak")->valueText().toStdString() << " " << home->recentEntryIds().size();

  // Narrow: the add button of the home branch opens "Hızlı İşlemler".
  app->window().resize(600, 800);
  auto* shell = findWidget<shell::AppShell>(&app->window());
  ASSERT_NE(shell, nullptr);
  ASSERT_TRUE(waitUntil([&] { return !shell->isWide(); }));
  shell->tapAddButton();
  ASSERT_TRUE(waitUntil([&] { return app->window().findChild<QWidget*>("quickActionsSheet") != nullptr; }));
  for (OverlayRoute* r : OverlayRoute::presentRoutes(&app->window())) r->dismissNow();
}

}  // namespace
}  // namespace zentrova::testing
