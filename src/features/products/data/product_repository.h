#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

#include "features/customers/data/customer_repository.h"
#include "features/products/data/models/product.h"
#include "platform/docstore/docstore.h"
#include "platform/state/async_value.h"
#include "platform/state/live.h"

namespace zentrova {

// What a product is added with.
struct NewProduct {
  std::optional<QString> category{};
  QString name{};
  QString unit = QStringLiteral("adet");
  double price = 0.0;
  double stock = 0.0;  // a service is stored with 0 whatever is given
  std::optional<QString> barcode{};
  std::optional<double> costPrice{};
  std::optional<QDateTime> expiryDate{};
  bool isService = false;
  std::optional<QString> supplier{};
  std::optional<double> vatRate{};
};

// An edit of a product. A stock that is given is written as that absolute value; none keeps
// the stored stock, so a sale posted while the edit was open is not overwritten. A cost price
// that is not given keeps the stored one; the expiry date and VAT rate are kept unless given
// or cleared.
struct ProductUpdate {
  QString name{};
  double price = 0.0;
  std::optional<double> stock{};
  QString unit = QStringLiteral("adet");
  std::optional<QString> barcode{};
  std::optional<QString> category{};
  bool isService = false;
  std::optional<QString> supplier{};
  std::optional<double> costPrice{};
  std::optional<QDateTime> expiryDate{};
  std::optional<double> vatRate{};
  bool clearExpiryDate = false;
  bool clearVatRate = false;
  // The product as the editor showed it: the update is refused (StaleRecordError) when the
  // stored one differs, its stock aside unless this update writes the stock (sales move it).
  std::optional<Product> opened{};
};

// The products of a business: businesses/{businessId}/products. A value object: the database
// handle and the business id. Ids that reach a path go through the store's path check; failures
// of the store reach the caller unchanged.
// Why a product would be refused when written (the same checks as every write), or none.
std::optional<QString> productRefusal(const NewProduct& product);

// Which rows of an import are already in the shop. A row with a barcode is the product stored
// with that barcode, in any of its EAN-13 / UPC-A forms, or an earlier row with it. A row without
// one is a product without a barcode, stored or earlier in the file, of the same name, unit and
// category (price and stock change with the days and make no other goods); see ImportKeys.
class ProductImportMatcher {
 public:
  void addStored(const Product& product);
  // Why the row is skipped; none when it is to be added, and it then stands for the rows
  // after it that carry its barcode (or, without one, its name, unit and category). Meant for rows the store takes (productRefusal).
  std::optional<QString> skipReason(const NewProduct& row);
  // A row that was to be added but was not written stands for nothing after all.
  void forget(const NewProduct& row);

 private:
  QHash<QString, QString> barcodes_;  // each form of a barcode met → why a row with it is skipped
  ImportKeys unlabelled_;
};

class ProductRepository {
 public:
  // No business id yet (or an empty one): the repository works for "anonymous".
  ProductRepository(docstore::Database& db, const std::optional<QString>& businessId);

  const QString& businessId() const { return businessId_; }

  // Every product not in the trash, ordered by name (a document without `name` is left out).
  state::LivePtr<state::AsyncValue<ProductList>> watchProducts() const;
  // Every product in the trash, the latest `deletedAt` first.
  state::LivePtr<state::AsyncValue<ProductList>> watchTrashedProducts() const;

  std::optional<Product> fetchProduct(const QString& id) const;
  // The first product whose barcode equals `barcode` exactly, else one stored in the code's
  // other form (EAN-13 with a leading 0 ↔ its 12-digit UPC-A), trashed products included. An
  // empty code finds nothing.
  std::optional<Product> findByBarcode(const QString& barcode) const;

  // Takes the next product code in a transaction of its own (a later failure leaves a gap),
  // adds the product, then a "product" notification. Returns the new id.
  QString addProduct(const NewProduct& product) const;
  // Every stored product, the trash included, in a matcher.
  ProductImportMatcher importMatcher() const;
  // Adds the rows in order, up to kBulkAddBatchSize in one transaction that takes their
  // consecutive product codes. A row `matcher` finds already there is skipped and counted
  // (an import that adds in several calls passes one matcher to all). A batch that fails writes
  // nothing and is written again row by row, so the counts are exact. No notification per row:
  // see notifyImported.
  BulkAddResult addProducts(const QList<NewProduct>& products, ProductImportMatcher& matcher) const;
  BulkAddResult addProducts(const QList<NewProduct>& products) const;
  // One "product" notification telling of `count` products imported; none for 0.
  void notifyImported(int count) const;
  // A plain update of the edited keys, then a notification; not-found for a missing product.
  void updateProduct(const QString& id, const ProductUpdate& update) const;
  void deleteProduct(const QString& id) const;
  void restoreProduct(const QString& id) const;
  void permanentlyDeleteProduct(const QString& id) const;
  // Deletes in one batch every product trashed more than `days` × 24 hours ago. A retention
  // below one day deletes nothing.
  void purgeExpiredProductTrash(int days) const;

  docstore::CollectionReference productsCollection() const;

 private:
  QString nextProductCode() const;

  docstore::Database* db_;
  QString businessId_;
};

}  // namespace zentrova
