/*
 * Shows staff messages as snack bars through the messenger the key currently points to.
 */
#include "features/staff/presentation/staff_screen_services.h"

namespace zentrova {

void showStaffSnackBar(const MessengerKey& messenger, const QString& text) {
  // With no current messenger, the text is not shown.
  if (Messenger* m = messenger.currentState()) m->showSnackBar(SnackBar(text));
}

}  // namespace zentrova
