#include <gtest/gtest.h>

#include <QLineEdit>

#include "core/kit/kit_buttons.h"
#include "core/overlays/overlay_dialog.h"
#include "core/window/detail_pane.h"
#include "dialog_support.h"
#include "features/customers/presentation/customer_list_screen.h"
#include "features/dashboard/presentation/dashboard_header.h"
#include "features/dashboard/presentation/dashboard_screen.h"
#include "features/quotes/presentation/widgets/quote_line_dialog.h"
#include "features/settings/presentation/settings_screen.h"
#include "seeded_walk.h"

namespace zentrova::testing {
namespace {

// The window on the screens shops have (their free area, a task bar off the bottom), both
// themes: the dialogs and sheets of the window's last mile, looked at whole, on a copy of a
// seeded data directory:
//   ZENTROVA_SEED_DIR=/tmp/shop ZENTROVA_SHOT_DIR=/tmp/shots DISPLAY=:99 app_tests
//   --gtest_filter='Screens/WindowFitWalk.*'
class WindowFitWalk : public ::testing::TestWithParam<std::tuple<int, int, bool>> {};

// Every action of the dialog on top of `window` shows whole, and so does its title.
void expectWholeDialog(QWidget* window) {
  OverlayDialog* dialog = nullptr;
  ASSERT_TRUE(waitUntil([&] { return (dialog = topDialogOf(window)) && routesAtRest(window); }));
  if (auto* body = dynamic_cast<DialogBody*>(dialog->content()); body && !body->titleLabel()->isHidden()) {
    EXPECT_TRUE(wholeInCard(dialog, body->titleLabel())) << body->titleLabel()->text().toStdString();
  }
  EXPECT_LE(dialog->card()->height(), window->height());
  for (KitButton* b : dialog->findChildren<KitButton*>())
    if (b->isVisible()) {
      EXPECT_TRUE(wholeInCard(dialog, b)) << b->text().toStdString();
    }
}

TEST_P(WindowFitWalk, SeededBusiness) {
  const auto [screenWidth, screenHeight, dark] = GetParam();
  SeededWalk walk;
  ASSERT_EQ(walk.open(screenWidth, screenHeight - 40, dark), QString());
  QWidget* window = &walk.app().window();

  // The dashboard's search: two names that begin alike read whole.
  auto* dashboard = walk.go<DashboardScreen>("/home");
  ASSERT_NE(dashboard, nullptr);
  ASSERT_TRUE(waitUntil([&] { return dashboard->header() && dashboard->header()->search(); }));
  CustomerSearchField* search = dashboard->header()->search();
  EXPECT_EQ(search->width(), 280);
  search->input()->setText("a");
  walk.snap("home-search", 1200);
  search->input()->clear();

  // The reminder list of the selected customers and the message sheet over it.
  auto* customers = walk.go<CustomerListScreen>("/customers");
  ASSERT_NE(customers, nullptr);
  ASSERT_TRUE(waitUntil([&] { return customers->filtered().size() >= 3; }));
  int picked = 0;
  for (const auto& row : customers->filtered()) {
    if (picked == 3) break;
    if (!row->phone || row->phone->isEmpty()) continue;
    customers->toggleSelected(row->id);
    ++picked;
  }
  KitButton* remind = nullptr;
  ASSERT_TRUE(waitUntil([&] {
    for (KitButton* b : customers->findChildren<KitButton*>())
      if (b->text() == "Hatırlat" && b->isVisible()) remind = b;
    return remind != nullptr;
  }));
  remind->click();
  expectWholeDialog(window);
  walk.snap("reminder", 600);
  OverlayDialog* reminder = topDialogOf(window);
  KitIconButton* send = nullptr;
  for (KitIconButton* b : reminder->findChildren<KitIconButton*>())
    if (b->toolTip() == "WhatsApp'tan Gönder") send = send ? send : b;
  ASSERT_NE(send, nullptr);
  send->click();
  ASSERT_TRUE(waitUntil([&] { return OverlayRoute::topOf(window) != reminder && routesAtRest(window); }));
  // Over the whole window, above the list it came from.
  EXPECT_EQ(OverlayRoute::topOf(window)->parentWidget(), window);
  EXPECT_EQ(OverlayRoute::topOf(window)->size(), window->size());
  walk.snap("reminder-whatsapp", 800);
  closeWindowOverlays(window);

  // A question of three lines.
  openChoiceDialog(window, "Banka Hesabını Kaldır",
                   "\"Türkiye Cumhuriyeti Ziraat Bankası\" hesabı silinsin mi? Bu hesap varsayılan — silinince kalan "
                   "hesaplardan biri otomatik varsayılan yapılır.",
                   "İptal", "Kaldır", true, {});
  expectWholeDialog(window);
  walk.snap("confirm-three-lines", 400);
  closeWindowOverlays(window);

  // The quotation line dialog, the tallest form.
  showQuoteLineDialog(window, std::nullopt, std::nullopt, 20, true, {});
  expectWholeDialog(window);
  walk.snap("quote-line", 400);
  closeWindowOverlays(window);

  // A settings page stays when the window narrows below the wide layout, and after.
  auto* settings = walk.go<SettingsScreen>("/settings");
  ASSERT_NE(settings, nullptr);
  settings->openTile("WhatsApp Ayarları");
  ASSERT_TRUE(waitUntil([&] { return detailPaneController().isOpen(); }));
  walk.snap("settings-whatsapp", 800);
  walk.app().window().resize(860, screenHeight - 40);
  drainEvents();
  EXPECT_TRUE(detailPaneController().isOpen());
  walk.snap("settings-whatsapp-narrow", 800);
  walk.app().window().resize(screenWidth, screenHeight - 40);
  detailPaneController().close();

  // The sign-in page.
  walk.app().context().authRepository().signOut();
  ASSERT_TRUE(waitUntil([&] { return walk.app().router().location() == "/login"; }));
  walk.snap("login", 800);
}

INSTANTIATE_TEST_SUITE_P(Screens, WindowFitWalk,
                         ::testing::Values(std::make_tuple(1024, 768, false), std::make_tuple(1024, 768, true),
                                           std::make_tuple(1280, 800, false), std::make_tuple(1280, 800, true),
                                           std::make_tuple(1366, 768, false), std::make_tuple(1366, 768, true),
                                           std::make_tuple(1440, 900, false), std::make_tuple(1440, 900, true),
                                           std::make_tuple(1920, 1080, false), std::make_tuple(1920, 1080, true)));

}  // namespace
}  // namespace zentrova::testing
