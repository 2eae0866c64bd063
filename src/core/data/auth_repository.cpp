/*
 * Passes sign-in, sign-up, password reset, phone-code, sign-out and state-listener calls straight
 * to the auth service, in blocking and callback forms. Also maps the service's error codes to the
 * messages shown to the user.
 */
#include "core/data/auth_repository.h"

#include <array>
#include <utility>

namespace zentrova {

auth::UserCredential AuthRepository::signInWithEmail(const QString& email, const QString& password) {
  return service_.signInWithEmailAndPassword(email, password);
}

auth::UserCredential AuthRepository::signUpWithEmail(const QString& email, const QString& password) {
  return service_.createUserWithEmailAndPassword(email, password);
}

void AuthRepository::signInWithEmail(const QString& email, const QString& password, QObject* context,
                                     auth::AuthService::CredentialDone done) {
  service_.signInWithEmailAndPasswordAsync(email, password, context, std::move(done));
}

void AuthRepository::signUpWithEmail(const QString& email, const QString& password, QObject* context,
                                     auth::AuthService::CredentialDone done) {
  service_.createUserWithEmailAndPasswordAsync(email, password, context, std::move(done));
}

void AuthRepository::sendPasswordResetEmail(const QString& email) {
  service_.sendPasswordResetEmail(email);
}

auth::UserCredential AuthRepository::verifyOtp(const QString& smsCode, const QString& verificationId) {
  // The service takes the verification id first, so the two arguments are passed in the reverse of
  // this method's order.
  return service_.signInWithPhoneCode(verificationId, smsCode);
}

void AuthRepository::signOut() {
  service_.signOut();
}

auth::AuthStateSubscription AuthRepository::authStateChanges(auth::AuthStateCallback onChange) {
  return service_.addStateListener(std::move(onChange));
}

QString authErrorMessage(const auth::AuthException& error) {
  // Adding a code means raising the 9 in the array type as well, because more initializers than
  // the declared size does not compile.
  static const std::array<std::pair<QLatin1String, const char*>, 9> table{{
      {QLatin1String("email-already-in-use"), "Bu e-posta adresiyle zaten bir hesap var. Giriş yapmayı dene."},
      {QLatin1String("invalid-email"), "Geçersiz e-posta adresi."},
      {QLatin1String("weak-password"), "Şifre çok zayıf; en az 6 karakter olmalı."},
      {QLatin1String("user-not-found"), "E-posta veya şifre hatalı."},
      {QLatin1String("invalid-credential"), "E-posta veya şifre hatalı."},
      {QLatin1String("wrong-password"), "Şifre hatalı."},
      {QLatin1String("user-disabled"), "Bu hesap devre dışı bırakılmış."},
      {QLatin1String("too-many-requests"), "Çok fazla deneme yapıldı. Biraz sonra tekrar dene."},
      {QLatin1String("network-request-failed"), "İnternet bağlantısı sorunu. Tekrar dene."},
  }};
  // A linear search in table order. user-not-found and invalid-credential give the same text, so
  // the user cannot tell the two apart.
  for (const auto& [code, text] : table)
    if (error.code() == code) return QString::fromUtf8(text);  // exact, case-sensitive
  // An unknown code falls back to the service's own message; only an empty message gives the
  // generic retry text.
  if (!error.message().isEmpty()) return error.message();
  return QStringLiteral("Bir hata oluştu, tekrar dene.");
}

}  // namespace zentrova
