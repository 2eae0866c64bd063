#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

#include "core/data/invoice_numbering_repository.h"
#include "features/quotes/data/models/quotation.h"
#include "platform/docstore/docstore.h"
#include "platform/state/async_value.h"
#include "platform/state/live.h"

namespace zentrova {

// Every value the quotation editor writes.
struct QuoteInput {
  std::int64_t accentColor = Quotation::kDefaultAccentColor;
  std::optional<QString> customerId{};  // none for a name typed by hand
  QString customerName{};
  std::optional<QString> customerPhone{};
  QDateTime date{};
  double discount = 0.0;
  QuoteDiscountType discountType = QuoteDiscountType::amount;
  QList<QuoteItem> items{};
  std::optional<QString> note{};
  bool showBusinessName = true;
  bool showContactFooter = false;
  bool showLogo = true;
  QuoteTemplateStyle templateStyle = QuoteTemplateStyle::classic;
  std::optional<QString> title{};
  std::optional<QDateTime> validUntil{};
  bool vatEnabled = true;
  double vatRate = 20.0;
};


// The quotations of a business: businesses/{businessId}/quotes, numbered from
// businesses/{businessId}/counters/quotes. A value object; refusals are StateError, failures of
// the store reach the caller unchanged.
class QuoteRepository {
 public:
  QuoteRepository(docstore::Database& db, const std::optional<QString>& businessId);

  const QString& businessId() const { return businessId_; }

  // Every quotation not in the trash, newest `date` first.
  state::LivePtr<state::AsyncValue<QuotationList>> watchQuotes() const;
  // One quotation; none while its document does not exist.
  state::LivePtr<state::AsyncValue<std::optional<Quotation>>> watchQuote(const QString& id) const;
  // Every quotation in the trash, the latest `deletedAt` first.
  state::LivePtr<state::AsyncValue<QuotationList>> watchTrashedQuotes() const;
  std::optional<Quotation> fetchQuote(const QString& id) const;

  // Creates the quotation, "pending", with the next number of its date's year (or of the own
  // series), in one transaction. Returns its id. `written`, when given, receives the quotation
  // as the transaction stored it (what an editor saves over next: a read after the commit may
  // already hold another device's write).
  QString addQuotation(const QuoteInput& quote, Quotation* written = nullptr) const;
  // A plain update of the editable keys; the number, status, conversion and trash stay. With
  // `opened` (the quotation as the editor was opened on it) it writes only while the stored
  // one still is that one, neither changed nor trashed: else StaleRecordError. `written` as
  // for addQuotation.
  void updateQuotation(const QString& id, const QuoteInput& quote,
                       const std::optional<Quotation>& opened = std::nullopt, Quotation* written = nullptr) const;
  void setStatus(const QString& id, QuoteStatus status) const;
  void deleteQuotation(const QString& id) const;
  void restoreQuotation(const QString& id) const;
  void permanentlyDeleteQuotation(const QString& id) const;
  // Deletes in one batch every quotation trashed more than `days` × 24 hours ago. A retention
  // below one day deletes nothing.
  void purgeExpiredQuoteTrash(int days) const;

  // Writes a sale of the quotation's total with its product lines at their discounted prices,
  // lowers the stock of the products that still exist and marks the quotation accepted and
  // converted, in one transaction; then a "Düşük Stok" notification per product that fell to 5
  // or less. Returns the sale's id. Refuses a missing or already converted quotation.
  QString convertToSale(const QString& id) const;

  docstore::CollectionReference quotesCollection() const;

 private:
  docstore::Database* db_;
  QString businessId_;
};

}  // namespace zentrova
