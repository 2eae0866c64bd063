#include "core/text/quantity_format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/text/number_input.h"

namespace zentrova {
namespace {

TEST(QuantityFormatTest, QuantitiesTable) {
  struct Case {
    double quantity;
    int decimals;
    const char* text;
  };
  const Case cases[] = {
      {3, 2, "3"},           {2.5, 2, "2,50"},   {2.5, 1, "2,5"},  {-0.0, 2, "0"},      {0, 2, "0"},
      {0.5, 2, "0,50"},      {2.25, 2, "2,25"},  {-1.5, 2, "-1,50"}, {-4, 2, "-4"},    {1234567, 2, "1.234.567"},
      {0.001, 2, "0,00"},    {-0.001, 2, "0,00"}, {2.999, 2, "3,00"}, {994092.5, 2, "994.092,50"},
      {-1250.25, 1, "-1.250,2"},
      {std::numeric_limits<double>::quiet_NaN(), 2, "—"},
      {std::numeric_limits<double>::infinity(), 2, "—"},
  };
  for (const Case& c : cases) EXPECT_EQ(formatQuantity(c.quantity, c.decimals), QString::fromUtf8(c.text)) << c.quantity;
}

TEST(QuantityFormatTest, EditingTextIsShortestWithOneDecimalAndReadsBack) {
  struct Case {
    double value;
    const char* text;
  };
  const Case cases[] = {
      {150, "150,0"}, {12.5, "12,5"}, {0.1 + 0.2, "0,30000000000000004"}, {0, "0,0"}, {-0.0, "0,0"},
      {-7, "-7,0"},   {1e12, "1000000000000,0"}, {1e21, "1e+21"}, {1.5e-7, "1,5e-07"}, {0.000001, "0,000001"},
      {1250, "1250,0"}, {1234.56, "1234,56"},
  };
  for (const Case& c : cases) {
    const QString text = formatForEditing(c.value);
    EXPECT_EQ(text, QString::fromUtf8(c.text)) << c.value;
    EXPECT_EQ(parseDecimalInput(text), c.value) << "reads back: " << c.text;
  }
}

TEST(QuantityFormatTest, WholeNumberTextRoundsHalfAwayFromZero) {
  struct Case {
    double value;
    const char* text;
  };
  const Case cases[] = {{1234.5, "1235"}, {1234.4, "1234"}, {-2.5, "-3"}, {-0.4, "0"}, {0, "0"},
                        {999.5, "1000"}, {1e15, "1000000000000000"},
                        {std::numeric_limits<double>::quiet_NaN(), "—"}};
  for (const Case& c : cases) EXPECT_EQ(wholeNumberText(c.value), QString::fromUtf8(c.text)) << c.value;
}

}  // namespace
}  // namespace zentrova
