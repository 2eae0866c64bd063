#include "features/quotes/data/models/quotation.h"

#include <algorithm>
#include <cmath>

#include "features/customers/data/models/record_reads.h"

namespace zentrova {

namespace rr = recordread;
using docstore::Value;

QString storageName(QuoteStatus status) {
  switch (status) {
    case QuoteStatus::pending:
      return QStringLiteral("pending");
    case QuoteStatus::accepted:
      return QStringLiteral("accepted");
    case QuoteStatus::rejected:
      return QStringLiteral("rejected");
  }
  return QStringLiteral("pending");
}

QString label(QuoteStatus status) {
  switch (status) {
    case QuoteStatus::pending:
      return QStringLiteral("Beklemede");
    case QuoteStatus::accepted:
      return QStringLiteral("Kabul Edildi");
    case QuoteStatus::rejected:
      return QStringLiteral("Reddedildi");
  }
  return {};
}

QString storageName(QuoteDiscountType type) {
  return type == QuoteDiscountType::percent ? QStringLiteral("percent") : QStringLiteral("amount");
}

QuoteStatus QuoteStatusX::fromStorage(const std::optional<QString>& stored) {
  if (stored && *stored == QLatin1String("accepted")) return QuoteStatus::accepted;
  if (stored && *stored == QLatin1String("rejected")) return QuoteStatus::rejected;
  return QuoteStatus::pending;
}

QuoteDiscountType QuoteDiscountTypeX::fromStorage(const std::optional<QString>& stored) {
  return stored && *stored == QLatin1String("percent") ? QuoteDiscountType::percent : QuoteDiscountType::amount;
}

namespace {

std::int64_t accentColorOf(const docstore::MapValue& m, const QString& where) {
  const Value* v = m.find(QStringLiteral("accentColor"));
  if (!v || v->isNull()) return Quotation::kDefaultAccentColor;
  if (v->isInteger()) return v->toInteger();
  if (v->isDouble()) {
    const double d = v->toDouble();
    // A colour beyond any integer cannot be cut to one.
    if (!std::isfinite(d) || std::fabs(d) >= 9.2e18) return Quotation::kDefaultAccentColor;
    return static_cast<std::int64_t>(std::trunc(d));
  }
  rr::fail(where, QStringLiteral("accentColor"));
}

}  // namespace

Quotation Quotation::fromDocument(const docstore::DocumentSnapshot& doc, const QDateTime& now) {
  const docstore::MapValue m = doc.copyData();  // a record keeps its own copy: the store keeps none
  const QString& at = doc.path();
  Quotation q;
  q.id = doc.id();
  // The lines need the quotation's rate.
  q.vatRate = rr::number(m, QStringLiteral("vatRate"), at, 20.0);
  q.quoteNumber = rr::string(m, QStringLiteral("quoteNumber"), at);
  const auto date = rr::optTimestamp(m, QStringLiteral("date"), at);
  q.date = date ? date->toDateTime() : now;
  q.customerId = rr::optString(m, QStringLiteral("customerId"), at);
  q.customerName = rr::string(m, QStringLiteral("customerName"), at);
  q.customerPhone = rr::optString(m, QStringLiteral("customerPhone"), at);
  q.title = rr::optString(m, QStringLiteral("title"), at);
  q.note = rr::optString(m, QStringLiteral("note"), at);
  if (const Value* items = rr::typed(m, QStringLiteral("items"), Value::Type::Array, at)) {
    for (const Value& e : items->toArray()) {
      if (!e.isMap()) rr::fail(at, QStringLiteral("items"));
      q.items.append(QuoteItem::fromMap(e.toMap(), q.vatRate, at));
    }
  }
  q.discount = rr::number(m, QStringLiteral("discount"), at);
  q.discountType = QuoteDiscountTypeX::fromStorage(rr::optString(m, QStringLiteral("discountType"), at));
  q.vatEnabled = rr::boolean(m, QStringLiteral("vatEnabled"), at, true);
  q.status = QuoteStatusX::fromStorage(rr::optString(m, QStringLiteral("status"), at));
  q.showLogo = rr::boolean(m, QStringLiteral("showLogo"), at, true);
  q.showBusinessName = rr::boolean(m, QStringLiteral("showBusinessName"), at, true);
  q.convertedSaleId = rr::optString(m, QStringLiteral("convertedSaleId"), at);
  q.validUntil = rr::optDateTime(m, QStringLiteral("validUntil"), at);
  q.templateStyle = QuoteTemplateStyleX::fromStorage(rr::optString(m, QStringLiteral("templateStyle"), at));
  q.accentColor = accentColorOf(m, at);
  q.showContactFooter = rr::boolean(m, QStringLiteral("showContactFooter"), at, false);
  q.deletedAt = rr::optDateTime(m, QStringLiteral("deletedAt"), at);
  return q;
}

QuoteTotals quoteTotals(const QList<QuoteItem>& items, double discount, QuoteDiscountType discountType,
                        bool vatEnabled) {
  QuoteTotals t;
  for (const QuoteItem& item : items) t.subtotal += item.net();
  const double sub = t.subtotal;
  if (discountType == QuoteDiscountType::percent) {
    t.discountAmount = sub * std::clamp(discount, 0.0, 100.0) / 100.0;
  } else {
    // The upper bound is applied after the lower one, so bounds that cross (a negative
    // subtotal) are safe.
    double d = discount > 0.0 ? discount : 0.0;
    const double most = sub > 0.0 ? sub : 0.0;
    if (d > most) d = most;
    t.discountAmount = d;
  }
  const double discounted = sub - t.discountAmount;
  t.discountedSubtotal = discounted < 0.0 ? 0.0 : discounted;
  if (vatEnabled) {
    for (const QuoteItem& item : items) {
      if (!(item.vatRate > 0.0)) continue;
      const double x = item.quantity * item.unitPrice;
      double share = 0.0;
      if (sub > 0.0 && t.discountAmount > 0.0) share = t.discountAmount * (item.net() / sub);
      const double base = x - item.discountAmount() - share;
      const double vat = base * item.vatRate / 100.0;
      auto it = std::find_if(t.vatBreakdown.begin(), t.vatBreakdown.end(),
                             [&](const QPair<double, double>& e) { return e.first == item.vatRate; });
      if (it == t.vatBreakdown.end())
        t.vatBreakdown.append({item.vatRate, vat});
      else
        it->second += vat;
    }
  }
  for (const auto& [rate, amount] : t.vatBreakdown) t.vatAmount += amount;
  t.total = t.discountedSubtotal + t.vatAmount;
  return t;
}

double Quotation::subtotal() const { return totals().subtotal; }
double Quotation::discountAmount() const { return totals().discountAmount; }
double Quotation::discountedSubtotal() const { return totals().discountedSubtotal; }
VatBreakdown Quotation::vatBreakdown() const { return totals().vatBreakdown; }
double Quotation::vatAmount() const { return totals().vatAmount; }
double Quotation::total() const { return totals().total; }

}  // namespace zentrova
