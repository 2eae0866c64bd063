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

InvoiceNumberingRepository::InvoiceNumberingRepository(docstore::Database& db, QString businessId)
    : db_(db), businessId_(std::move(businessId)) {}

state::LivePtr<state::AsyncValue<InvoiceNumberingConfig>> InvoiceNumberingRepository::watchConfig() const {
  return state::liveDocument<InvoiceNumberingConfig>(businessSettingsDocument(db_, businessId_),
                                                     &InvoiceNumberingConfig::fromSnapshot);
}

void InvoiceNumberingRepository::setConfig(std::int64_t padding, const QString& series,
                                           std::int64_t startNumber) const {
  requireBusinessForWrite(businessId_);
  if (startNumber < kMinStartNumber || startNumber > kMaxStartNumber || padding < kMinPadding || padding > kMaxPadding)
    throw docstore::DatabaseException(docstore::ErrorCode::InvalidArgument,
                                      QStringLiteral("Başlangıç sıra numarası geçerli bir sayı olmalı"));
  businessSettingsDocument(db_, businessId_)
      .set(docstore::MapValue{{QStringLiteral("invoiceSeries"), series.trimmed()},
                              {QStringLiteral("invoiceStartNumber"), startNumber},
                              {QStringLiteral("invoiceNumberPadding"), padding}},
           docstore::SetOptions::Merge());
}

}  // namespace zentrova
