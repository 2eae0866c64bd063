#pragma once

#include <QString>
#include <functional>
#include <memory>

class QObject;

namespace zentrova {

// Shows one desktop pop-up with a title and a plain-text body and no action. Never blocks and
// never throws: a pop-up that cannot be shown is dropped.
class DesktopNotifier {
 public:
  virtual ~DesktopNotifier() = default;
  virtual void show(const QString& title, const QString& body) = 0;
  // "dbus", "tray" or "toast".
  virtual QString backend() const = 0;
};

using ToastFunction = std::function<void(const QString& title, const QString& body)>;

// Picks the best way this machine offers: the session bus's notification service, else the
// system tray, else `toast` (the window's own message). The D-Bus and tray objects are
// children of `parent`.
std::unique_ptr<DesktopNotifier> createDesktopNotifier(ToastFunction toast, QObject* parent);

// Plain text for a notification server that reads the body as markup.
QString escapeNotificationMarkup(const QString& text);

}  // namespace zentrova
