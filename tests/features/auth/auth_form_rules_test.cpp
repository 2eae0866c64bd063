/*
 * Checks the pure validation functions behind the sign-in and sign-up forms. Each function returns
 * no value when the text passes and the message to show when it fails. Every table row pairs an
 * input with its expected message, or nullptr for a pass. The expected() helper turns that into
 * the same optional the functions return, so one EXPECT_EQ covers both outcomes.
 */
#include <gtest/gtest.h>

#include "features/auth/presentation/auth_form_rules.h"

using namespace zentrova::auth_form;

namespace {

// One table row. A null expected means the input must pass, so no separate pass flag is needed.
struct Case {
  const char* text;
  const char* expected;  // nullptr: passes
};

// Maps a null message to std::nullopt and any other to a QString decoded as UTF-8, so the
// non-ASCII letters in the messages compare equal.
std::optional<QString> expected(const Case& c) {
  return c.expected ? std::optional(QString::fromUtf8(c.expected)) : std::nullopt;
}

TEST(AuthFormRulesTest, EmailIsRequiredAndMustBeOneAddress) {
  const Case cases[] = {
      {"", "E-posta gerekli"},
      {"   \t ", "E-posta gerekli"},
      {"sahip@dukkan.com", nullptr},
      {"  sahip@dukkan.com  ", nullptr},        // blanks around it are trimmed
      {"a@b.c", nullptr},
      {"ayşe@dükkan.com.tr", nullptr},          // any letters, several dots
      {"sahip@dukkan", "Geçerli bir e-posta gir"},  // no dot after the at sign
      {"sahip@.com", "Geçerli bir e-posta gir"},
      {"sahip@dukkan.", "Geçerli bir e-posta gir"},
      {"@dukkan.com", "Geçerli bir e-posta gir"},
      {"sa hip@dukkan.com", "Geçerli bir e-posta gir"},  // blank inside
      {"sahip@duk\u00A0kan.com", "Geçerli bir e-posta gir"},  // a no-break space is a blank too
      {"sahip@@dukkan.com", "Geçerli bir e-posta gir"},
      {"a@b@c.com", "Geçerli bir e-posta gir"},
      {"sahipdukkan.com", "Geçerli bir e-posta gir"},
  };
  // Streaming c.text into the failure names the row that failed, since all rows share one loop.
  for (const Case& c : cases) EXPECT_EQ(validateEmail(QString::fromUtf8(c.text)), expected(c)) << c.text;
  // Whole text only: a line break inside never slips past the end anchor.
  EXPECT_EQ(validateEmail(QStringLiteral("a@b.c\nx@y.z")), QStringLiteral("Geçerli bir e-posta gir"));
}

TEST(AuthFormRulesTest, SignUpRefusesTheStaffDomain) {
  // Expected for any address whose domain is exactly the staff domain passed in.
  const char* staff = "Bu adres personel girişine ayrılmış; başka bir e-posta adresi kullan";
  const Case cases[] = {
      {"123456_5551234567@staff.zentrova.local", staff},
      {"  sahip@STAFF.zentrova.LOCAL ", staff},          // any letter case, trimmed
      {"sahip@x.staff.zentrova.local", nullptr},         // another domain below it
      {"sahip@staff.zentrova.local.com", nullptr},
      {"sahip@staff-zentrova.local", nullptr},
      {"sahip@staff", "Geçerli bir e-posta gir"},  // the general rule first
      {"", "E-posta gerekli"},
  };
  // The staff domain is an argument, so only that exact domain is refused, in any letter case. A
  // subdomain or a longer name passes. The invalid and empty rows show the general e-mail rule
  // answers before the staff check.
  for (const Case& c : cases)
    EXPECT_EQ(validateSignUpEmail(QString::fromUtf8(c.text), QStringLiteral("staff.zentrova.local")), expected(c))
        << c.text;
  // No staff domain configured: nothing more is refused.
  EXPECT_EQ(validateSignUpEmail(QStringLiteral("a@staff.zentrova.local"), QString()), std::nullopt);
}

TEST(AuthFormRulesTest, PasswordRulesCountCharactersAsTyped) {
  // Sign-in only needs some text. Nothing is trimmed, so a single blank counts.
  const Case signIn[] = {{"", "Şifre gerekli"}, {"x", nullptr}, {" ", nullptr}};
  for (const Case& c : signIn) EXPECT_EQ(validateSignInPassword(QString::fromUtf8(c.text)), expected(c)) << c.text;

  // New passwords need at least six characters, counted as typed and untrimmed. Five blanks fail,
  // six blanks pass, and six Turkish letters pass.
  const Case signUp[] = {
      {"", "Şifre en az 6 karakter olmalı"},
      {"12345", "Şifre en az 6 karakter olmalı"},
      {"  123  ", nullptr},   // not trimmed
      {"      ", nullptr},    // six blanks
      {"     ", "Şifre en az 6 karakter olmalı"},
      {"şğüçöı", nullptr},
  };
  for (const Case& c : signUp) EXPECT_EQ(validateNewPassword(QString::fromUtf8(c.text)), expected(c)) << c.text;

  // The repeat must equal the password exactly. A trailing blank or a changed letter case makes
  // them differ, but two identical all-blank strings match.
  EXPECT_EQ(validatePasswordRepeat(QStringLiteral("      "), QStringLiteral("      ")), std::nullopt);
  EXPECT_EQ(validatePasswordRepeat(QStringLiteral("gizli-123 "), QStringLiteral("gizli-123")),
            QStringLiteral("Şifreler eşleşmiyor"));
  EXPECT_EQ(validatePasswordRepeat(QStringLiteral("Gizli-123"), QStringLiteral("gizli-123")),
            QStringLiteral("Şifreler eşleşmiyor"));
  // validateRequired trims before the emptiness check and returns the caller's message, so one
  // helper serves every named field.
  EXPECT_EQ(validateRequired(QStringLiteral("  "), QStringLiteral("Ad Soyad gerekli")), QStringLiteral("Ad Soyad gerekli"));
  EXPECT_EQ(validateRequired(QStringLiteral(" Ayşe "), QStringLiteral("Ad Soyad gerekli")), std::nullopt);
}

}  // namespace
