/*
 * Shows a snack bar on the messenger's current state, or does nothing when there is none.
 */
#include "features/auth/presentation/auth_screen_services.h"

namespace zentrova {

void showAuthSnackBar(const MessengerKey& messenger, const QString& text) {
  if (Messenger* m = messenger.currentState()) m->showSnackBar(text);
}

}  // namespace zentrova
