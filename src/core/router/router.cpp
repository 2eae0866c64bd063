/*
 * Implements the router: a root stack of entries, each a routed page, a page without a route, the
 * error page, or a shell whose branches keep their own page stacks, all mirrored into
 * QStackedWidgets. Every public navigation runs inside navigate(), which queues requests made
 * while one is running, turns exceptions into the error page, then calls sync() to show the top
 * widgets, hands the keyboard over, closes the detail pane and tells listeners. go and push first
 * pass the target through resolve(), then goResolved or pushResolved match it against the table,
 * keep pages that already stand for the same locations and build the rest. Pages that are removed
 * go through retire(), so their deletion waits for the event loop.
 */
#include "core/router/router.h"

#include <QApplication>

#include "core/kit/keyboard_focus.h"

#include <QKeyEvent>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "core/router/error_page.h"
#include "core/router/page_stack.h"
#include "core/window/detail_pane.h"
#include "core/data/error_text.h"

namespace zentrova::router {

namespace detail {

// For a page without a route, location is the router's location at the moment it was pushed; the
// empty pattern keeps it from ever being reused by a routed navigation.
struct Page {
  QString location;
  QString pattern;  // empty for a page without a route and for the error page
  QVariant extra;
  QPointer<QWidget> widget;
  bool error = false;
  bool over = false;  // stacked over a branch its route is not in
};

// view belongs to the shell's content widget; stack.back() is the page it shows after sync().
struct Branch {
  std::vector<Page> stack;
  QStackedWidget* view = nullptr;
};

// routeIndex indexes RouteTable::routes; announced starts at -1, so the first sync() reports the
// current branch to the branch-changed handler.
struct ShellState {
  int routeIndex = -1;
  int current = 0;
  int announced = -1;
  std::vector<Branch> branches;
  QStackedWidget* content = nullptr;
  QPointer<QWidget> frame;
  NavigationShell* api = nullptr;  // lives as long as the frame

  // Clearing the back pointer lets a NavigationShell that outlives its shell answer with defaults
  // instead of reading freed state.
  ~ShellState() {
    if (api) api->state_ = nullptr;
  }
};

// A shell entry leaves page default-built; widget() then returns the shell's frame.
struct RootEntry {
  Page page;
  std::unique_ptr<ShellState> shell;

  QWidget* widget() const { return shell ? shell->frame.data() : page.widget.data(); }
};

}  // namespace detail

namespace {

using detail::Branch;
using detail::Page;
using detail::RootEntry;
using detail::ShellState;

// Pages leave the screen at once but are deleted later: the navigation may have been
// started by one of their own widgets.
void retire(QWidget* widget) {
  if (!widget) return;
  widget->hide();
  // Taking it out of its QStackedWidget keeps the stack from falling back to a hidden, dying page.
  if (auto* stack = qobject_cast<QStackedWidget*>(widget->parentWidget())) stack->removeWidget(widget);
  widget->deleteLater();
}

// Owns a shell's NavigationShell for as long as its frame lives.
class ShellApiHolder : public QObject {
 public:
  // Parented to the frame, so the NavigationShell is deleted together with the frame.
  ShellApiHolder(NavigationShell* api, QObject* parent) : QObject(parent), api_(api) {}

