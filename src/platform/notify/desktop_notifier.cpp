/*
 * Chooses how desktop notifications appear: the freedesktop notification service when it is
 * registered on the session bus, else tray-icon messages where the tray supports them, else the
 * caller's toast function. Each backend shows a title and a body and names itself through
 * backend(). The D-Bus backend asks for the server's capabilities once and escapes the body while
 * markup may be parsed.
 */
#include "platform/notify/desktop_notifier.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QGuiApplication>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QVariantMap>

namespace zentrova {

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kAppName = QStringLiteral("Zentrova");

class DbusNotifier final : public DesktopNotifier {
 public:
  explicit DbusNotifier(QObject* parent)
      : guard_(new QObject(parent)),
        bus_(new QDBusInterface(kService, kPath, kService, QDBusConnection::sessionBus(), guard_)) {
    // Until the server says otherwise, treat the body as markup: escaped text reads right either way
    // on servers that parse it, and nothing a user typed can become a tag.
    QDBusPendingCall caps = bus_->asyncCall(QStringLiteral("GetCapabilities"));
    // The reply comes later; until it does, show uses the markup default, and an error reply
    // leaves that default unchanged.
    auto* watcher = new QDBusPendingCallWatcher(caps, guard_);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, guard_, [this, watcher] {
      QDBusPendingReply<QStringList> reply = *watcher;
      if (!reply.isError()) markup_ = reply.value().contains(QStringLiteral("body-markup"));
      watcher->deleteLater();
    });
  }

  // The Notify arguments follow the freedesktop order: replaces id 0 asks for a new notification,
  // with no icon, actions or hints, and -1 leaves the expiry to the server.
  void show(const QString& title, const QString& body) override {
    // Asynchronous: a slow or hung server never holds the window, however many pop-ups queue.
    QDBusPendingCall call =
        bus_->asyncCall(QStringLiteral("Notify"), kAppName, 0u, QString(), title,
                        markup_ ? escapeNotificationMarkup(body) : body, QStringList(), QVariantMap(), -1);
    // The watcher frees itself when the reply arrives; the reply itself is ignored.
    auto* watcher = new QDBusPendingCallWatcher(call, guard_);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, &QObject::deleteLater);
  }
  QString backend() const override { return QStringLiteral("dbus"); }

 private:
  // Owns the bus interface and the watchers, and as the connection context it ends their handlers
  // when it is destroyed.
  QObject* guard_;
  QDBusInterface* bus_;
  bool markup_ = true;
};

class TrayNotifier final : public DesktopNotifier {
 public:
  explicit TrayNotifier(QObject* parent) : tray_(new QSystemTrayIcon(QGuiApplication::windowIcon(), parent)) {
    tray_->setToolTip(kAppName);
    tray_->show();
  }
  void show(const QString& title, const QString& body) override {
    if (tray_) tray_->showMessage(title, body, QSystemTrayIcon::Information);
  }
  QString backend() const override { return QStringLiteral("tray"); }

 private:
  // Because this is a QPointer, show does nothing once the parent has deleted the icon.
  QPointer<QSystemTrayIcon> tray_;
};

class ToastNotifier final : public DesktopNotifier {
 public:
  explicit ToastNotifier(ToastFunction toast) : toast_(std::move(toast)) {}
  void show(const QString& title, const QString& body) override {
    // An empty toast function makes show a no-op.
    if (toast_) toast_(title, body);
  }
  QString backend() const override { return QStringLiteral("toast"); }

 private:
  ToastFunction toast_;
};

bool notificationServiceOnBus() {
  QDBusConnection bus = QDBusConnection::sessionBus();
  // Without a connected session bus or its interface, or when the query fails, no service is
  // reported.
  if (!bus.isConnected() || !bus.interface()) return false;
  const QDBusReply<bool> registered = bus.interface()->isServiceRegistered(kService);
  return registered.isValid() && registered.value();
}

}  // namespace

// toHtmlEscaped turns <, >, & and " into entities, so "<b>" reads as text and not as bold.
QString escapeNotificationMarkup(const QString& text) { return text.toHtmlEscaped(); }

std::unique_ptr<DesktopNotifier> createDesktopNotifier(ToastFunction toast, QObject* parent) {
  if (notificationServiceOnBus()) return std::make_unique<DbusNotifier>(parent);
  if (QSystemTrayIcon::isSystemTrayAvailable() && QSystemTrayIcon::supportsMessages())
    return std::make_unique<TrayNotifier>(parent);
  return std::make_unique<ToastNotifier>(std::move(toast));
}

}  // namespace zentrova
