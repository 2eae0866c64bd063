#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <memory>
#include <optional>

#include "core/data/compact_optional.h"
#include "core/data/payment_method.h"
#include "features/customers/data/models/ledger_transaction.h"
#include "features/customers/data/record_list.h"
#include "platform/docstore/snapshot.h"

namespace zentrova {

// Derived, never stored.
enum class SaleStatus { completed, partiallyReturned, returned, cancelled };

// "Tamamlandı", "Kısmi İade", "İade Edildi", "İptal".
QString label(SaleStatus status);

// One return of a sale: the returned lines (their quantities are the returned quantities).
struct SaleReturn {
  ItemLines items;
  double amount = 0.0;
  QDateTime date;  // the device time of the return
  OptionalText reason;

  // A missing date reads as `now`; a key of another type throws RecordFormatError.
  static SaleReturn fromMap(const docstore::MapValue& map, const QDateTime& now, const QString& where = {});
  // The same over a return read in place from `doc`.
  static SaleReturn fromFields(const docstore::CompactMap& map, const QDateTime& now, const docstore::DocumentSnapshot& doc);
  docstore::MapValue toMap() const;

  friend bool operator==(const SaleReturn&, const SaleReturn&) = default;
};

// A converted quotation's lines and totals as they were quoted, kept on its sale for the
// receipt: the sale's own lines carry what the customer pays for each (its share of the overall
// discount and its VAT taken in), these the list prices, line discounts, the overall discount
// and the VAT.
struct SaleListing {
  struct Line {
    QString name;
    double quantity = 0.0;
    QString unit;
    double unitPrice = 0.0;
    double discountPercent = 0.0;
    friend bool operator==(const Line&, const Line&) = default;
  };
  struct Adjustment {
    QString label;  // "İndirim (%10)", "KDV (%20)"
    double amount = 0.0;
    friend bool operator==(const Adjustment&, const Adjustment&) = default;
  };
  QList<Line> lines;
  QList<Adjustment> adjustments;  // in the order they are added to the lines' sum

  // A key of another type throws RecordFormatError naming `where`.
  static SaleListing fromMap(const docstore::MapValue& map, const QString& where = {});
  docstore::MapValue toMap() const;
  friend bool operator==(const SaleListing&, const SaleListing&) = default;
};

// Held by pointer (most sales have none), compared by what it holds.
class SharedListing {
 public:
  SharedListing() = default;
  explicit SharedListing(SaleListing listing) : p_(std::make_shared<const SaleListing>(std::move(listing))) {}
  const SaleListing* get() const { return p_.get(); }
  explicit operator bool() const { return static_cast<bool>(p_); }
  friend bool operator==(const SharedListing& a, const SharedListing& b) {
    return a.p_ == b.p_ || (a.p_ && b.p_ && *a.p_ == *b.p_);
  }

 private:
  std::shared_ptr<const SaleListing> p_;
};

// A sale paid on the spot: businesses/{b}/sales/{id}. A sale made from a quotation has no
// payment method (reads as cash), number or cashier, and its amount is the quotation's total.
struct Sale {
  // Quantities and amounts this close count as equal.
  static constexpr double kAmountTolerance = 0.01;
  static constexpr double kQuantityTolerance = 0.0001;

  docstore::DocId id;
  ItemLines items;
  QList<SaleReturn> returns;
  double amount = 0.0;
  QDateTime date;  // a server time not yet resolved reads as the reading device's now
  OptionalTime cancelledAt;
  OptionalText note;
  OptionalText saleNumber;
  OptionalText cashierName;
  PaymentMethod paymentMethod = PaymentMethod::cash;
  SharedListing listing;  // a converted quotation's, as quoted; none for a sale made at the till

  static Sale fromDocument(const docstore::DocumentSnapshot& doc, const QDateTime& now);
  // The stored times fromDocument reads, named for a mapper that converts them to local time ahead.
  static const std::vector<QString>& timeFields();

  bool isCancelled() const { return cancelledAt.has_value(); }
  // The sum of the returns' amounts, in order.
  double returnedAmount() const;
  bool isFullyReturned() const;
  bool isPartiallyReturned() const;
  SaleStatus status() const;
  // 0 when cancelled; else the amount less the returns, kept within [0, amount] (0 for a
  // sale of a negative amount).
  double netAmount() const;
  // What may still be returned: per product, the sold quantity less everything returned of it,
  // the returned quantity taken from that product's lines in order. Lines with nothing left are
  // left out; VAT rate 0. Empty when cancelled.
  QList<TransactionItem> returnableItems() const;
  // What a return of `items` pays back, as the sheet shows it and the store records it: the
  // lines' total to the kuruş, never more than what is left of the amount, and exactly what is
  // left when it takes back the last of every line (lines priced at a charge ÷ quantity round a
  // kuruş either way now and then).
  double returnAmount(const QList<TransactionItem>& items) const;

  friend bool operator==(const Sale&, const Sale&) = default;
};

using SaleList = RecordList<Sale>;

// "SAT-" and the number padded to four digits.
QString formatSaleNumber(std::int64_t number);

}  // namespace zentrova
