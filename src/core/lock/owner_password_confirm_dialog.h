#pragma once

#include <QDateTime>
#include <QString>
#include <QTimer>
#include <functional>
#include <optional>

#include "core/lock/owner_lock_services.h"
#include "core/overlays/overlay_dialog.h"

class QLineEdit;

namespace zentrova {

class CircularProgressIndicator;

// The owner PIN dialog: one hidden, digits-only field "İşletme Şifresi", "İptal" and the
// confirm action. A right PIN closes it with true. A wrong one counts towards the lock
// screen's lockout, shows "Şifre yanlış" and keeps the dialog open; while a lockout runs
// nothing is checked: the message counts down every second and the confirm action is off.
class OwnerPinDialogBody : public DialogBody {
 public:
  OwnerPinDialogBody(OwnerLockServices services, const QString& title, const QString& question,
                     const QString& confirmLabel, bool danger, QWidget* parent = nullptr);

  QLineEdit* field() const { return field_; }
  KitButton* confirmButton() const { return confirm_; }
  KitButton* cancelButton() const { return cancel_; }
  bool isBusy() const { return busy_; }
  // The message under the field ("" when none).
  QString errorText() const;

  void submit();
  // One second of the lockout countdown (run by a timer; tests call it after moving the clock).
  void tickCountdown();
  std::optional<QDateTime> lockedUntil() const { return lockedUntil_; }

 private:
  void refreshLockStatus();
  void showLockout();
  void setBusy(bool busy);
  void setError(const QString& error);

  OwnerLockServices services_;
  QString confirmLabel_;
  QLineEdit* field_;
  QLabel* error_;
  KitButton* confirm_;
  KitButton* cancel_;
  CircularProgressIndicator* ring_;
  bool busy_ = false;
  std::optional<QDateTime> lockedUntil_;
  QTimer countdown_;
};

// Opens the PIN dialog over `from`'s window; `done` hears true only after the right PIN.
OverlayDialog* openOwnerPinDialog(QWidget* from, const OwnerLockServices& services, const QString& title,
                                  const QString& question, const QString& confirmLabel, bool danger,
                                  std::function<void(bool)> done);

// "Önce Şifre Oluştur" with `text`: on "Şifre Oluştur" the owner PIN settings open; `done`
// runs once they have closed, or at once on "Vazgeç". A staff session is told that only the
// owner can create one.
void offerToCreateOwnerPin(QWidget* from, const OwnerLockServices& services, const QString& text,
                           std::function<void()> done = {});

// Before an action that cannot be undone: asks for the owner PIN with `question`.
// `done(true)` only after the right PIN. Without a PIN it offers to create one and answers
// false; while a staff member is signed in on the device it refuses.
void confirmWithOwnerPassword(QWidget* context, const OwnerLockServices& services, const QString& question,
                              std::function<void(bool)> done);

}  // namespace zentrova
