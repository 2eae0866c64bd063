/*
 * Walks a table of codes through the GTIN check-digit test, normalization and the forms a code is
 * looked up in. It then checks that outside names are cut down to one plain, bounded line.
 */
#include "core/text/barcode_code.h"

#include <gtest/gtest.h>

#include "core/text/plain_text.h"

namespace zentrova {
namespace {

TEST(BarcodeCode, CheckDigitsAndTheFormsACodeIsStoredIn) {
  struct Case {
    QString code;
    bool valid;
    QString normalized;
    QStringList forms;
  };
  // A 12-digit UPC-A with a valid check digit gains a leading zero and is looked up in both its
  // 13- and 12-digit forms. Padding spaces fail validation but normalize as trimmed. A wrong check
  // digit leaves the code unchanged.
  const std::vector<Case> cases{
      {"0012345678905", true, "0012345678905", {"0012345678905", "012345678905"}},
      {"012345678905", true, "0012345678905", {"0012345678905", "012345678905"}},  // UPC-A as read
      {" 012345678905 ", false, "0012345678905", {"0012345678905", "012345678905"}},
      {"8690000000001", false, "8690000000001", {"8690000000001"}},
      {"8690000000005", true, "8690000000005", {"8690000000005"}},
      {"012345678901", false, "012345678901", {"012345678901"}},  // wrong check digit: left alone
      {"96385074", true, "96385074", {"96385074"}},                // EAN-8
      {"ABC-123", false, "ABC-123", {"ABC-123"}},
      {"", false, "", {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(hasValidGtinCheckDigit(c.code), c.valid) << c.code.toStdString();
    EXPECT_EQ(normalizedBarcode(c.code), c.normalized) << c.code.toStdString();
    EXPECT_EQ(barcodeLookupForms(c.code), c.forms) << c.code.toStdString();
  }
  // From the left, weights alternate 1 and 3: 8 + 6×3 + 9 = 35, and 10 − 5 gives 5. That digit
  // makes 8690000000005 valid, while 8690000000001 is not.
  EXPECT_EQ(gtinCheckDigit("869000000000"), 5);
}

TEST(PlainText, OutsideNamesBecomeOneBoundedPlainLine) {
  struct Case {
    QString in;
    QString out;
  };
  // Control characters, directional marks and isolates, and line and paragraph separators are
  // removed. Runs of whitespace become one space and the ends are trimmed.
  const std::vector<Case> cases{
      {"Süzme Peynir", "Süzme Peynir"},
      {QStringLiteral("Çay\u0000\u0007 Demlik"), "Çay Demlik"},
      {"  iki\n\rsatır\tad  ", "iki satır ad"},
      {QStringLiteral("\u202Egpj.exe\u202C Elma"), "gpj.exe Elma"},
      {QStringLiteral("a\u2066b\u2069c\u200Fd\u061Ce"), "abcde"},
      {QStringLiteral("\u2028\u2029"), ""},
  };
  for (const Case& c : cases) EXPECT_EQ(plainSingleLine(c.in, 200), c.out) << c.in.toStdString();
  // A 900,000-character input comes out exactly kMaxOutsideNameLength long.
  const QString huge(900'000, u'x');
  EXPECT_EQ(plainSingleLine(huge, kMaxOutsideNameLength).size(), kMaxOutsideNameLength);
  // A pair is never split at the cut.
  const QString emoji = QString(199, u'a') + QStringLiteral("😀");
  // The emoji is a surrogate pair needing units 200 and 201. With a limit of 200 the whole pair
  // goes, leaving 199 characters.
  EXPECT_EQ(plainSingleLine(emoji, 200), QString(199, u'a'));
}

}  // namespace
}  // namespace zentrova
