#pragma once

#include "core/kit/kit_buttons.h"
#include "core/lock/owner_lock_services.h"

namespace zentrova {

// "Ekranı Kilitle": closes the owner lock at once under the lock transition. Without a PIN
// it offers to create one and closes nothing.
class AppLockButton : public KitIconButton {
 public:
  explicit AppLockButton(OwnerLockServices services, QWidget* parent = nullptr);

  void lock();

 private:
  OwnerLockServices services_;
};

// The lock buttons of a bar: the screen lock, then the privacy eye; only the eye on a staff
// session.
QList<QWidget*> makeOwnerLockButtons(const OwnerLockServices& services, QWidget* parent);

}  // namespace zentrova
