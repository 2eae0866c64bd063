/*
 * Drives Router over the app's route table, with every screen built as a QLabel that shows its own
 * location. The tests then check what is shown after go, push, pushOver, pushPage, pop, refresh
 * and key presses. A router shows either a NavigationShell, whose branches each keep their own
 * page stack, or a top-level page stacked above it. The tests cover how those stacks survive
 * branch switches, how redirects replace locations and are capped, when listeners hear changes,
 * how a page builder that throws becomes the error page, and how a held Escape is handled. The
 * RouterTest fixture builds, sizes and shows a router from a starting location and an optional
 * redirect.
 */
#include "core/router/router.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <stdexcept>

#include "core/router/app_routes.h"
#include "core/router/error_page.h"
#include "test_support.h"

using zentrova::testing::need;

using namespace zentrova::router;
using zentrova::testing::drainEvents;

namespace {

// Pages that say which location they were built for.
AppScreens labelledScreens() {
  AppScreens screens;
  // The loop casts through int, so it covers every Screen value between Splash and StaffHome,
  // whether each route uses it or not.
  for (int s = static_cast<int>(Screen::Splash); s <= static_cast<int>(Screen::StaffHome); ++s)
    screens.pages[static_cast<Screen>(s)] = [](const RouteMatch& m) {
      // The label's text is the location it was built for, and the match's extra value is stored
      // in the "extra" property, where the top-level push test reads it back.
      auto* label = new QLabel(m.location);
      label->setProperty("extra", m.extra);
      return label;
    };
  return screens;
}

QString shownText(const Router& router) {
  auto* label = qobject_cast<QLabel*>(router.currentPage());
  // Empty when no page is shown or the page is not a QLabel, such as the error page.
  return label ? label->text() : QString();
}

class RouterTest : public ::testing::Test {
 protected:
  std::unique_ptr<Router> make(const QString& initial, Router::Redirect redirect = {}) {
    Router::Options options;
    options.initialLocation = initial;
    options.redirect = std::move(redirect);
    auto router = std::make_unique<Router>(appRouteTable(labelledScreens()), std::move(options));
    // Sized and shown so that pages really become visible; the branch test checks isVisible() on a
    // page.
    router->resize(1000, 700);
    router->show();
    return router;
  }
};

TEST_F(RouterTest, BranchesKeepTheirStacksAcrossSwitches) {
  auto router = make("/home");
  router->go("/customers");
  QWidget* list = router->currentPage();
  router->push("/customers/abc");
  QWidget* detail = router->currentPage();
  EXPECT_EQ(router->location(), "/customers/abc");

  NavigationShell* shell = router->currentShell();
  ASSERT_NE(shell, nullptr);
  // Ten branches, the owner shell's branches 0 to 9.
  EXPECT_EQ(shell->branchCount(), 10);
  shell->goBranch(3);
  EXPECT_EQ(router->location(), "/products");
  EXPECT_EQ(shell->currentIndex(), 3);
  EXPECT_EQ(shell->branchDepth(1), 2) << "the hidden branch keeps its stack";

  shell->goBranch(1);
  EXPECT_EQ(router->location(), "/customers/abc");
  EXPECT_EQ(router->currentPage(), detail) << "the same page, not a rebuilt one";
  EXPECT_TRUE(detail->isVisible());

  // Choosing the current branch again takes it back to its first page.
  shell->goBranch(1, true);
  // Passing true while branch 1 is already shown pops it back to its first page, the same list
  // widget as before.
  EXPECT_EQ(router->location(), "/customers");
  EXPECT_EQ(router->currentPage(), list);
  EXPECT_EQ(shell->branchDepth(1), 1);
  EXPECT_EQ(shell->branchDepth(3), 1);

  // A first visit opens the branch at its initial location.
  shell->goBranch(7);
  EXPECT_EQ(router->location(), "/quotes");
  // Branch 9 has never been opened, so nothing has been built for it.
  EXPECT_EQ(shell->branchDepth(9), 0);
}

TEST_F(RouterTest, GoKeepsPagesThatStillStandAndBuildsParentsFirst) {
  auto router = make("/customers/abc/trash");
  NavigationShell* shell = router->currentShell();
  ASSERT_NE(shell, nullptr);
  // Opening a deep location first builds each parent page beneath it.
  EXPECT_EQ(shell->branchDepth(1), 3);
  EXPECT_EQ(shownText(*router), "/customers/abc/trash");

  router->pop();
  EXPECT_EQ(router->location(), "/customers/abc");
  QWidget* detail = router->currentPage();
  router->go("/customers/abc/trash");
  router->go("/customers/abc");
  // go to a location whose page still stands in the stack keeps that page, while "/customers/xyz"
  // needs a new one.
  EXPECT_EQ(router->currentPage(), detail);
  router->go("/customers/xyz");
  EXPECT_NE(router->currentPage(), detail);
  EXPECT_EQ(shownText(*router), "/customers/xyz");

  router->pop();
  EXPECT_EQ(router->location(), "/customers");
  EXPECT_FALSE(router->canPop()) << "a branch's first page over an empty root stack";
  router->pop();
  // pop with only the branch's first page left changes nothing.
  EXPECT_EQ(router->location(), "/customers");
}

TEST_F(RouterTest, TopLevelPagesStackOverTheShellAndLeaveItIntact) {
  auto router = make("/home");
  router->push("/customers/abc");
  EXPECT_EQ(router->currentShell()->currentIndex(), 1) << "pushing into another branch switches to it";
  // "/otp" lies outside every shell, so it stacks above the shell and carries its extra value to
  // the page.
  router->push("/otp", QStringLiteral("05551234567"));
  EXPECT_EQ(router->location(), "/otp");
  EXPECT_EQ(router->currentShell(), nullptr);
  EXPECT_EQ(router->currentPage()->property("extra").toString(), "05551234567");
  ASSERT_TRUE(router->canPop());

  router->pop();
  EXPECT_EQ(router->location(), "/customers/abc");
  // Popping the top-level page brings back the shell with both branch stacks as they were.
  EXPECT_EQ(router->currentShell()->branchDepth(1), 2);
  EXPECT_EQ(router->currentShell()->branchDepth(0), 1);

  // Going to a top-level location drops the shell and its stacks; coming back starts afresh.
  router->go("/login");
  EXPECT_FALSE(router->canPop());
  router->go("/customers");
  // The new shell starts empty, and only the branch of the location it was reached for is built.
  EXPECT_EQ(router->currentShell()->branchDepth(0), 0);
  EXPECT_EQ(router->currentShell()->branchDepth(1), 1);
}

TEST_F(RouterTest, PagesWithoutRoutesStackOnTheCurrentBranch) {
  auto router = make("/settings");
  auto* sub = new QLabel(QStringLiteral("alt sayfa"));
  // A widget with no route stacks on the current branch, and the location stays that of the page
  // below it.
  router->pushPage(sub);
  EXPECT_EQ(router->currentPage(), sub);
  EXPECT_EQ(router->location(), "/settings");
  EXPECT_EQ(router->currentShell()->branchDepth(9), 2);
  router->pop();
  EXPECT_EQ(shownText(*router), "/settings");
  // Lets events queued by the pop run before the next page is pushed.
  drainEvents();

  auto* full = new QLabel(QStringLiteral("tam sayfa"));
  // With true, the page stacks above the shell instead of on a branch.
  router->pushPage(full, true);
  EXPECT_EQ(router->currentShell(), nullptr);
  EXPECT_EQ(router->location(), "/settings");
}

TEST_F(RouterTest, UnknownLocationsShowTheErrorPageWithAWayBack) {
  auto router = make("/home");
  router->push("/customers/abc/def");
  EXPECT_TRUE(router->showsError());
  EXPECT_EQ(router->location(), "/customers/abc/def");
  ASSERT_NE(router->currentPage(), nullptr);
  auto labels = router->currentPage()->findChildren<QLabel*>();
  ASSERT_FALSE(labels.isEmpty());
  // The error page's first label is the not-found title, and its only button leads back.
  EXPECT_EQ(labels.first()->text(), kNotFoundTitle);

  auto* back = need<QPushButton>(router->currentPage());
  ASSERT_NE(back, nullptr);
  back->click();
  EXPECT_FALSE(router->showsError());
  // The button returns to the location that was shown before the failed push.
  EXPECT_EQ(router->location(), "/home");
}

// "/rN" sends on to "/r(N+1)" while N < last.
Router::Redirect chainTo(int last) {
  // For example, chainTo(3) sends "/r0" through "/r1", "/r2" and "/r3", then on to "/home": four
  // redirects in all.
  return [last](const QString& location) -> std::optional<QString> {
    if (!location.startsWith("/r")) return std::nullopt;
    const int n = location.mid(2).toInt();
    if (n >= last) return QStringLiteral("/home");
    return QStringLiteral("/r%1").arg(n + 1);
  };
}

TEST_F(RouterTest, AtMostFiveRedirectsInARow) {
  struct Case {
    int last;  // redirects taken: last + 1 (the final one to /home)
    bool error;
  };
  // last 4 needs five redirects and still lands on "/home". last 5 needs six, so the router gives
  // up and shows the error page with the location "/r0" that was asked for.
  for (const Case c : {Case{3, false}, Case{4, false}, Case{5, true}, Case{8, true}}) {
    SCOPED_TRACE(c.last);
    auto router = make("/home", chainTo(c.last));
    router->go("/r0");
    EXPECT_EQ(router->showsError(), c.error);
    EXPECT_EQ(router->location(), c.error ? "/r0" : "/home");
  }
  // "/a" and "/b" send to each other and never settle, so the cap is reached here as well.
  auto looping = make("/home", [](const QString& l) -> std::optional<QString> {
    if (l == "/a") return QStringLiteral("/b");
    if (l == "/b") return QStringLiteral("/a");
    return std::nullopt;
  });
  looping->go("/a");
  EXPECT_TRUE(looping->showsError());
}

TEST_F(RouterTest, RedirectsApplyToEveryNavigationAndToRefresh) {
  bool locked = false;
  // The redirect reads `locked` each time it runs, so refresh applies the current value to the
  // location being shown.
  auto router = make("/home", [&locked](const QString& l) -> std::optional<QString> {
    if (locked && l != "/owner-login") return QStringLiteral("/owner-login");
    if (!locked && l == "/owner-login") return QStringLiteral("/home");
    return std::nullopt;
  });
  EXPECT_EQ(router->location(), "/home");
  router->push("/customers/abc");
  router->go("/owner-login");
  EXPECT_EQ(router->location(), "/home") << "the redirect replaced the location";

  locked = true;
  router->refresh();
  EXPECT_EQ(router->location(), "/owner-login");
  router->push("/sales");
  EXPECT_EQ(router->location(), "/owner-login") << "a redirected push replaces instead of stacking";
  EXPECT_FALSE(router->canPop());

  locked = false;
  router->refresh();
  EXPECT_EQ(router->location(), "/home");
}

TEST_F(RouterTest, ListenersHearEachNavigationAndNavigationsFromListenersRunAfterIt) {
  auto router = make("/home");
  QStringList heard;
  auto sub = router->addListener([&] {
    heard << router->location();
    // Navigating from inside a listener runs only after the current navigation is finished, so
    // "/sales" is heard before "/reports".
    if (router->location() == "/sales") router->go("/reports");
  });
  router->go("/customers");
  router->go("/customers");  // nothing changes: not heard
  router->go("/sales");
  EXPECT_EQ(router->location(), "/reports");
  EXPECT_EQ(heard, (QStringList{"/customers", "/sales", "/reports"}));
  // Resetting the subscription removes the listener, so the later go is not heard.
  sub.reset();
  router->go("/home");
  EXPECT_EQ(heard.size(), 3);
}

TEST_F(RouterTest, AFailingPageBuilderShowsTheErrorPage) {
  AppScreens screens = labelledScreens();
  screens.pages[Screen::Sales] = [](const RouteMatch&) -> QWidget* { throw std::runtime_error("kurulamadı"); };
  Router::Options options;
  options.initialLocation = "/home";
  Router router(appRouteTable(screens), options);
  // go catches the builder's exception instead of letting it escape the call.
  EXPECT_NO_THROW(router.go("/sales"));
  EXPECT_TRUE(router.showsError());
  const auto labels = router.currentPage()->findChildren<QLabel*>();
  ASSERT_EQ(labels.size(), 2);
  // The error page's second label carries the exception's message.
  EXPECT_EQ(labels[1]->text(), "kurulamadı");
}

}  // namespace

