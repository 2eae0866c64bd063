/*
 * Builds the reset dialog and hooks its finished signal, so the reset mail is sent within that
 * slot, and the dialog is deleted once it closes. The repository is captured by reference and must
 * outlive the dialog.
 */
#include "features/auth/presentation/password_reset.h"

#include <QPointer>

#include "core/data/error_text.h"
#include "features/auth/presentation/auth_screen_services.h"
#include "features/auth/presentation/widgets/password_reset_dialog.h"

namespace zentrova {

PasswordResetDialog* startPasswordReset(QWidget* screen, AuthRepository& repository, const MessengerKey& messenger,
                                        const QString& email) {
  auto* dialog = new PasswordResetDialog(email.trimmed(), screen);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  // Tracks the screen, so a dialog that finishes after its screen was destroyed does nothing.
  QPointer<QWidget> shown(screen);
  QObject::connect(dialog, &QDialog::finished, dialog, [dialog, shown, &repository, messenger](int result) {
    if (result != QDialog::Accepted || !shown) return;
    // The address is read from the dialog at confirmation, so edits to the prefilled email are
    // what gets sent.
    const QString address = dialog->email();
    try {
      repository.sendPasswordResetEmail(address);
      SnackBar bar;
      bar.text = QStringLiteral("Şifre sıfırlama bağlantısı e-postana gönderildi.");
      bar.durationMs = 4000;
      // The success snack bar is shown only when the messenger has a current state; otherwise
      // nothing is shown.
      if (Messenger* m = messenger.currentState()) m->showSnackBar(std::move(bar));
    } catch (const auth::AuthException& e) {
      showAuthSnackBar(messenger, authErrorMessage(e));
    } catch (...) {
      // Nothing may leave a slot: an unexpected failure is told like the others.
      showAuthSnackBar(messenger, QStringLiteral("Bir hata oluştu: ") + errorText(std::current_exception()));
    }
  });
  dialog->open();
  return dialog;
}

}  // namespace zentrova