 private:
  std::unique_ptr<NavigationShell> api_;
};

QString notFoundMessage(const QString& location) {
  return QStringLiteral("“%1” adresinde bir sayfa yok.").arg(location);
}

// Whether `page` is a routed page built for `location` with `extra`.
bool standsFor(const Page& page, const QString& location, const QVariant& extra) {
  // The error page, pages without a route and pages whose widget is already gone never count as
  // standing for a location.
  return !page.error && !page.pattern.isEmpty() && page.location == location && page.extra == extra && page.widget;
}

// Closes the pages above the one of `stack` that stands for `location` with `extra`; false
// when none does.
bool returnTo(std::vector<Page>& stack, const QString& location, const QVariant& extra) {
  // Searches from the bottom, so the deepest page for that location and extra is the one returned
  // to.
  const auto it =
      std::find_if(stack.begin(), stack.end(), [&](const Page& p) { return standsFor(p, location, extra); });
  if (it == stack.end()) return false;
  while (&stack.back() != &*it) {
    retire(stack.back().widget);
    stack.pop_back();
  }
  return true;
}

// extra is compared only on the leaf: "/customers" stays as a parent even when the extra handed to
// "/customers/abc" differs.
bool samePage(const Page& page, const MatchedPage& matched, const QVariant& extra, bool leaf) {
  return !page.error && !page.pattern.isEmpty() && page.pattern == matched.match.pattern &&
         page.location == matched.match.location && (!leaf || page.extra == extra);
}

}  // namespace

// --- NavigationShell ---

int NavigationShell::currentIndex() const {
  return state_ ? state_->current : -1;
}

int NavigationShell::branchCount() const {
  return state_ ? static_cast<int>(state_->branches.size()) : 0;
}

void NavigationShell::goBranch(int index, bool initialLocation) {
  // state_ is checked again inside the step, because a queued step may run after the shell has
  // left the stack.
  router_.navigate([this, index, initialLocation] {
    if (state_) router_.goBranch(*state_, index, initialLocation);
  });
}

QWidget* NavigationShell::content() const {
  return state_ ? state_->content : nullptr;
}

int NavigationShell::branchDepth(int index) const {
  if (!state_ || index < 0 || index >= branchCount()) return 0;
  return static_cast<int>(state_->branches[index].stack.size());
}

// --- Router ---

Router::Router(RouteTable table, Options options, QWidget* parent)
    : QWidget(parent), table_(std::move(table)), options_(std::move(options)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  rootView_ = new PageStack(this);
  layout->addWidget(rootView_);
  // The first navigation already runs in the constructor, through the redirect like any other.
  go(options_.initialLocation);
}

Router::~Router() {
  for (auto& listener : listeners_) listener->alive = false;
}

QString Router::location() const {
  if (root_.empty()) return {};
  const RootEntry& top = root_.back();
  if (!top.shell) return top.page.location;
  const Branch& branch = top.shell->branches[top.shell->current];
  // A branch whose stack is still empty gives an empty location.
  return branch.stack.empty() ? QString() : branch.stack.back().location;
}

QWidget* Router::currentPage() const {
  if (root_.empty()) return nullptr;
  const RootEntry& top = root_.back();
  if (!top.shell) return top.page.widget;
  const Branch& branch = top.shell->branches[top.shell->current];
  return branch.stack.empty() ? nullptr : branch.stack.back().widget.data();
}

bool Router::showsError() const {
  return !root_.empty() && root_.back().page.error;
}

NavigationShell* Router::currentShell() const {
  if (root_.empty() || !root_.back().shell) return nullptr;
  return root_.back().shell->api;
}

void Router::go(const QString& location, const QVariant& extra) {
  navigate([this, target = normalizeLocation(location), extra] {
    const Resolved r = resolve(target);
    if (r.tooManyRedirects) return showError(target, kCannotOpenTitle, redirectLimitMessage(target));
    // The extra is handed on only when the redirect left the target unchanged.
    goResolved(r.location, r.location == target ? extra : QVariant());
  });
}

void Router::push(const QString& location, const QVariant& extra) {
  navigate([this, target = normalizeLocation(location), extra] {
    const Resolved r = resolve(target);
    if (r.tooManyRedirects) return showError(target, kCannotOpenTitle, redirectLimitMessage(target));
    // Being sent elsewhere means this location is not for now: replace, don't stack.
    if (r.location != target) return goResolved(r.location, QVariant());
    pushResolved(target, extra);
  });
}

void Router::pushOver(const QString& location, const QVariant& extra) {
  navigate([this, target = normalizeLocation(location), extra] {
    const Resolved r = resolve(target);
    if (r.tooManyRedirects) return showError(target, kCannotOpenTitle, redirectLimitMessage(target));
    if (r.location != target) return goResolved(r.location, QVariant());
    pushResolved(target, extra, true);
  });
}

bool Router::canPop() const {
  if (root_.empty()) return false;
  const RootEntry& top = root_.back();
  // A branch with more than one page pops within that branch; otherwise a root entry must lie
  // below the top one.
  if (top.shell && top.shell->branches[top.shell->current].stack.size() > 1) return true;
  return root_.size() > 1;
}

void Router::pop() {
  navigate([this] {
    if (!canPop()) return;
    RootEntry& top = root_.back();
    if (top.shell) {
      Branch& branch = top.shell->branches[top.shell->current];
      if (branch.stack.size() > 1) {
        retire(branch.stack.back().widget);
        branch.stack.pop_back();
        return;
      }
    }
    // Removes the whole top root entry, which for a shell whose branch has a single page means the
    // shell itself.
    truncateRoot(root_.size() - 1);
  });
}

bool Router::goBack() {
  // A detail screen in a wide shell's pane sits above the branch: it goes first.
  for (QWidget* w : findChildren<QWidget*>()) {
    auto* pane = dynamic_cast<DetailPane*>(w);
    if (pane && pane->isVisible() && pane->depth() > 0) {
      pane->pop();
      return true;
    }
  }
  if (!canPop()) return false;
  pop();
  return true;
}

bool Router::isBackKey(const QKeyEvent* event) {
  // The keypad modifier is masked so that a keypad arrow counts like the plain one.
  const auto mods = event->modifiers() & ~Qt::KeypadModifier;
  return (event->key() == Qt::Key_Escape && mods == Qt::NoModifier) ||
         (event->key() == Qt::Key_Left && mods == Qt::AltModifier) || event->key() == Qt::Key_Back;
}

void Router::keyPressEvent(QKeyEvent* event) {
  // A held back key goes back once: its repeats would take away pages not aimed at.
  if (isBackKey(event) && (event->isAutoRepeat() || goBack())) {
    event->accept();
    return;
  }
  QWidget::keyPressEvent(event);
}

void Router::pushPage(QWidget* page, bool overShell) {
  if (!page) return;
  navigate([this, guarded = QPointer<QWidget>(page), overShell] {
    if (!guarded) return;
    Page entry{location(), QString(), QVariant(), guarded, false};
    if (!root_.empty() && root_.back().shell && !overShell) {
      ShellState& shell = *root_.back().shell;
      Branch& branch = shell.branches[shell.current];
      branch.view->addWidget(guarded);
      branch.stack.push_back(std::move(entry));
    } else {
      rootView_->addWidget(guarded);
      root_.push_back(RootEntry{std::move(entry), nullptr});
    }
  });
}

void Router::refresh() {
  navigate([this] {
    if (root_.empty()) return;
    const QString current = location();
    const Resolved r = resolve(current);
    if (r.tooManyRedirects) return showError(current, kCannotOpenTitle, redirectLimitMessage(current));
    if (r.location != current) goResolved(r.location, QVariant());
  });
}

state::Subscription Router::addListener(std::function<void()> listener) {
  // The Subscription holds only weak references: once the router or the slot is gone, ending it
  // touches neither.
  auto slot = std::make_shared<Listener>(Listener{std::move(listener), true});
  listeners_.push_back(slot);
  std::weak_ptr<Listener> weak = slot;
  QPointer<Router> self(this);
  return state::Subscription([weak, self] {
    if (auto s = weak.lock()) s->alive = false;
    if (self) std::erase_if(self->listeners_, [](const auto& l) { return !l->alive; });
  });
}

// Navigations asked for while one runs (by a page being built, a listener, a redirect
// source) run after it, in order. Nothing thrown by a builder or the redirect gets out.
void Router::navigate(const std::function<void()>& step) {
  // A request made during a running navigation is queued and runs in the same loop once the
  // current step has finished.
  if (busy_) {
    pending_.push_back(step);
    return;
  }
  busy_ = true;
  const QString locationBefore = location();
  const QPointer<QWidget> pageBefore = currentPage();
  // Page, location and focus are captured before any step, to decide afterwards on the focus
  // hand-over, closing the pane and notifying.
  const QPointer<QWidget> focusBefore = QApplication::focusWidget();
  auto run = [this](const std::function<void()>& work) {
    try {
      work();
    } catch (...) {
      // The error page is shown at the current location; should building it throw as well, that
      // exception is swallowed.
      const QString message = errorText(std::current_exception());
      try {
        showError(location(), kCannotOpenTitle, message);
      } catch (...) {
      }
    }
  };
  run(step);
  // Steps queued by the steps that run here are appended and picked up by this loop, first in,
  // first out.
  while (!pending_.empty()) {
    auto next = std::move(pending_.front());
    pending_.erase(pending_.begin());
    run(next);
  }
  // sync() runs once, after every queued step, so intermediate stacks are never shown.
  sync();
  busy_ = false;
  if (currentPage() != pageBefore.data()) handOverKeyboard(pageBefore, focusBefore);
  // A new location shows its own page, not the detail screen a wide shell still had open.
  if (location() != locationBefore) detailPaneController().close();
  if (location() != locationBefore || currentPage() != pageBefore.data()) notify();
}

void Router::handOverKeyboard(QWidget* left, QWidget* focus) {
  // Entries whose page or control has been deleted are dropped first.
  std::erase_if(leftFocus_, [](const auto& entry) { return !entry.first || !entry.second; });
  QWidget* now = currentPage();
  const auto back = std::find_if(leftFocus_.begin(), leftFocus_.end(), [now](const auto& e) { return e.first == now; });
  if (back != leftFocus_.end()) {
    // Back on a page the keyboard left by a push: on the control that led away, not the shell's
    // first control (its menu button), where the next Return would fold the sidebar.
    QPointer<QWidget> control = back->second;
    leftFocus_.erase(back);
    returnKeyboardTo(control);
    return;
  }
  // Only a control inside the page that left, and not hidden, is recorded. Example: pushing a
  // detail from a row button of a list page records (list page, button); popping back to the list
  // page gives the keyboard back to that button.
  if (left && focus && left->isAncestorOf(focus) && !focus->isHidden()) leftFocus_.emplace_back(left, focus);
}

QString Router::redirectLimitMessage(const QString& location) const {
  return QStringLiteral("“%1” adresine giderken yönlendirme sınırı (%2) aşıldı.")
      .arg(location)
      .arg(options_.redirectLimit);
}

Router::Resolved Router::resolve(const QString& location) const {
  QString current = location;
  // Without a redirect, every location resolves to itself.
  if (!options_.redirect) return {current, false};
  for (int redirects = 0;;) {
    const std::optional<QString> next = options_.redirect(current);
    if (!next) return {current, false};
    const QString target = normalizeLocation(*next);
    // A redirect that names the current location ends the loop just as returning none does.
    if (target == current) return {current, false};
    // Example with redirectLimit 5 and a cycle "/a" to "/b" to "/a": the sixth redirect exceeds
    // the limit and returns {"/a", true}, the location as asked for rather than the last target.
    if (++redirects > options_.redirectLimit) return {location, true};
    current = target;
  }
}

void Router::goResolved(const QString& location, const QVariant& extra) {
  const std::optional<LocationMatch> match = matchLocation(table_, location);
  if (!match) return showError(location, kNotFoundTitle, notFoundMessage(location));
  const auto& pages = match->pages;
  if (match->shell < 0) {
    // Keeps the longest prefix of root pages that are the same pages: from [/customers,
    // /customers/abc], going to "/customers/xyz" keeps "/customers", retires "abc" and builds only
    // "xyz".
    std::size_t keep = 0;
    while (keep < root_.size() && keep < pages.size() && !root_[keep].shell &&
           samePage(root_[keep].page, pages[keep], extra, keep + 1 == pages.size()))
      ++keep;
    truncateRoot(keep);
    for (std::size_t i = keep; i < pages.size(); ++i) {
      Page page = buildPage(pages[i], extra);
      rootView_->addWidget(page.widget);
      root_.push_back(RootEntry{std::move(page), nullptr});
    }
    return;
  }
  // A different shell, or no shell at the bottom, replaces the whole root stack; the same shell
  // keeps its branches and drops only the entries stacked above it.
  if (root_.empty() || !root_.front().shell || root_.front().shell->routeIndex != match->shell) {
    truncateRoot(0);
    auto shell = buildShell(match->shell);
    rootView_->addWidget(shell->frame);
    root_.push_back(RootEntry{Page{}, std::move(shell)});
  } else {
    truncateRoot(1);
  }
  setBranchPages(*root_.front().shell, match->branch, *match, extra);
}

void Router::pushResolved(const QString& location, const QVariant& extra, bool overCurrent) {
  const std::optional<LocationMatch> match = matchLocation(table_, location);
  if (!match) return showError(location, kNotFoundTitle, notFoundMessage(location));
  if (match->shell < 0) {
    // Searches from the top for a page standing for this location and extra, and goes back to it
    // instead of stacking a copy.
    for (std::size_t i = root_.size(); i-- > 0;) {
      if (root_[i].shell || !standsFor(root_[i].page, location, extra)) continue;
      truncateRoot(i + 1);
      return;
    }
    // Only the leaf is built; its parent routes are not stacked by a push.
    Page page = buildPage(match->pages.back(), extra);
    rootView_->addWidget(page.widget);
    root_.push_back(RootEntry{std::move(page), nullptr});
    return;
  }
  // The nearest entry of the matched shell is reused; root entries above it are dropped.
  for (std::size_t i = root_.size(); i-- > 0;) {
    if (!root_[i].shell || root_[i].shell->routeIndex != match->shell) continue;
    truncateRoot(i + 1);
    ShellState& shell = *root_[i].shell;
    // Over the current branch when asked, and from a page that went there so: back leads to
    // where it was opened from.
    const Branch& shown = shell.branches[shell.current];
    // Stacking over the current branch happens only when the location belongs to another branch
    // and either pushOver asked for it or the page on top was itself opened over.
    const bool over = shell.current != match->branch &&
                      (overCurrent || (!shown.stack.empty() && shown.stack.back().over));
    const int target = over ? shell.current : match->branch;
    Branch& branch = shell.branches[target];
    // A page a stack already holds is gone back to, never stacked a second time.
    if (returnTo(branch.stack, location, extra)) {
      shell.current = target;
      return;
    }
    if (branch.stack.empty()) {
      // An empty branch gets the whole chain of pages, and that branch becomes current.
      setBranchPages(shell, match->branch, *match, extra);
    } else {
      Page page = buildPage(match->pages.back(), extra);
      page.over = over;
      branch.view->addWidget(page.widget);
      branch.stack.push_back(std::move(page));
      shell.current = target;
    }
    return;
  }
  // No entry of this shell is on the stack: a new shell goes on top of the entries already there.
  auto shell = buildShell(match->shell);
  rootView_->addWidget(shell->frame);
  root_.push_back(RootEntry{Page{}, std::move(shell)});
  setBranchPages(*root_.back().shell, match->branch, *match, extra);
}

void Router::goBranch(ShellState& shell, int index, bool initialLocation) {
  if (index < 0 || index >= static_cast<int>(shell.branches.size())) return;
  const Branch& branch = shell.branches[index];
  const auto& definition = std::get<ShellRoute>(table_.routes[shell.routeIndex]).branches[index];
  // A branch is started again on request or on a first visit; otherwise its top location is
  // checked once more through the redirect.
  const bool restart = initialLocation || branch.stack.empty();
  const QString target = restart ? branchInitialLocation(definition) : branch.stack.back().location;
  const Resolved r = resolve(target);
  if (r.tooManyRedirects) return showError(target, kCannotOpenTitle, redirectLimitMessage(target));
  // A restart, or a redirected top location, goes through goResolved; only an unchanged top simply
  // switches the current branch.
  if (restart || r.location != target) return goResolved(r.location, QVariant());
  shell.current = index;
}

void Router::showError(const QString& location, const QString& title, const QString& message) {
  // The error page replaces the whole root stack; its action goes to the initial location, and the
  // QPointer makes it do nothing once the router is gone.
  truncateRoot(0);
  QPointer<Router> self(this);
  QWidget* widget = buildErrorPage(title, message, [self] {
    if (self) self->go(self->options_.initialLocation);
  });
  rootView_->addWidget(widget);
  root_.push_back(RootEntry{Page{location, QString(), QVariant(), widget, true}, nullptr});
}

Page Router::buildPage(const MatchedPage& matched, const QVariant& extra) {
  RouteMatch match = matched.match;
  match.extra = extra;
  QWidget* widget = matched.route->builder ? matched.route->builder(match) : nullptr;
  // A missing builder or a null page becomes a blank QWidget, so that every stack entry has a
  // widget to show.
  if (!widget) widget = new QWidget;
  return Page{match.location, match.pattern, extra, widget, false};
}

std::unique_ptr<ShellState> Router::buildShell(int routeIndex) {
  const auto& route = std::get<ShellRoute>(table_.routes[routeIndex]);
  auto shell = std::make_unique<ShellState>();
  shell->routeIndex = routeIndex;
  // content has no parent until the frame builder places it in its layout.
  shell->content = new PageStack;
  for (std::size_t i = 0; i < route.branches.size(); ++i) {
    Branch branch;
    branch.view = new PageStack(shell->content);
    shell->content->addWidget(branch.view);
    shell->branches.push_back(std::move(branch));
  }
  auto api = std::unique_ptr<NavigationShell>(new NavigationShell(*this, shell.get()));
  QWidget* frame = nullptr;
  try {
    frame = route.builder ? route.builder(*api) : nullptr;
  } catch (...) {
    // If the builder throws before placing content, content is deleted here together with the
    // branch views it parents.
    if (!shell->content->parent()) delete shell->content;
    throw;
  }
  // Without a frame builder, or when it returns null, the content widget itself serves as the
  // frame.
  if (!frame) frame = shell->content;
  shell->api = api.get();
  // The holder, a child of the frame, takes ownership of the api, which keeps state_ valid through
  // ShellState's destructor.
  new ShellApiHolder(api.release(), frame);
  shell->frame = frame;
  return shell;
}

void Router::setBranchPages(ShellState& shell, int index, const LocationMatch& match, const QVariant& extra) {
  Branch& branch = shell.branches[index];
  const auto& pages = match.pages;
  std::size_t keep = 0;
  // Pages up to the first difference are kept; the leaf must also match extra, so the same
  // location with a new extra is rebuilt.
  while (keep < branch.stack.size() && keep < pages.size() &&
         samePage(branch.stack[keep], pages[keep], extra, keep + 1 == pages.size()))
    ++keep;
  while (branch.stack.size() > keep) {
    retire(branch.stack.back().widget);
    branch.stack.pop_back();
  }
  for (std::size_t i = keep; i < pages.size(); ++i) {
    Page page = buildPage(pages[i], extra);
    branch.view->addWidget(page.widget);
    branch.stack.push_back(std::move(page));
  }
  shell.current = index;
}

void Router::truncateRoot(std::size_t keep) {
  while (root_.size() > keep) {
    RootEntry& top = root_.back();
    const bool shell = static_cast<bool>(top.shell);
    retire(top.widget());
    root_.pop_back();
    // shellLeft runs after each removed shell, before anything is stacked in its place; whatever
    // it throws is swallowed.
    if (shell && options_.shellLeft) {
      try {
        options_.shellLeft();
      } catch (...) {
      }
    }
  }
}

void Router::sync() {
  for (RootEntry& entry : root_) {
    if (!entry.shell) continue;
    ShellState& shell = *entry.shell;
    // Each branch shows its top page, including branches that are not current, so switching back
    // shows the right page at once.
    for (Branch& branch : shell.branches)
      if (!branch.stack.empty() && branch.stack.back().widget)
        branch.view->setCurrentWidget(branch.stack.back().widget);
    shell.content->setCurrentWidget(shell.branches[shell.current].view);
    if (shell.announced != shell.current) {
      shell.announced = shell.current;
      if (shell.api && shell.api->onBranchChanged_) {
        try {
          shell.api->onBranchChanged_(shell.current);
        } catch (...) {
        }
      }
    }
  }
  // The root view shows the top entry: a page, or a shell's frame.
  if (!root_.empty() && root_.back().widget()) rootView_->setCurrentWidget(root_.back().widget());
}

void Router::notify() {
  // Iterates over a copy, so listeners added or removed by a callback do not disturb the loop; a
  // listener ended meanwhile is skipped through alive.
  const auto listeners = listeners_;
  for (const auto& listener : listeners)
    if (listener->alive) {
      try {
        listener->callback();
      } catch (...) {
      }
    }
}

}  // namespace zentrova::router
