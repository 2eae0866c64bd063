/*
 * Frames the navigation branches: a sidebar in the wide layout, a bottom bar with a floating add
 * button in the narrow one, banners above the content, and a page stack that shows the branch
 * content, a detail pane or a loading skeleton. refresh() runs when the staff profile, the
 * disabled modules or the branch change; it first recomputes the visible branches, then updates
 * the sidebar, layout, bottom bar, pane and open sheets from them. The detail pane controller,
 * sheet visibility controller and scaffold key are shared objects the shell registers with on
 * construction and unregisters from on destruction. Tab order is computed here from the widget
 * tree and the page's focus chain instead of the window's own chain.
 */
#include "core/shell/app_shell.h"

#include <QApplication>
#include <QEvent>
#include <QImage>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <algorithm>
#include <QVBoxLayout>
#include <QtDebug>
#include <stdexcept>

#include "core/router/page_stack.h"
#include "core/router/router.h"
#include "core/shell/commit_notice_banner.h"
#include "core/shell/more_sheet.h"
#include "core/shell/shell_add_button.h"
#include "core/shell/shell_bottom_bar.h"
#include "core/shell/shell_drawer.h"
#include "core/shell/shell_navigation.h"
#include "core/shell/shell_sidebar.h"
#include "core/shell/shell_theme.h"
#include "core/shell/sidebar_collapse_controller.h"
#include "core/shell/offline_banner.h"
#include "core/shell/staff_mode_banner.h"
#include "core/data/error_text.h"
#include "core/kit/app_bar.h"
#include "core/kit/app_shell_scaffold_key.h"
#include "core/kit/keyboard_focus.h"
#include "core/kit/page_header_bar.h"
#include "core/kit/circular_progress_indicator.h"
#include "core/kit/kit_style.h"
#include "core/overlays/overlay_route.h"
#include "core/overlays/sheet_header.h"
#include "core/overlays/sheet_permission.h"
#include "core/overlays/sheet_visibility.h"

namespace zentrova::shell {

namespace {

// Sidebar accent for the owner; staff mode takes its accent from the active colour scheme instead.
constexpr QRgb kOwnerAccent = 0xFF0F766E;

// A form sheet open over a window: its title and the permission its work needs.
struct OpenSheet {
  // A QPointer, so a route that went away after the list was built reads as null and is skipped.
  QPointer<OverlayRoute> route;
  QString title;
  QString permission;
};

// Oldest first; routes without a sheet header (drawers, panels) hold nothing to save.
std::vector<OpenSheet> openSheets(const QWidget* window) {
  std::vector<OpenSheet> sheets;
  if (!window) return sheets;
  for (OverlayRoute* route : OverlayRoute::presentRoutes(window)) {
    // SheetHeader has no meta-object of its own: findChild would take any widget for one.
    const SheetHeader* header = nullptr;
    // Searches all descendants in order and stops at the first SheetHeader, which supplies the
    // sheet's title.
    for (const QWidget* w : route->findChildren<QWidget*>())
      if ((header = dynamic_cast<const SheetHeader*>(w))) break;
    if (!header) continue;
    // The title is trimmed so a blank one counts as empty and is left out of unsaved-work notices.
    sheets.push_back({route, header->title().trimmed(), sheetPermission(route)});
  }
  return sheets;
}

QString quotedTitles(const QStringList& titles) {
  QStringList quoted;
  // Each title is wrapped in guillemets and joined with commas: {"A", "B"} gives «A», «B».
  for (const QString& t : titles) quoted << QStringLiteral("«%1»").arg(t);
  return quoted.join(QStringLiteral(", "));
}

QString staffModuleLabel(const QString& key) {
  for (const StaffModule& m : staffModules())
    if (m.key == key) return m.label;
  // Falls back to the raw permission key when no staff module has it.
  return key;
}

const NavItem& moreItem() {
  // Built once and returned by reference, for the "more" slot of both the owner and the staff
  // bottom bar.
  static const NavItem item{NavIcon::MoreHoriz, QStringLiteral("Diğer")};
  return item;
}

// Keeps the add button on the bar's notch wherever the layout puts the bar.
class BarWatcher : public QObject {
 public:
  BarWatcher(QObject* parent, std::function<void()> onMove) : QObject(parent), onMove_(std::move(onMove)) {}
  // Never consumes an event: it returns false, so the bar still receives its moves, resizes and
  // shows.
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Move || event->type() == QEvent::Resize || event->type() == QEvent::Show) onMove_();
    return false;
  }

