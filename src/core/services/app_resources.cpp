#include "core/services/app_resources.h"

#include <QtGlobal>

// Q_INIT_RESOURCE must be used outside any namespace.
static void registerZentrovaResources() {
  Q_INIT_RESOURCE(zentrova);
}

namespace zentrova {

void ensureAppResources() {
  static const bool registered = [] {
    registerZentrovaResources();
    return true;
  }();
  (void)registered;
}

}  // namespace zentrova
