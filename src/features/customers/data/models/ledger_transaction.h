#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "core/data/compact_optional.h"
#include "core/data/payment_method.h"
#include "features/customers/data/record_list.h"
#include "platform/docstore/doc_ids.h"
#include "platform/docstore/snapshot.h"
#include "platform/docstore/value.h"

namespace zentrova {

// debt: the customer owes more (a sale on credit); payment: a collection from the customer.
enum class TransactionType : std::uint8_t { debt, payment };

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
  // The same over a line read in place from `doc`.
  static TransactionItem fromFields(const docstore::CompactMap& map, const docstore::DocumentSnapshot& doc);
  docstore::MapValue toMap() const;

  friend bool operator==(const TransactionItem&, const TransactionItem&) = default;
};

// The product lines of an entry, a sale or a return. Read from the store, they keep a copy of
// just their array's compact bytes (codec.h) in a block of their own: shapes and texts are
// numbered for the whole process, so the bytes read the same once the document is gone, and
// the store need not keep the document for the record. Each line is made when read: a QList of
// lines per record held every line of the business's history decoded. Built by hand, they are
// a shared list. One pointer; copies share the block. Reads like a QList of lines, by value.
class ItemLines {
 public:
  ItemLines() noexcept = default;
  ItemLines(QList<TransactionItem> items);  // NOLINT: a list of lines is what a writer has
  ItemLines(std::initializer_list<TransactionItem> items) : ItemLines(QList<TransactionItem>(items)) {}
  ItemLines(const ItemLines& other) noexcept : d_(other.d_) { ref(); }
  ItemLines(ItemLines&& other) noexcept : d_(std::exchange(other.d_, nullptr)) {}
  ItemLines& operator=(const ItemLines& other) noexcept {
    ItemLines copy(other);
    std::swap(d_, copy.d_);
    return *this;
  }
  ItemLines& operator=(ItemLines&& other) noexcept {
    ItemLines moved(std::move(other));
    std::swap(d_, moved.d_);
    return *this;
  }
  ~ItemLines() { release(d_); }

  // The lines at `key` of `map`, read in place from `doc`: each line is checked now, so a
  // line of another type throws RecordFormatError here, never when read later.
  static ItemLines fromFields(const docstore::CompactMap& map, const QString& key, const docstore::DocumentSnapshot& doc);

  class const_iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = TransactionItem;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = TransactionItem;

    const_iterator() = default;
    TransactionItem operator*() const;
    const_iterator& operator++();
    const_iterator operator++(int) {
      const_iterator old = *this;
      ++*this;
      return old;
    }
    friend bool operator==(const const_iterator& a, const const_iterator& b) { return a.i_ == b.i_; }

   private:
    friend class ItemLines;
    const_iterator(const ItemLines* lines, qsizetype i);
    const ItemLines* lines_ = nullptr;
    qsizetype i_ = 0;
    docstore::CompactArrayReader reader_{docstore::CompactValue()};
    docstore::CompactValue at_;
  };

  qsizetype size() const { return d_ ? d_->size() : 0; }
  qsizetype count() const { return size(); }
  bool isEmpty() const { return size() == 0; }
  bool empty() const { return size() == 0; }
  TransactionItem at(qsizetype i) const;
  TransactionItem operator[](qsizetype i) const { return at(i); }
  TransactionItem first() const { return at(0); }
  TransactionItem constFirst() const { return at(0); }
  TransactionItem last() const { return at(size() - 1); }
  const_iterator begin() const { return {this, 0}; }
  const_iterator end() const { return {this, size()}; }
  const_iterator cbegin() const { return begin(); }
  const_iterator cend() const { return end(); }

  QList<TransactionItem> toList() const;
  operator QList<TransactionItem>() const { return toList(); }  // NOLINT: readers that take a list

  friend bool operator==(const ItemLines& a, const ItemLines& b);
  friend bool operator==(const ItemLines& a, const QList<TransactionItem>& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
  }

 private:
  // Never empty: no lines is no block. Stored lines' compact array follows the header (its
  // byte length is in it); a hand-built list is a ListBlock.
  static constexpr std::uint32_t kListBit = std::uint32_t(1) << 31;
  struct Block {
    mutable std::atomic<std::uint32_t> refs{1};
    std::uint32_t lines = 0;  // with kListBit for a ListBlock
    bool list() const { return lines & kListBit; }
    qsizetype size() const { return lines & ~kListBit; }
  };
  struct ListBlock;
  const Block* d_ = nullptr;

  bool stored() const { return d_ && !d_->list(); }
  const QList<TransactionItem>& list() const;
  docstore::CompactValue arrayValue() const;
  void ref() const noexcept {
    if (d_) d_->refs.fetch_add(1, std::memory_order_relaxed);
  }
  static void release(const Block* d) noexcept;
};

// One ledger entry: businesses/{b}/customers/{customerId}/transactions/{id}, or the same
// document in the customer's `trash` collection (then with `deletedAt`).
// Held by the hundred thousand: the fields are ordered to leave no padding.
struct LedgerTransaction {
  docstore::DocId id;
  docstore::DocId customerId;
  ItemLines items;
  double amount = 0.0;  // positive for both types: the type tells a debt from a collection
  QDateTime date;       // local time of posting
  OptionalTime dueDate;
  OptionalTime deletedAt;
  OptionalText note;
  OptionalText customerName;
  OptionalText createdByName;
  TransactionType type = TransactionType::debt;
  std::optional<PaymentMethod> paymentMethod;

  // `customerId` defaults to the id of the customer document above the entry. A `date` not
  // yet resolved (a server time still pending) reads as `now`. A field of another type than
  // expected throws RecordFormatError.
  static LedgerTransaction fromDocument(const docstore::DocumentSnapshot& doc, const QDateTime& now,
                                         const std::optional<QString>& customerId = std::nullopt);
  // The same with the customer's id already found; "now" is asked for only by an entry whose
  // date is not yet resolved (reading the clock in local time costs).
  static LedgerTransaction fromDocumentOf(const docstore::DocumentSnapshot& doc, docstore::DocId customerId,
                                          const std::function<QDateTime()>& now);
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
