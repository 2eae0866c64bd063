/*
 * Moves between a stored product and the product sheet's texts, checks those texts, and builds the
 * add or update request. forNew and forExisting fill a ProductForm; validateProductForm gives a
 * message per failing field. newProductFrom and productUpdateFrom read a number that does not
 * parse as 0 (price, stock) or as absent (cost, VAT), so they rely on the form having passed.
 * prefillFrom decides what a catalogue answer may fill into the sheet.
 */
#include "features/products/application/product_form.h"

#include "core/data/record_limits.h"
#include "core/text/number_input.h"
#include "core/text/price_input.h"
#include "core/text/quantity_format.h"

namespace zentrova {

namespace {

const QString kInvalidPrice = limits::kInvalidPriceMessage;

// Trimmed text, or none when the text is blank or only whitespace.
std::optional<QString> textOrNone(const QString& text) {
  const QString t = text.trimmed();
  return t.isEmpty() ? std::nullopt : std::optional<QString>(t);
}

// "" for a price the store takes as typed: whole kuruş, 0 … 10^12, in digits.
QString priceError(const QString& text) {
  const AmountInput input = parsePriceInput(text);
  if (input.isValid()) return {};
  // A too-many-decimals failure gets the price's own message; any other failure gets the general
  // invalid-price one.
  return input.error == kAmountDecimalsMessage ? kPriceDecimalsMessage : kInvalidPrice;
}

}  // namespace

const QStringList& productUnits() {
  static const QStringList units{"adet", "kg", "lt", "paket", "metre", "saat", "iş"};
  return units;
}

ProductForm ProductForm::forNew(const std::optional<QString>& initialBarcode) {
  ProductForm f;
  f.barcode = initialBarcode.value_or(QString());
  return f;
}

ProductForm ProductForm::forExisting(const Product& p, const std::optional<QString>& initialBarcode) {
  ProductForm f;
  f.name = p.name;
  f.price = formatForEditing(p.price);
  f.stock = formatForEditing(p.stock);
  f.costPrice = p.costPrice ? formatForEditing(*p.costPrice) : QString();
  // A stored barcode wins; initialBarcode is used only when the product has none.
  f.barcode = p.barcode ? *p.barcode : initialBarcode.value_or(QString());
  f.category = p.category.value_or(QString());
  f.supplier = p.supplier.value_or(QString());
  f.vatRate = p.vatRate ? formatForEditing(*p.vatRate) : QString();
  // An empty stored unit shows as the sheet's default.
  f.unit = p.unit.isEmpty() ? QStringLiteral("adet") : p.unit;
  f.isService = p.isService;
  // Converted to local time before taking the date, so the sheet shows the local calendar day.
  if (p.expiryDate) f.expiryDate = p.expiryDate->toLocalTime().date();
  return f;
}

ProductFormErrors validateProductForm(const ProductForm& f) {
  ProductFormErrors e;
  // The name as the store keeps it (plain, bounded).
  if (const auto name = limits::plainLine(f.name, limits::kMaxNameLength); !name)
    e.name = limits::tooLongMessage(QStringLiteral("Ad"), limits::kMaxNameLength);
  else if (name->isEmpty())
    e.name = limits::kProductNameRequiredMessage;
  // A blank price fails only for goods; a service may leave it blank, and newProductFrom then
  // reads it as 0.
  if (f.price.trimmed().isEmpty()) {
    if (!f.isService) e.price = QStringLiteral("Fiyat gerekli");
  } else {
    e.price = priceError(f.price);
  }
  if (!f.isService) {
    // A blank stock passes and is read as 0.
    if (!f.stock.trimmed().isEmpty()) {
      const auto s = parseDecimalInput(f.stock);
      if (!s || !limits::isEnteredStock(*s)) e.stock = limits::kInvalidStockMessage;
    }
    if (!f.costPrice.trimmed().isEmpty()) e.costPrice = priceError(f.costPrice);
  }
  if (!f.vatRate.trimmed().isEmpty()) {
    const auto v = parseDecimalInput(f.vatRate);
    if (!v || !limits::isRate(*v)) e.vatRate = limits::kInvalidVatRateMessage;
  }
  return e;
}

NewProduct newProductFrom(const ProductForm& f) {
  NewProduct p;
  p.name = f.name.trimmed();
  p.price = parseDecimalInput(f.price).value_or(0.0);
  p.stock = f.isService ? 0.0 : parseDecimalInput(f.stock).value_or(0.0);
  p.unit = f.unit;
  p.barcode = textOrNone(f.barcode);
  p.category = textOrNone(f.category);
  p.supplier = textOrNone(f.supplier);
  p.isService = f.isService;
  // Cost and expiry are kept only for goods; the expiry is set at local midnight of the chosen
  // day.
  if (!f.isService) {
    p.costPrice = parseDecimalInput(f.costPrice);
    if (f.expiryDate) p.expiryDate = QDateTime(*f.expiryDate, QTime(0, 0));
  }
  p.vatRate = parseDecimalInput(f.vatRate);
  return p;
}

ProductUpdate productUpdateFrom(const ProductForm& f, const ProductForm& opened, const Product& existing) {
  const NewProduct v = newProductFrom(f);
  ProductUpdate u;
  u.name = v.name;
  u.price = v.price;
  u.unit = v.unit;
  u.isService = v.isService;
  u.barcode = v.barcode.value_or(QString());
  u.category = v.category.value_or(QString());
  u.supplier = v.supplier.value_or(QString());
  // E.g. opened "10.0" and form "10.0" send no stock; form "12" sends 12.
  if (f.isService) {
    if (!existing.isService) u.stock = 0.0;
  } else if (f.stock.trimmed() != opened.stock.trimmed()) {
    u.stock = v.stock;
  }
  // None when blank or for a service.
  u.costPrice = v.costPrice;
  // An absent expiry or VAT rate sets its clear flag instead of leaving the field unset.
  if (v.expiryDate) u.expiryDate = v.expiryDate;
  else u.clearExpiryDate = true;
  if (v.vatRate) u.vatRate = v.vatRate;
  else u.clearVatRate = true;
  u.opened = existing;
  return u;
}

ProductPrefill prefillFrom(const BarcodeCatalogEntry& entry, const QString& currentName, const QString& currentCategory) {
  ProductPrefill fill;
  // A typed name blocks every field, so nothing the user entered is overwritten.
  if (!currentName.trimmed().isEmpty()) return fill;
  fill.name = entry.name;
  // A catalogue unit outside productUnits is ignored; the category fills only a blank field and
  // only when it is not empty.
  if (entry.unit && productUnits().contains(*entry.unit)) fill.unit = entry.unit;
  if (entry.category && !entry.category->isEmpty() && currentCategory.trimmed().isEmpty()) fill.category = entry.category;
  return fill;
}

}  // namespace zentrova
