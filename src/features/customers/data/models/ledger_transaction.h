#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>
#include <vector>

#include "core/data/payment_method.h"
#include "features/customers/data/record_list.h"
#include "platform/docstore/snapshot.h"
#include "platform/docstore/value.h"

namespace zentrova {

// debt: the customer owes more (a sale on credit); payment: a collection from the customer.
enum class TransactionType { debt, payment };

// "debt", "payment".
QString storageName(TransactionType type);

namespace TransactionTypeX {
// Only the exact text "payment" is a collection; anything else, nothing included, is a debt.
TransactionType fromStorage(const std::optional<QString>& stored);
}  // namespace TransactionTypeX

// One product line. Its map form, six keys always present, is shared by ledger entries,
// sales, sale returns and quotation conversions. Prices include VAT; nothing is rounded.
struct TransactionItem {
  QString productId;
  QString productName;
  double quantity = 0.0;
  QString unit = QStringLiteral("adet");
  double unitPrice = 0.0;
  double vatRate = 0.0;  // percent: 20 means 20 %

  // The line total the ledger uses: quantity × unit price, rounded to the kuruş, so lines
  // add up to what their receipts show.
  double total() const;
  // The tax contained in the line total; 0 for a rate of 0 or less.
  double vatAmount() const;
  // What a line is counted under when sold and returned: its product, or for a line without
  // one (a service of a converted quotation) its name, marked so it names no product.
  QString lineKey() const { return productId.isEmpty() ? QLatin1Char('/') + productName : productId; }

  // Missing keys take their fallbacks; a key of another type throws RecordFormatError
  // naming `where`.
  static TransactionItem fromMap(const docstore::MapValue& map, const QString& where = {});
  // The same over a line read in place from `doc`, and the list of lines at `key`.
  static TransactionItem fromFields(const docstore::CompactMap& map, const docstore::DocumentSnapshot& doc);
  static QList<TransactionItem> listFromFields(const docstore::CompactMap& map, const QString& key,
                                               const docstore::DocumentSnapshot& doc);
  docstore::MapValue toMap() const;

  friend bool operator==(const TransactionItem&, const TransactionItem&) = default;
};

// One ledger entry: businesses/{b}/customers/{customerId}/transactions/{id}, or the same
// document in the customer's `trash` collection (then with `deletedAt`).
struct LedgerTransaction {
  QString id;
  TransactionType type = TransactionType::debt;
  double amount = 0.0;  // positive for both types: the type tells a debt from a collection
  std::optional<QString> note;
  QDateTime date;  // local time of posting
  std::optional<QDateTime> dueDate;
  QList<TransactionItem> items;
  QString customerId;
  std::optional<QString> customerName;
  std::optional<QDateTime> deletedAt;
  std::optional<PaymentMethod> paymentMethod;
  std::optional<QString> createdByName;

  // `customerId` defaults to the id of the customer document above the entry. A `date` not
  // yet resolved (a server time still pending) reads as `now`. A field of another type than
  // expected throws RecordFormatError.
  static LedgerTransaction fromDocument(const docstore::DocumentSnapshot& doc, const QDateTime& now,
                                         const std::optional<QString>& customerId = std::nullopt);
  // The stored times fromDocument reads, named for a mapper that converts them to local time ahead.
  static const std::vector<QString>& timeFields();

  bool hasItems() const { return !items.isEmpty(); }
  bool isDebt() const { return type == TransactionType::debt; }
  // + amount for a debt, − amount for a collection: its effect on the customer's balance.
  double signedAmount() const { return isDebt() ? amount : -amount; }

  // The id of the document two levels above `entryPath` (…/customers/{id}/transactions/{t}),
  // or an empty view for a root collection.
  static QStringView parentDocumentId(QStringView entryPath);

  friend bool operator==(const LedgerTransaction&, const LedgerTransaction&) = default;
};

using LedgerTransactionList = RecordList<LedgerTransaction>;

}  // namespace zentrova
