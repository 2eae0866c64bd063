#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QTableView>
#include <QVariant>
#include <map>
#include <optional>

#include "app/application.h"
#include "app_test_options.h"
#include "features/customers/application/customer_providers.h"
#include "features/customers/presentation/customer_list_screen.h"
#include "features/customers/presentation/widgets/ledger_review_widgets.h"
#include "features/dashboard/presentation/dashboard_header.h"
#include "features/products/application/product_providers.h"
#include "screenshot_walk.h"
#include "test_support.h"

namespace zentrova::testing {
namespace {

bool shown(const QWidget* w) {
  return w && w->isVisibleTo(w->window()) && w->window()->isVisible();
}

// What the eye sees of the window's colours: every shown label's text with its text colour,
// every shown card's fill and every shown button's own style sheet, sorted.
QStringList colourSignature(QWidget* window) {
  QStringList out;
  for (auto* label : window->findChildren<QLabel*>())
    if (shown(label) && !label->text().isEmpty())
      out << label->text() + QStringLiteral(" | ") + label->palette().color(label->foregroundRole()).name();
  for (auto* card : window->findChildren<QFrame*>())
    if (shown(card) && card->property("card").toBool())
      out << card->objectName() + QStringLiteral(" card | ") + card->palette().color(card->backgroundRole()).name();
  for (auto* button : window->findChildren<QAbstractButton*>())
    if (shown(button) && !button->styleSheet().isEmpty())
      out << button->text() + QStringLiteral(" button | ") + button->styleSheet();
  out.sort();
  return out;
}

// The signature once it holds still over a few turns of the event loop.
QStringList settledSignature(QWidget* window) {
  QStringList last = colourSignature(window);
  for (int same = 0, turns = 0; same < 3 && turns < 200; ++turns) {
    drainEvents();
    const QStringList now = colourSignature(window);
    same = now == last ? same + 1 : 0;
    last = now;
  }
  return last;
}

QString difference(const QStringList& expected, const QStringList& actual) {
  QStringList out;
  for (const QString& e : expected)
    if (!actual.contains(e)) out << "missing: " + e;
  for (const QString& a : actual)
    if (!expected.contains(a)) out << "instead: " + a;
  return out.mid(0, 12).join('\n');
}

class ThemeSwitchTest : public ::testing::TestWithParam<bool> {
 protected:
  void start(bool dark) {
    app = std::make_unique<Application>(appTestOptions(dir));
    app->window().themeMode().setThemeMode(dark ? theme::ThemeMode::Dark : theme::ThemeMode::Light);
    app->window().resize(1280, 800);
    app->window().show();
    ASSERT_TRUE(waitUntil([&] { return app->router().location() == "/login" || app->router().location() == "/home"; }));
  }
  void goTo(const QString& route) {
    app->router().go(route);
    ASSERT_TRUE(waitUntil([&] { return app->router().location() == route && app->router().currentPage(); }));
  }

  // The first product's status circle as the list draws it: in the wide table or, in a narrow
  // window, in the tiles. Null when the list never shows it.
  QImage productIcon(bool wide) {
    app->window().resize(wide ? 1280 : 800, 800);
    QAbstractItemView* view = nullptr;
    QRect cell;
    const bool ready = waitUntil([&] {
      view = nullptr;
      for (auto* v : app->window().findChildren<QAbstractItemView*>(wide ? "productTable" : "productTiles"))
        if (shown(v)) view = v;
      if (!view || view->model()->rowCount() == 0) return false;
      cell = view->visualRect(view->model()->index(0, wide ? 1 : 0));
      return !cell.isEmpty() && view->viewport()->rect().contains(cell);
    });
    if (!ready) return {};
    const QRect icon = wide ? QRect(cell.left() + 6, cell.center().y() - 16, 32, 32)
                            : QRect(cell.left() + 14, cell.top() + 18, 40, 40);
    return view->viewport()->grab(icon).toImage();
  }

