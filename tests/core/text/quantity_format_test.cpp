/*
 * Checks the three quantity formatters. formatQuantity gives display text with thousands dots and
 * at most three decimals. formatForEditing gives text that parseDecimalInput reads back to the
 * same double. wholeNumberText gives text rounded to an integer. Non-finite values show as a dash.
 */
#include "core/text/quantity_format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/text/number_input.h"

namespace zentrova {
namespace {

// A quantity shows the decimals it holds, up to three, as a receipt prints it: 9,245 kg is
// not 9,25.
TEST(QuantityFormatTest, QuantitiesTable) {
  struct Case {
    double quantity;
    const char* text;
  };
  // Display keeps up to three decimals and drops trailing zeros: 1.2346 shows as 1,235 and
  // 3.2550000000000003 as 3,255. A value that rounds to zero, such as 0.0004 or -0.0, shows as 0
  // with no sign.
  const Case cases[] = {
      {3, "3"},           {2.5, "2,5"},         {-0.0, "0"},      {0, "0"},          {0.5, "0,5"},
      {2.25, "2,25"},     {-1.5, "-1,5"},       {-4, "-4"},       {1234567, "1.234.567"},
      {0.001, "0,001"},   {-0.001, "-0,001"},   {2.999, "2,999"}, {994092.5, "994.092,5"},
      {9.245, "9,245"},   {48.745, "48,745"},   {3.255, "3,255"}, {3.2550000000000003, "3,255"},
      {1.2346, "1,235"},  {0.0004, "0"},        {-1250.25, "-1.250,25"},
      {std::numeric_limits<double>::quiet_NaN(), "—"},
      {std::numeric_limits<double>::infinity(), "—"},
  };
  for (const Case& c : cases) EXPECT_EQ(formatQuantity(c.quantity), QString::fromUtf8(c.text)) << c.quantity;
}

TEST(QuantityFormatTest, EditingTextIsShortestWithOneDecimalAndReadsBack) {
  struct Case {
    double value;
    const char* text;
  };
  // Editing text has no thousands dots and always at least one decimal. Otherwise it uses the
  // shortest digits that give back the same double, so 0.1 + 0.2 keeps its full tail. Very large
  // or very small values switch to exponent form, which the decimal reader accepts.
  const Case cases[] = {
      {150, "150,0"}, {12.5, "12,5"}, {0.1 + 0.2, "0,30000000000000004"}, {0, "0,0"}, {-0.0, "0,0"},
      {-7, "-7,0"},   {1e12, "1000000000000,0"}, {1e21, "1e+21"}, {1.5e-7, "1,5e-07"}, {0.000001, "0,000001"},
      {1250, "1250,0"}, {1234.56, "1234,56"},
  };
  for (const Case& c : cases) {
    const QString text = formatForEditing(c.value);
    EXPECT_EQ(text, QString::fromUtf8(c.text)) << c.value;
    // This is exact equality: the text must read back to the very same double.
    EXPECT_EQ(parseDecimalInput(text), c.value) << "reads back: " << c.text;
  }
}

TEST(QuantityFormatTest, WholeNumberTextRoundsHalfAwayFromZero) {
  struct Case {
    double value;
    const char* text;
  };
  // Halves round away from zero, so 1234.5 gives 1235 and -2.5 gives -3. -0.4 rounds to zero and
  // shows with no sign.
  const Case cases[] = {{1234.5, "1235"}, {1234.4, "1234"}, {-2.5, "-3"}, {-0.4, "0"}, {0, "0"},
                        {999.5, "1000"}, {1e15, "1000000000000000"},
                        {std::numeric_limits<double>::quiet_NaN(), "—"}};
  for (const Case& c : cases) EXPECT_EQ(wholeNumberText(c.value), QString::fromUtf8(c.text)) << c.value;
}

}  // namespace
}  // namespace zentrova
