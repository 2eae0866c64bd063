#pragma once

#include <QAbstractListModel>
#include <QDateTime>
#include <QList>
#include <memory>
#include <optional>

#include "features/dashboard/presentation/dashboard_services.h"

class QWidget;

namespace zentrova {

class ModalSheet;

// One row of a customer list sheet: a customer of the list it was picked from, and the due
// date it is overdue by (overdue sheet only).
struct DashboardCustomerRow {
  const Customer* customer = nullptr;
  std::optional<QDateTime> dueDate;
  friend bool operator==(const DashboardCustomerRow& a, const DashboardCustomerRow& b) {
    return a.dueDate == b.dueDate && (a.customer == b.customer || *a.customer == *b.customer);
  }
};
using DashboardCustomerRows = CustomerSelection<DashboardCustomerRow>;

// The customers owing money, largest balance first (equal balances keep the list's order).
DashboardCustomerRows receivableCustomerRows(const CustomerList& customers);
// Every customer, in the list's order.
DashboardCustomerRows allCustomerRows(const CustomerList& customers);
// Customers owing money whose earliest due date passed, longest overdue first.
DashboardCustomerRows overdueCustomerRows(const CustomerList& customers, const CustomerDateMap& dueDates,
                                          const QDateTime& now);
// The collections dated in the month of `now`, newest first.
QList<LedgerTransaction> thisMonthCollectionEntries(const LedgerTransactionList& entries, const QDateTime& now);
// Whole days from the due date to now, then " gün gecikti".
QString overdueDaysText(const QDateTime& dueDate, const QDateTime& now);
// A quantity as the entry detail writes it: "2", "1.50".
QString quantityText(double quantity);

// The model of a customer list sheet's QListView.
class DashboardCustomerModel : public QAbstractListModel {
 public:
  enum Role { NameRole = Qt::UserRole + 1, SubtitleRole, BalanceRole, BalanceTextRole, IdRole, InitialRole };
  explicit DashboardCustomerModel(QObject* parent = nullptr);
  void setRows(DashboardCustomerRows rows, std::optional<QDateTime> now);
  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

 private:
  DashboardCustomerRows rows_;
  std::optional<QDateTime> now_;
};

// Every function opens a tracked sheet from `context` and returns at once. Amounts show in
// full here, masked or not. The services are shared: the sheet may outlive the screen.
using SharedDashboardServices = std::shared_ptr<const DashboardServices>;
ModalSheet* showTotalReceivablesSheet(QWidget* context, SharedDashboardServices services);
ModalSheet* showTotalCustomersSheet(QWidget* context, SharedDashboardServices services);
ModalSheet* showOverdueCustomersSheet(QWidget* context, SharedDashboardServices services,
                                      std::function<QDateTime()> now = {});
ModalSheet* showThisMonthCollectionsSheet(QWidget* context, SharedDashboardServices services,
                                          std::function<QDateTime()> now = {});
ModalSheet* showTransactionDetailSheet(QWidget* context, SharedDashboardServices services, const LedgerTransaction& entry);

}  // namespace zentrova
