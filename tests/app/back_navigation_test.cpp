#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

#include "app/application.h"
#include "core/shell/app_shell.h"
#include "core/shell/shell_drawer.h"
#include "core/shell/shell_sidebar.h"
#include "core/kit/app_menu_button.h"
#include "core/window/detail_pane.h"
#include "core/kit/kit_buttons.h"
#include "core/overlays/modal_sheet.h"
#include "core/overlays/sheet_visibility.h"
#include "features/auth/presentation/auth_landing_screen.h"
#include "features/auth/presentation/email_auth_screen.h"
#include "features/products/presentation/product_list_screen.h"
#include "app_test_options.h"
#include "screenshot_walk.h"
#include "test_support.h"

namespace zentrova::testing {
namespace {

// Every page over another has a way back (its back button, Esc, Alt+Left), and a branch's
// first page in the narrow shell has the drawer's menu button.
class BackNavigationTest : public ::testing::Test {
 protected:
  void start(int width) {
    app = std::make_unique<Application>(appTestOptions(dir));
    app->window().resize(width, 800);
    app->window().show();
    ASSERT_TRUE(waitUntil([&] { return app->router().location() == "/login"; }));
  }
  void signUpOwner() {
    app->context().authRepository().signUpWithEmail("sahip@dukkan.com", "gizli-123");
    ASSERT_TRUE(waitUntil([&] { return app->router().location() == "/home"; }));
    drainEvents();
  }
  // The key as the focused widget gets it (or the window, when nothing has focus).
  void press(int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QWidget* target = QApplication::focusWidget();
    if (!target || target->window() != &app->window()) target = app->router().currentPage();
    QKeyEvent press(QEvent::KeyPress, key, mods);
    QApplication::sendEvent(target, &press);
    drainEvents();
  }
  // The page's own back button and the drawer's menu button, whether the page is built or
  // still a placeholder.
  KitIconButton* backButton() {
    QWidget* page = app->router().currentPage();
    for (auto* b : page->findChildren<KitIconButton*>())
      if (b->toolTip() == QStringLiteral("Geri") && b->isVisibleTo(page)) return b;
    return nullptr;
  }
  KitIconButton* menuButton() {
    QWidget* page = app->router().currentPage();
    for (auto* w : page->findChildren<QWidget*>())
      if (auto* m = dynamic_cast<AppMenuButton*>(w); m && m->isVisibleTo(page)) return m;
    return nullptr;
  }