 private:
  std::function<void()> onMove_;
};

bool takesTab(const QWidget* w) {
  // Scroll areas are left out because they take tab focus only as a wrapper around the controls
  // they hold; a widget with a focus proxy hands its focus elsewhere and is left out too.
  return w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy() &&
         !qobject_cast<const QScrollArea*>(w);
}

// The shell's own frames, in the order of their widget tree: the sidebar's entries are built
// again when the modules or permissions change, and stay in the order they stand.
void collectInTree(const QWidget* parent, std::vector<QWidget*>& out) {
  for (QObject* o : parent->children()) {
    auto* child = qobject_cast<QWidget*>(o);
    // A hidden widget or a separate window is skipped together with all its children.
    if (!child || child->isWindow() || child->isHidden()) continue;
    if (takesTab(child)) out.push_back(child);
    collectInTree(child, out);
  }
}

// A page in the window's focus chain: the order its screen gave its controls.
void collectInChain(QWidget* root, std::vector<QWidget*>& out) {
  // The focus chain covers the whole window, so only root and its descendants are kept; the walk
  // stops on coming back round to root.
  if (!root || !root->isVisible()) return;
  QWidget* w = root;
  do {
    if ((w == root || root->isAncestorOf(w)) && takesTab(w)) out.push_back(w);
    w = w->nextInFocusChain();
  } while (w && w != root);
}

// The page's title bar that holds `w`, if any.
const QWidget* titleBarOf(const QWidget* w, const QWidget* page) {
  // Walks up the parents, stopping before the page itself, and returns the first AppBar or
  // PageHeaderBar met.
  for (; w && w != page; w = w->parentWidget())
    if (dynamic_cast<const AppBar*>(w) || dynamic_cast<const PageHeaderBar*>(w)) return w;
  return nullptr;
}

}  // namespace

AppShell::AppShell(router::NavigationShell& navigation, AppShellServices services, QWidget* parent)
    : QWidget(parent), navigation_(navigation), services_(std::move(services)) {
  // Checked before any widget is made, so a failed construction leaves nothing half built.
  if (!services_.preferences) throw std::invalid_argument("AppShell needs the device preferences");
  setObjectName(QStringLiteral("appShell"));
  // Missing live states are replaced by empty ones, so later get() and subscribe() calls need no
  // null checks.
  if (!services_.staffProfile) services_.staffProfile = state::Live<std::optional<ActiveStaffProfile>>::create();
  if (!services_.disabledModules) services_.disabledModules = state::Live<state::AsyncValue<QSet<QString>>>::create();
  collapse_ = std::make_unique<SidebarCollapseController>(*services_.preferences);

  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  sidebar_ = new Sidebar(this);
  row->addWidget(sidebar_);

  column_ = new QWidget(this);
  auto* column = new QVBoxLayout(column_);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(new OfflineBanner(services_.storeOnline, column_, services_.storeProblem));
  column->addWidget(new CommitNoticeBanner(services_.commitNotice, column_));
  banner_ = new StaffModeBanner(column_);
  banner_->hide();
  column->addWidget(banner_);
  contentArea_ = new PageStack(column_);
  branchContent_ = navigation_.content();
  // Without branch content from the navigation, an empty widget stands in so the page stack always
  // has something to go back to.
  if (!branchContent_) branchContent_ = new QWidget;
  contentArea_->addWidget(branchContent_);
  column->addWidget(contentArea_, 1);
  bottomBar_ = new ShellBottomBar(column_);
  column->addWidget(bottomBar_);
  row->addWidget(column_, 1);

  // Guarantees a state for noteUnsaved to write into.
  if (!services_.commitNotice) services_.commitNotice = state::Live<QString>::create(QString());
  addButton_ = new ShellAddButton(this);
  addButton_->setOnTap([this] { tapAddButton(); });
  // Tabbing away from the add button follows the shell's own order, and only while the shell is
  // visible.
  addButton_->setOnTabAway([this](bool next) { return isVisible() && focusNextPrevChild(next); });
  addButton_->hide();
  // The watcher is a child of the shell, so it goes away with the shell; every move, resize or
  // show of the bar re-places the button on the notch.
  bottomBar_->installEventFilter(new BarWatcher(this, [this] { placeAddButton(); }));

  sidebar_->setOnSelect([this](int branch) { selectBranch(branch); });
  sidebar_->setOnToggle([this] { collapse_->toggle(); });
  sidebar_->setOnSignOut([this] { signOutStaff(); });
  sidebar_->setCollapsed(collapse_->collapsed(), false);

  subscriptions_.push_back(
      services_.staffProfile->subscribe([this](const std::optional<ActiveStaffProfile>&) { refresh(); }));
  subscriptions_.push_back(
      services_.disabledModules->subscribe([this](const state::AsyncValue<QSet<QString>>&) { refresh(); }));
  if (services_.businessCard)
    subscriptions_.push_back(
        services_.businessCard->subscribe([this](const state::AsyncValue<BusinessCard>&) { applyNavigation(); }));
  subscriptions_.push_back(
      collapse_->state()->subscribe([this](bool collapsed) { sidebar_->setCollapsed(collapsed, true); }));
  // A new shell never inherits a detail screen of another one.
  detailPaneController().close();
  subscriptions_.push_back(
      detailPaneController().state()->subscribe([this](const DetailPaneController::Value&) { syncPane(); }));
  // Each change in the number of open sheets updates the add button and re-checks permissions, so
  // a sheet a staff member may not use is closed as soon as it opens.
  subscriptions_.push_back(sheetVisibilityController().countState()->subscribe(
      [this](int count) {
        addButton_->setOpenSheets(count, true);
        closeSheetsWithoutPermission();
      }));
  navigation_.setBranchChangedHandler([this](int) { refresh(); });

  // From here on, the detail pane controller directs its screens to this shell.
  detailPaneController().setHost(this);
  if (services_.startStaffPermissionSync) kit::invokeSafely(services_.startStaffPermissionSync, "permission sync");
  if (services_.notificationPollerLifecycle) {
    kit::invokeSafely([this] { pollerLifecycle_ = services_.notificationPollerLifecycle(); }, "notification poller");
  }
  // Sets the add button's sheet count once before the first refresh; later changes arrive through
  // the subscription above.
  addButton_->setOpenSheets(sheetVisibilityController().count(), false);
  // Fills the sidebar, layout, bottom bar and pane from the states as they are now.
  refresh();
}

