/*
 * Holds the one frame that may open the drawer and its callback. Detach clears both only when the
 * frame named is the one attached, so a late detach never drops a newer frame; openDrawer runs the
 * callback only while that frame is alive and visible.
 */
#include "core/kit/app_shell_scaffold_key.h"

#include "core/kit/kit_style.h"

namespace zentrova {

void AppShellScaffoldKey::attach(QWidget* scaffold, std::function<void()> openDrawer) {
  scaffold_ = scaffold;
  openDrawer_ = std::move(openDrawer);
}

void AppShellScaffoldKey::detach(const QWidget* scaffold) {
  if (scaffold_ != scaffold) return;
  scaffold_ = nullptr;
  openDrawer_ = nullptr;
}

bool AppShellScaffoldKey::isAttached() const { return scaffold_ && scaffold_->isVisible() && openDrawer_; }

bool AppShellScaffoldKey::openDrawer() const {
  if (!isAttached()) return false;
  kit::invokeSafely(openDrawer_, "open drawer");
  return true;
}

AppShellScaffoldKey& appShellScaffoldKey() {
  static AppShellScaffoldKey key;
  return key;
}

}  // namespace zentrova
