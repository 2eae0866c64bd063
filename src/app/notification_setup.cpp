/*
 * Owns the device notification settings, a desktop notifier that falls back to a snack bar, a
 * chime player and the notification poller lifecycle. The poller is built last from dependencies
 * that point at the notifier and the app.
 */
#include "app/notification_setup.h"

#include "core/services/privacy_mode.h"

namespace zentrova {

namespace {
const QUrl kChime(QStringLiteral("qrc:/sounds/chime.wav"));
}

NotificationSetup::NotificationSetup(AppContext& app, SessionContext& session, MessengerKey messenger)
    : settings_(app.preferences()) {
  notifier_ = createDesktopNotifier(
      [messenger](const QString& title, const QString& body) {
        // The fallback does nothing when no messenger is current. Otherwise it shows the title
        // alone if the body is empty, else the title and body on two lines.
        if (Messenger* m = messenger.currentState())
          m->showSnackBar(SnackBar(body.isEmpty() ? title : title + QLatin1Char('\n') + body, 6000));
      },
      &guard_);
  chime_ = std::make_unique<EffectSoundPlayer>();
  // Records whether preparing the sound succeeded. The chime replays the prepared sound in that
  // case and otherwise plays the file once.
  chimeReady_ = chime_->prepare(kChime);
  NotificationPollerDeps deps;
  deps.database = &app.database();
  deps.preferences = &app.preferences();
  deps.clock = app.sharedClock();
  deps.notifier = notifier_.get();
  // Amounts are hidden when the notification preference asks for it or privacy mode is masked, and
  // this is checked again on every call.
  deps.hideAmounts = [&app] {
    return shouldHideAmountsInNotifications(app.preferences()) || app.privacyMode().isMasked();
  };
  deps.chime = [this] {
    if (chimeReady_)
      chime_->replay();
    else
      chime_->playOnce(kChime);
  };
  lifecycle_ = std::make_unique<NotificationPollerLifecycle>(std::move(deps), settings_, session.businessUid());
}

NotificationSetup::~NotificationSetup() = default;

}  // namespace zentrova
