#pragma once

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <cstdint>
#include <optional>

#include "core/data/compact_optional.h"
#include "features/customers/data/record_list.h"
#include "features/quotes/data/models/quote_item.h"
#include "features/quotes/data/models/quote_template_style.h"
#include "platform/docstore/snapshot.h"

namespace zentrova {

enum class QuoteStatus : std::uint8_t { pending, accepted, rejected };
enum class QuoteDiscountType : std::uint8_t { amount, percent };

QString storageName(QuoteStatus status);
// "Beklemede", "Kabul Edildi", "Reddedildi".
QString label(QuoteStatus status);
QString storageName(QuoteDiscountType type);

namespace QuoteStatusX {
// "accepted" and "rejected" exactly; anything else, nothing included, is pending.
QuoteStatus fromStorage(const std::optional<QString>& stored);
}  // namespace QuoteStatusX

namespace QuoteDiscountTypeX {
// "percent" is a percentage; anything else, nothing included, a fixed amount.
QuoteDiscountType fromStorage(const std::optional<QString>& stored);
}  // namespace QuoteDiscountTypeX

// VAT amounts per rate, in the order the rates first occur among the lines.
using VatBreakdown = QList<QPair<double, double>>;

// Every figure of a quotation, from its lines and its overall discount and VAT switch, each
// to the kuruş, so the page adds up: the rows printed sum to the subtotal, and the subtotal
// less the discount plus the VAT rows is the total.
struct QuoteTotals {
  QList<double> lineNets;     // per line: its net, rounded to the kuruş
  QList<double> lineCharges;  // per line: what the customer pays for it (see below)
  double subtotal = 0.0;
  double discountAmount = 0.0;
  double discountedSubtotal = 0.0;
  VatBreakdown vatBreakdown;
  double vatAmount = 0.0;
  double total = 0.0;
};

// The one computation behind the quotation's getters, the editor, the preview, the list, the
// PDF and the conversion into a sale, so they all show the same amounts:
// - each line's net (quantity × unit price less the line discount) is rounded to the kuruş,
//   and the subtotal is the sum of the rounded nets;
// - the overall discount is a percentage taken within 0–100 % of the subtotal, or a fixed
//   amount taken within 0 and the subtotal, rounded to the kuruş, so nothing after it can
//   turn negative;
// - the discounted subtotal is the subtotal less the discount, never below 0;
// - the VAT (none with the switch off) is, per line with a rate above 0, its net less its
//   share of the discount (in proportion to its net), times the rate, summed by rate in the
//   order the rates first occur, each rate's sum rounded to the kuruş;
// - the total is the discounted subtotal plus the VAT;
// - a line's charge is its net less its share of the discount plus its VAT, to the kuruş; the
//   last line takes the kuruş of rounding, so the charges add up to the total exactly.
QuoteTotals quoteTotals(const QList<QuoteItem>& items, double discount, QuoteDiscountType discountType,
                        bool vatEnabled);

// A priced offer to a customer: businesses/{b}/quotes/{id}. Its unit prices are net (VAT
// excluded); VAT is computed on the discounted line amounts and added on top.
struct Quotation {
  static constexpr std::int64_t kDefaultAccentColor = 0xFF1565C0;

  QString id;
  QString quoteNumber;
  QString customerName;
  QList<QuoteItem> items;
  QDateTime date;
  OptionalTime validUntil;
  OptionalTime deletedAt;
  OptionalText customerId;
  OptionalText customerPhone;
  OptionalText title;
  OptionalText note;
  OptionalText convertedSaleId;
  double discount = 0.0;
  double vatRate = 20.0;
  std::int64_t accentColor = kDefaultAccentColor;
  QuoteDiscountType discountType = QuoteDiscountType::amount;
  QuoteStatus status = QuoteStatus::pending;
  QuoteTemplateStyle templateStyle = QuoteTemplateStyle::classic;
  bool vatEnabled = true;
  bool showLogo = true;
  bool showBusinessName = true;
  bool showContactFooter = false;

  // A missing date reads as `now`; a key of another type throws RecordFormatError.
  static Quotation fromDocument(const docstore::DocumentSnapshot& doc, const QDateTime& now);
  // The same from the fields of the document `id` at `path`.
  static Quotation fromFields(const QString& id, const QString& path, const docstore::MapValue& fields,
                              const QDateTime& now);

  bool isTrashed() const { return deletedAt.has_value(); }

  // Every figure at once (quoteTotals); the getters below each take one of them.
  QuoteTotals totals() const { return quoteTotals(items, discount, discountType, vatEnabled); }
  double subtotal() const;
  double discountAmount() const;
  double discountedSubtotal() const;
  VatBreakdown vatBreakdown() const;
  double vatAmount() const;
  double total() const;

  friend bool operator==(const Quotation&, const Quotation&) = default;
};

// 12 → "12", 12.5 → "12,5": whole without decimals, others with one (two when the stored rate
// has them), the Turkish way.
QString quotePercentText(double value);

// The rows between the subtotal and the total, as every printed form of the quotation labels
// them: the overall discount taken ("İndirim (%10)", or "İndirim" for an amount) as a negative
// amount, then the VAT by rate, highest first ("KDV (%20)").
QList<QPair<QString, double>> quoteAdjustments(const Quotation& quote, const QuoteTotals& totals);

using QuotationList = RecordList<Quotation>;

}  // namespace zentrova
