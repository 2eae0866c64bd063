#pragma once

#include <QPointer>
#include <QSet>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/application/active_staff_profile.h"
#include "core/shell/nav_item.h"
#include "core/shell/shell_add_actions.h"
#include "core/shell/shell_drawer.h"
#include "core/window/detail_pane.h"
#include "platform/prefs/preferences.h"
#include "platform/state/async_value.h"
#include "platform/state/live.h"

class QStackedWidget;

namespace zentrova {
class ModalSheet;
}

namespace zentrova::router {
class NavigationShell;
class Router;
}  // namespace zentrova::router

namespace zentrova::shell {

class Sidebar;
class ShellBottomBar;
class ShellAddButton;
class StaffModeBanner;
class SidebarCollapseController;
class StaffThemeScope;

// What the sidebar's owner footer shows of the business.
struct BusinessCard {
  QString name;     // "İşletmem" when empty
  QString logoUrl;  // empty: the store icon

  friend bool operator==(const BusinessCard&, const BusinessCard&) = default;
};

// Everything the shell reads and calls beyond its navigation.
struct AppShellServices {
  // The staff member signed in on the device; present means staff mode.
  state::LivePtr<std::optional<ActiveStaffProfile>> staffProfile;
  // The owner's switched-off modules; hides nothing until a value has arrived.
  state::LivePtr<state::AsyncValue<QSet<QString>>> disabledModules;
  // The business for the owner's sidebar footer (optional).
  state::LivePtr<state::AsyncValue<BusinessCard>> businessCard;
  // Loads the logo of the business card: encoded image bytes, or empty (optional). `done` is
  // never called once `context` is gone.
  std::function<void(const QString& url, QObject* context, std::function<void(const QByteArray&)> done)> loadLogo;
  // Holds `sidebar_collapsed`.
  Preferences* preferences = nullptr;
  // The session's staff sign-out protocol; `done` hears the failure, if any.
  std::function<void(std::function<void(const std::optional<QString>& error)> done)> staffSignOut;
  // Keeps the saved staff permissions in step with the member document.
  std::function<void()> startStaffPermissionSync;
  // Kept while the shell is on screen: the desktop notification poller's lifecycle.
  std::function<state::Subscription()> notificationPollerLifecycle;
  // The sheets of the add button, as the features provide them.
  AddActionHandlers addActions;
  // False while the shop's server cannot be reached (optional): a strip says so.
  state::LivePtr<bool> storeOnline;
  // Why the server refuses this device's login (optional): the strip says that instead.
  state::LivePtr<QString> storeProblem;
  // What became of a save the connection broke during (optional): a strip says so.
  state::LivePtr<QString> commitNotice;
};

// The frame around every screen of a shell route. From 900 pixels of width up: the dark
// collapsible sidebar beside the content, which detail screens replace while open. Below:
// the content over a notched bottom bar with the add button, a drawer and the "Diğer"
// sheet. Staff see only their permitted modules, in the staff colours, under a banner;
// the owner sees every module not switched off.
class AppShell : public QWidget, public DetailScreenHost {
 public:
  AppShell(router::NavigationShell& navigation, AppShellServices services, QWidget* parent = nullptr);
  ~AppShell() override;
  AppShell(const AppShell&) = delete;
  AppShell& operator=(const AppShell&) = delete;

  bool isWide() const { return wide_; }
  bool staffMode() const { return staff_; }
  int currentBranch() const;
  // The branches the navigation shows, in order.
  QList<int> visibleIndexes() const { return visible_; }

  // Every navigation entry lands here: closes the tracked sheets and the detail pane, then
  // shows the branch; the current branch again starts over from its first page.
  void selectBranch(int branch);
  // Staff sign-out through the session's protocol; the router then leaves the shell.
  void signOutStaff();
  // The add button's tap: closes the newest tracked sheet while any is open, else starts the
  // current branch's add action.
  void tapAddButton();
  // Narrow layout: the drawer and the bar's "Diğer" sheet.
  void openDrawer();
  void openMoreSheet();

  Sidebar* sidebar() const { return sidebar_; }
  ShellBottomBar* bottomBar() const { return bottomBar_; }
  ShellAddButton* addButton() const;
  StaffModeBanner* banner() const { return banner_; }
  ShellDrawer* drawer() const { return drawer_; }
  // The detail screen's pane while it shows in the content area.
  DetailPane* detailPane() const { return pane_; }
  // What Tab walks in the shell, in reading order: the sidebar top to bottom, the strips over
  // the page, the page in its own order, then the bottom bar left to right with the add button
  // in its notch.
  std::vector<QWidget*> tabStops() const;

  // DetailScreenHost: narrow detail screens go over the whole shell, bottom bar included.
  void pushFullPage(QWidget* page) override;
  void popFullPage(QWidget* page) override;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  bool focusNextPrevChild(bool next) override;

 private:
  // With nothing focused (a sign-in, the lock left) the keyboard starts in the page shown, not
  // on the sidebar's first control; tried again while the page is still being built.
  void placeKeyboardInPage(int attemptsLeft);
  // What sheets leave free at the bottom of the window: the bar, while the narrow shell shows.
  void updateSheetInset();
  void refresh();
  void applyLayout();
  void applyNavigation();
  void applyBottomBar();
  void syncPane();
  void placeAddButton();
  void scheduleHiddenBranchCheck();
  // Closes the open sheets whose work needs a permission this staff member lacks (taken away
  // meanwhile, or never granted), and says so.
  void closeSheetsWithoutPermission();
  // Adds a line to the strip that tells what was not saved.
  void noteUnsaved(const QString& text);
  QSet<QString> disabledModules() const;
  std::vector<VisibleNavItem> visibleEntries() const;
  std::vector<VisibleNavItem> overflowEntries() const;
  router::Router* router() const;

  router::NavigationShell& navigation_;
  AppShellServices services_;
  QString shownLogoUrl_;
  std::unique_ptr<SidebarCollapseController> collapse_;

  Sidebar* sidebar_;
  QWidget* column_;
  StaffModeBanner* banner_;
  QStackedWidget* contentArea_;
  QWidget* branchContent_;
  // What the content area shows while a section's first page is built: a turning spinner.
  QWidget* skeleton_ = nullptr;
  ShellBottomBar* bottomBar_;
  // A child of the window while the shell shows, so that it stays above sheets.
  QPointer<ShellAddButton> addButton_;
  QPointer<DetailPane> pane_;
  DetailPaneController::Value paneBuilder_;
  QPointer<QWidget> paneOpener_;
  QPointer<ShellDrawer> drawer_;

  bool wide_ = true;
  bool layoutKnown_ = false;
  bool staff_ = false;
  bool hiddenCheckPending_ = false;
  QList<int> visible_;
  std::vector<state::Subscription> subscriptions_;
  state::Subscription pollerLifecycle_;
  std::unique_ptr<StaffThemeScope> staffTheme_;
};

// Builds the shell frame for a shell route; the router owns what it returns.
std::function<QWidget*(router::NavigationShell&)> appShellBuilder(std::shared_ptr<const AppShellServices> services);

}  // namespace zentrova::shell
