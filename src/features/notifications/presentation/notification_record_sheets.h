#pragma once

#include <QAbstractListModel>
#include <QDateTime>
#include <QList>
#include <functional>
#include <optional>

#include "features/products/data/models/product.h"
#include "features/sales/data/models/sale.h"

class QWidget;

namespace zentrova {

class ModalSheet;

// How the sheets read the records a notification points to, once each. A reader returns none
// for a record that is gone and throws when the read fails.
struct NotificationRecordReaders {
  std::function<std::optional<Sale>(const QString& saleId)> fetchSale;
  std::function<std::optional<Product>(const QString& productId)> fetchProduct;
  std::function<QList<Sale>(const QDateTime& start, const QDateTime& end)> fetchSalesInRange;
};

// Each reads its record, then closes the sheet `context` sits in (the panel) and opens the
// record's sheet over the window. A record that is gone shows a small dialog over the panel,
// which stays open; a failed read, or a `context` gone meanwhile, ends without a word.
void showSaleDetailFromNotification(QWidget* context, const NotificationRecordReaders& readers, const QString& saleId);
void showProductDetailFromNotification(QWidget* context, const NotificationRecordReaders& readers,
                                       const QString& productId);
// The sales dated from `start` (included) to `end` (excluded).
void showReportDetailFromNotification(QWidget* context, const NotificationRecordReaders& readers,
                                      const QString& periodLabel, const QDateTime& start, const QDateTime& end);

// The record sheets themselves. Amounts show in full whatever the masking.
ModalSheet* showSaleReceiptSheet(QWidget* context, const Sale& sale);
ModalSheet* showProductDetailSheet(QWidget* context, const Product& product);
ModalSheet* showReportDetailSheet(QWidget* context, const QString& periodLabel, const QDateTime& start,
                                  const QDateTime& end, QList<Sale> sales);

// The sales of a report sheet, for its QListView.
class ReportSalesModel : public QAbstractListModel {
 public:
  enum Role { TitleRole = Qt::UserRole + 1, DateRole, AmountRole };
  explicit ReportSalesModel(QList<Sale> sales, QObject* parent = nullptr);
  const Sale& sale(int row) const { return sales_[row]; }
  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

 private:
  QList<Sale> sales_;
};

}  // namespace zentrova
