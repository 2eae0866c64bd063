#pragma once

#include <QPointer>
#include <QString>
#include <QVariant>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/router/route_table.h"
#include "platform/state/live.h"

class QKeyEvent;
class QStackedWidget;

namespace zentrova::router {

class Router;
namespace detail {
struct Page;
struct ShellState;
struct RootEntry;
}  // namespace detail

// What a shell's frame gets: the branch stacks to lay out and the branch switch.
class NavigationShell {
 public:
  int currentIndex() const;
  int branchCount() const;
  // Shows the branch with the stack it had. With initialLocation, or on a first visit, the
  // branch starts again from its initial location.
  void goBranch(int index, bool initialLocation = false);
  // The branches' pages; the frame places this widget in its layout.
  QWidget* content() const;
  // Told whenever the current branch changes, whoever changed it.
  void setBranchChangedHandler(std::function<void(int)> handler) { onBranchChanged_ = std::move(handler); }

  // Depth of a branch's navigation stack (none before the first visit).
  int branchDepth(int index) const;

 private:
  friend class Router;
  friend struct detail::ShellState;
  NavigationShell(Router& router, detail::ShellState* state) : router_(router), state_(state) {}

  Router& router_;
  detail::ShellState* state_;  // cleared when the shell leaves the stack
  std::function<void(int)> onBranchChanged_;
};

// The application's navigation: one root stack of pages and shells, each shell branch with
// a stack of its own, shown through QStackedWidgets. Every navigation first runs the
// redirect, again on each location it returns, up to `redirectLimit` times. Unknown
// locations and too many redirects show the error page.
class Router : public QWidget {
 public:
  using Redirect = std::function<std::optional<QString>(const QString& location)>;
  struct Options {
    QString initialLocation;
    Redirect redirect;
    int redirectLimit = 5;
    // Told each time a shell leaves the stack, before anything replaces it.
    std::function<void()> shellLeft;
  };

  Router(RouteTable table, Options options, QWidget* parent = nullptr);
  ~Router() override;

  // The path of the page on top.
  QString location() const;
  // Replaces the stack with the pages of `location`: its parent routes and itself. Pages
  // already standing for the same locations are kept; other shell branches keep theirs.
  void go(const QString& location, const QVariant& extra = {});
  // Stacks `location` on the current page: on its branch's stack when it belongs to a shell.
  // A push that the redirect turns elsewhere goes there instead.
  // A location that a page of that stack already stands for goes back to that page instead,
  // closing those above it: one record never shows twice in a stack.
  void push(const QString& location, const QVariant& extra = {});
  // As push(), but inside a shell always on the current branch, even for a location of
  // another: back then returns to the page it was opened from. Pushes from the page opened
  // so stay on that branch too.
  void pushOver(const QString& location, const QVariant& extra = {});
  bool canPop() const;
  void pop();
  // What Esc and Alt+Left do: closes the detail screen showing in a shell's pane, else pops
  // the page on top; false when there is nothing to go back from.
  bool goBack();
  static bool isBackKey(const QKeyEvent* event);
  // Stacks a page that has no route (a settings sub-page); the location stays. Inside a
  // shell it goes on the current branch unless `overShell`.
  void pushPage(QWidget* page, bool overShell = false);
  // Runs the redirect again for the current location.
  void refresh();

  // The page on top (inside the current branch when a shell shows).
  QWidget* currentPage() const;
  bool showsError() const;
  // The shell on top, if any.
  NavigationShell* currentShell() const;
  // Told after every navigation that changed the location or the page shown.
  [[nodiscard]] state::Subscription addListener(std::function<void()> listener);

 protected:
  // Esc and Alt+Left that no page took go back.
  void keyPressEvent(QKeyEvent* event) override;

 private:
  friend class NavigationShell;
  struct Resolved {
    QString location;
    bool tooManyRedirects = false;
  };

  void navigate(const std::function<void()>& step);
  Resolved resolve(const QString& location) const;
  QString redirectLimitMessage(const QString& location) const;
  void goResolved(const QString& location, const QVariant& extra);
  void pushResolved(const QString& location, const QVariant& extra, bool overCurrent = false);
  void goBranch(detail::ShellState& shell, int index, bool initialLocation);
  void showError(const QString& location, const QString& title, const QString& message);
  detail::Page buildPage(const MatchedPage& matched, const QVariant& extra);
  std::unique_ptr<detail::ShellState> buildShell(int routeIndex);
  void setBranchPages(detail::ShellState& shell, int branch, const LocationMatch& match, const QVariant& extra);
  void truncateRoot(std::size_t keep);
  void sync();
  void notify();

  RouteTable table_;
  Options options_;
  QStackedWidget* rootView_;
  std::vector<detail::RootEntry> root_;
  void handOverKeyboard(QWidget* left, QWidget* focus);
  bool busy_ = false;
  std::vector<std::function<void()>> pending_;
  // The control each page left by a push had the keyboard on: going back gives it back there.
  std::vector<std::pair<QPointer<QWidget>, QPointer<QWidget>>> leftFocus_;

  struct Listener {
    std::function<void()> callback;
    bool alive = true;
  };
  std::vector<std::shared_ptr<Listener>> listeners_;
};

}  // namespace zentrova::router
