#include <gtest/gtest.h>

#include "app/application.h"
#include "core/shell/app_shell.h"
#include "core/shell/nav_item.h"
#include "core/kit/kit_switch.h"
#include "features/settings/presentation/module_visibility_screen.h"
#include "features/settings/presentation/settings_screen.h"
#include "app_test_options.h"
#include "test_support.h"

namespace zentrova::testing {
namespace {

template <typename W>
W* visibleIn(QWidget* root) {
  for (QWidget* child : root->findChildren<QWidget*>())
    if (auto* w = dynamic_cast<W*>(child); w && w->isVisible()) return w;
  return nullptr;
}

bool showsEntry(const shell::AppShell& shell, const QString& label) {
  const auto& items = shell::ownerNavItems();
  for (int branch : shell.visibleIndexes())
    if (branch >= 0 && branch < static_cast<int>(items.size()) && items[branch].label == label) return true;
  return false;
}

// The owner turns "Satışlar" off on the modules screen opened from the hub: the shell's
// navigation loses the sales entry, and turning it on brings it back.
TEST(SettingsRoadTest, TurningSalesOffHidesTheSalesBranch) {
  TempDir dir;
  auto app = std::make_unique<Application>(appTestOptions(dir));
  app->window().resize(1280, 800);
  app->window().show();
  ASSERT_TRUE(waitUntil([&] { return app->router().location() == "/login"; }));
  app->context().authRepository().signUpWithEmail("ayse@yilmaz.com.tr", "gizli-123");
  ASSERT_TRUE(waitUntil([&] { return app->router().location() == "/home" && app->providers().businessId(); }));
  app->router().go("/settings");
  SettingsScreen* hub = nullptr;
  ASSERT_TRUE(waitUntil([&] { return (hub = visibleIn<SettingsScreen>(&app->window())) != nullptr; }));
  shell::AppShell* shell = visibleIn<shell::AppShell>(&app->window());
  ASSERT_NE(shell, nullptr);
  ASSERT_TRUE(waitUntil([&] { return showsEntry(*shell, "Satışlar"); }));

  hub->openTile("Modüler Yapı");
  ModuleVisibilityScreen* modules = nullptr;
  ASSERT_TRUE(waitUntil([&] {
    return (modules = visibleIn<ModuleVisibilityScreen>(&app->window())) && modules->moduleSwitch("satis")->isVisible();
  }));
  modules->moduleSwitch("satis")->click();
  ASSERT_TRUE(waitUntil([&] { return !showsEntry(*shell, "Satışlar"); }));
  EXPECT_TRUE(showsEntry(*shell, "Müşteriler"));
  modules->moduleSwitch("satis")->click();
  ASSERT_TRUE(waitUntil([&] { return showsEntry(*shell, "Satışlar"); }));
}

}  // namespace
}  // namespace zentrova::testing