// Saving an edit opens the record's page again: the one already in the stack is gone back to,
// so one record never shows twice and one back press leaves it.
TEST_F(RouterTest, APushOfALocationTheStackHoldsGoesBackToItsPage) {
  auto router = make("/quotes");
  router->push("/quotes/new");
  QWidget* editor = router->currentPage();
  router->push("/quotes/q1");
  QWidget* preview = router->currentPage();
  // Each round pushes the editor, pops back, and pushes "/quotes/q1" again. That push returns to
  // the preview already on the stack instead of stacking a second copy.
  for (int edit = 0; edit < 3; ++edit) {
    router->push("/quotes/q1/edit");
    router->pop();
    router->push("/quotes/q1");
    drainEvents();
    EXPECT_EQ(router->currentPage(), preview) << edit;
  }
  NavigationShell* shell = router->currentShell();
  // Three pages remain after three rounds, so no round left an extra page behind.
  EXPECT_EQ(shell->branchDepth(shell->currentIndex()), 3) << "list, new editor, one preview";
  router->pop();
  EXPECT_EQ(router->currentPage(), editor);
  router->pop();
  EXPECT_EQ(router->location(), "/quotes");

  // Outside the shells too.
  router->go("/login");
  router->push("/otp", QStringLiteral("05551234567"));
  router->push("/otp", QStringLiteral("05559876543"));
  // Pages count as the same only when their extra values match too, so a second number stacks a
  // page of its own.
  EXPECT_TRUE(router->canPop()) << "the same page for another number is a page of its own";
  router->push("/login");
  EXPECT_EQ(router->location(), "/login");
  // "/login" is already the bottom page, so this push goes back to it and leaves nothing to pop.
  EXPECT_FALSE(router->canPop());
}

