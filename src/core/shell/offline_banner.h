#pragma once

#include <QLabel>

#include "platform/state/live.h"

namespace zentrova::shell {

// The strip above the content while the shop's server cannot be reached: what is on screen
// is the last state this device saw, and changes cannot be saved.
class OfflineBanner : public QLabel {
 public:
  // `online` may be empty (nothing to follow: never shown). `problem`, when given and not
  // empty, is shown instead of the plain offline text (an account the server closed).
  explicit OfflineBanner(state::LivePtr<bool> online, QWidget* parent = nullptr,
                         state::LivePtr<QString> problem = {});

  static QString message();

 private:
  state::Subscription subscription_;
  state::Subscription problemSubscription_;
};

}  // namespace zentrova::shell
