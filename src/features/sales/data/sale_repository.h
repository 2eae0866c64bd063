#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

#include "core/data/payment_method.h"
#include "features/sales/data/models/sale.h"
#include "platform/docstore/docstore.h"
#include "platform/state/async_value.h"
#include "platform/state/live.h"

namespace zentrova {

// A sale as the add-sale sheet makes it: one line per product.
struct NewSale {
  QString cashierName{};  // the staff member's name, or "İşletmem"
  QList<TransactionItem> items{};
  std::optional<QString> note{};
  PaymentMethod paymentMethod = PaymentMethod::cash;
};

// The sales of a business: businesses/{businessId}/sales. Every change of a sale, its number
// and the stock it moves is one transaction that reads first and then writes. The refusals are
// StateError with their Turkish message; failures of the store reach the caller unchanged.
class SaleRepository {
 public:
  SaleRepository(docstore::Database& db, const std::optional<QString>& businessId);

  const QString& businessId() const { return businessId_; }

  // Every sale, cancelled and returned ones included, newest first.
  state::LivePtr<state::AsyncValue<SaleList>> watchSales() const;
  // The sales dated at or after `start` and before `end`, newest first.
  QList<Sale> fetchSalesInRange(const QDateTime& start, const QDateTime& end) const;
  std::optional<Sale> fetchSale(const QString& id) const;

  // Adds the sale with the next "SAT-" number and lowers the stock of its products (services
  // excepted) in one transaction; then the "Yeni Satış" notification and one "Düşük Stok" per
  // product that fell to 5 or less. Returns the sale's id.
  QString addSale(const NewSale& sale) const;
  // Records a return of `items` and raises the stock of their products, in one transaction.
  void refundSaleItems(const QString& saleId, const QList<TransactionItem>& items,
                       const std::optional<QString>& reason) const;
  // Marks the sale cancelled and gives back, per product, what was sold less what was
  // returned. A cancelled sale is left as it is.
  void cancelSale(const QString& saleId) const;

  docstore::CollectionReference salesCollection() const;

 private:
  docstore::CollectionReference productsCollection() const;

  docstore::Database* db_;
  QString businessId_;
};

}  // namespace zentrova