AppShell::~AppShell() {
  // The owner's look comes back while the whole frame still stands.
  staffTheme_.reset();
  // showEvent may have moved the add button onto the window, where the shell's widget tree no
  // longer deletes it; the QPointer is null if the window already has.
  if (addButton_ && addButton_->parentWidget() != this) delete addButton_.data();
  // The handler captures this, so it is cleared before the shell goes.
  navigation_.setBranchChangedHandler(nullptr);
  appShellScaffoldKey().detach(this);
  // Clears the host only while it is still this shell, so a newer shell's registration stays in
  // place.
  if (detailPaneController().host() == this) detailPaneController().setHost(nullptr);
  if (drawer_) drawer_->pop();
}

ShellAddButton* AppShell::addButton() const {
  return addButton_.data();
}

int AppShell::currentBranch() const {
  return navigation_.currentIndex();
}

QSet<QString> AppShell::disabledModules() const {
  // Until the first value arrives (or when the stream failed before one), nothing is hidden.
  const QSet<QString>* value = services_.disabledModules->get().valueOrNull();
  return value ? *value : QSet<QString>();
}

std::vector<VisibleNavItem> AppShell::visibleEntries() const {
  // visible_ holds indexes into the full list for the current mode.
  return visibleItems(staff_ ? staffNavItems() : ownerNavItems(), visible_);
}

std::vector<VisibleNavItem> AppShell::overflowEntries() const {
  // Staff overflow comes from the bar layout of the visible branches; owner overflow depends only
  // on the disabled modules.
  if (staff_) return visibleItems(staffNavItems(), staffMobileBarLayout(visible_).overflow);
  return visibleItems(ownerNavItems(), ownerMobileOverflowIndexes(disabledModules()));
}

void AppShell::refresh() {
  const std::optional<ActiveStaffProfile>& profile = services_.staffProfile->get();
  staff_ = profile.has_value();
  // The staff theme scope is made once when staff mode starts and dropped when it ends; its
  // callback re-applies navigation so the sidebar accent follows the staff scheme, through a
  // QPointer in case the shell is already gone.
  if (staff_ && !staffTheme_) {
    QPointer<AppShell> self(this);
    staffTheme_ = std::make_unique<StaffThemeScope>([self] {
      if (self) self->applyNavigation();
    });
  } else if (!staff_) {
    staffTheme_.reset();
  }
  // profile is dereferenced only when staff_ is set. visible_ is computed before the steps below
  // because each of them reads it.
  visible_ = staff_ ? staffVisibleIndexes(profile->permissions) : ownerVisibleIndexes(disabledModules());
  banner_->setVisible(staff_);
  if (staff_) banner_->setStaffName(profile->name);
  applyNavigation();
  applyLayout();
  applyBottomBar();
  syncPane();
  closeSheetsWithoutPermission();
  // The check waits for the next turn of the event loop, so a branch that becomes hidden during
  // this update can be handled after the update has finished.
  scheduleHiddenBranchCheck();
}

