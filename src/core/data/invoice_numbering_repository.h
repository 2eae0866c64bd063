#pragma once

#include <QString>
#include <cstdint>

#include "platform/docstore/docstore.h"
#include "platform/state/async_value.h"
#include "platform/state/live.h"

namespace zentrova {

// How quotations are numbered when the owner sets a series of their own.
struct InvoiceNumberingConfig {
  QString invoiceSeries;  // empty: the default quotation numbering
  std::int64_t invoiceStartNumber = 1;
  std::int64_t invoiceNumberPadding = 4;

  // True when the trimmed series is not empty.
  bool isCustom() const;
  // The series followed by the number, left-padded with "0" to the padding; a longer
  // number is never cut ("FTR-" / 4: 7 → "FTR-0007", 12345 → "FTR-12345").
  QString format(std::int64_t number) const;

  // The numbering keys of the settings document with their fallbacks ("" / 1 / 4; a
  // fractional number is cut to its integer part). A text in a number key or a number in
  // `invoiceSeries` throws RecordFormatError.
  static InvoiceNumberingConfig fromSnapshot(const docstore::DocumentSnapshot& settings);

  friend bool operator==(const InvoiceNumberingConfig&, const InvoiceNumberingConfig&) = default;
};

// The next quotation number and the counter key it takes: the business's own series when one
// is set (`custom`, from the start number, at least the padding's digits), else the yearly one
// (`y<year>`, "TKF-<year>-" and five digits). `counters` is counters/quotes as read; a damaged
// counter throws RecordFormatError.
struct QuoteNumber {
  QString text;
  QString counterKey;
  std::int64_t value = 0;
};
QuoteNumber nextQuoteNumber(const InvoiceNumberingConfig& numbering, const docstore::MapValue& counters, int year);

// `invoiceSeries`, `invoiceStartNumber` and `invoiceNumberPadding` of
// businesses/{id}/settings/business.
class InvoiceNumberingRepository {
 public:
  // `businessId` may be "anonymous": reads then give the fallbacks, writes are refused.
  InvoiceNumberingRepository(docstore::Database& db, QString businessId);

  state::LivePtr<state::AsyncValue<InvoiceNumberingConfig>> watchConfig() const;
  // businesses/{id}/counters/quotes, the numbers quotations have taken (empty while none has).
  state::LivePtr<state::AsyncValue<docstore::MapValue>> watchQuoteCounters() const;
  static constexpr std::int64_t kMinStartNumber = 1;
  static constexpr std::int64_t kMaxStartNumber = 999'999'999;
  static constexpr std::int64_t kMinPadding = 4;
  static constexpr std::int64_t kMaxPadding = 12;
  // One merge-write of the three keys, the series trimmed. A start outside 1..999,999,999 or
  // a padding outside 4..12 is refused (invalid-argument) and nothing is written.
  void setConfig(std::int64_t padding, const QString& series, std::int64_t startNumber) const;

 private:
  docstore::Database& db_;
  QString businessId_;
};

}  // namespace zentrova
