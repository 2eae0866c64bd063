#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>

#include "core/kit/kit_buttons.h"
#include "core/overlays/overlay_dialog.h"
#include "core/window/detail_pane.h"
#include "dialog_support.h"
#include "features/auth/presentation/auth_landing_screen.h"
#include "features/auth/presentation/widgets/password_reset_dialog.h"
#include "features/customers/presentation/customer_list_screen.h"
#include "features/dashboard/presentation/dashboard_header.h"
#include "features/dashboard/presentation/dashboard_screen.h"
#include "features/dashboard/presentation/dashboard_sheets.h"
#include "features/dashboard/presentation/quick_actions.h"
#include "features/quotes/presentation/widgets/quote_line_dialog.h"
#include "features/settings/presentation/bank_info_screen.h"
#include "features/settings/presentation/business_profile_screen.h"
#include "features/settings/presentation/feedback_screen.h"
#include "features/settings/presentation/settings_screen.h"
#include "features/settings/presentation/whatsapp_settings_screen.h"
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

// The visible pop-up menu of the application, if one is open.
QMenu* openMenu() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* m = qobject_cast<QMenu*>(w); m && m->isVisible()) return m;
  return nullptr;
}

// The surface of the route on top of `window` lies inside it, whole.
void expectWholeRoute(QWidget* window) {
  OverlayRoute* route = nullptr;
  ASSERT_TRUE(waitUntil([&] { return (route = OverlayRoute::topOf(window)) && routesAtRest(window); }));
  const QRect surface = route->childrenRect().translated(route->mapTo(window, QPoint(0, 0)));
  EXPECT_TRUE(QRect(QPoint(0, 0), window->size()).contains(surface)) << route->metaObject()->className();
}

// A menu opened over the window shows whole on its screen and beside the window, never past
// the window's side.
void expectMenuInside(QWidget* window, QMenu* menu) {
  ASSERT_NE(menu, nullptr);
  const QRect frame(window->mapToGlobal(QPoint(0, 0)), window->size());
  const QRect shown = menu->geometry();
  EXPECT_GE(shown.left(), frame.left());
  EXPECT_LE(shown.right(), frame.right());
  if (QScreen* screen = window->screen()) {
    EXPECT_TRUE(screen->geometry().contains(shown));
  }
}

// The settings page of type P opened from its tile on `hub`; null when it does not come.
template <typename P>
P* openSettingsPage(SettingsScreen* hub, const QString& tile) {
  hub->openTile(tile);
  P* page = nullptr;
  waitUntil([&] { return (page = findIn<P>(hub->window())) != nullptr; });
  return page;
}