void AppShell::applyNavigation() {
  if (staff_) {
    const theme::ColorScheme& scheme = kit::schemeOf(this);
    sidebar_->setAccent(QColor::fromRgba(scheme.primary), QColor::fromRgba(scheme.onPrimary));
    const auto& profile = services_.staffProfile->get();
    sidebar_->setStaffFooter(profile ? profile->name : QString());
  } else {
    sidebar_->setAccent(QColor::fromRgba(kOwnerAccent), Qt::white);
    QString name;
    QString logoUrl;
    if (services_.businessCard)
      if (const BusinessCard* card = services_.businessCard->get().valueOrNull()) {
        name = card->name.trimmed();
        logoUrl = card->logoUrl.trimmed();
      }
    sidebar_->setOwnerFooter(name.isEmpty() ? QStringLiteral("İşletmem") : name);
    // A logo is fetched only when its URL changes. The old image is cleared first, and a reply for
    // a URL that has since changed is dropped by comparing it with shownLogoUrl_.
    if (logoUrl != shownLogoUrl_) {
      shownLogoUrl_ = logoUrl;
      sidebar_->setOwnerLogo({});
      if (!logoUrl.isEmpty() && services_.loadLogo)
        services_.loadLogo(logoUrl, this, [this, logoUrl](const QByteArray& bytes) {
          if (logoUrl == shownLogoUrl_) sidebar_->setOwnerLogo(QImage::fromData(bytes));
        });
    }
  }
  sidebar_->setItems(visibleEntries());
  sidebar_->setCurrent(currentBranch());
}

void AppShell::applyLayout() {
  const bool wide = isWideLayout(width());
  // The frames are switched only on the first call or when the width crosses between wide and
  // narrow; other resizes just re-place the add button.
  if (!layoutKnown_ || wide != wide_) {
    layoutKnown_ = true;
    wide_ = wide;
    // Only the visibility of the two frames changes: the content stays where it is.
    sidebar_->setVisible(wide_);
    bottomBar_->setVisible(!wide_);
    if (wide_) {
      // The drawer belongs to the narrow layout: wide detaches the scaffold key and closes any
      // open drawer, and narrow attaches it so the key opens the drawer.
      appShellScaffoldKey().detach(this);
      if (drawer_) drawer_->pop();
    } else {
      QPointer<AppShell> self(this);
      appShellScaffoldKey().attach(this, [self] {
        if (self) self->openDrawer();
      });
      addButton_->setOpenSheets(sheetVisibilityController().count(), false);
    }
    syncPane();
  }
  // The notch follows whether the branch has an add action, even while the button itself stays
  // hidden because the shell is not visible.
  const bool addAction = isAddButtonShown(staff_, currentBranch(), visible_);
  bottomBar_->setNotched(addAction);
  const bool fab = !wide_ && addAction && isVisible();
  addButton_->setVisible(fab);
  if (fab) {
    placeAddButton();
    addButton_->raise();
  }
  updateSheetInset();
}

void AppShell::updateSheetInset() {
  QWidget* win = window();
  if (!win || win == this) return;
  const bool bar = !wide_ && isVisible() && bottomBar_->isVisible();
  // Without a visible bottom bar, sheets reach the bottom of the window.
  if (!bar) return setSheetBottomInset(win, 0);
  // The add button rises out of the bar's notch: a sheet ends above it too, or its last row
  // (the save button) would lie under the button.
  int top = bottomBar_->mapTo(win, QPoint(0, 0)).y();
  if (addButton_ && addButton_->isVisible()) top = std::min(top, addButton_->mapTo(win, QPoint(0, 0)).y());
  // The inset is the distance from the highest of the bar and the button to the window's bottom:
  // in a window 800 tall with the bar top at 740 and the button top at 712, the inset is 88.
  setSheetBottomInset(win, win->height() - top);
}

