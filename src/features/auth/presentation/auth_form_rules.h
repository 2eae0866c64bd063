#pragma once

#include <QString>
#include <optional>

namespace zentrova::auth_form {

// Each rule gives the message to show under its field, or none when the text passes.

// Trimmed: "E-posta gerekli" when empty, "Geçerli bir e-posta gir" unless it is one run of
// characters that are neither "@" nor blank, "@", such a run, ".", and such a run.
std::optional<QString> validateEmail(const QString& text);
// validateEmail, and then for a new owner account: an address of the staff domain is refused
// (staff sign-in owns those addresses; an owner account there would block a staff account).
std::optional<QString> validateSignUpEmail(const QString& text, const QString& staffEmailDomain);
// The sign-in password: only required, any length ("Şifre gerekli").
std::optional<QString> validateSignInPassword(const QString& text);
// The sign-up password, as typed (blanks count): at least 6 characters.
std::optional<QString> validateNewPassword(const QString& text);
// Exactly equal to the password, or "Şifreler eşleşmiyor".
std::optional<QString> validatePasswordRepeat(const QString& repeat, const QString& password);
// `message` when the trimmed text is empty.
std::optional<QString> validateRequired(const QString& text, const QString& message);

}  // namespace zentrova::auth_form
