#pragma once

#include <QList>
#include <QString>
#include <optional>
#include <vector>

#include "core/application/active_staff_profile.h"
#include "features/customers/application/ledger_cart.h"
#include "features/sales/data/sale_repository.h"
#include "platform/state/async_value.h"

namespace zentrova {

// The add-sale sheet's cart: the entry sheets' cart rules (one line per product, picked
// products gain 1, scanned lines merge by product, a line that reaches 0 goes), made into the
// sale the repository stores.
struct SaleCart : LedgerCart {
  SaleCart() = default;
  explicit SaleCart(LedgerCart cart) : LedgerCart(std::move(cart)) {}

  // The lines in cart order, each taking its product's own rate or `fallbackVatRate`; the note
  // trimmed, none when blank.
  NewSale toSale(const QString& cashierName, const QString& noteText, PaymentMethod method,
                 double fallbackVatRate) const;
};

// The signed-in staff member's name, else "İşletmem".
QString saleCashierName(const std::optional<ActiveStaffProfile>& staff);

// The business's default rate once it has arrived, else the built-in 20.
double saleFallbackVatRate(const state::AsyncValue<double>& defaultRate);

// What the refund sheet chooses: one line per returnable item of the sale (its quantity the
// most that may come back), each chosen quantity 0 at the start.
class RefundSelection {
 public:
  explicit RefundSelection(Sale sale);

  int size() const { return int(lines_.size()); }
  bool isEmpty() const { return lines_.isEmpty(); }
  const TransactionItem& line(int index) const { return lines_[index]; }
  double chosen(int index) const { return chosen_[std::size_t(index)]; }
  // The chosen quantity + delta, kept within 0 … the returnable quantity.
  void step(int index, double delta);
  bool canLower(int index) const { return chosen(index) > 0; }
  bool canRaise(int index) const { return chosen(index) < line(index).quantity; }
  // What the return of the chosen lines pays back, exactly as the store will record it.
  double total() const;
  // The lines with a chosen quantity above 0, in order, with that quantity and VAT rate 0.
  QList<TransactionItem> items() const;

 private:
  Sale sale_;
  QList<TransactionItem> lines_;
  std::vector<double> chosen_;
};

// A reason or note as stored: trimmed, none when blank.
std::optional<QString> optionalText(const QString& text);

}  // namespace zentrova
