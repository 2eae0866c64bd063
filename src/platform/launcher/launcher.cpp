/*
 * Opens a valid URL with the desktop's handler for its scheme.
 */
#include "platform/launcher/launcher.h"

#include <QDesktopServices>

namespace zentrova {

bool DesktopLauncher::openUrl(const QUrl& url) {
  if (!url.isValid()) return false;
  return QDesktopServices::openUrl(url);
}

}  // namespace zentrova
