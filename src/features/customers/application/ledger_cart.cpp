/*
 * Builds and edits the cart of the entry sheets. Lines come from products through add and
 * mergeScanned, or from stored items through fromItems. Quantities change through step and remove,
 * and items() turns the lines back into transaction items. add and mergeScanned find a product's
 * line by a linear search over product ids. They keep one line per product only if the cart held
 * one per product before; fromItems copies the stored items as they are.
 */
#include "features/customers/application/ledger_cart.h"

namespace zentrova {

LedgerCartLine LedgerCartLine::fromProduct(const Product& product, double quantity) {
  // The product's own rate is copied as it stands. A line without one takes the default only in
  // items().
  return {product.id, product.name, product.unit, product.price, quantity, product.vatRate};
}

LedgerCartLine LedgerCartLine::fromItem(const TransactionItem& item) {
  return {item.productId, item.productName, item.unit, item.unitPrice, item.quantity, item.vatRate};
}

LedgerCart LedgerCart::fromItems(const QList<TransactionItem>& items) {
  LedgerCart cart;
  for (const TransactionItem& item : items) cart.lines.push_back(LedgerCartLine::fromItem(item));
  return cart;
}

void LedgerCart::add(const Product& product) {
  for (LedgerCartLine& line : lines)
    if (line.productId == product.id) {
      // Price and rate stay as first copied and only the quantity grows. For example, a line of 2
      // becomes 3.
      line.quantity += 1.0;
      return;
    }
  lines.push_back(LedgerCartLine::fromProduct(product, 1.0));
}

void LedgerCart::step(std::size_t index, double delta) {
  if (index >= lines.size()) return;
  const double next = lines[index].quantity + delta;
  // The negated test also catches NaN, so such a result removes the line instead of storing it.
  // For example, quantity 1 with delta −1 gives 0, and the line goes.
  if (!(next > 0.0)) {
    remove(index);
    return;
  }
  lines[index].quantity = next;
}

void LedgerCart::remove(std::size_t index) {
  if (index < lines.size()) lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(index));
}

void LedgerCart::mergeScanned(const std::vector<ScannedCartItem>& scanned) {
  for (const ScannedCartItem& item : scanned) {
    // The same negated test skips 0, negatives and NaN.
    if (!(item.quantity > 0.0)) continue;
    bool merged = false;
    for (LedgerCartLine& line : lines)
      if (line.productId == item.product.id) {
        line.quantity += item.quantity;
        merged = true;
        // The search stops at the first matching line, so the scanned quantity is added to one
        // line only.
        break;
      }
    if (!merged) lines.push_back(LedgerCartLine::fromProduct(item.product, item.quantity));
  }
}

double LedgerCart::total() const {
  double sum = 0.0;
  // Each line is rounded to kuruş on its own before summing, so the total can differ from rounding
  // the raw sum.
  for (const LedgerCartLine& line : lines) sum += line.total();
  return sum;
}

QList<TransactionItem> LedgerCart::items(double defaultVatRate) const {
  QList<TransactionItem> out;
  out.reserve(static_cast<qsizetype>(lines.size()));
  for (const LedgerCartLine& line : lines) {
    TransactionItem item;
    item.productId = line.productId;
    item.productName = line.productName;
    item.quantity = line.quantity;
    item.unit = line.unit;
    item.unitPrice = line.unitPrice;
    // Lines without their own rate take the caller's default here, not when they are added. A
    // default that arrives after the line was added still applies.
    item.vatRate = line.vatRate.value_or(defaultVatRate);
    out.append(item);
  }
  return out;
}

}  // namespace zentrova
