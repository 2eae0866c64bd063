/*
 * Keeps the sidebar's collapsed flag as a live value seeded from preferences; each toggle flips it
 * and writes the new value back.
 */
#include "core/shell/sidebar_collapse_controller.h"

#include <QtDebug>

namespace zentrova::shell {

SidebarCollapseController::SidebarCollapseController(Preferences& preferences)
    : preferences_(preferences), state_(state::Live<bool>::create(preferences.getBool(kPreferenceKey, false))) {}

void SidebarCollapseController::toggle() {
  const bool next = !state_->get();
  state_->set(next);
  if (!preferences_.setBool(kPreferenceKey, next)) qWarning("sidebar_collapsed could not be stored");
}

}  // namespace zentrova::shell
