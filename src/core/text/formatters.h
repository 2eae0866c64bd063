#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <cstdint>

namespace zentrova {

// The one text form of dates and money on screens, in notifications, CSV lists and PDFs.
class Formatters final {
 public:
  Formatters() = delete;

  // "05.03.2025". The date-time is shown as it stands: no time-zone conversion.
  static QString dateOnly(const QDateTime& value);
  static QString dateOnly(const QDate& value);
  // "05.03.2025 14:07", 24-hour clock.
  static QString dateTime(const QDateTime& value);

  // Turkish lira: "₺1.234,50", "-₺80,00", "₺0,00".
  //
  // Rounds to two decimals half away from zero on the amount as written in decimal: 1.005
  // shows as "₺1,01" and 2.675 as "₺2,68", though the nearest doubles lie just below. An
  // amount that rounds to zero shows without a sign. NaN and infinities, which no valid
  // input produces, show as "—".
  static QString currency(double amount);

  // The amount in whole kuruş, rounded exactly as `currency` shows it (1.005 → 101, −2.675 →
  // −268), so sums of rounded amounts add up to what the page prints. 0 for NaN and
  // infinities; meant for amounts within the record limits (10^12).
  static std::int64_t kurus(double amount);
  // kurus(amount) as lira: the amount as shown, to the kuruş.
  static double roundedToKurus(double amount) { return static_cast<double>(kurus(amount)) / 100.0; }

  // A unit price on a row that shows `quantity` × the price less `discountPercent` % as an
  // amount (rounded to the kuruş): in the currency form with as many decimals as the row needs
  // (two to six) so that the quantity as printed (lineQuantity) times the price as printed, less
  // the discount, gives the printed amount. ₺12,35 stays "₺12,35"; 327,272727 × 3 = 981,82 prints "₺327,273" where
  // "₺327,27" would give 981,81.
  static QString unitPrice(double price, double quantity, double discountPercent = 0.0);
  // The price `unitPrice` prints, as a number: what a row's other figures multiply.
  static double shownUnitPrice(double price, double quantity, double discountPercent = 0.0);
  // A row's amount: quantity × price less the discount, to the kuruş, as `unitPrice` checks it.
  static std::int64_t lineKurus(double price, double quantity, double discountPercent = 0.0);

  // A number the Turkish way: "." between groups of three, "," before exactly `decimals`
  // decimals (1234567.5 with 2 → "1.234.567,50", with 0 → "1.234.568"). A result that shows
  // only zeros has no minus sign; NaN and infinities show as "—".
  static QString number(double value, int decimals);
  // A quantity or other figure: whole without decimals ("1.250"), any other with `decimals`
  // ("2,50" with 2).
  static QString quantity(double value, int decimals = 2);
  // A line's quantity on a receipt or a quotation: with as many decimals as it holds, up to
  // three, so the row's figures multiply out as printed: 3 → "3", 0.5 → "0,5", 1.255 → "1,255",
  // 1250.5 → "1.250,5". A fourth decimal is rounded away (1.2346 → "1,235").
  static QString lineQuantity(double value);
  // The quantity lineQuantity prints, as a number: what a row's amount is worked out from.
  static double shownLineQuantity(double value);
  // A rate in percent without its sign: 12 → "12", 12.5 → "12,5", 12.55 → "12,55".
  static QString rate(double value);
  // A count shown to the user: "7", "1.234".
  static QString count(qint64 value) { return number(static_cast<double>(value), 0); }
};

}  // namespace zentrova
