#pragma once

#include <QDateTime>
#include <QString>
#include <cstdint>
#include <optional>

#include "core/text/number_input.h"

namespace zentrova::limits {

// The bounds a record is written within, whichever way it comes in (a form, a repository call,
// the workbook import, a lookup). Within them every sum of prices, stock and balances stays
// finite and exact to 4 decimals, so a figure never loses a digit nor comes back different
// after a change is undone.
inline constexpr double kMaxPrice = kMaxAmountInput;  // prices and amounts: 0 … 10^12
inline constexpr double kMaxStock = 1e12;             // stock: within ±10^12
inline constexpr double kMaxQuantity = 1e9;           // one line's quantity: above 0, at most 10^9
inline constexpr double kMaxRate = 100;               // VAT and discount rates: 0 … 100 %
inline constexpr int kMaxDueDays = 3650;              // a customer's default term: 0 … 10 years
// Texts, in UTF-16 units: a name (customer, product, a line's), a short one (unit, barcode,
// category, cashier, phone, tax number…), a note or an address.
inline constexpr qsizetype kMaxNameLength = 200;
inline constexpr qsizetype kMaxShortTextLength = 100;
inline constexpr qsizetype kMaxNoteLength = 2000;

// The forms' own messages.
inline const QString kInvalidPriceMessage = QStringLiteral("Geçersiz fiyat");
inline const QString kInvalidStockMessage = QStringLiteral("Geçersiz stok");
inline const QString kInvalidQuantityMessage = QStringLiteral("Geçerli miktar gir");
// A quotation line's quantity with a fourth decimal, in the amount reader's words.
inline const QString kQuantityDecimalsMessage = QStringLiteral("Miktara en fazla 3 ondalık yazın");
inline const QString kInvalidAmountMessage = kAmountInvalidMessage;
inline const QString kNoLinesMessage = QStringLiteral("En az bir ürün ekleyin");
inline const QString kInvalidExpenseAmountMessage = QStringLiteral("Geçersiz tutar");
inline const QString kInvalidCategoryMessage = QStringLiteral("Geçersiz kategori");
inline const QString kInvalidVatRateMessage = QStringLiteral("Geçersiz KDV oranı");
inline const QString kInvalidRateMessage = QStringLiteral("0-100 arası bir oran gir");
inline const QString kInvalidCreditLimitMessage = QStringLiteral("Veresiye Limiti: geçerli bir tutar girin");
inline const QString kInvalidDiscountRateMessage = QStringLiteral("İndirim Oranı: 0-100 arası bir oran gir");
inline const QString kInvalidDueDaysMessage = QStringLiteral("Varsayılan Vade: 0-3650 gün arası bir sayı girin");
inline const QString kInvalidBirthDateMessage = QStringLiteral("Geçersiz doğum günü");
inline const QString kInvalidDateMessage = QStringLiteral("Geçerli bir tarih seçin");
inline const QString kProductNameRequiredMessage = QStringLiteral("Ad gerekli");
inline const QString kCustomerNameRequiredMessage = QStringLiteral("İsim gerekli");
inline const QString kQuoteCustomerRequiredMessage = QStringLiteral("Müşteri adı gerekli");
inline const QString kNoQuoteLinesMessage = QStringLiteral("En az bir ürün/hizmet ekle");
// "<what> en fazla <n> karakter olabilir".
QString tooLongMessage(const QString& what, qsizetype maxLength);

// A price or amount: finite, 0 … 10^12.
bool isPrice(double v);
// A stock as entered for a product: finite, 0 … 10^12.
bool isEnteredStock(double v);
// A stock after sales and returns moved it: finite, within ±10^12.
bool isStock(double v);
// A line's quantity: finite, above 0, at most 10^9.
bool isQuantity(double v);
// A quotation line's quantity: one, with at most three decimals (it prints whole).
bool isQuoteQuantity(double v);
// An amount that must be there: finite, above 0, at most 10^12 (an expense, a ledger entry).
bool isPositiveAmount(double v);
// A rate in percent: finite, 0 … 100.
bool isRate(double v);
// A default term in days: 0 … 3650.
bool isDueDays(std::int64_t v);
// A birth date: a valid time, from 1900 on, not after `now`.
bool isBirthDate(const QDateTime& v, const QDateTime& now);

// A one-line text as it is stored: control characters (NUL, BEL, line breaks, tabs) become
// spaces, invisible format characters (isInvisibleFormat) are dropped, runs of spaces become one, the ends are
// trimmed. None when it is longer than `maxLength` after that.
std::optional<QString> plainLine(const QString& text, qsizetype maxLength);
// A note or an address as it is stored: line breaks kept, other control characters and
// invisible format characters dropped, the ends trimmed. None when longer than `maxLength`.
std::optional<QString> plainNote(const QString& text, qsizetype maxLength = kMaxNoteLength);

// The same rules for the data layer: each fails with invalid-argument and the form's message.
void requirePrice(double v);
void requireEnteredStock(double v);
void requireStock(double v);
void requireQuantity(double v);
void requireQuoteQuantity(double v);
void requireAmount(double v);
// An amount above 0 (an expense, a ledger entry), failing with `message`.
void requirePositiveAmount(double v, const QString& message = kInvalidAmountMessage);
void requireVatRate(double v);
void requireRate(double v, const QString& message = kInvalidRateMessage);

// A name as stored (plainLine): fails with `requiredMessage` when nothing is left of it and
// with tooLongMessage(`what`, kMaxNameLength) when it is longer.
QString requireName(const QString& text, const QString& requiredMessage, const QString& what = QStringLiteral("Ad"));
// An optional one-line text as stored; fails with tooLongMessage(`what`, maxLength).
QString requireLine(const QString& text, const QString& what, qsizetype maxLength = kMaxShortTextLength);
std::optional<QString> requireLine(const std::optional<QString>& text, const QString& what,
                                   qsizetype maxLength = kMaxShortTextLength);
// Refuses, as it is, a one-line text longer than `maxLength` (tooLongMessage) or holding a
// control character or a direction mark ("<what> geçersiz karakter içeriyor"): for texts
// copied from a record already written, such as a line's product name.
void requireLineText(const QString& text, const QString& what, qsizetype maxLength);
// A note or an address as stored; fails with tooLongMessage(`what`, kMaxNoteLength).
std::optional<QString> requireNote(const std::optional<QString>& text, const QString& what = QStringLiteral("Not"));

// An amount of money as it is stored, summed and shown: rounded half away from zero to the
// kuruş on its decimal form, as Formatters::currency shows it (0.005 → 0.01, 1.005 → 1.01,
// 36.26000000000022 → 36.26). Every amount a repository writes and every line total goes
// through it, so a sum of stored amounts is the sum of what is shown. Values that are not
// finite are returned as they are, for the checks above to refuse.
double roundToKurus(double v);
// A discount rate as it is stored: to two decimals, rounded as roundToKurus rounds, so the rate
// printed on a quotation is the rate its figures were taken with.
inline double roundRate(double v) { return roundToKurus(v); }

}  // namespace zentrova::limits
