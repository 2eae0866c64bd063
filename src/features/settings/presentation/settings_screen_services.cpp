#include "features/settings/presentation/settings_screen_services.h"

#include <QCoreApplication>
#include <QTimer>
#include <exception>

#include "core/utils/error_text.h"

namespace zentrova {

void showSettingsSnackBar(const SettingsScreenServices& services, const QString& text) {
  if (Messenger* messenger = services.messenger.currentState()) messenger->showSnackBar(SnackBar(text));
}

void writeWithoutWaiting(std::function<void()> write, const char* what) {
  QTimer::singleShot(0, QCoreApplication::instance(), [write = std::move(write), what] {
    try {
      write();
    } catch (...) {
      qWarning("%s failed: %s", what, qPrintable(errorText(std::current_exception())));
    }
  });
}

}  // namespace zentrova
