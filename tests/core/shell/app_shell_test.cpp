/*
 * Drives the application shell through ShellFixture, whose router hosts an AppShell. Depending on
 * window width the shell shows either a sidebar or a bottom bar with an add button and a drawer,
 * and sheets and a detail pane open over it. Helpers read the navigation back as label lists,
 * marking the selected entry with an asterisk, so a test can compare a whole layout in one check.
 * Each test resizes, clicks, or changes module visibility or staff permissions through the
 * session. Then it checks the router location, the open overlay routes and the sheet and
 * detail-pane controllers. Many of these changes land later in the event loop, hence drainEvents
 * and waitUntil after each step.
 */
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QVBoxLayout>
#include <functional>
#include <vector>

#include "core/data/business_repository.h"
#include "core/data/settings/local_file_service.h"
#include "core/kit/app_shell_scaffold_key.h"
#include "core/kit/kit_buttons.h"
#include "core/overlays/modal_sheet.h"
#include "core/overlays/overlay_route.h"
#include "core/overlays/sheet_header.h"
#include "core/overlays/sheet_permission.h"
#include "core/shell/nav_tile.h"
#include "core/shell/shell_add_button.h"
#include "core/shell/shell_bottom_bar.h"
#include "core/shell/shell_drawer.h"
#include "core/shell/shell_icon_button.h"
#include "core/shell/shell_sidebar.h"
#include "core/shell/sidebar_collapse_controller.h"
#include "core/shell/staff_mode_banner.h"
#include "core/theme/color_scheme.h"
#include "shell_fixture.h"