void AppShell::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  QWidget* win = window();
  // On its first show inside a window, the add button moves onto that window so it can float over
  // sheets, and it is marked to stay above them.
  if (win && win != this && addButton_ && addButton_->parentWidget() != win) {
    addButton_->setParent(win);
    markAboveSheets(addButton_);
  }
  applyLayout();
  // Only for shows the program caused, not restores from minimised; placeKeyboardInPage is given
  // 50 attempts.
  if (!event->spontaneous()) placeKeyboardInPage(50);
}

std::vector<QWidget*> AppShell::tabStops() const {
  std::vector<QWidget*> out;
  // Order: sidebar entries, then the column's parts top to bottom (banners, then the page), then
  // the bottom bar from left to right with the add button among its slots.
  if (sidebar_->isVisible()) collectInTree(sidebar_, out);
  for (QObject* o : column_->children()) {
    auto* part = qobject_cast<QWidget*>(o);
    if (!part || part->isHidden() || part == bottomBar_) continue;
    if (part == contentArea_) {
      // The page's title bar first, wherever its screen made it among the page's controls.
      QWidget* page = contentArea_->currentWidget();
      std::vector<QWidget*> stops;
      collectInChain(page, stops);
      // stable_partition moves the title bars' controls to the front and keeps the chain order
      // inside each group; body marks the first control of the page body.
      const auto body =
          std::stable_partition(stops.begin(), stops.end(), [page](const QWidget* w) { return titleBarOf(w, page); });
      // A bar is one line, read left to right (a screen may make its actions before its menu button).
      std::stable_sort(stops.begin(), body, [page](const QWidget* a, const QWidget* b) {
        const QWidget* barA = titleBarOf(a, page);
        const QWidget* barB = titleBarOf(b, page);
        // Sorted by the top of each control's bar, then by horizontal position. titleBarOf is not
        // null here because the partition left only title bar controls in this range.
        const int ya = barA->mapToGlobal(QPoint()).y(), yb = barB->mapToGlobal(QPoint()).y();
        if (ya != yb) return ya < yb;
        return a->mapToGlobal(QPoint()).x() < b->mapToGlobal(QPoint()).x();
      });
      out.insert(out.end(), stops.begin(), stops.end());
      continue;
    }
    if (takesTab(part)) out.push_back(part);
    collectInTree(part, out);
  }
  if (bottomBar_->isVisible()) {
    std::vector<QWidget*> bar;
    collectInTree(bottomBar_, bar);
    if (addButton_ && takesTab(addButton_)) bar.push_back(addButton_);
    // Sorted by horizontal centre, so the add button takes its place between the slots it sits
    // among.
    std::stable_sort(bar.begin(), bar.end(), [](const QWidget* a, const QWidget* b) {
      return a->mapToGlobal(a->rect().center()).x() < b->mapToGlobal(b->rect().center()).x();
    });
    out.insert(out.end(), bar.begin(), bar.end());
  }
  return out;
}

bool AppShell::focusNextPrevChild(bool next) {
  // The window's own chain follows the order widgets were made in: the sidebar's entries, made
  // again when the modules arrive, came after the page, and the bottom bar before it.
  const std::vector<QWidget*> stops = tabStops();
  const auto count = static_cast<std::ptrdiff_t>(stops.size());
  std::ptrdiff_t at = -1;
  // Starts at the focused widget and walks up its parents, so focus inside a composite control
  // still finds the stop that holds it.
  for (const QWidget* w = window()->focusWidget(); w && at < 0; w = w->parentWidget())
    if (const auto it = std::find(stops.begin(), stops.end(), w); it != stops.end()) at = it - stops.begin();
  // Focus outside every known stop, such as in a sheet, is left to Qt's default handling.
  if (at < 0) return QWidget::focusNextPrevChild(next);
  // Wraps at both ends: with 5 stops, next from 4 gives 0, and previous from 0 gives (0 + 4) % 5 =
  // 4.
  const std::ptrdiff_t to = (at + (next ? 1 : count - 1)) % count;
  stops[static_cast<std::size_t>(to)]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
  return true;
}

