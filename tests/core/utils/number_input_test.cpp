/*
 * Table tests for three parsers of typed numbers, each returning an empty optional on refusal.
 * Decimal input takes ASCII digits with a comma or a period as the decimal mark, an optional sign
 * and exponent, and surrounding spaces. Whole-number input takes only a signed digit run that fits
 * in int64. Amount input builds on the decimal rules, adds a positive upper-bounded range, and
 * gives a Turkish message for each refusal.
 */
#include "core/utils/number_input.h"

#include <gtest/gtest.h>

#include <optional>

namespace zentrova {
namespace {

TEST(NumberInputTest, DecimalInputTable) {
  struct Case {
    const char* text;
    std::optional<double> value;
  };
  // The comma is read as a decimal mark, so "2,5e+2" is 2.5 × 10² = 250, and a second separator,
  // as in "1.234,56", is refused. Results that overflow or underflow a double, such as 1e400 and
  // 1e-400, are refused rather than given as infinity or zero.
  const Case cases[] = {
      {"12,5", 12.5},
      {"12.5", 12.5},
      {"  7  ", 7.0},
      {"1e3", 1000.0},
      {"1E-2", 0.01},
      {"2,5e+2", 250.0},
      {"+5", 5.0},
      {"-3", -3.0},
      {"0", 0.0},
      {".5", 0.5},
      {"5.", 5.0},
      {"0012", 12.0},
      // Whatever a locale or a language's number reader would add is refused.
      {"", std::nullopt},
      {"   ", std::nullopt},
      {"abc", std::nullopt},
      {"NaN", std::nullopt},
      {"nan", std::nullopt},
      {"inf", std::nullopt},
      {"Infinity", std::nullopt},
      {"-infinity", std::nullopt},
      {"0x10", std::nullopt},
      {"0x1p3", std::nullopt},
      {"1.234,56", std::nullopt},
      {"1,234.56", std::nullopt},
      {"1 000", std::nullopt},
      {"₺5", std::nullopt},
      {"5₺", std::nullopt},
      {"١٢", std::nullopt},
      {"１２", std::nullopt},
      {"1e", std::nullopt},
      {"e5", std::nullopt},
      {".", std::nullopt},
      {"+", std::nullopt},
      {"--5", std::nullopt},
      {"+-5", std::nullopt},
      {"5-", std::nullopt},
      {"1e400", std::nullopt},
      {"-1e400", std::nullopt},
      {"1e-400", std::nullopt},
  };
  // The optionals are compared whole, so a value where none is expected fails as well as a wrong
  // value.
  for (const Case& c : cases) {
    const auto got = parseDecimalInput(QString::fromUtf8(c.text));
    EXPECT_EQ(got, c.value) << c.text;
  }
}

TEST(NumberInputTest, WholeNumberInputTable) {
  struct Case {
    const char* text;
    std::optional<std::int64_t> value;
  };
  // The int64 edge is exact: 9223372036854775807 is accepted and one more is refused rather than
  // wrapped. Decimal marks, exponents, inner spaces and non-ASCII digits are all refused.
  const Case cases[] = {
      {"30", 30},
      {" +7 ", 7},
      {"-4", -4},
      {"0", 0},
      {"9223372036854775807", INT64_MAX},
      {"9223372036854775808", std::nullopt},
      {"5.0", std::nullopt},
      {"5,0", std::nullopt},
      {"1e3", std::nullopt},
      {"", std::nullopt},
      {"-", std::nullopt},
      {"+-1", std::nullopt},
      {"٣", std::nullopt},
      {"12 3", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(parseWholeNumberInput(QString::fromUtf8(c.text)), c.value) << c.text;
}

TEST(NumberInputTest, AmountInputGivesItsMessageAndPostsNothingWhenInvalid) {
  struct Case {
    const char* text;
    std::optional<double> value;
    const char* error;
  };
  // An amount must be above zero and at most 1e12: "1000000000000" passes, but "1000000000000,01"
  // and "1e13" fail. Empty or blank text gives "Tutar gerekli", and every other refusal gives
  // "Geçerli bir tutar girin".
  const Case cases[] = {
      {"12,5", 12.5, ""},
      {"0,01", 0.01, ""},
      {"1000000000000", 1e12, ""},
      {"", std::nullopt, "Tutar gerekli"},
      {"  ", std::nullopt, "Tutar gerekli"},
      {"0", std::nullopt, "Geçerli bir tutar girin"},
      {"-3", std::nullopt, "Geçerli bir tutar girin"},
      {"abc", std::nullopt, "Geçerli bir tutar girin"},
      {"1.234,56", std::nullopt, "Geçerli bir tutar girin"},
      {"nan", std::nullopt, "Geçerli bir tutar girin"},
      {"0x10", std::nullopt, "Geçerli bir tutar girin"},
      {"1e400", std::nullopt, "Geçerli bir tutar girin"},
      {"1000000000000,01", std::nullopt, "Geçerli bir tutar girin"},
      {"1e13", std::nullopt, "Geçerli bir tutar girin"},
  };
  for (const Case& c : cases) {
    const AmountInput got = parseAmountInput(QString::fromUtf8(c.text));
    EXPECT_EQ(got.value, c.value) << c.text;
    EXPECT_EQ(got.error, QString::fromUtf8(c.error)) << c.text;
    // isValid() must agree with whether a value is present, and a valid result carries an empty
    // error.
    EXPECT_EQ(got.isValid(), c.value.has_value()) << c.text;
  }
}

}  // namespace
}  // namespace zentrova
