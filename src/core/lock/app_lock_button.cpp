#include "core/lock/app_lock_button.h"

#include <QPointer>

#include "core/lock/lock_transition_overlay.h"
#include "core/lock/owner_password_confirm_dialog.h"
#include "core/lock/privacy_lock_button.h"

namespace zentrova {

AppLockButton::AppLockButton(OwnerLockServices services, QWidget* parent)
    : KitIconButton(Glyph::Lock, QStringLiteral("Ekranı Kilitle"), false, parent), services_(std::move(services)) {
  setObjectName(QStringLiteral("appLockButton"));
  setOnClick([this] { lock(); });
}

void AppLockButton::lock() {
  OwnerAuthController* auth = services_.ownerAuth;
  if (!auth) return;
  if (!auth->hasPassword()) {
    offerToCreateOwnerPin(this, services_,
                          QStringLiteral("Ekranı kilitleyebilmek için önce bir İşletme Şifresi oluşturman gerekiyor."));
    return;
  }
  setEnabled(false);
  QPointer<AppLockButton> self(this);
  playLockTransition(
      this,
      [auth](const std::function<void()>& release) {
        auth->lock();
        release();
      },
      false, [self] {
        if (self) self->setEnabled(true);
      });
}

QList<QWidget*> makeOwnerLockButtons(const OwnerLockServices& services, QWidget* parent) {
  // The owner lock never closes on a staff session, so its button would do nothing there.
  if (services.staffSignedIn()) return {new PrivacyLockButton(services, parent)};
  return {new AppLockButton(services, parent), new PrivacyLockButton(services, parent)};
}

}  // namespace zentrova