void AppShell::placeKeyboardInPage(int attemptsLeft) {
  QPointer<AppShell> self(this);
  // The first try runs as soon as control returns to the event loop; retries follow every 40 ms,
  // up to 50 of them, while the page builds its controls.
  QTimer::singleShot(attemptsLeft == 50 ? 0 : 40, this, [self, attemptsLeft] {
    if (!self || !self->isVisible()) return;
    // Focus on a control of the page, or in a sheet over it, is where the user is; the window
    // puts the keyboard on the sidebar's first control on its own when the page before goes.
    QWidget* focus = self->window()->focusWidget();
    // Focus already on a visible control outside the sidebar and the bottom bar stays where it is.
    if (focus && focus->isVisible() && !self->sidebar_->isAncestorOf(focus) && !self->bottomBar_->isAncestorOf(focus))
      return;
    QWidget* page = self->contentArea_->currentWidget();
    std::vector<QWidget*> stops;
    collectInChain(page, stops);
    QWidget* start = nullptr;
    for (QWidget* w : stops)
      for (const QWidget* p = w; p && p != page && !start; p = p->parentWidget())
        if (isKeyboardStart(p)) start = w;
    for (auto it = stops.begin(); !start && it != stops.end(); ++it)
      if (!titleBarOf(*it, page)) start = *it;
    // With no candidate yet, the page may still be building, so another attempt is scheduled while
    // attempts remain.
    if (start)
      start->setFocus(Qt::TabFocusReason);
    else if (attemptsLeft > 0)
      self->placeKeyboardInPage(attemptsLeft - 1);
  });
}

void AppShell::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  if (event->spontaneous()) return;  // the window was minimised: nothing moves
  // The add button may sit on the window rather than inside the shell, so it is hidden explicitly,
  // and the sheet inset is given back.
  if (addButton_) addButton_->hide();
  if (QWidget* win = window(); win && win != this) setSheetBottomInset(win, 0);
}

void AppShell::applyBottomBar() {
  const int current = currentBranch();
  // A staff member with no visible branch gets a note in place of the slots.
  if (staff_ && visible_.isEmpty()) {
    bottomBar_->setNote(QStringLiteral("Henüz hiçbir bölüme erişimin yok"));
    return;
  }
  QPointer<AppShell> self(this);
  // Each tap action holds a QPointer, so a tap after the shell is gone does nothing.
  auto go = [self](int branch) {
    return [self, branch] {
      if (self) self->selectBranch(branch);
    };
  };
  auto more = [self] {
    if (self) self->openMoreSheet();
  };
  const std::vector<NavItem>& items = staff_ ? staffNavItems() : ownerNavItems();
  auto slotFor = [&](int branch) {
    // A slot pairs the branch's item with whether it is the current branch and the action that
    // selects it.
    return ShellBottomBar::Slot{items[static_cast<std::size_t>(branch)], branch == current, go(branch)};
  };
  ShellBottomBar::Slots slots;
  QList<int> overflow;
  if (staff_) {
    const StaffBarLayout layout = staffMobileBarLayout(visible_);
    for (std::size_t i = 0; i < layout.slots.size(); ++i)
      if (layout.slots[i]) slots[i] = slotFor(*layout.slots[i]);
    overflow = layout.overflow;
    // The "more" slot appears for staff only when something overflows, and it is highlighted while
    // the current branch is one of the overflow branches.
    if (!overflow.isEmpty()) slots[3] = ShellBottomBar::Slot{moreItem(), overflow.contains(current), more};
  } else {
    const QSet<QString> disabled = disabledModules();
    // Owner bar: the first two branches are fixed, the third depends on the disabled modules, and
    // the fourth is always "more".
    slots[0] = slotFor(0);
    slots[1] = slotFor(1);
    slots[2] = slotFor(ownerMobileThirdPrimaryIndex(disabled));
    overflow = ownerMobileOverflowIndexes(disabled);
    slots[3] = ShellBottomBar::Slot{moreItem(), overflow.contains(current), more};
  }
  bottomBar_->setSlots(slots);
}