// The add button's "Teklif Oluştur" opens the editor over the screen it was pressed on, and
// back returns there; the preview opened from that editor stacks there as well.
TEST_F(RouterTest, APushOverStaysOnTheCurrentBranch) {
  auto router = make("/home");
  QWidget* home = router->currentPage();
  NavigationShell* shell = router->currentShell();
  const int branch = shell->currentIndex();
  // pushOver opens the editor on the branch that is shown, not on the quotes branch.
  router->pushOver("/quotes/new");
  EXPECT_EQ(router->location(), "/quotes/new");
  EXPECT_EQ(shownText(*router), "/quotes/new");
  EXPECT_EQ(shell->currentIndex(), branch) << "still the section it was opened from";
  router->push("/quotes/q1");
  EXPECT_EQ(shell->currentIndex(), branch);
  // Home, the editor and the preview, all on the branch the editor was opened from.
  EXPECT_EQ(shell->branchDepth(branch), 3);
  router->pop();
  router->pop();
  EXPECT_EQ(router->currentPage(), home);
  EXPECT_EQ(router->location(), "/home");

  // From a page of its own section it is a plain push.
  router->go("/quotes");
  router->pushOver("/quotes/new");
  // Already on the quotes branch, pushOver stacks directly onto it.
  EXPECT_EQ(shell->branchDepth(shell->currentIndex()), 2);
  router->push("/customers/c1");
  EXPECT_EQ(router->location(), "/customers/c1") << "a section's own page goes to its section";
  // A plain push to another section's page switches to that section's branch.
  EXPECT_NE(shell->currentIndex(), branch);
}

// A held Escape goes back one page: its repeats are not presses of their own.
TEST_F(RouterTest, AHeldBackKeyGoesBackOnce) {
  auto router = make("/settings");
  router->pushPage(new QLabel(QStringLiteral("birinci")));
  router->pushPage(new QLabel(QStringLiteral("ikinci")));
  drainEvents();
  for (const bool repeat : {false, true, true}) {
    // The last argument is the auto-repeat flag: the first event is a real press and the two after
    // it are repeats.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, QString(), repeat);
    QApplication::sendEvent(router.get(), &press);
    drainEvents();
  }
  EXPECT_EQ(shownText(*router), "birinci");
  // Only the real press popped a page, leaving the settings page and "birinci".
  EXPECT_EQ(router->currentShell()->branchDepth(9), 2);
}
