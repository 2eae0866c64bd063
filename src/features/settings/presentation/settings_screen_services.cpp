/*
 * Carries out the two helpers that the settings screens share: a snack bar shown through the keyed
 * messenger, and a write deferred to the event loop that logs and reports its own failure.
 */
#include "features/settings/presentation/settings_screen_services.h"

#include <QCoreApplication>
#include <QTimer>
#include <exception>

#include "core/data/error_text.h"

namespace zentrova {

void showSettingsSnackBar(const SettingsScreenServices& services, const QString& text) {
  // When the key has no current messenger, the text is dropped without a trace.
  if (Messenger* messenger = services.messenger.currentState()) messenger->showSnackBar(SnackBar(text));
}

void writeWithoutWaiting(std::function<void()> write, const char* what, std::function<void()> failed) {
  // The zero-delay timer runs the write on the next event loop turn, after the caller has
  // returned.
  QTimer::singleShot(0, QCoreApplication::instance(), [write = std::move(write), what, failed = std::move(failed)] {
    try {
      write();
    } catch (...) {
      qWarning("%s failed: %s", what, qPrintable(errorText(std::current_exception())));
      if (failed) failed();
    }
  });
}

}  // namespace zentrova
