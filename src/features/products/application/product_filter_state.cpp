/*
 * Gives the Turkish label of every filter and sort value, and the operations on
 * ProductFilterState. copyWith applies a partial change, isEmpty and activeCount compare against
 * the defaults, and activeChips builds a label with a reset closure for each active filter. Each
 * reset holds a copy of the state taken when activeChips ran, so calling it later gives that
 * snapshot without one filter, not the current state without it.
 */
#include "features/products/application/product_filter_state.h"

#include "core/text/quantity_format.h"

namespace zentrova {

// Each switch names every enumerator; the empty string after it is reached only by a value outside
// the enum.
QString productFilterLabel(ProductTypeFilter value) {
  switch (value) {
    case ProductTypeFilter::all: return QStringLiteral("Tümü");
    case ProductTypeFilter::products: return QStringLiteral("Sadece Ürünler");
    case ProductTypeFilter::services: return QStringLiteral("Sadece Hizmetler");
  }
  return {};
}

// The panel's shorter words for the same values, where the chip says "Sadece Ürünler" or "Sadece
// Hizmetler".
QString productTypePanelLabel(ProductTypeFilter value) {
  switch (value) {
    case ProductTypeFilter::all: return QStringLiteral("Tümü");
    case ProductTypeFilter::products: return QStringLiteral("Ürün");
    case ProductTypeFilter::services: return QStringLiteral("Hizmet");
  }
  return {};
}

QString productFilterLabel(StockStatusFilter value) {
  switch (value) {
    case StockStatusFilter::all: return QStringLiteral("Tümü");
    case StockStatusFilter::outOfStock: return QStringLiteral("Stok Bitti");
    case StockStatusFilter::critical: return QStringLiteral("Kritik Seviyede");
    case StockStatusFilter::lowStock: return QStringLiteral("Stok Azaldı");
    case StockStatusFilter::inStock: return QStringLiteral("Stokta Var");
    case StockStatusFilter::excess: return QStringLiteral("Fazla Stok");
  }
  return {};
}

QString productFilterLabel(SalesStatusFilter value) {
  switch (value) {
    case SalesStatusFilter::all: return QStringLiteral("Tümü");
    case SalesStatusFilter::bestSellers: return QStringLiteral("Çok Satanlar");
    case SalesStatusFilter::slowSellers: return QStringLiteral("Az Satanlar");
    case SalesStatusFilter::neverSold: return QStringLiteral("Hiç Satılmayanlar");
    case SalesStatusFilter::notSoldIn30Days: return QStringLiteral("Son 30 Günde Satılmayanlar");
  }
  return {};
}

QString productFilterLabel(ExpiryFilter value) {
  switch (value) {
    case ExpiryFilter::all: return QStringLiteral("Tümü");
    case ExpiryFilter::upcoming: return QStringLiteral("Yaklaşan");
    case ExpiryFilter::within7Days: return QStringLiteral("7 Gün İçinde");
    case ExpiryFilter::within30Days: return QStringLiteral("30 Gün İçinde");
    case ExpiryFilter::expired: return QStringLiteral("Tarihi Geçen");
  }
  return {};
}

QString productFilterLabel(ProfitMarginFilter value) {
  switch (value) {
    case ProfitMarginFilter::all: return QStringLiteral("Tümü");
    case ProfitMarginFilter::low: return QStringLiteral("Düşük Kârlı");
    case ProfitMarginFilter::high: return QStringLiteral("Yüksek Kârlı");
  }
  return {};
}

QString productFilterLabel(BarcodeStatusFilter value) {
  switch (value) {
    case BarcodeStatusFilter::all: return QStringLiteral("Tümü");
    case BarcodeStatusFilter::hasBarcode: return QStringLiteral("Barkodlu");
    case BarcodeStatusFilter::noBarcode: return QStringLiteral("Barkodsuz");
  }
  return {};
}

QString productFilterLabel(ProductSortOption value) {
  switch (value) {
    case ProductSortOption::name: return QStringLiteral("Ada Göre");
    case ProductSortOption::bestSelling: return QStringLiteral("En Çok Satan");
    case ProductSortOption::worstSelling: return QStringLiteral("En Az Satan");
    case ProductSortOption::stockQuantity: return QStringLiteral("Stok Miktarı");
    case ProductSortOption::highestMargin: return QStringLiteral("En Yüksek Kâr");
    case ProductSortOption::newest: return QStringLiteral("Son Eklenen");
  }
  return {};
}

ProductFilterState ProductFilterState::copyWith(const Changes& c) const {
  ProductFilterState s = *this;
  // Enum fields are replaced when given; giving `all` is how a filter is turned off.
  if (c.type) s.type = *c.type;
  if (c.stockStatus) s.stockStatus = *c.stockStatus;
  // The clear flag is checked first, so a Changes with both clearCategory and a category leaves it
  // unset; the same holds for the supplier.
  if (c.clearCategory) s.category.reset();
  else if (c.category) s.category = c.category;
  // Both bounds can only be cleared together; otherwise each is set on its own, so giving only
  // minPrice keeps the old maxPrice.
  if (c.clearPrice) {
    s.minPrice.reset();
    s.maxPrice.reset();
  } else {
    if (c.minPrice) s.minPrice = c.minPrice;
    if (c.maxPrice) s.maxPrice = c.maxPrice;
  }
  if (c.salesStatus) s.salesStatus = *c.salesStatus;
  if (c.expiryFilter) s.expiryFilter = *c.expiryFilter;
  if (c.clearSupplier) s.supplier.reset();
  else if (c.supplier) s.supplier = c.supplier;
  if (c.marginFilter) s.marginFilter = *c.marginFilter;
  if (c.barcodeStatus) s.barcodeStatus = *c.barcodeStatus;
  if (c.sortOption) s.sortOption = *c.sortOption;
  return s;
}

// Uses the defaulted equality, so a field added to the struct is compared without further change
// here.
bool ProductFilterState::isEmpty() const { return *this == defaults(); }

int ProductFilterState::activeCount() const {
  // Each term is 0 or 1; e.g. type services, minPrice 10 and maxPrice 50, sort newest gives 1 + 1
  // + 1 = 3.
  return int(type != ProductTypeFilter::all) + int(stockStatus != StockStatusFilter::all) + int(category.has_value()) +
         int(minPrice.has_value() || maxPrice.has_value()) + int(salesStatus != SalesStatusFilter::all) +
         int(expiryFilter != ExpiryFilter::all) + int(supplier.has_value()) +
         int(marginFilter != ProfitMarginFilter::all) + int(barcodeStatus != BarcodeStatusFilter::all) +
         int(sortOption != ProductSortOption::name);
}

QList<ProductFilterChip> ProductFilterState::activeChips() const {
  QList<ProductFilterChip> chips;
  // A copy, so the closures do not refer to this object, which may be gone or changed when a chip
  // is tapped.
  const ProductFilterState self = *this;
  // Takes a captureless setter as a plain function pointer and turns it into a closure that
  // applies it to the copy through copyWith.
  auto with = [self](void (*set)(Changes&)) {
    return [self, set] {
      Changes c;
      set(c);
      return self.copyWith(c);
    };
  };
  // Chips come in field order, the sort last.
  if (type != ProductTypeFilter::all)
    chips.append({productFilterLabel(type), with([](Changes& c) { c.type = ProductTypeFilter::all; })});
  if (stockStatus != StockStatusFilter::all)
    chips.append({QStringLiteral("Stok: ") + productFilterLabel(stockStatus),
                  with([](Changes& c) { c.stockStatus = StockStatusFilter::all; })});
  if (category)
    chips.append({QStringLiteral("Kategori: ") + *category, with([](Changes& c) { c.clearCategory = true; })});
  if (minPrice || maxPrice) {
    // A missing bound prints nothing: with only minPrice set, the text is "Fiyat: ", its number,
    // then "₺ - ₺".
    const QString text = QStringLiteral("Fiyat: ") + (minPrice ? wholeNumberText(*minPrice) : QString()) +
                         QStringLiteral("₺ - ") + (maxPrice ? wholeNumberText(*maxPrice) : QString()) +
                         QStringLiteral("₺");
    chips.append({text, with([](Changes& c) { c.clearPrice = true; })});
  }
  if (salesStatus != SalesStatusFilter::all)
    chips.append({productFilterLabel(salesStatus), with([](Changes& c) { c.salesStatus = SalesStatusFilter::all; })});
  if (expiryFilter != ExpiryFilter::all)
    chips.append({QStringLiteral("SKT: ") + productFilterLabel(expiryFilter),
                  with([](Changes& c) { c.expiryFilter = ExpiryFilter::all; })});
  if (supplier)
    chips.append({QStringLiteral("Tedarikçi: ") + *supplier, with([](Changes& c) { c.clearSupplier = true; })});
  if (marginFilter != ProfitMarginFilter::all)
    chips.append({productFilterLabel(marginFilter), with([](Changes& c) { c.marginFilter = ProfitMarginFilter::all; })});
  if (barcodeStatus != BarcodeStatusFilter::all)
    chips.append(
        {productFilterLabel(barcodeStatus), with([](Changes& c) { c.barcodeStatus = BarcodeStatusFilter::all; })});
  if (sortOption != ProductSortOption::name)
    chips.append({QStringLiteral("Sıralama: ") + productFilterLabel(sortOption),
                  with([](Changes& c) { c.sortOption = ProductSortOption::name; })});
  return chips;
}

const ProductFilterState& ProductFilterState::defaults() {
  // Built once, on first call, from every member's default initialiser.
  static const ProductFilterState state;
  return state;
}

}  // namespace zentrova