  // The box the product list shows when it has no rows (kept while rows are shown).
  QImage emptyProductsIcon() {
    for (auto* label : app->window().findChildren<QLabel*>("productEmptyIcon"))
      if (label->window()->isVisible()) return label->pixmap().toImage();
    return {};
  }

  TempDir dir;
  std::unique_ptr<Application> app;
};

// Every main screen switched live to a theme looks as it does when started in that theme.
TEST_P(ThemeSwitchTest, ALiveSwitchLooksLikeAFreshStart) {
  const bool toDark = GetParam();
  const QStringList routes = {"/home",        "/customers", "/transactions", "/products", "/sales",
                              "/collections", "/reports",   "/quotes",       "/expenses", "/settings"};
  std::map<QString, QStringList> fresh;
  start(toDark);
  app->context().authRepository().signUpWithEmail("sahip@dukkan.com", "gizli-123");
  ASSERT_TRUE(waitUntil([&] { return app->router().location() == "/home"; }));
  for (const QString& route : routes) {
    goTo(route);
    fresh[route] = settledSignature(&app->window());
    ASSERT_FALSE(fresh[route].isEmpty()) << route.toStdString();
  }
  app.reset();

  start(!toDark);
  if (app->router().location() == "/login") app->context().authRepository().signInWithEmail("sahip@dukkan.com", "gizli-123");
  ASSERT_TRUE(waitUntil([&] { return app->router().location() == "/home"; }));
  // Every screen is built in the old theme; the switch comes on the last one, so the others
  // change while hidden.
  for (const QString& route : routes) {
    goTo(route);
    settledSignature(&app->window());
  }
  app->window().themeMode().setThemeMode(toDark ? theme::ThemeMode::Dark : theme::ThemeMode::Light);
  for (const QString& route : routes) {
    SCOPED_TRACE(route.toStdString());
    goTo(route);
    const QStringList live = settledSignature(&app->window());
    EXPECT_TRUE(live == fresh[route]) << difference(fresh[route], live).toStdString();
  }
}

// A product's status circle, in the table and in the tiles, is drawn after a live switch as when
// started in that theme, not in the primary colour of the theme the rows were loaded in.
TEST_P(ThemeSwitchTest, ProductIconsTakeTheNewThemesColour) {
  const bool toDark = GetParam();
  start(toDark);
  app->context().authRepository().signUpWithEmail("sahip@dukkan.com", "gizli-123");
  ASSERT_TRUE(waitUntil([&] { return app->router().location() == "/home"; }));
  app->providers().get<ProductProviders>().productRepositoryProvider().addProduct(
      {.name = "Çay 1 kg", .price = 120, .stock = 10});
  goTo("/products");
  // The page's body follows its frame by a turn.
  ASSERT_TRUE(waitUntil([&] { return !emptyProductsIcon().isNull(); }));
  const QImage freshEmpty = emptyProductsIcon();
  const QImage freshTable = productIcon(true);
  const QImage freshTile = productIcon(false);
  ASSERT_FALSE(freshTable.isNull());
  ASSERT_FALSE(freshTile.isNull());
  app.reset();

  start(!toDark);
  if (app->router().location() == "/login") app->context().authRepository().signInWithEmail("sahip@dukkan.com", "gizli-123");
  ASSERT_TRUE(waitUntil([&] { return app->router().location() == "/home"; }));
  goTo("/products");
  ASSERT_FALSE(productIcon(false).isNull());
  const QImage oldTable = productIcon(true);
  ASSERT_FALSE(oldTable.isNull());
  ASSERT_FALSE(oldTable == freshTable) << "the two themes draw the circle alike; the check would prove nothing";
  ASSERT_FALSE(emptyProductsIcon() == freshEmpty);
  // The switch comes with the table shown; the tiles change while hidden.
  app->window().themeMode().setThemeMode(toDark ? theme::ThemeMode::Dark : theme::ThemeMode::Light);
  EXPECT_TRUE(waitUntil([&] { return productIcon(true) == freshTable; }));
  EXPECT_TRUE(waitUntil([&] { return productIcon(false) == freshTile; }));
  EXPECT_TRUE(waitUntil([&] { return emptyProductsIcon() == freshEmpty; }));
}

// A ticked customer's row tint is drawn after a live switch as when started in that theme.
TEST_P(ThemeSwitchTest, TickedCustomerRowTakesTheNewThemesTint) {
  const bool toDark = GetParam();
  QString id;
  // The row's "Grup" cell, ticked, as the table draws it; null when it is never shown.
  const auto tickedCell = [&] {
    QTableView* table = nullptr;
    if (!waitUntil([&] {
          table = app->window().findChild<QTableView*>("customerTable");
          return table && shown(table) && table->model()->rowCount() == 1;
        }))
      return QImage();
    auto* screen = findIn<CustomerListScreen>(app->router().currentPage());
    if (!screen) return QImage();
    if (screen->selection().isEmpty()) screen->toggleSelected(id);
    drainEvents();
    return table->viewport()->grab(table->visualRect(table->model()->index(0, 2))).toImage();
  };
  start(toDark);
  app->context().authRepository().signUpWithEmail("sahip@dukkan.com", "gizli-123");
  ASSERT_TRUE(waitUntil([&] { return app->router().location() == "/home"; }));
  id = app->providers().get<CustomerProviders>().customerRepositoryProvider().addCustomer({.name = "Mehmet Demir"});
  goTo("/customers");
  const QImage fresh = tickedCell();
  ASSERT_FALSE(fresh.isNull());
  app.reset();

  start(!toDark);
  if (app->router().location() == "/login") app->context().authRepository().signInWithEmail("sahip@dukkan.com", "gizli-123");
  ASSERT_TRUE(waitUntil([&] { return app->router().location() == "/home"; }));
  goTo("/customers");
  const QImage old = tickedCell();
  ASSERT_FALSE(old.isNull());
  ASSERT_FALSE(old == fresh);
  app->window().themeMode().setThemeMode(toDark ? theme::ThemeMode::Dark : theme::ThemeMode::Light);
  EXPECT_TRUE(waitUntil([&] { return tickedCell() == fresh; }));
}

// A statement open during the switch shows its balance in the new theme's debt colour, as when
// opened in that theme; the collections' ring keeps its total inside the hole.
TEST_P(ThemeSwitchTest, StatementBalanceAndCollectionRingFollowALiveSwitch) {
  const bool toDark = GetParam();
  QString id;
  const auto balanceColour = [&] {
    QLabel* balance = nullptr;
    if (!waitUntil([&] {
          balance = nullptr;
          for (auto* l : app->window().findChildren<QLabel*>("balance"))
            if (shown(l) && !l->text().isEmpty()) balance = l;
          return balance != nullptr;
        }))
      return QString();
    drainEvents();
    return balance->palette().color(balance->foregroundRole()).name();
  };
  // Whether the ring's total is drawn inside its hole; null when no ring shows a total.
  const auto ringFits = [&]() -> std::optional<bool> {
    RingChart* ring = nullptr;
    if (!waitUntil([&] {
          ring = nullptr;
          // The ring is no QObject type of its own.
          for (auto* w : app->window().findChildren<QWidget*>())
            if (auto* r = dynamic_cast<RingChart*>(w); r && shown(r) && !r->centreValue().isEmpty()) ring = r;
          return ring != nullptr;
        }))
      return std::nullopt;
    drainEvents();
    const auto* value = need<QLabel>(ring, "ringValue");
    return QFontMetrics(value->font()).horizontalAdvance(value->text()) <= ring->centreRoom();
  };
  const auto seed = [&] {
    const auto& customers = app->providers().get<CustomerProviders>().customerRepositoryProvider();
    id = customers.addCustomer({.name = "Mehmet Demir"});
    customers.addTransaction({.customerId = id, .type = TransactionType::debt, .amount = 1987654.32});
    customers.addTransaction({.customerId = id, .type = TransactionType::payment, .amount = 987654.32});
  };
  start(toDark);
  app->context().authRepository().signUpWithEmail("sahip@dukkan.com", "gizli-123");
  ASSERT_TRUE(waitUntil([&] { return app->router().location() == "/home"; }));
  seed();
  goTo("/customers/" + id);
  const QString fresh = balanceColour();
  ASSERT_FALSE(fresh.isEmpty());
  const QStringList freshPage = settledSignature(&app->window());
  goTo("/collections");
  ASSERT_EQ(ringFits(), true);
  const QStringList freshCollections = settledSignature(&app->window());
  app.reset();

  start(!toDark);
  if (app->router().location() == "/login") app->context().authRepository().signInWithEmail("sahip@dukkan.com", "gizli-123");
  ASSERT_TRUE(waitUntil([&] { return app->router().location() == "/home"; }));
  goTo("/customers/" + id);
  ASSERT_NE(balanceColour(), fresh) << "the two themes colour the balance alike; the check would prove nothing";
  app->window().themeMode().setThemeMode(toDark ? theme::ThemeMode::Dark : theme::ThemeMode::Light);
  EXPECT_TRUE(waitUntil([&] { return balanceColour() == fresh; })) << balanceColour().toStdString();
  const QStringList livePage = settledSignature(&app->window());
  EXPECT_TRUE(livePage == freshPage) << difference(freshPage, livePage).toStdString();
  goTo("/collections");
  ASSERT_EQ(ringFits(), true);
  app->window().themeMode().setThemeMode(toDark ? theme::ThemeMode::Light : theme::ThemeMode::Dark);
  EXPECT_EQ(ringFits(), true);
  app->window().themeMode().setThemeMode(toDark ? theme::ThemeMode::Dark : theme::ThemeMode::Light);
  EXPECT_EQ(ringFits(), true);
  const QStringList liveCollections = settledSignature(&app->window());
  EXPECT_TRUE(liveCollections == freshCollections) << difference(freshCollections, liveCollections).toStdString();
}

// Started again on a device that keeps the dark theme, with the owner still signed in: the
// dashboard, built with the window, reads the stored mode in its account menu.
TEST(ThemeAfterRestart, TheAccountMenuNamesTheStoredTheme) {
  TempDir dir;
  auto start = [&] {
    auto app = std::make_unique<Application>(appTestOptions(dir));
    app->window().resize(1280, 800);
    app->window().show();
    return app;
  };
  auto app = start();
  ASSERT_TRUE(waitUntil([&] { return app->router().location() == "/login"; }));
  app->context().authRepository().signUpWithEmail("sahip@dukkan.com", "gizli-123");
  ASSERT_TRUE(waitUntil([&] { return app->router().location() == "/home"; }));
  app->window().themeMode().setThemeMode(theme::ThemeMode::Dark);
  app.reset();

  app = start();
  if (app->router().location() == "/login") app->context().authRepository().signInWithEmail("sahip@dukkan.com", "gizli-123");
  ProfileChip* chip = nullptr;
  ASSERT_TRUE(waitUntil([&] {
    chip = app->router().location() == "/home" ? findIn<ProfileChip>(&app->window()) : nullptr;
    return chip != nullptr;
  }));
  std::unique_ptr<QMenu> menu(chip->buildAccountMenu());
  auto* mode = need<QLabel>(menu, "themeModeText");
  ASSERT_NE(mode, nullptr);
  EXPECT_EQ(mode->text(), "Koyu tema");
}

INSTANTIATE_TEST_SUITE_P(Directions, ThemeSwitchTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "ToDark" : "ToLight"; });

}  // namespace
}  // namespace zentrova::testing