// Every dialog, sheet and menu the dashboard, the settings and the sign-in page open, looked at
// whole; pictures as for the walk above.
TEST_P(WindowFitWalk, DialogsSheetsAndMenus) {
  const auto [screenWidth, screenHeight, dark] = GetParam();
  SeededWalk walk;
  ASSERT_EQ(walk.open(screenWidth, screenHeight - 40, dark), QString());
  QWidget* window = &walk.app().window();
  auto snapScreen = [&](const QString& name) {
    const QString path = walk.shotPath(name);
    if (path.isEmpty()) return drainEvents();
    walk.snap(name, 500);  // settles the animations
    QScreen* screen = QGuiApplication::primaryScreen();
    QPixmap all = screen ? screen->grabWindow(0) : QPixmap();
    if (!all.isNull()) all.save(path);
  };

  auto* dashboard = walk.go<DashboardScreen>("/home");
  ASSERT_NE(dashboard, nullptr);
  ASSERT_TRUE(waitUntil([&] { return dashboard->header() && dashboard->header()->chip(); }));
  ProfileChip* chip = dashboard->header()->chip();

  chip->openAccountMenu();
  ASSERT_TRUE(waitUntil([&] { return openMenu() != nullptr; }));
  expectMenuInside(window, openMenu());
  snapScreen("account-menu");
  openMenu()->close();
  drainEvents();

  chip->confirmSignOut();
  expectWholeDialog(window);
  walk.snap("sign-out-question", 500);
  closeWindowOverlays(window);

  // The figures' sheets, the add button's sheet and the quick actions' forms.
  const std::vector<std::pair<QString, std::function<void()>>> sheets = {
      {"receivables-sheet", [&] { showTotalReceivablesSheet(dashboard, dashboard->services()); }},
      {"customers-sheet", [&] { showTotalCustomersSheet(dashboard, dashboard->services()); }},
      {"overdue-sheet", [&] { showOverdueCustomersSheet(dashboard, dashboard->services()); }},
      {"collections-sheet", [&] { showThisMonthCollectionsSheet(dashboard, dashboard->services()); }},
      {"quick-actions-sheet", [&] { showQuickActionsSheet(dashboard, dashboard->services()); }},
      {"add-debt", [&] { dashboard->quickActions()->trigger(QuickAction::AddDebt); }},
      {"take-payment", [&] { dashboard->quickActions()->trigger(QuickAction::TakePayment); }},
      {"add-customer", [&] { dashboard->quickActions()->trigger(QuickAction::AddCustomer); }},
  };
  for (const auto& [name, open] : sheets) {
    SCOPED_TRACE(name.toStdString());
    ASSERT_NE(dashboard->quickActions(), nullptr);
    open();
    expectWholeRoute(window);
    walk.snap(name, 700);
    closeWindowOverlays(window);
    drainEvents();
  }
  dashboard->header()->bell()->click();
  expectWholeRoute(window);
  walk.snap("notifications", 700);
  closeWindowOverlays(window);

  chip->choose("feedback");
  ASSERT_TRUE(waitUntil([&] { return findIn<FeedbackScreen>(window) != nullptr; }));
  walk.snap("feedback", 700);
  detailPaneController().close();

  // Settings: the WhatsApp templates' menu and its delete question, the account deletion and a
  // bank account's removal.
  auto* settings = walk.go<SettingsScreen>("/settings");
  ASSERT_NE(settings, nullptr);
  // The dialog on top, looked at whole, then closed.
  const auto lookAtDialog = [&](const QString& name) {
    expectWholeDialog(window);
    walk.snap(name, 500);
    closeWindowOverlays(window);
  };

  auto* whatsapp = openSettingsPage<WhatsappSettingsScreen>(settings, "WhatsApp Ayarları");
  ASSERT_NE(whatsapp, nullptr);
  KitIconButton* more = nullptr;
  ASSERT_TRUE(waitUntil([&] {
    for (KitIconButton* b : whatsapp->findChildren<KitIconButton*>())
      if (b->toolTip() == "Diğer" && b->isVisible()) more = more ? more : b;
    return more != nullptr;
  }));
  more->click();
  ASSERT_TRUE(waitUntil([&] { return openMenu() != nullptr; }));
  expectMenuInside(window, openMenu());
  snapScreen("whatsapp-menu");
  QAction* remove = nullptr;
  for (QAction* a : openMenu()->actions())
    if (a->text() == "Sil") remove = a;
  ASSERT_NE(remove, nullptr);
  remove->trigger();
  lookAtDialog("whatsapp-delete");
  detailPaneController().close();

  auto* profile = openSettingsPage<BusinessProfileScreen>(settings, "İşletme Profili");
  ASSERT_NE(profile, nullptr);
  KitButton* removeAccount = nullptr;
  for (KitButton* b : profile->findChildren<KitButton*>())
    if (b->text() == "Hesabı Sil") removeAccount = b;
  ASSERT_NE(removeAccount, nullptr);
  removeAccount->click();
  lookAtDialog("account-deletion");
  detailPaneController().close();

  auto* bank = openSettingsPage<BankInfoScreen>(settings, "Banka Bilgileri");
  ASSERT_NE(bank, nullptr);
  BankAccount account;
  account.id = "b1";
  account.bankName = "Türkiye Cumhuriyeti Ziraat Bankası";
  account.isDefault = true;
  bank->deleteAccount(account);
  lookAtDialog("bank-removal");
  bank->openAccountDialog();
  lookAtDialog("bank-account-form");
  detailPaneController().close();

  // The sign-in page's forgotten password.
  walk.app().context().authRepository().signOut();
  AuthLandingScreen* landing = nullptr;
  ASSERT_TRUE(waitUntil([&] { return (landing = findIn<AuthLandingScreen>(window)) != nullptr; }));
  PasswordResetDialog* reset = landing->openForgotPassword();
  ASSERT_NE(reset, nullptr);
  ASSERT_TRUE(waitUntil([&] { return reset->isVisible(); }));
  const QRect frame(window->mapToGlobal(QPoint(0, 0)), window->size());
  EXPECT_TRUE(frame.contains(reset->frameGeometry())) << "a dialog inside the window";
  EXPECT_TRUE(reset->sendButton()->visibleRegion().boundingRect().size() == reset->sendButton()->size());
  snapScreen("forgot-password");
  reset->reject();
}

INSTANTIATE_TEST_SUITE_P(Screens, WindowFitWalk,
                         ::testing::Values(std::make_tuple(1024, 768, false), std::make_tuple(1024, 768, true),
                                           std::make_tuple(1280, 800, false), std::make_tuple(1280, 800, true),
                                           std::make_tuple(1366, 768, false), std::make_tuple(1366, 768, true),
                                           std::make_tuple(1440, 900, false), std::make_tuple(1440, 900, true),
                                           std::make_tuple(1920, 1080, false), std::make_tuple(1920, 1080, true)));

}  // namespace
}  // namespace zentrova::testing