namespace zentrova::testing {
namespace {

using shell::AddAction;
using shell::AppShell;

QStringList sidebarLabels(const AppShell* s) {
  QStringList out;
  // Labels in the sidebar's display order; an empty list when the sidebar has no entries.
  for (auto* e : s->sidebar()->entries()) out << e->label();
  return out;
}

shell::SidebarEntry* sidebarEntry(const AppShell* s, const QString& label) {
  for (auto* e : s->sidebar()->entries())
    if (e->label() == label) return e;
  // Null when no entry has the label, so a test that clicks the result must name an entry that is
  // shown.
  return nullptr;
}

// Slot labels left to right, "-" for an empty slot, "*" after the selected one.
QStringList barSlots(const AppShell* s) {
  QStringList out;
  // Always four slots, the bar's fixed positions; a null button from buttonAt is written as an
  // empty slot.
  for (int i = 0; i < 4; ++i) {
    const shell::BarButton* b = s->bottomBar()->buttonAt(i);
    out << (b ? b->label() + (b->isSelected() ? "*" : "") : QStringLiteral("-"));
  }
  return out;
}

// The sheets and panels open over the window, oldest first.
QList<OverlayRoute*> openRoutes(const QWidget* window) {
  return OverlayRoute::presentRoutes(window);
}

// The newest sheet or panel, once it has slid into place (a click needs it there).
OverlayRoute* settledTopRoute(const QWidget* window) {
  const auto routes = openRoutes(window);
  if (routes.isEmpty()) return nullptr;
  OverlayRoute* top = routes.last();
  // EXPECT rather than ASSERT because gtest's ASSERT cannot be used in a function that returns a
  // value; on a timeout the route is still returned.
  EXPECT_TRUE(waitUntil([top] { return !top->isAnimating(); }));
  return top;
}

QString topSheetTitle(const QWidget* window) {
  const auto routes = openRoutes(window);
  if (routes.isEmpty()) return {};
  // Reads the first SheetHeader inside the newest route; the title is empty when no route is open
  // or the route has no header.
  const auto* header = findWidget<SheetHeader>(routes.last());
  return header ? header->title() : QString();
}

QStringList tileLabels(const QWidget* root) {
  QStringList out;
  // findChildren searches every descendant, so tiles nested inside layouts and scroll areas are
  // counted too.
  for (QWidget* w : root->findChildren<QWidget*>())
    if (auto* tile = dynamic_cast<shell::NavTile*>(w)) out << tile->label() + (tile->isSelected() ? "*" : "");
  return out;
}

shell::NavTile* tile(const QWidget* root, const QString& label) {
  for (QWidget* w : root->findChildren<QWidget*>())
    if (auto* t = dynamic_cast<shell::NavTile*>(w); t && t->label() == label) return t;
  return nullptr;
}

// The owner's full navigation in the order the sidebar and the drawer show it; index 1 is
// customers and index 7 is quotes.
const QStringList kOwnerLabels = {"Ana Sayfa",   "Müşteriler", "Veresiyeler", "Ürünler",  "Satışlar",
                                  "Tahsilatlar", "Raporlar",   "Teklifler",   "Giderler", "Ayarlar"};

using AppShellTest = ShellFixture;

TEST_F(AppShellTest, TheLayoutSwitchesAt900PixelsAndKeepsTheCurrentBranch) {
  startOwner(1280);
  router->go("/customers/abc");
  drainEvents();
  AppShell* s = shellWidget();
  struct Step {
    int width;
    bool wide;
  };
  // 899 is the last narrow width and 900 the first wide one. Each step checks that the shell keeps
  // the same widget, location and branch 1.
  for (const Step step : {Step{899, false}, Step{900, true}, Step{600, false}, Step{1280, true}}) {
    SCOPED_TRACE(step.width);
    resizeTo(step.width);
    ASSERT_EQ(shellWidget(), s) << "the same frame, only its layout changes";
    EXPECT_EQ(s->isWide(), step.wide);
    EXPECT_EQ(s->sidebar()->isVisible(), step.wide);
    EXPECT_EQ(s->bottomBar()->isVisible(), !step.wide);
    EXPECT_EQ(s->addButton()->isVisible(), !step.wide);
    EXPECT_EQ(appShellScaffoldKey().isAttached(), !step.wide) << "only the narrow frame has a drawer";
    EXPECT_EQ(router->location(), "/customers/abc");
    EXPECT_EQ(s->currentBranch(), 1);
  }
  EXPECT_EQ(sidebarLabels(s), kOwnerLabels);
  EXPECT_TRUE(sidebarEntry(s, "Müşteriler")->isSelected());

  // The menu button of a narrow app bar opens the drawer with every entry.
  resizeTo(600);
  ASSERT_TRUE(appShellScaffoldKey().openDrawer());
  ASSERT_TRUE(s->drawer() && s->drawer()->isPresent());
  // The drawer marks the current branch with the same asterisk as the sidebar.
  EXPECT_EQ(tileLabels(s->drawer()), QStringList(kOwnerLabels).replaceInStrings("Müşteriler", "Müşteriler*"));
  // Widening takes the drawer away with the narrow frame.
  resizeTo(1280);
  EXPECT_TRUE(!s->drawer() || !s->drawer()->isPresent());
}

// Each branch keeps its own page stack: leaving customers and coming back restores the trash page
// two levels deep.
TEST_F(AppShellTest, SelectingABranchClosesSheetsAndThePaneAndReselectingStartsItOver) {
  startOwner(1280);
  AppShell* s = shellWidget();
  click(sidebarEntry(s, "Müşteriler"));
  router->push("/customers/abc");
  router->push("/customers/abc/trash");
  drainEvents();
  ASSERT_EQ(router->location(), "/customers/abc/trash");

  // Another branch and back: the customers branch kept its pages.
  click(sidebarEntry(s, "Ürünler"));
  EXPECT_EQ(router->location(), "/products");
  EXPECT_TRUE(sidebarEntry(s, "Ürünler")->isSelected());
  click(sidebarEntry(s, "Müşteriler"));
  EXPECT_EQ(router->location(), "/customers/abc/trash");
  // The current branch again: back to its first page.
  click(sidebarEntry(s, "Müşteriler"));
  EXPECT_EQ(router->location(), "/customers");
  // A depth of 1 means that only the branch's root page is left on its stack.
  EXPECT_EQ(router->currentShell()->branchDepth(1), 1);

  openDetailScreen(s, [] { return new QLabel("İşletme Profili"); });
  openSheet(s, new QLabel("Birinci"));
  openSheet(s, new QLabel("İkinci"));
  drainEvents();
  ASSERT_TRUE(s->detailPane() && s->detailPane()->isVisible());
  ASSERT_EQ(sheetVisibilityController().count(), 2);

  // selectBranch closes the sheets and the pane synchronously; the checks that follow rely on this
  // and run without drainEvents.
  s->selectBranch(4);
  EXPECT_EQ(sheetVisibilityController().count(), 0);
  EXPECT_FALSE(detailPaneController().isOpen());
  EXPECT_FALSE(s->detailPane()) << "the branch shows at once, not a turn later";
  EXPECT_EQ(router->location(), "/sales");
}

// Notes, in order, the skeleton's paints and the page builds it is given.
class FirstOpeningLog : public QObject {
 public:
  QStringList events;
  // Installed on the application so that it sees paint events of every widget; the destructor
  // removes it so that later tests run without it.
  FirstOpeningLog() { qApp->installEventFilter(this); }
  ~FirstOpeningLog() override { qApp->removeEventFilter(this); }
  void built(const QString& page) { events << "built " + page; }

 protected:
  // Repeated paints of the skeleton collapse into one entry, so a repaint does not change the
  // logged sequence.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && watched->objectName() == "sectionSkeleton" &&
        (events.isEmpty() || events.last() != "skeleton"))
      events << "skeleton";
    // Returning false lets every event through; the filter only watches.
    return false;
  }
};

