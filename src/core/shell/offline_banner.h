#pragma once

#include <QLabel>

#include "platform/state/live.h"

namespace zentrova::shell {

// The strip above the content while the shop's server cannot be reached: what is on screen
// is the last state this device saw, and changes cannot be saved.
class OfflineBanner : public QLabel {
 public:
  // `online` may be empty (nothing to follow: never shown).
  explicit OfflineBanner(state::LivePtr<bool> online, QWidget* parent = nullptr);

  static QString message();

 private:
  state::Subscription subscription_;
};

}  // namespace zentrova::shell
