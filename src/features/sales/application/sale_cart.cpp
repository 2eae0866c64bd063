/*
 * Builds the sale to be stored from the cart and the sheet's inputs, and tracks what a refund
 * gives back: RefundSelection copies the sale's returnable items once and keeps one chosen
 * quantity per line, index for index, which step() moves and items() and total() read.
 */
#include "features/sales/application/sale_cart.h"

#include <algorithm>

#include "core/data/default_vat_repository.h"

namespace zentrova {

std::optional<QString> optionalText(const QString& text) {
  const QString trimmed = text.trimmed();
  return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
}

NewSale SaleCart::toSale(const QString& cashierName, const QString& noteText, PaymentMethod method,
                         double fallbackVatRate) const {
  NewSale sale;
  sale.cashierName = cashierName;
  sale.items = items(fallbackVatRate);
  sale.note = optionalText(noteText);
  sale.paymentMethod = method;
  return sale;
}

QString saleCashierName(const std::optional<ActiveStaffProfile>& staff) {
  return staff ? staff->name : QStringLiteral("İşletmem");
}

double saleFallbackVatRate(const state::AsyncValue<double>& defaultRate) {
  return defaultRate.hasValue() ? defaultRate.value() : DefaultVatRepository::kFallbackRate;
}

RefundSelection::RefundSelection(Sale sale)
    : sale_(std::move(sale)), lines_(sale_.returnableItems()), chosen_(std::size_t(lines_.size()), 0.0) {}

void RefundSelection::step(int index, double delta) {
  if (index < 0 || index >= size()) return;
  // Kept within the returnable quantity: with 3 returnable, 2 chosen and a delta of +5, the result
  // is 3. An index out of range is ignored.
  chosen_[std::size_t(index)] = std::clamp(chosen(index) + delta, 0.0, line(index).quantity);
}

double RefundSelection::total() const { return sale_.returnAmount(items()); }

QList<TransactionItem> RefundSelection::items() const {
  QList<TransactionItem> out;
  for (int i = 0; i < size(); ++i) {
    if (chosen(i) <= 0) continue;
    TransactionItem item = line(i);
    item.quantity = chosen(i);
    item.vatRate = 0.0;
    out.append(item);
  }
  return out;
}

}  // namespace zentrova
