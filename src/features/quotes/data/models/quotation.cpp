/*
 * Reads a stored quotation into its record, maps status and discount type to and from their stored
 * names, and computes every figure from the lines in whole kuruş so the printed amounts add up.
 * fromFields reads the quotation's VAT rate before its lines, because a line without its own rate
 * takes it. quoteTotals is the single computation behind the getters, and quoteAdjustments labels
 * its results.
 */
#include "features/quotes/data/models/quotation.h"

#include <algorithm>
#include <cmath>

#include "core/text/formatters.h"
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
  // Reached only with a value outside the enum, which is stored as pending.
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

// A missing or null colour gives the default, an integer is kept as is, a double is truncated
// toward zero, and any other type goes to rr::fail with the key.
std::int64_t accentColorOf(const docstore::MapValue& m, const QString& where) {
  const Value* v = m.find(QStringLiteral("accentColor"));
  if (!v || v->isNull()) return Quotation::kDefaultAccentColor;
  if (v->isInteger()) return v->toInteger();
  if (v->isDouble()) {
    const double d = v->toDouble();
    // A colour beyond any integer cannot be cut to one.
    if (!std::isfinite(d) || std::fabs(d) >= 9.2e18) return Quotation::kDefaultAccentColor;
    // For example, 4279592384.7 stored as a double gives 4279592384.
    return static_cast<std::int64_t>(std::trunc(d));
  }
  rr::fail(where, QStringLiteral("accentColor"));
}

}  // namespace

Quotation Quotation::fromDocument(const docstore::DocumentSnapshot& doc, const QDateTime& now) {
  // A record keeps its own copy: the store keeps none.
  return fromFields(doc.id(), doc.path(), doc.copyData(), now);
}