TEST_F(AppShellTest, ASectionsFirstOpeningPaintsItsSkeletonBeforeItsPageIsBuilt) {
  FirstOpeningLog log;
  // The fixture builds pages from this map, so each build of these two screens is logged in order
  // with the paints.
  pages[router::Screen::ProductList] = [&log](const router::RouteMatch&) {
    log.built("products");
    return new QLabel("Ürünler");
  };
  pages[router::Screen::CustomerList] = [&log](const router::RouteMatch&) {
    log.built("customers");
    return new QLabel("Müşteriler");
  };
  startOwner(1280);
  AppShell* s = shellWidget();
  // Cleared after start so that the home page's own opening is not part of the checked sequence.
  log.events.clear();

  click(sidebarEntry(s, "Ürünler"));
  EXPECT_EQ(router->location(), "/products");
  EXPECT_EQ(log.events, QStringList({"skeleton", "built products"}));
  EXPECT_TRUE(sidebarEntry(s, "Ürünler")->isSelected());
  auto* skeleton = need<QWidget>(s, "sectionSkeleton");
  ASSERT_TRUE(skeleton);
  EXPECT_FALSE(skeleton->isVisible()) << "the page replaces it in the same turn";
  EXPECT_TRUE(router->currentPage()->isVisible());

  click(sidebarEntry(s, "Müşteriler"));
  EXPECT_EQ(log.events, QStringList({"skeleton", "built products", "skeleton", "built customers"}));
  // A section opened before keeps its page: nothing is built, no skeleton shows.
  log.events.clear();
  click(sidebarEntry(s, "Ürünler"));
  EXPECT_EQ(router->location(), "/products");
  EXPECT_TRUE(log.events.isEmpty()) << log.events.join(", ").toStdString();
}

// A detail screen left open in the pane goes when the router shows another location, however
// it was asked for; a navigation that stays at the location keeps it.
TEST_F(AppShellTest, ANewLocationClosesTheDetailScreenInThePane) {
  // Starting at /settings makes each of the three moves below land on a different location from
  // the one before it.
  startOwner(1280);
  AppShell* s = shellWidget();
  router->go("/settings");
  drainEvents();
  const std::vector<std::function<void()>> moves = {
      [&] { router->go("/customers"); },
      [&] { router->push("/customers/abc"); },
      [&] { router->go("/settings"); },
  };
  for (std::size_t i = 0; i < moves.size(); ++i) {
    const QString before = router->location();
    openDetailScreen(s, [] { return new QLabel("Banka Bilgileri"); });
    drainEvents();
    ASSERT_TRUE(s->detailPane() && s->detailPane()->isVisible()) << i;
    // refresh stays at the same location, so the pane must survive it.
    router->refresh();
    drainEvents();
    EXPECT_TRUE(detailPaneController().isOpen()) << i << ": same location";
    moves[i]();
    drainEvents();
    EXPECT_NE(router->location(), before) << i;
    EXPECT_FALSE(detailPaneController().isOpen()) << i;
    EXPECT_FALSE(s->detailPane()) << i;
    EXPECT_TRUE(router->currentPage()->isVisible()) << i << ": the new page shows";
  }
}

TEST_F(AppShellTest, DetailScreensShowInThePaneWhenWideAndAsAFullPageWhenNarrow) {
  // 900 is the narrowest width that still uses the wide layout, so the pane shows beside the
  // sidebar.
  startOwner(900);
  AppShell* s = shellWidget();
  QPointer<KitIconButton> back;
  const auto detail = [&back] {
    auto* page = new QWidget;
    // Kept in a QPointer, so the tests can see when the page holding the button is destroyed.
    back = makeDetailBackButton(page);
    return page;
  };

  openDetailScreen(s, detail);
  drainEvents();
  ASSERT_TRUE(s->detailPane());
  EXPECT_TRUE(s->detailPane()->isVisible());
  EXPECT_TRUE(s->sidebar()->isVisible()) << "beside the sidebar";
  EXPECT_EQ(router->location(), "/home");
  click(back);
  drainEvents();
  EXPECT_FALSE(detailPaneController().isOpen());
  EXPECT_FALSE(s->detailPane());

  // Narrow: the same detail screen is pushed as a router page over the whole shell instead of
  // going into the pane.
  resizeTo(899);
  openDetailScreen(s, detail);
  drainEvents();
  EXPECT_FALSE(detailPaneController().isOpen());
  ASSERT_TRUE(back);
  EXPECT_TRUE(router->currentPage()->isAncestorOf(back)) << "pushed over the shell";
  EXPECT_FALSE(s->isVisible()) << "bottom bar included";
  click(back);
  drainEvents();
  EXPECT_TRUE(s->isVisible());
  EXPECT_EQ(router->location(), "/home");

  // Opened wide, then the window narrows and widens again: the same screen stays on screen.
  resizeTo(1280);
  openDetailScreen(s, detail);
  drainEvents();
  ASSERT_TRUE(back);
  QPointer<QWidget> page = back->parentWidget();
  // Crossing the 900 boundary both ways moves the same page widget; had it been rebuilt, the
  // QPointer would turn null.
  for (const int width : {899, 600, 1280}) {
    SCOPED_TRACE(width);
    resizeTo(width);
    drainEvents();
    ASSERT_TRUE(page);
    EXPECT_TRUE(page->isVisible());
    EXPECT_TRUE(detailPaneController().isOpen());
  }
  // Closing from the narrow layout still clears the pane state and returns to /home.
  resizeTo(899);
  click(back);
  drainEvents();
  EXPECT_FALSE(detailPaneController().isOpen());
  EXPECT_EQ(router->location(), "/home");
}

