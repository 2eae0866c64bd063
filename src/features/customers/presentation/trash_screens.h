#pragma once

#include <QString>
#include <QWidget>
#include <vector>

#include "core/lock/owner_lock_services.h"
#include "features/customers/data/customer_repository.h"
#include "features/customers/presentation/customer_screen_services.h"
#include "platform/state/live.h"

namespace zentrova {

class TrashPage;

// A customer's trashed debts and collections ("Çöp Kutusu"): restore them with their effect
// on balance and stock, or delete them for good behind the owner PIN. Opening it purges the
// entries kept longer than the retention. A customer id that is no valid path segment shows
// the error and purges nothing.
class TrashScreen : public QWidget {
 public:
  TrashScreen(CustomerScreenServices services, OwnerLockServices ownerLock, const QString& customerId,
              QWidget* parent = nullptr);
  ~TrashScreen() override;
  TrashPage* page() const { return page_; }

 private:
  void refresh();

  CustomerScreenServices services_;
  QString customerId_;
  LiveAsync<LedgerTransactionList> entries_;
  state::LivePtr<bool> masked_;
  std::vector<state::Subscription> subscriptions_;
  TrashPage* page_ = nullptr;
};

// What a permanent delete of a customer asks; a customer who still owes money is named with
// the amount, so that the debt is not thrown away unnoticed.
QString customerPermanentDeleteQuestion(const QString& name, double balance);

// The trashed customers ("Müşteri Çöp Kutusu"), pushed by the customer list: restore, or delete
// for good behind the owner PIN. Balances are shown in full. Opening it purges expired ones.
class CustomerTrashScreen : public QWidget {
 public:
  CustomerTrashScreen(CustomerScreenServices services, OwnerLockServices ownerLock, QWidget* parent = nullptr);
  ~CustomerTrashScreen() override;
  TrashPage* page() const { return page_; }

 private:
  void refresh();

  CustomerScreenServices services_;
  LiveAsync<CustomerList> customers_;
  std::vector<state::Subscription> subscriptions_;
  TrashPage* page_ = nullptr;
};

}  // namespace zentrova
