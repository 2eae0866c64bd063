#pragma once

#include <QString>

#include "platform/prefs/preferences.h"
#include "platform/state/live.h"

namespace zentrova::shell {

// Whether the wide shell's sidebar is collapsed, kept per device in `sidebar_collapsed`
// (shared by owner and staff).
class SidebarCollapseController {
 public:
  static inline const QString kPreferenceKey = QStringLiteral("sidebar_collapsed");

  // Reads the stored flag at once (expanded when missing), so the first frame is right.
  explicit SidebarCollapseController(Preferences& preferences);

  bool collapsed() const { return state_->get(); }
  state::LivePtr<bool> state() const { return state_; }
  // Flips the flag at once, then stores it; a failed write keeps the new state on screen.
  void toggle();

 private:
  Preferences& preferences_;
  state::LivePtr<bool> state_;
};

}  // namespace zentrova::shell
