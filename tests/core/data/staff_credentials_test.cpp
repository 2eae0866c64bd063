/*
 * Tests the staff identity helpers. normalizePhone keeps only ASCII digits.
 * staffEmailForBusinessAndPhone joins the trimmed business id, an underscore and the normalized
 * phone before "@" and the domain. isValidBusinessId accepts exactly six ASCII digits once outer
 * whitespace is trimmed.
 */
#include "core/data/staff_credentials.h"

#include <gtest/gtest.h>

#include "platform/config/app_config.h"

namespace zentrova {
namespace {

// '+', spaces, brackets, dashes and letters are all dropped, so a leading "+90" keeps only its
// digits.
TEST(StaffCredentialsTest, NormalizePhoneKeepsOnlyAsciiDigits) {
  struct Case {
    const char* typed;
    const char* digits;
  };
  const Case cases[] = {
      {"05321234567", "05321234567"},
      {"0532 123 45 67", "05321234567"},
      {"(0532) 123-45-67", "05321234567"},
      {"+90 532 123 45 67", "905321234567"},
      {" +90(532)1234567 ", "905321234567"},
      {"", ""},
      {"tel: yok", ""},
      {"٠٥٣٢", ""},      // Arabic-Indic digits are not ASCII
      {"０５３２12", "12"},  // neither are full-width ones
  };
  for (const Case& c : cases)
    EXPECT_EQ(normalizePhone(QString::fromUtf8(c.typed)), QString::fromLatin1(c.digits))
        << c.typed;
}

TEST(StaffCredentialsTest, TheSyntheticEmailIgnoresHowTheNumbersWereTyped) {
  // The expected address assumes the domain that AppConfig gives by default.
  const QString domain = AppConfig().staffEmailDomain;
  const QString expected = QStringLiteral("012345_905321234567@staff.zentrova.local");
  const char* phones[] = {"905321234567", "+90 (532) 123-45-67", " 90 532 123 45 67 "};
  for (const char* phone : phones) {
    // A tab or spaces around the id are trimmed, so both ids give the same address.
    for (const QString& id : {QStringLiteral("012345"), QStringLiteral("  012345\t")}) {
      EXPECT_EQ(staffEmailForBusinessAndPhone(id, QString::fromLatin1(phone), domain), expected)
          << phone;
    }
  }
  // A different domain is used as given, after the "@".
  EXPECT_EQ(staffEmailForBusinessAndPhone(QStringLiteral("123456"), QStringLiteral("555"),
                                          QStringLiteral("personel.magaza.com.tr")),
            "123456_555@personel.magaza.com.tr");
}

// Only outer whitespace is trimmed. An inner space, a sign, a letter, non-ASCII digits, or five or
// seven digits all fail.
TEST(StaffCredentialsTest, BusinessIdIsExactlySixAsciiDigits) {
  struct Case {
    const char* text;
    bool valid;
  };
  const Case cases[] = {
      {"012345", true},   {" 012345 ", true}, {"\t987654\n", true}, {"12345", false},
      {"1234567", false}, {"12a456", false},  {"", false},          {"123 456", false},
      {"-12345", false},  {"١٢٣٤٥٦", false}, {"12345６", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(isValidBusinessId(QString::fromUtf8(c.text)), c.valid) << c.text;
}

}  // namespace
}  // namespace zentrova
