#include <gtest/gtest.h>

#include <QAbstractButton>

#include "app/application.h"
#include "app_test_options.h"
#include "core/kit/app_menu_button.h"
#include "core/lists/floating_add_button.h"
#include "core/shell/app_shell.h"
#include "core/shell/shell_add_button.h"
#include "core/shell/shell_sidebar.h"
#include "screenshot_walk.h"
#include "test_support.h"

namespace zentrova::testing {
namespace {

// Whether `w` shows on screen now (itself and every ancestor visible).
bool shown(const QWidget* w) {
  return w && w->isVisibleTo(w->window()) && w->window()->isVisible();
}

// The page's add button that shows, if any.
FloatingAddButton* visibleAddButton(QWidget* page) {
  if (!page) return nullptr;
  for (auto* b : page->findChildren<QAbstractButton*>())
    if (auto* add = dynamic_cast<FloatingAddButton*>(b); add && shown(add)) return add;
  return nullptr;
}

bool anyMenuButtonShown(QWidget* page) {
  if (!page) return false;
  // The menu button has no meta object of its own: find it by its C++ type.
  for (auto* b : page->findChildren<QAbstractButton*>())
    if (dynamic_cast<AppMenuButton*>(b) && shown(b)) return true;
  return false;
}

// The list screens at the window widths around the break: from 900 px the shell shows its
// sidebar and every screen its wide layout with its own add button and no menu button; below,
// the drawer's menu button and an add button (the shell's or the screen's) are there.
TEST(WindowWidth, EveryScreenFollowsTheWindowAtTheBreak) {
  TempDir dir;
  auto app = std::make_unique<Application>(appTestOptions(dir));
  app->window().resize(1280, 800);
  app->window().show();
  ASSERT_TRUE(waitUntil([&] { return app->router().location() == "/login"; }));
  app->context().authRepository().signUpWithEmail("sahip@dukkan.com", "gizli-123");
  ASSERT_TRUE(waitUntil([&] { return app->router().location() == "/home"; }));

  struct Screen {
    QString route;
    QString addLabel;  // the wide layout's add button
  };
  const Screen screens[] = {
      {"/customers", "Müşteri Ekle"}, {"/transactions", "Veresiye Ekle"}, {"/products", "Ürün Ekle"},
      {"/sales", "Satış Ekle"},       {"/collections", "Tahsilat Ekle"},  {"/quotes", "Teklif Oluştur"},
      {"/expenses", "Gider Ekle"},
  };
  for (const int width : {899, 900, 1024}) {
    app->window().resize(width, 768);
    const bool wide = width >= 900;
    for (const Screen& s : screens) {
      SCOPED_TRACE((s.route + " at " + QString::number(width)).toStdString());
      app->router().go(s.route);
      shell::AppShell* shell = nullptr;
      ASSERT_TRUE(waitUntil([&] {
        shell = findIn<shell::AppShell>(&app->window());
        return app->router().location() == s.route && shell && shell->isWide() == wide;
      }));
      const auto ok = [&] {
        QWidget* page = app->router().currentPage();
        if (shown(shell->sidebar()) != wide) return false;
        FloatingAddButton* own = visibleAddButton(page);
        if (wide) return !anyMenuButtonShown(page) && own && own->text() == s.addLabel && !shown(shell->addButton());
        // Narrow, one add button: the page's own or the shell's, never both side by side.
        return anyMenuButtonShown(page) && (own != nullptr) != shown(shell->addButton());
      };
      EXPECT_TRUE(waitUntil(ok)) << [&] {
        QWidget* page = app->router().currentPage();
        FloatingAddButton* own = visibleAddButton(page);
        return QStringLiteral("sidebar %1, menu %2, own add \"%3\", shell add %4")
            .arg(shown(shell->sidebar()))
            .arg(anyMenuButtonShown(page))
            .arg(own ? own->text() : QString())
            .arg(shown(shell->addButton()))
            .toStdString();
      }();
    }
  }
}

}  // namespace
}  // namespace zentrova::testing