void AppShell::syncPane() {
  const DetailPaneController::Value& value = detailPaneController().value();
  // With no detail screen, any pane is removed and deleted later, in case this runs inside one of
  // its own events, and the branch content shows again.
  if (!value) {
    paneBuilder_ = nullptr;
    const bool hadPane = pane_ != nullptr;
    if (pane_) {
      contentArea_->removeWidget(pane_);
      pane_->hide();
      pane_->deleteLater();
      pane_ = nullptr;
    }
    contentArea_->setCurrentWidget(branchContent_);
    // Back from the detail screen: the keyboard goes to the control that opened it.
    if (hadPane) returnKeyboardTo(paneOpener_);
    paneOpener_ = nullptr;
    return;
  }
  // The pane's pages are made when it first shows; the narrow layout opens none of its own.
  if (wide_ && value != paneBuilder_) {
    if (pane_) {
      contentArea_->removeWidget(pane_);
      pane_->hide();
      pane_->deleteLater();
      pane_ = nullptr;
    }
    paneBuilder_ = value;
    // The opener is remembered only when focus was in the branch content, so closing the pane
    // returns the keyboard there.
    if (QWidget* focus = QApplication::focusWidget(); focus && branchContent_->isAncestorOf(focus)) paneOpener_ = focus;
    try {
      pane_ = new DetailPane(*value);
      contentArea_->addWidget(pane_);
    } catch (...) {
      qWarning("Detail screen could not be built: %s", qUtf8Printable(errorText(std::current_exception())));
      paneBuilder_ = nullptr;
      // Closing the controller notifies the subscription, so syncPane runs again and shows the
      // branch content.
      detailPaneController().close();
    }
  }
  // A screen opened in the pane stays on screen when the window narrows (it is not reopened
  // as a full page: what was typed in it stays); back leaves it as in the wide layout.
  contentArea_->setCurrentWidget(pane_ ? static_cast<QWidget*>(pane_) : branchContent_);
}

void AppShell::placeAddButton() {
  if (!bottomBar_->isVisible() || !addButton_) return;
  QWidget* host = addButton_->parentWidget();
  // Placement needs a common ancestor with the bar: the host must be the shell itself or contain
  // the bar.
  if (host != this && !host->isAncestorOf(bottomBar_)) return;
  addButton_->placeCentreAt(bottomBar_->mapTo(host, bottomBar_->addButtonCentre()));
  addButton_->raise();
  updateSheetInset();
}

void AppShell::scheduleHiddenBranchCheck() {
  // The pending flag merges several refreshes in one turn into a single check, and nothing is
  // scheduled while the current branch is visible.
  if (hiddenCheckPending_ || !hiddenBranchTarget(staff_, currentBranch(), visible_)) return;
  hiddenCheckPending_ = true;
  // After this frame, and only if the branch is still hidden then.
  QTimer::singleShot(0, this, [this] {
    hiddenCheckPending_ = false;
    const std::optional<int> target = hiddenBranchTarget(staff_, currentBranch(), visible_);
    if (!target) return;
    // Its sheets go with the section: say which, since what was typed in them is lost.
    const auto& items = staff_ ? staffNavItems() : ownerNavItems();
    const int hidden = currentBranch();
    const QString section =
        hidden >= 0 && hidden < static_cast<int>(items.size()) ? items[static_cast<std::size_t>(hidden)].label : QString();
    QStringList titles;
    // The titles are gathered before switching, because selectBranch closes every sheet.
    for (const OpenSheet& sheet : openSheets(window()))
      if (!sheet.title.isEmpty()) titles << sheet.title;
    kit::invokeSafely([&] { selectBranch(*target); }, "hidden branch");
    if (!titles.isEmpty())
      noteUnsaved(QStringLiteral("«%1» bölümü artık size açık olmadığı için %2 %3 kapatıldı; içine girilenler "
                                 "kaydedilmedi.")
                      .arg(section, quotedTitles(titles),
                           titles.size() > 1 ? QStringLiteral("pencereleri") : QStringLiteral("penceresi")));
  });
}

void AppShell::closeSheetsWithoutPermission() {
  const std::optional<ActiveStaffProfile>& profile = services_.staffProfile->get();
  if (!profile) return;
  for (const OpenSheet& sheet : openSheets(window())) {
    // Skips sheets that need no permission, whose permission is granted, or whose route has
    // already gone.
    if (sheet.permission.isEmpty() || isGranted(profile->permissions, sheet.permission) || !sheet.route) continue;
    sheet.route->pop();
    noteUnsaved(QStringLiteral("«%1» yetkiniz olmadığı için %2 penceresi kapatıldı; içine girilenler kaydedilmedi.")
                    .arg(staffModuleLabel(sheet.permission), quotedTitles({sheet.title})));
  }
}

void AppShell::noteUnsaved(const QString& text) {
  const QString shown = services_.commitNotice->get();
  // A new notice is added on its own line below any notice already shown.
  services_.commitNotice->set(shown.isEmpty() ? text : shown + u'\n' + text);
}