TEST_F(AppShellTest, SwitchedOffModulesLeaveTheNavigationAndTheBranchOnScreen) {
  startOwner(1280);
  AppShell* s = shellWidget();
  router->go("/reports");
  drainEvents();
  // Switched off on another device while the owner stands on it: the shell goes home.
  session->moduleVisibilityRepository().setModuleEnabled("raporlar", false);
  ASSERT_TRUE(waitUntil([&] { return !sidebarLabels(s).contains("Raporlar"); }));
  ASSERT_TRUE(waitUntil([&] { return router->location() == "/home"; }));

  router->go("/settings");
  drainEvents();
  // Leaves only home, customers and settings enabled; settings, the current location, cannot be
  // switched off.
  for (const char* key : {"veresiye", "urunler", "satis", "tahsilat", "teklifler", "gider"})
    session->moduleVisibilityRepository().setModuleEnabled(key, false);
  ASSERT_TRUE(waitUntil([&] { return sidebarLabels(s).size() == 3; }));
  drainEvents();
  EXPECT_EQ(sidebarLabels(s), (QStringList{"Ana Sayfa", "Müşteriler", "Ayarlar"}));
  EXPECT_EQ(router->location(), "/settings") << "settings is never hidden";

  resizeTo(600);
  // With three branches the bar shows them and then Diğer, and the more sheet has nothing beyond
  // the bar.
  EXPECT_EQ(barSlots(s), (QStringList{"Ana Sayfa", "Müşteriler", "Ayarlar*", "Diğer"}));
  s->openMoreSheet();
  EXPECT_EQ(topSheetTitle(router), "Diğer");
  EXPECT_EQ(tileLabels(openRoutes(router).last()), QStringList()) << "nothing left over";
  sheetVisibilityController().closeAll();

  // Re-enabling sales puts it straight back into the third slot.
  session->moduleVisibilityRepository().setModuleEnabled("satis", true);
  ASSERT_TRUE(waitUntil([&] { return barSlots(s)[2] == "Satışlar"; }));
}

TEST_F(AppShellTest, TheOwnersBarAndMoreSheetReachEveryOtherBranch) {
  startOwner(600, 900);
  AppShell* s = shellWidget();
  // At 600×900 the bar holds the first three owner branches and Diğer, which lists the remaining
  // seven.
  EXPECT_EQ(barSlots(s), (QStringList{"Ana Sayfa*", "Müşteriler", "Ürünler", "Diğer"}));

  click(s->bottomBar()->buttonAt(3));
  EXPECT_EQ(topSheetTitle(router), "Diğer");
  auto* sheet = settledTopRoute(router);
  EXPECT_EQ(tileLabels(sheet),
            (QStringList{"Veresiyeler", "Satışlar", "Tahsilatlar", "Raporlar", "Teklifler", "Giderler", "Ayarlar"}));
  click(tile(sheet, "Raporlar"));
  EXPECT_TRUE(openRoutes(router).isEmpty());
  EXPECT_EQ(sheetVisibilityController().count(), 0);
  EXPECT_EQ(router->location(), "/reports");
  // A branch reached through the more sheet selects the Diğer slot, not a slot of its own.
  EXPECT_EQ(barSlots(s), (QStringList{"Ana Sayfa", "Müşteriler", "Ürünler", "Diğer*"}));

  // With "urunler" off the third slot moves on to sales.
  session->moduleVisibilityRepository().setModuleEnabled("urunler", false);
  ASSERT_TRUE(waitUntil([&] { return barSlots(s)[2] == "Satışlar"; }));

  s->openDrawer();
  settledTopRoute(router);
  // The drawer closes itself once a tile is chosen.
  click(tile(s->drawer(), "Müşteriler"));
  EXPECT_FALSE(s->drawer()->isPresent());
  EXPECT_EQ(router->location(), "/customers");
}

