#include "core/data/staff_credentials.h"

#include <gtest/gtest.h>

#include "platform/config/app_config.h"

namespace zentrova {
namespace {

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
  const QString domain = AppConfig().staffEmailDomain;
  const QString expected = QStringLiteral("012345_905321234567@staff.zentrova.local");
  const char* phones[] = {"905321234567", "+90 (532) 123-45-67", " 90 532 123 45 67 "};
  for (const char* phone : phones) {
    for (const QString& id : {QStringLiteral("012345"), QStringLiteral("  012345\t")}) {
      EXPECT_EQ(staffEmailForBusinessAndPhone(id, QString::fromLatin1(phone), domain), expected)
          << phone;
    }
  }
  EXPECT_EQ(staffEmailForBusinessAndPhone(QStringLiteral("123456"), QStringLiteral("555"),
                                          QStringLiteral("personel.magaza.com.tr")),
            "123456_555@personel.magaza.com.tr");
}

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

TEST(StaffCredentialsTest, HashPasswordIsTheSha256OfTheUtf8Bytes) {
  struct Case {
    const char* text;
    const char* hex;
  };
  const Case cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"1234", "03ac674216f3e15c761ee1a5e255f067953623c8b388b4459e13f978d7c846f4"},
      {"1234 ", "36647b677ea2e01f5045e12d91350845a7d21ff33bd346465438361356fc694d"},
      {"Şifre123", "e08117e9df4c579c246a0154543bbc76fe5717f80a24fd7f3eb5923e98cc8d2e"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(hashPassword(QString::fromUtf8(c.text)), QString::fromLatin1(c.hex)) << c.text;
}

}  // namespace
}  // namespace zentrova
