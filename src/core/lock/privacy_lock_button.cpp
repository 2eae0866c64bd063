/*
 * An icon button that mirrors and toggles the privacy mask. It follows the controller's
 * privacyMasked stream to switch its glyph and tooltip. A click masks the amounts at once, but
 * unmasking goes through the owner PIN dialog, or through an offer to create a PIN when none
 * exists.
 */
#include "core/lock/privacy_lock_button.h"

#include <QPointer>

#include "core/lock/owner_password_confirm_dialog.h"

namespace zentrova {

PrivacyLockButton::PrivacyLockButton(OwnerLockServices services, QWidget* parent)
    : KitIconButton(Glyph::Visibility, QString(), false, parent), services_(std::move(services)) {
  setObjectName(QStringLiteral("privacyLockButton"));
  setOnClick([this] { toggle(); });
  if (services_.privacy) {
    follow(services_.privacy->isMasked());
    QPointer<PrivacyLockButton> self(this);
    subscription_ = services_.privacy->privacyMasked()->subscribe([self](bool masked) {
      // The guard drops updates that arrive after the button has been deleted.
      if (self) self->follow(masked);
    });
  }
}

void PrivacyLockButton::follow(bool masked) {
  setGlyph(masked ? Glyph::VisibilityOff : Glyph::Visibility);
  setToolTip(masked ? QStringLiteral("Tutarları Göster") : QStringLiteral("Tutarları Gizle"));
}

void PrivacyLockButton::toggle() {
  if (!services_.privacy) return;
  if (!services_.privacy->isMasked()) {
    services_.privacy->setMasked(true);
    // The icon is updated directly as well as through the subscription.
    follow(true);
    return;
  }
  promptUnlock();
}

void PrivacyLockButton::promptUnlock() {
  if (!services_.ownerAuth) return;
  if (!services_.ownerAuth->hasPassword()) {
    offerToCreateOwnerPin(this, services_,
                          QStringLiteral("Tutarları gösterebilmek için önce bir İşletme Şifresi oluşturman gerekiyor."));
    return;
  }
  PrivacyModeController* privacy = services_.privacy;
  // The callback captures the controller, not the button, so a right PIN still unmasks after the
  // button has gone.
  openOwnerPinDialog(this, services_, QStringLiteral("Tutarları Göster"), QString(), QStringLiteral("Aç"), false,
                     [privacy](bool right) {
                       // A cancelled dialog leaves the amounts hidden.
                       if (right) privacy->setMasked(false);
                     });
}

}  // namespace zentrova
