/*
 * Table-driven checks of the number readers: parseDecimalInput for decimals, the ambiguity flag of
 * readDecimalInput, parseWholeNumberInput for integers, and the money readers parseAmountInput and
 * parsePriceInput. The same rule runs through every table: "." groups thousands in threes and ","
 * marks the decimals. A text that could be read as two amounts, or that only a loose locale or
 * language reader would take, yields no value. The money tables also check the message that each
 * refusal carries, and they check that an accepted amount is never negative zero.
 */
#include "core/text/number_input.h"
#include "core/text/price_input.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

namespace zentrova {
namespace {

TEST(NumberInputTest, DecimalInputTable) {
  struct Case {
    const char* text;
    // nullopt means the text must be refused.
    std::optional<double> value;
  };
  // An exponent is accepted after plain digits or a decimal comma, as in 2,5e+2 giving 250, but
  // not after grouped thousands. Exponents that overflow or underflow, such as 1e400 and 1e-400,
  // are refused rather than read as infinity or zero.
  const Case cases[] = {
      // The forms a Turkish shop writes: "." groups thousands, "," marks the decimals.
      {"1.250", 1250.0},
      {"1.234,56", 1234.56},
      {"1250,5", 1250.5},
      {"12,5", 12.5},
      {"5.000", 5000.0},
      {"1.250.000", 1250000.0},
      {"1.000.000.000.000", 1e12},
      {"-1.250,5", -1250.5},
      {"+1.250", 1250.0},
      {"0,01", 0.01},
      {",5", 0.5},
      {"5,", 5.0},
      {"  7  ", 7.0},
      {"1250", 1250.0},
      {"0012", 12.0},
      {"1e3", 1000.0},
      {"1E-2", 0.01},
      {"2,5e+2", 250.0},
      {"+5", 5.0},
      {"-3", -3.0},
      {"0", 0.0},
      // A text that could mean two amounts is refused, not guessed.
      {"1.25", std::nullopt},
      {"12.5", std::nullopt},
      {"1,234.5", std::nullopt},
      {"1,234,567", std::nullopt},
      {"1.2345", std::nullopt},
      {"12.50", std::nullopt},
      {"1.250.00", std::nullopt},
      {"1250.000", std::nullopt},
      {"0.250", std::nullopt},
      {".5", std::nullopt},
      {"5.", std::nullopt},
      {"1..250", std::nullopt},
      {"1.250,5,0", std::nullopt},
      {"1.250e3", std::nullopt},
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
      {"1 000", std::nullopt},
      {"₺5", std::nullopt},
      {"5₺", std::nullopt},
      {"١٢", std::nullopt},
      {"１２", std::nullopt},
      {"1e", std::nullopt},
      {"e5", std::nullopt},
      {".", std::nullopt},
      {",", std::nullopt},
      {"+", std::nullopt},
      {"-", std::nullopt},
      {"--5", std::nullopt},
      {"+-5", std::nullopt},
      {"5-", std::nullopt},
      {"1e400", std::nullopt},
      {"-1e400", std::nullopt},
      {"1e-400", std::nullopt},
  };
  for (const Case& c : cases) {
    // Cases are UTF-8 literals, so lira signs and non-ASCII digits reach the reader as the real
    // characters.
    const auto got = parseDecimalInput(QString::fromUtf8(c.text));
    EXPECT_EQ(got, c.value) << c.text;
  }
}

TEST(NumberInputTest, OnlySeparatorsThatDoNotReadOneWayAreAmbiguous) {
  struct Case {
    const char* text;
    bool ambiguous;
  };
  // ambiguous is set only when the text is made of a number's characters but its separators allow
  // two readings. Text that is simply not a number (empty, letters, hex-like) is not ambiguous.
  // This lets a caller tell a format hint apart from a plain refusal.
  const Case cases[] = {{"1.25", true},  {"1,234.5", true}, {"1,2,3", true}, {".5", true},   {"1.250", false},
                        {"1.234,56", false}, {"abc", false},  {"", false},     {"1.2a", false}, {"0x1.8", false}};
  for (const Case& c : cases) EXPECT_EQ(readDecimalInput(QString::fromUtf8(c.text)).ambiguous, c.ambiguous) << c.text;
}

TEST(NumberInputTest, WholeNumberInputTable) {
  struct Case {
    const char* text;
    std::optional<std::int64_t> value;
  };
  // The bound is INT64_MAX itself: one past it is refused, not wrapped. Any separator or exponent
  // means the text is not whole.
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

// A typed text, what the money reader gives for it and its message ("" when it reads).
struct MoneyCase {
  const char* text;
  std::optional<double> value;
  // error is empty for a text that reads. It is compared as a QString so the expected messages can
  // stay UTF-8 literals.
  const char* error;
};

// Takes the reader as a function pointer so amounts and prices share one set of checks. isValid
// must agree with whether a value came back.
void expectMoneyReadings(AmountInput (*parse)(const QString&), const std::vector<MoneyCase>& cases) {
  for (const MoneyCase& c : cases) {
    const AmountInput got = parse(QString::fromUtf8(c.text));
    EXPECT_EQ(got.value, c.value) << c.text;
    EXPECT_EQ(got.error, QString::fromUtf8(c.error)) << c.text;
    EXPECT_EQ(got.isValid(), c.value.has_value()) << c.text;
    // signbit catches -0, so a price typed as "-0" must come back as plain 0.
    if (got.value) {
      EXPECT_FALSE(std::signbit(*got.value)) << c.text;
    }
  }
}

TEST(NumberInputTest, AmountInputGivesItsMessageAndPostsNothingWhenInvalid) {
  // An amount must be above zero and at most 1e12; one kuruş past 1e12 gets the general invalid
  // message. Ambiguous forms, blanks, lira signs and any exponent (even 1e400) get the format
  // message. Empty or blank text gets its own message. More than two decimals gets the decimals
  // message, including "1.234,567". An amount of "0,10" reads as 0.1.
  expectMoneyReadings(parseAmountInput, {
      {"12,5", 12.5, ""},
      {"0,01", 0.01, ""},
      {"1.250", 1250.0, ""},
      {"1.234,56", 1234.56, ""},
      {"1000000000000", 1e12, ""},
      {"1.000.000.000.000,00", 1e12, ""},
      {"1.25", std::nullopt, "1.250 ya da 1.234,56 biçiminde yazın"},
      {"1,234.5", std::nullopt, "1.250 ya da 1.234,56 biçiminde yazın"},
      {"", std::nullopt, "Tutar gerekli"},
      {"  ", std::nullopt, "Tutar gerekli"},
      {"0", std::nullopt, "Geçerli bir tutar girin"},
      {"-3", std::nullopt, "Geçerli bir tutar girin"},
      {"abc", std::nullopt, "Geçerli bir tutar girin"},
      {"nan", std::nullopt, "Geçerli bir tutar girin"},
      {"0x10", std::nullopt, "Geçerli bir tutar girin"},
      {"1e400", std::nullopt, "1.250 ya da 1.234,56 biçiminde yazın"},
      {"1000000000000,01", std::nullopt, "Geçerli bir tutar girin"},
      {"1e13", std::nullopt, "1.250 ya da 1.234,56 biçiminde yazın"},
      {"1.000.000.000.000,01", std::nullopt, "Geçerli bir tutar girin"},
      // Whole kuruş only, and a number written with a blank or a lira sign is told its form.
      {"0,001", std::nullopt, "Tutara en fazla 2 ondalık yazın"},
      {"0,005", std::nullopt, "Tutara en fazla 2 ondalık yazın"},
      {"99999999999,995", std::nullopt, "Tutara en fazla 2 ondalık yazın"},
      {"0,10", 0.1, ""},
      {"1 250", std::nullopt, "1.250 ya da 1.234,56 biçiminde yazın"},
      {"₺1.250", std::nullopt, "1.250 ya da 1.234,56 biçiminde yazın"},
      {"1.250 TL", std::nullopt, "1.250 ya da 1.234,56 biçiminde yazın"},
      {"₺", std::nullopt, "Geçerli bir tutar girin"},
      // Money is typed in digits: a stray "e" would make ₺1.000 of "1e3".
      {"1e3", std::nullopt, "1.250 ya da 1.234,56 biçiminde yazın"},
      {"2,5E-1", std::nullopt, "1.250 ya da 1.234,56 biçiminde yazın"},
      {"1,2,3", std::nullopt, "1.250 ya da 1.234,56 biçiminde yazın"},
      {"1.234,567", std::nullopt, "Tutara en fazla 2 ondalık yazın"},
      {"١٢", std::nullopt, "Geçerli bir tutar girin"},
      {"e", std::nullopt, "Geçerli bir tutar girin"},
  });
}

// A price may be 0; otherwise the amount's rules: whole kuruş, digits only, one reading.
TEST(NumberInputTest, PriceInputTakesZeroButNoFractionOfAKurus) {
  // The messages are the same as for amounts. Only the lower bound differs: zero, even typed as
  // "-0", is accepted and comes back as positive zero.
  expectMoneyReadings(parsePriceInput, {
      {"0", 0.0, ""},
      {"-0", 0.0, ""},
      {"0,00", 0.0, ""},
      {"12,35", 12.35, ""},
      {"1.250", 1250.0, ""},
      {"12,345", std::nullopt, "Tutara en fazla 2 ondalık yazın"},
      {"0,333", std::nullopt, "Tutara en fazla 2 ondalık yazın"},
      {"1e3", std::nullopt, "1.250 ya da 1.234,56 biçiminde yazın"},
      {"12.50", std::nullopt, "1.250 ya da 1.234,56 biçiminde yazın"},
      {"-1", std::nullopt, "Geçerli bir tutar girin"},
      {"1000000000000,01", std::nullopt, "Geçerli bir tutar girin"},
      {"", std::nullopt, "Tutar gerekli"},
  });
}

}  // namespace
}  // namespace zentrova
