#pragma once

#include <QDateTime>
#include <QSet>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

#include "features/customers/application/statement_filter.h"
#include "features/customers/data/models/customer.h"
#include "features/customers/presentation/customer_screen_services.h"
#include "platform/state/async_value.h"
#include "platform/state/live.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QStackedWidget;
class QVBoxLayout;

namespace zentrova {

class AppBar;
class KitButton;
class KitIconButton;
class StatementEntryList;
class UnreadableNotice;

// A customer's statement: the live balance and contacts, the risk badge, quick actions, the
// buttons that record a debt or a collection, and the entries with type, date and search
// filters. Everything follows the live providers; the filters live as long as the screen.
class CustomerDetailScreen : public QWidget {
 public:
  CustomerDetailScreen(CustomerScreenServices services, QString customerId, QWidget* parent = nullptr);
  ~CustomerDetailScreen() override;

  const QString& customerId() const { return customerId_; }
  const StatementFilter& filter() const { return filter_; }
  const QSet<QString>& hiddenIds() const { return hidden_; }
  StatementEntryList* entryList() const { return list_; }

  // What the controls do, for the keyboard and for tests.
  void setTypeFilter(StatementTypeFilter type);
  // Any value but `custom` drops the range; `custom` opens the range picker, and only a
  // chosen range sets it.
  void chooseDateFilter(StatementDateFilter date);
  void setCustomRange(const std::optional<StatementDayRange>& range);
  void setSearchText(const QString& text);
  void toggleFilterRow();
  void toggleSearch();
  void openAddSheet(TransactionType type);
  void openRiskPicker();
  void shareBalance();
  void callCustomer();
  // "Çöp Kutusu": the customer's entry trash under this device's statement path.
  void openTrash();
  // Hides an entry at once (a confirmed deletion); showAgain undoes it (a failed move).
  void hideEntry(const QString& id);
  void showEntryAgain(const QString& id);

  // The moment the filters and the overdue marks compare with (the clock's now by default).
  void setNowForTesting(std::function<QDateTime()> now) { now_ = std::move(now); }

 protected:
  // A theme switch: the balance and the summary line take the new theme's colours.
  void changeEvent(QEvent* event) override;

 private:
  void build();
  void onCustomer();
  void onEntries();
  void refreshHeader();
  void refreshSummary();
  void refreshList();
  void refreshFilterBar();
  void refreshPaymentAccess();
  void requestDelete(const LedgerTransaction& entry, std::function<void(bool)> settle);
  void printReceipt(const LedgerTransaction& entry);
  std::optional<BankInfo> bankInfo() const;
  QDateTime now() const;
  void showSnack(const QString& text) const;

  CustomerScreenServices services_;
  QString customerId_;
  StatementFilter filter_;
  QSet<QString> hidden_;
  bool filterRowOpen_ = false;
  bool searchOpen_ = false;
  bool receiptBusy_ = false;
  std::function<QDateTime()> now_;

  state::LivePtr<state::AsyncValue<std::optional<Customer>>> customer_;
  state::LivePtr<state::AsyncValue<LedgerTransactionList>> entries_;
  state::LivePtr<bool> masked_;
  std::vector<state::Subscription> subscriptions_;

  AppBar* bar_ = nullptr;
  KitIconButton* editButton_ = nullptr;
  KitButton* addPayment_ = nullptr;
  QStackedWidget* body_ = nullptr;
  QLabel* bodyMessage_ = nullptr;
  QWidget* content_ = nullptr;
  QLabel* balance_ = nullptr;
  bool built_ = false;
  bool recolourQueued_ = false;
  class RiskBadge* risk_ = nullptr;
  QLabel* phone_ = nullptr;
  QLabel* address_ = nullptr;
  QWidget* workPhoneRow_ = nullptr;
  QLabel* workPhone_ = nullptr;
  QWidget* phoneRow_ = nullptr;
  QWidget* addressRow_ = nullptr;
  QWidget* noteBox_ = nullptr;
  QLabel* note_ = nullptr;
  QWidget* summaryRow_ = nullptr;
  QWidget* callAction_ = nullptr;
  class FilterToggle* filterButton_ = nullptr;
  KitIconButton* searchButton_ = nullptr;
  QWidget* searchRow_ = nullptr;
  QLineEdit* search_ = nullptr;
  QWidget* filterRow_ = nullptr;
  QComboBox* typeBox_ = nullptr;
  QComboBox* dateBox_ = nullptr;
  QWidget* rangeChip_ = nullptr;
  QLabel* rangeText_ = nullptr;
  QStackedWidget* listArea_ = nullptr;
  QLabel* listMessage_ = nullptr;
  UnreadableNotice* notice_ = nullptr;
  QLabel* hint_ = nullptr;
  StatementEntryList* list_ = nullptr;
};

// Builds the statement for the route's id.
QWidget* buildCustomerDetailScreen(const CustomerScreenServices& services, const QString& customerId);

}  // namespace zentrova