TEST_F(AppShellTest, TheAddButtonStartsTheBranchsActionAndClosesTheNewestSheet) {
  QList<QWidget*> customerSheetOpenedFrom;
  // Only AddCustomer records where it was opened from; each other action opens a sheet headed with
  // addActionTitle of that action.
  shell::AddActionHandlers handlers{{AddAction::AddCustomer, [&](QWidget* from) { customerSheetOpenedFrom << from; }}};
  // The other features' sheets stand in as sheets with the action's title.
  for (AddAction a : {AddAction::QuickActions, AddAction::AddProduct, AddAction::AddSale, AddAction::AddExpense})
    handlers[a] = [a](QWidget* from) { openSheet(from, new SheetHeader(shell::addActionTitle(a), nullptr)); };
  startOwner(600, 900, handlers);
  AppShell* s = shellWidget();
  shell::ShellAddButton* fab = s->addButton();
  ASSERT_TRUE(fab->isVisible());

  // Home: the quick actions.
  click(fab);
  EXPECT_EQ(topSheetTitle(router), "Hızlı İşlemler");
  EXPECT_EQ(sheetVisibilityController().count(), 1);
  drainEvents();
  EXPECT_TRUE(fab->showsClose());
  // targetTurns is the goal of the icon's turn: 0.5 with one sheet open and 1.0 with two.
  EXPECT_EQ(fab->targetTurns(), 0.5);
  openSheet(s, new QLabel("İkinci"));
  drainEvents();
  EXPECT_EQ(fab->targetTurns(), 1.0);
  // The button stays above the sheets' barrier: a click on it closes the newest sheet.
  click(fab);
  EXPECT_EQ(sheetVisibilityController().count(), 1) << "only the newest closes";
  EXPECT_EQ(topSheetTitle(router), "Hızlı İşlemler");

  // Wide: no button; narrow again: back in the state of the open sheets.
  resizeTo(1280);
  EXPECT_FALSE(fab->isVisible());
  resizeTo(600, 900);
  EXPECT_TRUE(fab->isVisible());
  EXPECT_TRUE(fab->showsClose());
  // In its close state a tap on the button closes the newest sheet, here the last one left.
  s->tapAddButton();
  drainEvents();
  EXPECT_EQ(sheetVisibilityController().count(), 0);
  EXPECT_FALSE(fab->showsClose());

  // A sheet plugged in by its feature opens from the shell.
  router->go("/customers");
  drainEvents();
  click(fab);
  EXPECT_EQ(customerSheetOpenedFrom, QList<QWidget*>{s});

  struct Case {
    QString location;
    QString sheet;
  };
  // Settings has no add action of its own and falls back to the quick actions.
  for (const Case& c : {Case{"/products", "Yeni Ürün"}, Case{"/sales", "Satış Ekle"}, Case{"/expenses", "Yeni Gider"},
                        Case{"/settings", "Hızlı İşlemler"}}) {
    SCOPED_TRACE(c.location.toStdString());
    router->go(c.location);
    drainEvents();
    click(fab);
    EXPECT_EQ(topSheetTitle(router), c.sheet);
    sheetVisibilityController().closeAll();
    drainEvents();
  }

  // Quotes: the editor opens over the list; leaving it returns to the list.
  router->go("/quotes");
  drainEvents();
  click(fab);
  EXPECT_EQ(router->location(), "/quotes/new");
  // The quotes branch now holds the list and the editor above it.
  EXPECT_EQ(router->currentShell()->branchDepth(7), 2);
  router->pop();
  EXPECT_EQ(router->location(), "/quotes");
}

