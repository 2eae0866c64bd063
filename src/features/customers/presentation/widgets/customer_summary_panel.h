#pragma once

#include <QWidget>

#include "core/overlays/messenger.h"
#include "features/customers/data/customer_repository.h"
#include "features/customers/presentation/widgets/customer_sheet.h"
#include "platform/state/live.h"

class QGridLayout;
class QLabel;
class QVBoxLayout;

namespace zentrova {

class ModalSheet;
struct CustomerScreenServices;

// The four purchase figures of one customer's entries.
struct CustomerPurchaseFigures {
  double totalPurchases = 0;
  double totalCollections = 0;
  double averagePurchase = 0;  // 0 without purchases
  int entryCount = 0;
};
CustomerPurchaseFigures customerPurchaseFigures(const LedgerTransactionList& entries);

// The summary sheet's height: 85 % of the window, at least 420 px and at most the window less
// 32 px; where those bounds cross (a window under 452 px) the upper one wins.
SheetHeightShare customerSummarySheetHeight(int windowHeight);

// One customer at a glance: avatar with the risk mark, name, code, debt pill and balance, the
// contact rows with copy buttons, the note and the purchase figures, which follow the live
// entries. The other fields are those of the record it was given. Follows the privacy mask;
// copying always takes the real value.
class CustomerSummaryPanel : public QWidget {
 public:
  CustomerSummaryPanel(const Customer& customer, LiveAsync<LedgerTransactionList> entries,
                       state::LivePtr<bool> amountsMasked, MessengerKey messenger, QWidget* parent = nullptr);

 private:
  void rebuild();

  Customer customer_;
  LiveAsync<LedgerTransactionList> entries_;
  state::LivePtr<bool> masked_;
  MessengerKey messenger_;
  state::Subscription entriesSub_, maskSub_;
  QWidget* body_ = nullptr;
};

// Opens the panel in a tracked sheet titled "Müşteri Özeti".
ModalSheet* showCustomerSummarySheet(QWidget* context, const CustomerScreenServices& services, const Customer& customer);

}  // namespace zentrova
