/*
 * Field rules for the sign-in and sign-up forms. Each rule returns the Turkish message to show
 * under its field, or nothing when the text passes, so a screen can pass the result straight to
 * the field and also test it for failure. The sign-up e-mail rule runs the plain e-mail rule first
 * and then adds the staff-domain refusal.
 */
#include "features/auth/presentation/auth_form_rules.h"

#include <QRegularExpression>

#include "core/data/staff_credentials.h"

namespace zentrova::auth_form {

std::optional<QString> validateEmail(const QString& text) {
  // Anchored at the very end (a bare "$" would also accept a final newline); Unicode
  // blanks count as blanks.
  static const QRegularExpression pattern(
      QRegularExpression::anchoredPattern(QStringLiteral("[^@\\s]+@[^@\\s]+\\.[^@\\s]+")),
      QRegularExpression::UseUnicodePropertiesOption);
  const QString trimmed = text.trimmed();
  if (trimmed.isEmpty()) return QStringLiteral("E-posta gerekli");
  if (!pattern.match(trimmed).hasMatch()) return QStringLiteral("Geçerli bir e-posta gir");
  return std::nullopt;
}

std::optional<QString> validateSignUpEmail(const QString& text, const QString& staffEmailDomain) {
  if (auto error = validateEmail(text)) return error;
  // The staff check gets the untrimmed text and runs only once the format check above has passed.
  if (isStaffEmail(text, staffEmailDomain))
    return QStringLiteral("Bu adres personel girişine ayrılmış; başka bir e-posta adresi kullan");
  return std::nullopt;
}

std::optional<QString> validateSignInPassword(const QString& text) {
  if (text.isEmpty()) return QStringLiteral("Şifre gerekli");
  return std::nullopt;
}

std::optional<QString> validateNewPassword(const QString& text) {
  // Counts the characters as typed, without trimming, so "  abcd" (six characters) passes.
  if (text.size() < 6) return QStringLiteral("Şifre en az 6 karakter olmalı");
  return std::nullopt;
}

std::optional<QString> validatePasswordRepeat(const QString& repeat, const QString& password) {
  if (repeat != password) return QStringLiteral("Şifreler eşleşmiyor");
  return std::nullopt;
}

std::optional<QString> validateRequired(const QString& text, const QString& message) {
  if (text.trimmed().isEmpty()) return message;
  return std::nullopt;
}

}  // namespace zentrova::auth_form