// In the narrow layout a sheet rises above the bottom bar: the bar and the add button in its
// close state stay on top and take clicks, and the click closes the sheet.
TEST_F(AppShellTest, TheBottomBarAndTheAddButtonStayAboveAnOpenSheet) {
  startOwner(420, 800);
  AppShell* s = shellWidget();
  shell::ShellAddButton* fab = s->addButton();
  openSheet(s, new QLabel("Müşteri Ekle"));
  // Waits for the sheet to finish sliding so that its geometry and the hit tests below are final.
  ASSERT_TRUE(waitUntil([&] { return fab->showsClose() && !OverlayRoute::presentRoutes(router)[0]->isAnimating(); }));
  OverlayRoute* sheet = OverlayRoute::presentRoutes(router)[0];
  // Compared in router coordinates: the sheet's bottom may not pass the top edge of the bottom
  // bar.
  EXPECT_LE(sheet->geometry().bottom(), s->bottomBar()->mapTo(router, QPoint(0, 0)).y()) << "the barrier ends at the bar";

  // childAt returns the topmost widget at that point, so getting the widget itself back shows that
  // nothing covers its centre.
  auto hit = [&](QWidget* w) { return router->childAt(w->mapTo(router, w->rect().center())); };
  EXPECT_EQ(hit(fab), fab) << "the close state is visible and takes the click";
  auto* home = findWidget<shell::BarButton>(s->bottomBar());
  ASSERT_NE(home, nullptr);
  EXPECT_EQ(hit(home), home) << "the bar is not behind the barrier";

  click(fab);
  ASSERT_TRUE(waitUntil([&] { return sheetVisibilityController().count() == 0; }));
  ASSERT_TRUE(waitUntil([&] { return OverlayRoute::presentRoutes(router).isEmpty() && !fab->showsClose(); }));

  // Widened, sheets take the whole window again.
  resizeTo(1280);
  openSheet(s, new QLabel("Geniş"));
  drainEvents();
  // Wide, the sheet route takes the router's whole rectangle.
  EXPECT_EQ(OverlayRoute::presentRoutes(router)[0]->geometry(), router->rect());
}

TEST_F(AppShellTest, StaffWorkInTheirColoursWithOnlyTheirModules) {
  // Read before staff mode starts so the end of the test can check that the owner's palette
  // returns.
  const QRgb ownerHighlight = QApplication::palette().color(QPalette::Highlight).rgba();
  startStaff({{"customers", true}, {"sales", true}}, 600, 900);
  AppShell* s = shellWidget();
  EXPECT_TRUE(s->staffMode());
  EXPECT_EQ(router->location(), "/staff-customers");
  EXPECT_TRUE(s->banner()->isVisible());
  EXPECT_EQ(s->banner()->text(), "Personel Modu • Ayşe");
  EXPECT_EQ(shell::StaffModeBanner::textFor(""), "Personel Modu");
  // Staff mode swaps the application palette, so the highlight becomes the primary colour of the
  // staff scheme.
  EXPECT_EQ(QApplication::palette().color(QPalette::Highlight).rgba(), theme::staffLightScheme().primary);

  // The staff bar lists only the permitted modules in fixed slots and pads the rest with empty
  // slots.
  EXPECT_EQ(barSlots(s), (QStringList{"Müşteriler*", "Satışlar", "-", "-"})) << "no Diğer";
  EXPECT_TRUE(s->addButton()->isVisible());
  click(s->bottomBar()->buttonAt(1));
  EXPECT_EQ(router->location(), "/staff-sales");
  EXPECT_TRUE(s->addButton()->isVisible());

  // The owner withdraws sales while the member stands on it: on to the first permitted.
  setStaffPermissions({{"customers", true}, {"sales", false}});
  ASSERT_TRUE(waitUntil([&] { return router->location() == "/staff-customers"; }));
  EXPECT_EQ(barSlots(s), (QStringList{"Müşteriler*", "-", "-", "-"}));

  // Nothing permitted: the bar says so and nobody is moved, but nothing can be added either.
  setStaffPermissions({});
  EXPECT_EQ(s->bottomBar()->note(), "Henüz hiçbir bölüme erişimin yok");
  EXPECT_TRUE(s->bottomBar()->buttons().empty());
  drainEvents();
  EXPECT_EQ(router->location(), "/staff-customers");
  EXPECT_FALSE(s->addButton()->isVisible());
  // Even when called directly, the button opens nothing while no module is permitted.
  s->tapAddButton();
  EXPECT_TRUE(openRoutes(router).isEmpty());

  resizeTo(1280);
  EXPECT_EQ(sidebarLabels(s), QStringList());
  EXPECT_EQ(s->sidebar()->footerTitle(), "Ayşe");
  EXPECT_EQ(s->sidebar()->footerCaption(), "Personel");
  ASSERT_TRUE(s->sidebar()->signOutButton());

  // Sign-out runs the session's protocol and the router leaves the shell by itself.
  click(s->sidebar()->signOutButton());
  // The pending flag is set at once; the move to /login and the clearing of the profile and user
  // follow later.
  EXPECT_TRUE(session->staffSignOutPending()->get());
  ASSERT_TRUE(waitUntil([&] { return router->location() == "/login"; }));
  EXPECT_FALSE(session->activeStaffProfile()->get());
  EXPECT_FALSE(auth().currentUser());
  ASSERT_TRUE(waitUntil([&] { return !shellWidget(); }));
  drainEvents();
  EXPECT_EQ(QApplication::palette().color(QPalette::Highlight).rgba(), ownerHighlight) << "the owner's look is back";
}

