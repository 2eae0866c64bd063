#pragma once

#include <QString>

#include "core/data/auth_repository.h"
#include "core/overlays/messenger.h"

class QWidget;

namespace zentrova {

class PasswordResetDialog;

// Opens the "Şifremi Unuttum" dialog over `screen`, filled in with `email` trimmed, and
// returns it. Once it is confirmed, while `screen` is still shown, asks the account service
// to send the reset link and tells the outcome in a snack bar: the service's refusal in the
// words of authErrorMessage, any other failure as "Bir hata oluştu: …". No busy state.
PasswordResetDialog* startPasswordReset(QWidget* screen, AuthRepository& repository, const MessengerKey& messenger,
                                        const QString& email);

}  // namespace zentrova
