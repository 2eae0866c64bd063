/*
 * Checks two things. First, authErrorMessage turns an AuthException into display text by matching
 * its code against a fixed table, falling back to the exception's own message or a generic
 * sentence. Second, AuthRepository passes sign-up, sign-in, sign-out and state notifications
 * through to the AuthService it wraps, and lets that service's AuthException codes reach the
 * caller unchanged.
 */
#include "core/data/auth_repository.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/clock/clock.h"
#include "support/test_support.h"

namespace zentrova {
namespace {

using auth::AuthException;
using auth::AuthErrorCode::InvalidCredential;

// Codes are matched exactly, so a code with different case or a trailing space misses the table
// and the exception's own message is shown. When that message is also empty, as with
// internal-error or an empty code, the generic sentence is shown instead.
TEST(AuthErrorMessage, MapsListedCodesExactlyAndFallsBackToTheMessage) {
  const struct {
    const char* code;
    const char* message;
    const char* expected;
  } cases[] = {
      {"email-already-in-use", "x", "Bu e-posta adresiyle zaten bir hesap var. Giriş yapmayı dene."},
      {"invalid-email", "x", "Geçersiz e-posta adresi."},
      {"weak-password", "x", "Şifre çok zayıf; en az 6 karakter olmalı."},
      {"user-not-found", "x", "E-posta veya şifre hatalı."},
      {"invalid-credential", "x", "E-posta veya şifre hatalı."},
      {"wrong-password", "x", "Şifre hatalı."},
      {"user-disabled", "x", "Bu hesap devre dışı bırakılmış."},
      {"too-many-requests", "x", "Çok fazla deneme yapıldı. Biraz sonra tekrar dene."},
      {"network-request-failed", "x", "İnternet bağlantısı sorunu. Tekrar dene."},
      {"operation-not-supported", "Bu kurulum e-posta gönderemiyor.", "Bu kurulum e-posta gönderemiyor."},
      {"Invalid-Credential", "Kendi metni", "Kendi metni"},  // case differs: not matched
      {"wrong-password ", "Boşluklu kod", "Boşluklu kod"},
      {"internal-error", "", "Bir hata oluştu, tekrar dene."},
      {"", "", "Bir hata oluştu, tekrar dene."},
  };
  for (const auto& c : cases)
    EXPECT_EQ(authErrorMessage(AuthException(QString::fromUtf8(c.code), QString::fromUtf8(c.message))),
              QString::fromUtf8(c.expected))
        << c.code;
}

TEST(AuthRepository, PassesResultsFailuresAndStateThrough) {
  testing::TempDir dir;
  auth::AuthService service(dir.path(), auth::AuthOptions::minimalForTests(), std::make_shared<ManualClock>());
  AuthRepository repo(service);

  std::vector<auth::AuthState> seen;
  // The returned subscription is kept in sub for the whole test, so the listener stays attached
  // through every call below.
  const auto sub = repo.authStateChanges([&](const auth::AuthState& s) { seen.push_back(s); });
  const auth::AuthUser user = repo.signUpWithEmail(QStringLiteral("owner@shop.com"), QStringLiteral("secret1")).user;
  EXPECT_EQ(service.currentUser(), user);
  repo.signOut();
  EXPECT_FALSE(service.currentUser());
  EXPECT_EQ(repo.signInWithEmail(QStringLiteral("owner@shop.com"), QStringLiteral("secret1")).user.uid(), user.uid());
  // Listener calls can be queued, so pending events are drained before counting. Four states are
  // expected by the end of the sign-up, sign-out and sign-in.
  testing::drainEvents();
  EXPECT_EQ(seen.size(), 4u);

  // Runs f and returns the code of the AuthException it throws, or a null QString if it returns
  // normally, so a call that wrongly succeeds fails the comparison.
  const auto codeOf = [](const std::function<void()>& f) {
    try {
      f();
    } catch (const AuthException& e) {
      return e.code();
    }
    return QString();
  };
  EXPECT_EQ(codeOf([&] { repo.signInWithEmail(QStringLiteral("owner@shop.com"), QStringLiteral("wrong1")); }),
            InvalidCredential);
  // With minimalForTests options the service supports neither password reset emails nor OTP
  // verification, and both report OperationNotSupported.
  EXPECT_EQ(codeOf([&] { repo.sendPasswordResetEmail(QStringLiteral("owner@shop.com")); }),
            auth::AuthErrorCode::OperationNotSupported);
  EXPECT_EQ(codeOf([&] { repo.verifyOtp(QStringLiteral("123456"), QStringLiteral("id")); }),
            auth::AuthErrorCode::OperationNotSupported);
}

}  // namespace
}  // namespace zentrova
