#pragma once

#include "core/kit/kit_buttons.h"
#include "core/lock/owner_lock_services.h"

namespace zentrova {

// The eye: hides every amount at once ("Tutarları Gizle"); while they are hidden it shows
// them again only after the owner PIN ("Tutarları Göster"). The saved default stays.
class PrivacyLockButton : public KitIconButton {
 public:
  explicit PrivacyLockButton(OwnerLockServices services, QWidget* parent = nullptr);

  void toggle();

 private:
  void follow(bool masked);
  void promptUnlock();

  OwnerLockServices services_;
  state::Subscription subscription_;
};

}  // namespace zentrova