// A form sheet as the features build theirs: a header with its title, and the permission its
// work needs beyond the section, if any.
QWidget* formSheet(const QString& title, const QString& permission = {}) {
  // The header is made a child of the content. setSheetPermission tags the content with the
  // permission it needs, and the shell closes the sheet when that permission is lost.
  auto* content = new QWidget;
  (new QVBoxLayout(content))->addWidget(new SheetHeader(title, nullptr, content));
  if (!permission.isEmpty()) setSheetPermission(content, permission);
  return content;
}

TEST_F(AppShellTest, SheetsAStaffMemberMayNoLongerUseCloseAndSayWhatWasNotSaved) {
  startStaff({{"customers", true}, {"payments", true}, {"sales", true}}, 1280);
  AppShell* s = shellWidget();
  // The commit notice is the text of the strip; the test reads it and then clears it between
  // cases.
  const auto notice = app->commitNotice();
  openSheet(s, formSheet("Ödeme Al", "payments"));
  drainEvents();
  ASSERT_EQ(openRoutes(router).size(), 1);

  // Taken away while the sheet is open: it closes, and the strip says what was not saved.
  setStaffPermissions({{"customers", true}, {"sales", true}});
  ASSERT_TRUE(waitUntil([&] { return openRoutes(router).isEmpty(); }));
  // The message names the section of the lost permission and the sheet's header title.
  EXPECT_EQ(notice->get().toStdString(),
            "«Tahsilatlar» yetkiniz olmadığı için «Ödeme Al» penceresi kapatıldı; içine girilenler kaydedilmedi.");
  notice->set(QString());

  // Never granted: such a sheet closes as it opens; one that needs nothing more stays.
  openSheet(s, formSheet("Yeni Müşteri"));
  openSheet(s, formSheet("Ödeme Al", "payments"));
  // Of the two sheets only the one without an extra permission is left once the other has closed
  // itself.
  ASSERT_TRUE(waitUntil([&] { return openRoutes(router).size() == 1; }));
  EXPECT_EQ(topSheetTitle(router), "Yeni Müşteri");
  EXPECT_TRUE(notice->get().contains("«Ödeme Al» penceresi kapatıldı")) << notice->get().toStdString();
  notice->set(QString());

  // The section goes: its sheets go with it, named, and what was typed is said to be lost.
  openSheet(s, formSheet("Müşteriyi Düzenle"));
  drainEvents();
  setStaffPermissions({{"sales", true}});
  ASSERT_TRUE(waitUntil([&] { return router->location() == "/staff-sales"; }));
  EXPECT_TRUE(openRoutes(router).isEmpty());
  // All sheets of the lost section are named together in opening order.
  EXPECT_EQ(notice->get().toStdString(),
            "«Müşteriler» bölümü artık size açık olmadığı için «Yeni Müşteri», «Müşteriyi Düzenle» pencereleri "
            "kapatıldı; içine girilenler kaydedilmedi.");
}

TEST_F(AppShellTest, StaffWithFiveModulesFindTheRestUnderDiger) {
  startStaff({{"customers", true}, {"products", true}, {"sales", true}, {"reports", true}, {"quotes", true}}, 600, 900);
  AppShell* s = shellWidget();
  // With five modules the bar holds the first three and Diğer takes the remaining two.
  EXPECT_EQ(barSlots(s), (QStringList{"Müşteriler*", "Ürünler", "Satışlar", "Diğer"}));

  click(s->bottomBar()->buttonAt(3));
  auto* sheet = settledTopRoute(router);
  EXPECT_EQ(tileLabels(sheet), (QStringList{"Raporlar", "Teklifler"}));
  click(tile(sheet, "Raporlar"));
  EXPECT_EQ(router->location(), "/staff-reports");
  EXPECT_EQ(barSlots(s), (QStringList{"Müşteriler", "Ürünler", "Satışlar", "Diğer*"}));
  EXPECT_FALSE(s->addButton()->isVisible()) << "reports has nothing to add";
  EXPECT_FALSE(s->bottomBar()->isNotched()) << "no empty hole where the add button would be";

  s->openDrawer();
  EXPECT_EQ(tileLabels(s->drawer()), (QStringList{"Müşteriler", "Ürünler", "Satışlar", "Raporlar*", "Teklifler"}));
  // For staff the drawer carries the sign-out button.
  ASSERT_TRUE(s->drawer()->signOutButton());
  settledTopRoute(router);
  click(tile(s->drawer(), "Teklifler"));
  EXPECT_EQ(router->location(), "/staff-quotes");
  ASSERT_TRUE(s->addButton()->isVisible());
  // The bar has a notch only while the current branch shows the add button.
  EXPECT_TRUE(s->bottomBar()->isNotched());
  click(s->addButton());
  EXPECT_EQ(router->location(), "/staff-quotes/new");
}

