/*
 * Checks the two address helpers. normalizeEmail must trim surrounding blanks, lower-case the
 * address, and give one form whether a letter is written precomposed or as a base letter plus a
 * combining mark. isPlausibleEmail must accept only simple local@domain shapes with a dotted
 * domain. It must reject blanks, stray or doubled at signs and dots, brackets, underscores in the
 * domain and over-long parts.
 */
#include "platform/auth/email_address.h"

#include <gtest/gtest.h>

namespace zentrova::auth {
namespace {

TEST(EmailAddress, NormalisesByTrimmingAndLowerCasing) {
  EXPECT_EQ(normalizeEmail(QStringLiteral("  Owner@Shop.COM \t")), QStringLiteral("owner@shop.com"));
}

TEST(EmailAddress, PrecomposedAndDecomposedLettersAreOneAddress) {
  const QString precomposed = QStringLiteral("caf\u00E9@d\u00FCkkan.com");
  const QString decomposed = QStringLiteral("cafe\u0301@du\u0308kkan.com");
  EXPECT_EQ(normalizeEmail(decomposed), precomposed);
  // Case folding and composition must both apply: an upper-case E followed by a combining acute
  // must reach the same result as the precomposed upper-case É.
  EXPECT_EQ(normalizeEmail(QStringLiteral("CAFE\u0301@shop.com")), normalizeEmail(QStringLiteral("caf\u00C9@shop.com")));
}

TEST(EmailAddress, AcceptsPlainShapesOnly) {
  const struct {
    const char* address;
    bool plausible;
  } cases[] = {
      {"owner@shop.com", true},
      {"first.last+tag@mail.shop.com.tr", true},
      {"123456_5551234567@staff.zentrova.local", true},  // synthetic staff address
      {"ayşe@dükkan.com.tr", true},
      {"", false},
      {"owner", false},
      {"@shop.com", false},
      {"owner@", false},
      {"owner@shop", false},
      {"owner@@shop.com", false},
      {"own@er@shop.com", false},
      {"own er@shop.com", false},
      {"owner@sh op.com", false},
      {"owner@shop..com", false},
      {"owner@.shop.com", false},
      {"owner@-shop.com", false},
      {".owner@shop.com", false},
      {"ow..ner@shop.com", false},
      {"<owner>@shop.com", false},
      {"owner@shop.com\n", false},
      {"owner@shop_x.com", false},
  };
  // The address is streamed on failure so the failing case is named in the output.
  for (const auto& c : cases) EXPECT_EQ(isPlausibleEmail(QString::fromUtf8(c.address)), c.plausible) << c.address;

  // A 65-letter local part must be rejected, and so must an address whose 250-letter domain label
  // makes it 256 characters long.
  EXPECT_FALSE(isPlausibleEmail(QString(65, u'a') + QStringLiteral("@shop.com")));
  EXPECT_FALSE(isPlausibleEmail(QStringLiteral("a@") + QString(250, u'b') + QStringLiteral(".com")));
}

}  // namespace
}  // namespace zentrova::auth
