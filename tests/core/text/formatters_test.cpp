/*
 * Pins the Turkish display forms for currency, dates, numbers and quantities, each through a table
 * of edge cases.
 */
#include "core/text/formatters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace zentrova {
namespace {

TEST(FormattersTest, CurrencyTable) {
  struct Case {
    double amount;
    const char* text;
  };
  // Dots group thousands and a comma marks kuruş, and a minus goes before the ₺. The table shows
  // that rounding follows the typed decimal, not the stored double. It also shows that a carry can
  // add a digit group (999.995 becomes ₺1.000,00). Amounts rounding to zero, even -0.0, show no
  // sign, and NaN or infinity shows a dash.
  const Case cases[] = {
      {1234.5, "₺1.234,50"},
      {0, "₺0,00"},
      {-80, "-₺80,00"},
      {1234567.891, "₺1.234.567,89"},
      {999, "₺999,00"},
      {1000, "₺1.000,00"},
      {100000, "₺100.000,00"},
      // Half a kuruş rounds away from zero on the amount as typed, even where the nearest
      // double lies just below the half (1.005 is 1.00499999…).
      {0.005, "₺0,01"},
      {1.005, "₺1,01"},
      {2.675, "₺2,68"},
      {1.015, "₺1,02"},
      {-2.675, "-₺2,68"},
      {-0.005, "-₺0,01"},
      {0.0049, "₺0,00"},
      {1.0049999, "₺1,00"},
      {0.1 + 0.2, "₺0,30"},
      // Carries through every digit.
      {0.995, "₺1,00"},
      {999.995, "₺1.000,00"},
      {999999.999, "₺1.000.000,00"},
      // No "-₺0,00" for amounts that round to nothing.
      {-0.0, "₺0,00"},
      {-0.004, "₺0,00"},
      {5e-324, "₺0,00"},
      {1e12, "₺1.000.000.000.000,00"},
      {-1e12, "-₺1.000.000.000.000,00"},
      {123456789012.34, "₺123.456.789.012,34"},
      {1e21, "₺1.000.000.000.000.000.000.000,00"},
      {std::numeric_limits<double>::quiet_NaN(), "—"},
      {std::numeric_limits<double>::infinity(), "—"},
      {-std::numeric_limits<double>::infinity(), "—"},
  };
  // Each row prints the amount on failure, so a bad case is visible in the output.
  for (const Case& c : cases)
    EXPECT_EQ(Formatters::currency(c.amount), QString::fromUtf8(c.text)) << c.amount;
}

// Even the largest double comes out as whole, grouped digits, not an exponent.
TEST(FormattersTest, CurrencyOfTheLargestDoubleIsWhole) {
  const QString text = Formatters::currency(std::numeric_limits<double>::max());
  EXPECT_TRUE(text.startsWith(QStringLiteral("₺179.769.313.486.231.570."))) << text.toStdString();
  EXPECT_TRUE(text.endsWith(QStringLiteral(",00")));
  // The largest double has 309 integer digits, which take (309 − 1) / 3 = 102 group dots. Adding
  // one symbol and ",00" gives 415 characters.
  EXPECT_EQ(text.size(), 1 + 309 + 102 + 3);  // symbol, digits, group dots, ",00"
}

TEST(FormattersTest, DatesShowAsTheyStand) {
  const QDate date(2025, 3, 5);
  struct Case {
    QDateTime value;
    const char* dateOnly;
    const char* dateTime;
  };
  // Day, month and year are dotted with zero padding, and seconds and milliseconds are dropped.
  // The clock time is shown as stored, and an invalid value gives an empty string.
  const Case cases[] = {
      {QDateTime(date, QTime(14, 7)), "05.03.2025", "05.03.2025 14:07"},
      {QDateTime(date, QTime(0, 0)), "05.03.2025", "05.03.2025 00:00"},
      {QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59, 999)), "31.12.2024", "31.12.2024 23:59"},
      // Neither UTC nor an offset is converted to local time.
      {QDateTime(date, QTime(14, 7), Qt::UTC), "05.03.2025", "05.03.2025 14:07"},
      {QDateTime(date, QTime(23, 30), Qt::OffsetFromUTC, -5 * 3600), "05.03.2025",
       "05.03.2025 23:30"},
      {QDateTime(), "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Formatters::dateOnly(c.value), QString::fromLatin1(c.dateOnly));
    EXPECT_EQ(Formatters::dateTime(c.value), QString::fromLatin1(c.dateTime));
  }
  EXPECT_EQ(Formatters::dateOnly(date), "05.03.2025");
  EXPECT_EQ(Formatters::dateOnly(QDate(1000, 1, 1)), "01.01.1000");
  EXPECT_EQ(Formatters::dateOnly(QDate()), "");
  // The year takes four digits, zeros in front; past them, as many as it has.
  EXPECT_EQ(Formatters::dateOnly(QDate(1, 1, 1)), "01.01.0001");
  EXPECT_EQ(Formatters::dateOnly(QDate(987, 6, 5)), "05.06.0987");
  EXPECT_EQ(Formatters::dateTime(QDateTime(QDate(9999, 12, 31), QTime(9, 5))), "31.12.9999 09:05");
  EXPECT_EQ(Formatters::dateOnly(QDate(12345, 1, 2)), "02.01.12345");
  EXPECT_EQ(Formatters::dateTime(QDateTime(QDate(2024, 2, 29), QTime(0, 1), Qt::UTC)), "29.02.2024 00:01");
}

TEST(FormattersTest, NumbersAndQuantitiesTheTurkishWay) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    double value;
    int decimals;
    const char* number;
    const char* quantity;
  };
  // number always writes the requested decimals. quantity drops the fraction only when the value
  // is whole (1250 gives "1.250", 0 gives "0") and otherwise keeps it ("2,50"). With 0 decimals,
  // 1234567.5 rounds up to 1.234.568, and -0.001 loses its sign once rounded.
  const Case cases[] = {
      {994092.5, 2, "994.092,50", "994.092,50"},
      {994092.5, 1, "994.092,5", "994.092,5"},
      {1250, 2, "1.250,00", "1.250"},
      {1234567.5, 0, "1.234.568", "1.234.568"},
      {999, 2, "999,00", "999"},
      {100000, 0, "100.000", "100.000"},
      {2.5, 2, "2,50", "2,50"},
      {-1250.75, 2, "-1.250,75", "-1.250,75"},
      {-123456, 0, "-123.456", "-123.456"},
      {-0.001, 2, "0,00", "0,00"},
      {0, 2, "0,00", "0"},
      {nan, 2, "—", "—"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Formatters::number(c.value, c.decimals), QString::fromUtf8(c.number)) << c.value;
    EXPECT_EQ(Formatters::quantity(c.value, c.decimals), QString::fromUtf8(c.quantity)) << c.value;
  }
}

}  // namespace
}  // namespace zentrova
