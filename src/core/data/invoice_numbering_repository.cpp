/*
 * Reads the quotation numbering settings and turns them into the next quotation number.
 * fromSnapshot reads the series, start and padding from the settings document, with fallbacks.
 * nextQuoteNumber combines that config with the counters/quotes map from watchQuoteCounters to
 * give the text, the counter key and the value. setConfig validates its arguments and then
 * merge-writes the three keys.
 */
#include "core/data/invoice_numbering_repository.h"

#include <algorithm>
#include <cmath>

#include "core/data/business_scope.h"
#include "core/data/default_vat_repository.h"
#include "core/data/record_error.h"
#include "platform/state/live_docstore.h"

namespace zentrova {

namespace {
// An integer, or a double cut to its integer part; null or missing gives the fallback.
std::int64_t wholeNumber(const docstore::DocumentSnapshot& doc, const QString& name, std::int64_t fallback) {
  // Unlike record::field, a double is accepted and cut toward zero, so 4.9 gives 4 and -2.7 gives
  // -2; any other non-null type, such as text, throws.
  const docstore::Value* v = doc.data().find(name);
  if (!v || v->isNull()) return fallback;
  if (v->isInteger()) return v->toInteger();
  if (v->isDouble()) {
    const double d = v->toDouble();
    // Out of range or NaN cannot be a count of digits or a start number.
    if (!std::isfinite(d) || std::fabs(d) >= 9.2e18) return fallback;
    return static_cast<std::int64_t>(std::trunc(d));
  }
  throw RecordFormatError(QStringLiteral("Kayıt okunamadı (%1): '%2' alanının türü beklenmedik").arg(doc.path(), name));
}
}  // namespace

bool InvoiceNumberingConfig::isCustom() const {
  return !invoiceSeries.trimmed().isEmpty();
}

QString InvoiceNumberingConfig::format(std::int64_t number) const {
  const QString digits = QString::number(number);
  // Padding at or below 0 means no padding, and padding above 64 is capped at 64, so a damaged
  // stored width cannot build a huge string. For example, padding 6 and number 42 give "000042".
  const int width = invoiceNumberPadding > 0 ? static_cast<int>(std::min<std::int64_t>(invoiceNumberPadding, 64)) : 0;
  return invoiceSeries + digits.rightJustified(width, QLatin1Char('0'));
}

InvoiceNumberingConfig InvoiceNumberingConfig::fromSnapshot(const docstore::DocumentSnapshot& settings) {
  InvoiceNumberingConfig c;
  c.invoiceSeries = record::string(settings, QStringLiteral("invoiceSeries"));
  c.invoiceStartNumber = wholeNumber(settings, QStringLiteral("invoiceStartNumber"), 1);
  c.invoiceNumberPadding = wholeNumber(settings, QStringLiteral("invoiceNumberPadding"), 4);
  return c;
}

QuoteNumber nextQuoteNumber(const InvoiceNumberingConfig& numbering, const docstore::MapValue& counters, int year) {
  InvoiceNumberingConfig config = numbering;
  // Trimmed here so that a series of only spaces counts as unset, matching isCustom.
  config.invoiceSeries = config.invoiceSeries.trimmed();
  const QString where = QStringLiteral("counters/quotes");
  if (!config.invoiceSeries.isEmpty()) {
    const docstore::Value* custom = counters.find(QStringLiteral("custom"));
    // With no custom counter yet, the first number is the configured start: start 100, series
    // "FTR-" and padding 4 give "FTR-0100". After that the number is the stored counter plus one,
    // and the start is ignored.
    const std::int64_t n = custom && !custom->isNull()
                               ? record::nextCounterValue(counters, QStringLiteral("custom"), where)
                               : config.invoiceStartNumber;
    return {config.format(n), QStringLiteral("custom"), n};
  }
  const QString key = QStringLiteral("y%1").arg(year);
  const std::int64_t n = record::nextCounterValue(counters, key, where);
  // Default numbering: if y<year> stands at 41, the text ends in "-00042"; if the key is missing,
  // the count starts at 1.
  return {QStringLiteral("TKF-%1-").arg(year) + QString::number(n).rightJustified(5, u'0'), key, n};
}

InvoiceNumberingRepository::InvoiceNumberingRepository(docstore::Database& db, QString businessId)
    : db_(db), businessId_(std::move(businessId)) {}

state::LivePtr<state::AsyncValue<InvoiceNumberingConfig>> InvoiceNumberingRepository::watchConfig() const {
  return state::liveDocument<InvoiceNumberingConfig>(businessSettingsDocument(db_, businessId_),
                                                     &InvoiceNumberingConfig::fromSnapshot);
}

state::LivePtr<state::AsyncValue<docstore::MapValue>> InvoiceNumberingRepository::watchQuoteCounters() const {
  return state::liveDocument<docstore::MapValue>(
      businessDocument(db_, businessId_).collection(QStringLiteral("counters")).doc(QStringLiteral("quotes")),
      [](const docstore::DocumentSnapshot& snap) { return snap.exists() ? snap.data() : docstore::MapValue(); });
}

void InvoiceNumberingRepository::setConfig(std::int64_t padding, const QString& series,
                                           std::int64_t startNumber) const {
  requireBusinessForWrite(businessId_);
  if (startNumber < kMinStartNumber || startNumber > kMaxStartNumber || padding < kMinPadding || padding > kMaxPadding)
    throw docstore::DatabaseException(docstore::ErrorCode::InvalidArgument,
                                      QStringLiteral("Başlangıç sıra numarası geçerli bir sayı olmalı"));
  // The series is stored trimmed, so isCustom and nextQuoteNumber see the same text that was
  // saved.
  businessSettingsDocument(db_, businessId_)
      .set(docstore::MapValue{{QStringLiteral("invoiceSeries"), series.trimmed()},
                              {QStringLiteral("invoiceStartNumber"), startNumber},
                              {QStringLiteral("invoiceNumberPadding"), padding}},
           docstore::SetOptions::Merge());
}

}  // namespace zentrova