void AppShell::selectBranch(int branch) {
  // An index outside the navigation's branches is ignored.
  if (branch < 0 || branch >= navigation_.branchCount()) return;
  // Sheets and the detail pane close before the switch, so nothing from the old branch stays over
  // the new one.
  sheetVisibilityController().closeAll();
  detailPaneController().close();
  syncPane();
  // A section's first page is built in this turn: the click shows first (the sidebar repaints
  // itself), and the page's skeleton is painted before the build, not a frame after it.
  if (navigation_.branchDepth(branch) == 0 && contentArea_->isVisible() && contentArea_->currentWidget() == branchContent_) {
    if (!skeleton_) {
      skeleton_ = new QWidget(contentArea_);
      skeleton_->setObjectName(QStringLiteral("sectionSkeleton"));
      auto* l = new QVBoxLayout(skeleton_);
      l->addWidget(new CircularProgressIndicator(36, 4, skeleton_), 0, Qt::AlignCenter);
      contentArea_->addWidget(skeleton_);
    }
    skeleton_->setGeometry(contentArea_->contentsRect());
    contentArea_->setCurrentWidget(skeleton_);
    contentArea_->repaint();
  }
  // The second argument is true when the current branch is selected again.
  navigation_.goBranch(branch, branch == navigation_.currentIndex());
  // Once goBranch returns, the skeleton gives way to the branch content.
  if (skeleton_ && contentArea_->currentWidget() == skeleton_) contentArea_->setCurrentWidget(branchContent_);
}

void AppShell::signOutStaff() {
  if (!services_.staffSignOut) return;
  // A sign-out error is only logged.
  services_.staffSignOut([](const std::optional<QString>& error) {
    if (error) qWarning("Staff sign-out failed: %s", qUtf8Printable(*error));
  });
}

void AppShell::tapAddButton() {
  // While any sheet is open, the add button closes the topmost one instead of running the add
  // action.
  if (sheetVisibilityController().count() > 0) {
    sheetVisibilityController().closeTopmost();
    return;
  }
  QPointer<AppShell> self(this);
  runAddAction(addActionFor(staff_, currentBranch(), visible_), staff_, this, services_.addActions,
               [self](const QString& location) {
                 if (!self) return;
                 if (router::Router* r = self->router()) r->push(location);
               });
}

void AppShell::openDrawer() {
  // No drawer in the wide layout, no second drawer while one is present, and none before the shell
  // sits in a window.
  if (wide_ || (drawer_ && drawer_->isPresent()) || !window()) return;
  ShellDrawer::Content content;
  content.items = visibleEntries();
  content.currentBranch = currentBranch();
  // The drawer gets a copy of the entries, current branch and staff name as they are now; it does
  // not follow later changes.
  if (staff_) content.staffName = services_.staffProfile->get() ? services_.staffProfile->get()->name : QString();
  QPointer<AppShell> self(this);
  drawer_ = new ShellDrawer(
      window(), content,
      [self](int branch) {
        if (self) self->selectBranch(branch);
      },
      [self] {
        if (self) self->signOutStaff();
      });
  drawer_->open();
}

void AppShell::openMoreSheet() {
  QPointer<AppShell> self(this);
  shell::openMoreSheet(bottomBar_, overflowEntries(), currentBranch(), [self](int branch) {
    if (self) self->selectBranch(branch);
  });
}

router::Router* AppShell::router() const {
  // The nearest Router among the ancestors, found by walking up the parents.
  for (QWidget* w = parentWidget(); w; w = w->parentWidget())
    if (auto* r = dynamic_cast<router::Router*>(w)) return r;
  return nullptr;
}

void AppShell::pushFullPage(QWidget* page) {
  if (!page) return;
  if (router::Router* r = router()) {
    r->pushPage(page, true);
    return;
  }
  qWarning("AppShell: no router to show the page");
  // With no router to take it, the page is deleted here because nothing else owns it.
  delete page;
}

void AppShell::popFullPage(QWidget* page) {
  router::Router* r = router();
  if (!r || !page) return;
  QWidget* top = r->currentPage();
  // Pops only when the page, or a widget inside it, is the router's top page, so a page that is
  // already covered is left alone.
  if (top && (top == page || top->isAncestorOf(page))) r->pop();
}

void AppShell::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Each resize re-checks the wide or narrow layout and re-places the add button.
  applyLayout();
}

std::function<QWidget*(router::NavigationShell&)> appShellBuilder(std::shared_ptr<const AppShellServices> services) {
  // The builder shares one services object, and each shell it builds gets its own copy of it.
  return [services = std::move(services)](router::NavigationShell& navigation) -> QWidget* {
    return new AppShell(navigation, *services);
  };
}

}  // namespace zentrova::shell
