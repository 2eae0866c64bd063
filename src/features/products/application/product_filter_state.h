#pragma once

#include <QList>
#include <QString>
#include <functional>
#include <optional>

namespace zentrova {

enum class ProductTypeFilter { all, products, services };
enum class StockStatusFilter { all, outOfStock, critical, lowStock, inStock, excess };
enum class SalesStatusFilter { all, bestSellers, slowSellers, neverSold, notSoldIn30Days };
enum class ExpiryFilter { all, upcoming, within7Days, within30Days, expired };
enum class ProfitMarginFilter { all, low, high };
enum class BarcodeStatusFilter { all, hasBarcode, noBarcode };
enum class ProductSortOption { name, bestSelling, worstSelling, stockQuantity, highestMargin, newest };

// Each value in declaration order, for the panel's chips.
inline constexpr StockStatusFilter kStockStatusFilters[] = {StockStatusFilter::all, StockStatusFilter::outOfStock,
                                                            StockStatusFilter::critical, StockStatusFilter::lowStock,
                                                            StockStatusFilter::inStock, StockStatusFilter::excess};
inline constexpr SalesStatusFilter kSalesStatusFilters[] = {SalesStatusFilter::all, SalesStatusFilter::bestSellers,
                                                            SalesStatusFilter::slowSellers, SalesStatusFilter::neverSold,
                                                            SalesStatusFilter::notSoldIn30Days};
inline constexpr ExpiryFilter kExpiryFilters[] = {ExpiryFilter::all, ExpiryFilter::upcoming, ExpiryFilter::within7Days,
                                                  ExpiryFilter::within30Days, ExpiryFilter::expired};
inline constexpr ProductSortOption kProductSortOptions[] = {
    ProductSortOption::name,          ProductSortOption::bestSelling,   ProductSortOption::worstSelling,
    ProductSortOption::stockQuantity, ProductSortOption::highestMargin, ProductSortOption::newest};

// The labels of the chips ("Tümü" for every `all`; the type's are the active chip's:
// "Sadece Ürünler"; the panel says "Ürün" / "Hizmet" through productTypePanelLabel).
QString productFilterLabel(ProductTypeFilter value);
QString productTypePanelLabel(ProductTypeFilter value);
QString productFilterLabel(StockStatusFilter value);
QString productFilterLabel(SalesStatusFilter value);
QString productFilterLabel(ExpiryFilter value);
QString productFilterLabel(ProfitMarginFilter value);
QString productFilterLabel(BarcodeStatusFilter value);
QString productFilterLabel(ProductSortOption value);

struct ProductFilterChip;

// What the product list is narrowed to and how it is sorted. Immutable by habit.
struct ProductFilterState {
  ProductTypeFilter type = ProductTypeFilter::all;
  StockStatusFilter stockStatus = StockStatusFilter::all;
  std::optional<QString> category;
  std::optional<double> minPrice;
  std::optional<double> maxPrice;
  SalesStatusFilter salesStatus = SalesStatusFilter::all;
  ExpiryFilter expiryFilter = ExpiryFilter::all;
  std::optional<QString> supplier;
  ProfitMarginFilter marginFilter = ProfitMarginFilter::all;
  BarcodeStatusFilter barcodeStatus = BarcodeStatusFilter::all;
  ProductSortOption sortOption = ProductSortOption::name;

  struct Changes {
    std::optional<ProductTypeFilter> type;
    std::optional<StockStatusFilter> stockStatus;
    std::optional<QString> category;
    std::optional<double> minPrice;
    std::optional<double> maxPrice;
    std::optional<SalesStatusFilter> salesStatus;
    std::optional<ExpiryFilter> expiryFilter;
    std::optional<QString> supplier;
    std::optional<ProfitMarginFilter> marginFilter;
    std::optional<BarcodeStatusFilter> barcodeStatus;
    std::optional<ProductSortOption> sortOption;
    bool clearCategory = false;
    bool clearPrice = false;  // both bounds
    bool clearSupplier = false;
  };

  // A field not given keeps its value; a clear flag wins over a given value.
  ProductFilterState copyWith(const Changes& changes) const;

  // Every field at its default, the sort included.
  bool isEmpty() const;
  // 0 to 10: the price range counts once, a sort other than by name counts.
  int activeCount() const;
  // The rows depend on the sales figures: a sales filter or a sales order is chosen.
  bool usesSalesStats() const {
    return salesStatus != SalesStatusFilter::all || sortOption == ProductSortOption::bestSelling ||
           sortOption == ProductSortOption::worstSelling;
  }
  // One chip per active filter in a fixed order; each reset gives this state without it.
  QList<ProductFilterChip> activeChips() const;

  static const ProductFilterState& defaults();

  friend bool operator==(const ProductFilterState&, const ProductFilterState&) = default;
};

struct ProductFilterChip {
  QString label;
  std::function<ProductFilterState()> reset;
};

}  // namespace zentrova