TEST_F(AppShellTest, TheSidebarCollapseIsKeptOnTheDeviceAndTheFooterFollowsTheBusiness) {
  startOwner(1280);
  AppShell* s = shellWidget();
  shell::Sidebar* sidebar = s->sidebar();
  EXPECT_EQ(sidebar->footerTitle(), BusinessRepository::defaultBusinessName());
  EXPECT_EQ(sidebar->footerCaption(), "Esnaf hesabı");
  // With an empty businessName stored, the footer title falls back to İşletmem.
  db().doc("businesses/123456/settings/business").set({{"businessName", ""}}, docstore::SetOptions::Merge());
  ASSERT_TRUE(waitUntil([&] { return sidebar->footerTitle() == "İşletmem"; }));

  EXPECT_FALSE(sidebar->isCollapsed());
  EXPECT_EQ(sidebar->toggleButton()->toolTip(), "Menüyü daralt");
  click(sidebar->toggleButton());
  drainEvents();
  EXPECT_TRUE(sidebar->isCollapsed());
  EXPECT_EQ(sidebar->toggleButton()->toolTip(), "Menüyü genişlet");
  EXPECT_EQ(sidebarEntry(s, "Raporlar")->toolTip(), "Raporlar");
  // The width animates, so the test waits until it reaches the collapsed width.
  ASSERT_TRUE(waitUntil([&] { return sidebar->width() == shell::Sidebar::kCollapsedWidth; }));
  EXPECT_TRUE(app->preferences().getBool(shell::SidebarCollapseController::kPreferenceKey));
  // A new controller on the same preferences reads the stored flag, as the next start would.
  EXPECT_TRUE(shell::SidebarCollapseController(app->preferences()).collapsed()) << "read back at the next start";
}


TEST_F(AppShellTest, TheOwnersFooterShowsTheBusinessLogoFromOurOwnStore) {
  startOwner(1280);
  shell::Sidebar* sidebar = shellWidget()->sidebar();
  EXPECT_FALSE(sidebar->hasOwnerLogo());
  // The logo store is per business: its directory under the data path, then the business id.
  const QString folder = LocalFileService::logoStoreDir(dir.path()) + "/123456";
  ASSERT_TRUE(QDir().mkpath(folder));
  QImage logo(24, 24, QImage::Format_ARGB32);
  logo.fill(Qt::red);
  ASSERT_TRUE(logo.save(folder + "/logo.png"));
  // The same image outside the store, used below to show that such a file is refused.
  ASSERT_TRUE(logo.save(dir.file("elsewhere.png")));
  const auto settings = db().doc("businesses/123456/settings/business");
  settings.set({{"logoUrl", QUrl::fromLocalFile(folder + "/logo.png").toString()}}, docstore::SetOptions::Merge());
  ASSERT_TRUE(waitUntil([&] { return sidebar->hasOwnerLogo(); }));
  settings.set({{"logoUrl", QUrl::fromLocalFile(dir.file("elsewhere.png")).toString()}}, docstore::SetOptions::Merge());
  ASSERT_TRUE(waitUntil([&] { return !sidebar->hasOwnerLogo(); }));
  // A data directory copied from another place: the stored form, and a file URL of the old place.
  settings.set({{"logoUrl", "files/logos/123456/logo.png"}}, docstore::SetOptions::Merge());
  ASSERT_TRUE(waitUntil([&] { return sidebar->hasOwnerLogo(); }));
  settings.set({{"logoUrl", QUrl::fromLocalFile(dir.file("elsewhere.png")).toString()}}, docstore::SetOptions::Merge());
  ASSERT_TRUE(waitUntil([&] { return !sidebar->hasOwnerLogo(); }));
  // A file URL from another root is accepted because its path ends in the store's relative path
  // for this business.
  settings.set({{"logoUrl", QUrl::fromLocalFile("/eski/bilgisayar/veri/files/logos/123456/logo.png").toString()}},
               docstore::SetOptions::Merge());
  ASSERT_TRUE(waitUntil([&] { return sidebar->hasOwnerLogo(); }));
  settings.set({{"logoUrl", QUrl::fromLocalFile(dir.file("elsewhere.png")).toString()}}, docstore::SetOptions::Merge());
  ASSERT_TRUE(waitUntil([&] { return !sidebar->hasOwnerLogo(); }));
  // Waits 100 ms on a condition that never holds, giving any late reload time to show the logo
  // before the last check.
  waitUntil([] { return false; }, 100);
  EXPECT_FALSE(sidebar->hasOwnerLogo()) << "a file outside the logo store is never shown";
}
}  // namespace
}  // namespace zentrova::testing