  TempDir dir;
  std::unique_ptr<Application> app;
};

TEST_F(BackNavigationTest, PushedPagesGoBackByButtonEscAndAltLeft) {
  start(420);
  signUpOwner();

  struct Way {
    const char* name;
    std::function<void()> back;
  };
  const std::vector<Way> ways = {
      {"back button", [&] { backButton()->click(); }},
      {"Esc", [&] { press(Qt::Key_Escape); }},
      {"Alt+Left", [&] { press(Qt::Key_Left, Qt::AltModifier); }},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    app->router().go("/quotes");
    drainEvents();
    EXPECT_EQ(backButton(), nullptr) << "a branch's first page";
    EXPECT_NE(menuButton(), nullptr) << "the drawer is reachable at 420 px";

    app->router().push("/quotes/new");
    drainEvents();
    ASSERT_EQ(app->router().location(), "/quotes/new");
    ASSERT_NE(backButton(), nullptr);
    EXPECT_EQ(menuButton(), nullptr);
    way.back();
    ASSERT_TRUE(waitUntil([&] { return app->router().location() == "/quotes"; }));
  }

  // The customer's statement goes back the same ways.
  for (const Way& way : std::vector<Way>(ways.begin() + 1, ways.end())) {
    SCOPED_TRACE(way.name);
    app->router().go("/customers");
    drainEvents();
    app->router().push("/customers/c1");
    drainEvents();
    ASSERT_EQ(app->router().location(), "/customers/c1");
    way.back();
    ASSERT_TRUE(waitUntil([&] { return app->router().location() == "/customers"; }));
  }
  app->router().go("/quotes");
  drainEvents();

  // The menu button of a branch's first page opens the drawer.
  ASSERT_NE(menuButton(), nullptr);
  menuButton()->click();
  drainEvents();
  shell::AppShell* shell = nullptr;
  for (auto* w : app->window().findChildren<QWidget*>())
    if (auto* s = dynamic_cast<shell::AppShell*>(w); s && s->isVisible()) shell = s;
  ASSERT_NE(shell, nullptr);
  EXPECT_TRUE(shell->drawer() && shell->drawer()->isPresent());

  // Nothing to go back from on a branch's first page: Esc changes nothing.
  shell->drawer()->pop();
  drainEvents();
  press(Qt::Key_Escape);
  EXPECT_EQ(app->router().location(), "/quotes");
}

// A tap on a sidebar entry while a sheet is open closes the sheet and still goes to that
// section; on a page pushed over a branch (the product trash), the branch's own entry leads
// back to its list.
TEST_F(BackNavigationTest, TheSidebarClosesAnOpenSheetAndGoesWhereItPoints) {
  start(1280);
  signUpOwner();
  const auto entry = [&](const QString& label) -> QWidget* {
    for (auto* w : app->window().findChildren<QAbstractButton*>())
      if (dynamic_cast<shell::SidebarEntry*>(w) && w->text() == label && w->isVisible()) return w;
    return nullptr;
  };
  // Pressed and released where a mouse would: on whatever lies on top there.
  const auto tap = [&](QWidget* on) {
    const QPoint at = on->mapTo(&app->window(), on->rect().center());
    QWidget* target = app->window().childAt(at);
    ASSERT_NE(target, nullptr);
    const QPointF local = target->mapFrom(&app->window(), at);
    QMouseEvent press(QEvent::MouseButtonPress, local, target->mapToGlobal(local), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, local, target->mapToGlobal(local), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(target, &release);
    drainEvents();
  };

  app->router().go("/products");
  ASSERT_TRUE(waitUntil([&] { return findIn<ProductListScreen>(app->router().currentPage()) != nullptr; }));
  ModalSheet* sheet = openSheet(app->router().currentPage(), new QLabel("Ürün Ekle"));
  ASSERT_TRUE(waitUntil([&] { return !sheet->isAnimating(); }));
  ASSERT_NE(entry("Müşteriler"), nullptr);
  tap(entry("Müşteriler"));
  EXPECT_TRUE(waitUntil([&] { return app->router().location() == "/customers"; }));
  EXPECT_TRUE(OverlayRoute::presentRoutes(&app->window()).isEmpty());
  EXPECT_EQ(sheetVisibilityController().count(), 0);

  // A tap on the sheet itself goes nowhere.
  sheet = openSheet(app->router().currentPage(), new QLabel("Müşteri Ekle"));
  ASSERT_TRUE(waitUntil([&] { return !sheet->isAnimating(); }));
  tap(sheet->surface());
  EXPECT_TRUE(sheet->isPresent());
  EXPECT_EQ(app->router().location(), "/customers");
  sheet->pop();
  drainEvents();

  app->router().go("/products");
  ProductListScreen* list = nullptr;
  ASSERT_TRUE(waitUntil([&] { return (list = findIn<ProductListScreen>(app->router().currentPage())) != nullptr; }));
  list->openTrash();
  ASSERT_TRUE(waitUntil([&] {
    QWidget* trash = app->window().findChild<QWidget*>("productTrashScreen");
    return trash && trash->isVisible();
  }));
  tap(entry("Ürünler"));
  EXPECT_TRUE(waitUntil([&] { return findIn<ProductListScreen>(app->router().currentPage()) != nullptr; }))
      << "still on the trash";
  EXPECT_EQ(app->router().location(), "/products");
}

TEST_F(BackNavigationTest, TheSignUpPageAndAWideDetailScreenGoBackWithEsc) {
  start(1280);
  auto* landing = dynamic_cast<AuthLandingScreen*>(app->router().currentPage());
  ASSERT_NE(landing, nullptr);
  landing->signUpButton()->click();
  ASSERT_TRUE(waitUntil([&] { return dynamic_cast<EmailAuthScreen*>(app->router().currentPage()) != nullptr; }));
  press(Qt::Key_Escape);
  ASSERT_TRUE(waitUntil([&] { return dynamic_cast<AuthLandingScreen*>(app->router().currentPage()) != nullptr; }));

  signUpOwner();
  openDetailScreen(app->router().currentPage(), [] { return new QLabel("Ayarlar"); });
  drainEvents();
  ASSERT_TRUE(detailPaneController().isOpen());
  press(Qt::Key_Left, Qt::AltModifier);
  EXPECT_FALSE(detailPaneController().isOpen());
  EXPECT_EQ(app->router().location(), "/home");

  // A focused button (a sidebar entry after a click) takes Left as a focus move; Alt+Left
  // still goes back.
  openDetailScreen(app->router().currentPage(), [] { return new QLabel("Ayarlar"); });
  drainEvents();
  ASSERT_TRUE(detailPaneController().isOpen());
  QAbstractButton* focused = nullptr;
  for (auto* b : app->window().findChildren<QAbstractButton*>())
    if (!focused && b->isVisible() && b->isEnabled() && (b->focusPolicy() & Qt::TabFocus)) focused = b;
  ASSERT_NE(focused, nullptr);
  focused->setFocus();
  drainEvents();
  ASSERT_EQ(QApplication::focusWidget(), focused);
  press(Qt::Key_Left, Qt::AltModifier);
  EXPECT_FALSE(detailPaneController().isOpen());
  EXPECT_EQ(app->router().location(), "/home");
}

}  // namespace
}  // namespace zentrova::testing