Quotation Quotation::fromFields(const QString& id, const QString& at, const docstore::MapValue& m,
                                const QDateTime& now) {
  Quotation q;
  q.id = id;
  // The lines need the quotation's rate.
  q.vatRate = rr::number(m, QStringLiteral("vatRate"), at, 20.0);
  q.quoteNumber = rr::string(m, QStringLiteral("quoteNumber"), at);
  const auto date = rr::optTimestamp(m, QStringLiteral("date"), at);
  // A missing date takes `now`, so two reads of the same record at different moments can differ.
  q.date = date ? date->toDateTime() : now;
  q.customerId = rr::optString(m, QStringLiteral("customerId"), at);
  q.customerName = rr::string(m, QStringLiteral("customerName"), at);
  q.customerPhone = rr::optString(m, QStringLiteral("customerPhone"), at);
  q.title = rr::optString(m, QStringLiteral("title"), at);
  q.note = rr::optString(m, QStringLiteral("note"), at);
  // A missing items key leaves the list empty; an element that is not a map fails with the key
  // items.
  if (const Value* items = rr::typed(m, QStringLiteral("items"), Value::Type::Array, at)) {
    q.items.reserve(static_cast<qsizetype>(items->toArray().size()));  // kept as long as the list: no slack
    for (const Value& e : items->toArray()) {
      if (!e.isMap()) rr::fail(at, QStringLiteral("items"));
      q.items.append(QuoteItem::fromMap(e.toMap(), q.vatRate, at));
    }
  }
  q.discount = rr::number(m, QStringLiteral("discount"), at);
  // Any name other than the known ones falls back to amount and pending.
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

namespace {

// Every amount below is an integer count of kuruş; lira() divides by 100 to give it back.
std::int64_t kurusOf(double amount) { return Formatters::kurus(amount); }
double lira(std::int64_t kurus) { return static_cast<double>(kurus) / 100.0; }

// Lays `difference` kuruş on the last line; what would take it below 0 moves on to the lines
// before it, so no line is charged a negative amount for a rounding.
void absorbRounding(std::vector<std::int64_t>& charges, std::int64_t difference) {
  // Walks back from the last charge. A positive difference lands entirely on the last line. A
  // negative one takes each line down to at most 0, and the first line takes any remainder, even
  // below 0. Example: charges {500, 2} and difference −5: the last line takes −2 and becomes 0,
  // then the first takes −3 and becomes 497.
  for (std::size_t i = charges.size(); i-- > 0 && difference != 0;) {
    const std::int64_t room = std::max<std::int64_t>(charges[i], 0);
    const std::int64_t take = i == 0 || difference > 0 ? difference : std::max(difference, -room);
    charges[i] += take;
    difference -= take;
  }
}

}  // namespace

QuoteTotals quoteTotals(const QList<QuoteItem>& items, double discount, QuoteDiscountType discountType,
                        bool vatEnabled) {
  QuoteTotals t;
  std::vector<std::int64_t> nets;
  nets.reserve(static_cast<std::size_t>(items.size()));
  std::int64_t sub = 0;
  for (const QuoteItem& item : items) {
    // Each net is rounded before summing, so the subtotal equals the sum of the printed line nets.
    nets.push_back(kurusOf(item.net()));
    sub += nets.back();
    t.lineNets.append(lira(nets.back()));
  }
  std::int64_t off = 0;
  if (discountType == QuoteDiscountType::percent) {
    // Example: a subtotal of 150,00 at 10 gives 1500 kuruş off; a rate of 120 is clamped to 100
    // and takes the whole subtotal.
    off = kurusOf(lira(sub) * std::clamp(discount, 0.0, 100.0) / 100.0);
  } else {
    // The upper bound is applied after the lower one, so bounds that cross (a negative
    // subtotal) are safe.
    off = discount > 0.0 ? kurusOf(discount) : 0;
    // With a negative subtotal the cap is 0, so nothing is taken.
    const std::int64_t most = sub > 0 ? sub : 0;
    if (off > most) off = most;
  }
  const std::int64_t discounted = std::max<std::int64_t>(sub - off, 0);

  // Per line, the net less its share of the discount and the unrounded VAT on it.
  std::vector<double> bases(nets.size()), vats(nets.size(), 0.0);
  QList<QPair<double, double>> rateSums;
  for (std::size_t i = 0; i < nets.size(); ++i) {
    const QuoteItem& item = items[static_cast<qsizetype>(i)];
    double share = 0.0;
    // Shares follow the nets: 10,00 off with nets of 60,00 and 40,00 gives shares of 6,00 and
    // 4,00. A zero subtotal or no discount gives no share.
    if (sub > 0 && off > 0) share = lira(off) * (lira(nets[i]) / lira(sub));
    bases[i] = lira(nets[i]) - share;
    // A line gets no VAT when the switch is off or its rate is not above 0, and a NaN rate counts
    // as not above 0. Its vats entry stays 0.
    if (!vatEnabled || !(item.vatRate > 0.0)) continue;
    vats[i] = bases[i] * item.vatRate / 100.0;
    // Rates match by exact double equality, and new rates are appended, so the rows keep the order
    // in which each rate first occurs.
    auto it = std::find_if(rateSums.begin(), rateSums.end(),
                           [&](const QPair<double, double>& e) { return e.first == item.vatRate; });
    if (it == rateSums.end())
      rateSums.append({item.vatRate, vats[i]});
    else
      it->second += vats[i];
  }
  std::int64_t vat = 0;
  for (const auto& [rate, amount] : rateSums) {
    // Each rate's sum is rounded once, not each line's VAT, so the VAT can differ by a kuruş from
    // the sum of per-line roundings.
    const std::int64_t k = kurusOf(amount);
    vat += k;
    t.vatBreakdown.append({rate, lira(k)});
  }
  const std::int64_t total = discounted + vat;

  std::vector<std::int64_t> charges(nets.size());
  std::int64_t charged = 0;
  for (std::size_t i = 0; i < nets.size(); ++i) {
    // Each charge is rounded on its own; absorbRounding then spreads total minus their sum so the
    // charges add up exactly.
    charges[i] = kurusOf(bases[i] + vats[i]);
    charged += charges[i];
  }
  absorbRounding(charges, total - charged);
  for (const std::int64_t c : charges) t.lineCharges.append(lira(c));

  t.subtotal = lira(sub);
  t.discountAmount = lira(off);
  t.discountedSubtotal = lira(discounted);
  t.vatAmount = lira(vat);
  t.total = lira(total);
  return t;
}

// Each getter runs the whole computation again.
double Quotation::subtotal() const { return totals().subtotal; }
double Quotation::discountAmount() const { return totals().discountAmount; }
double Quotation::discountedSubtotal() const { return totals().discountedSubtotal; }
VatBreakdown Quotation::vatBreakdown() const { return totals().vatBreakdown; }
double Quotation::vatAmount() const { return totals().vatAmount; }
double Quotation::total() const { return totals().total; }

QString quotePercentText(double value) { return Formatters::rate(value); }

QList<QPair<QString, double>> quoteAdjustments(const Quotation& q, const QuoteTotals& t) {
  QList<QPair<QString, double>> rows;
  // A zero or negative stored discount shows no row. The amount shown is the one quoteTotals took
  // after clamping.
  if (q.discount > 0) {
    // The stored figure as typed; the amount is the one actually taken.
    const QString label = q.discountType == QuoteDiscountType::percent
                              ? QStringLiteral("İndirim (%") + quotePercentText(q.discount) + QLatin1Char(')')
                              : QStringLiteral("İndirim");
    rows.append({label, -t.discountAmount});
  }
  if (q.vatEnabled) {
    VatBreakdown vat = t.vatBreakdown;
    // The stable sort keeps first-occurrence order among equal rates.
    std::stable_sort(vat.begin(), vat.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    for (const auto& [rate, amount] : vat)
      rows.append({QStringLiteral("KDV (%") + quotePercentText(rate) + QLatin1Char(')'), amount});
  }
  return rows;
}

}  // namespace zentrova
