/*
 * Turns the shared product list into what the product screen shows. filterProducts runs the search
 * and a chain of filters, sortProducts reorders the surviving rows, and productListView joins them
 * with the hidden ids and the optional stock figures. Rows are pointers into the product list, not
 * copies of products. A sales ranking is built from the per-product sales stats only when a filter
 * asks for best or slow sellers. None of these functions keeps state between calls, so each result
 * depends only on its arguments.
 */
#include "features/products/application/product_list_logic.h"

#include <algorithm>
#include <cmath>
#include <QTimeZone>

#include "core/text/name_collation.h"
#include "core/text/formatters.h"
#include "core/text/text_fold.h"

namespace zentrova {

namespace {

// Milliseconds in a day, so an elapsed time becomes whole days by integer division.
constexpr qint64 kDayMs = 24LL * 60 * 60 * 1000;

// A product with no stats entry counts as having sold 0.
double soldQuantity(const ProductSalesStats& stats, const QString& id) {
  const auto it = stats.constFind(id);
  return it == stats.constEnd() ? 0.0 : it->totalQuantity;
}

bool matchesStock(const Product& p, StockStatusFilter f) {
  if (f == StockStatusFilter::all) return true;
  // Services have no stock, so every band other than all excludes them.
  if (p.isService) return false;
  const double s = p.stock;
  switch (f) {
    // The bands split the stock line without gaps: 0 or less, up to 2, up to 5, up to 100, then
    // above 100. A stock of 2.5 falls in lowStock.
    case StockStatusFilter::outOfStock: return s <= 0;
    case StockStatusFilter::critical: return s > 0 && s <= 2;
    case StockStatusFilter::lowStock: return s > 2 && s <= 5;
    case StockStatusFilter::inStock: return s > 5 && s <= 100;
    case StockStatusFilter::excess: return s > 100;
    case StockStatusFilter::all: break;
  }
  return true;
}

bool matchesMargin(const Product& p, ProfitMarginFilter f) {
  if (f == ProfitMarginFilter::all) return true;
  const auto margin = productMargin(p);
  // With no cost price, or a price of 0 or less, there is no margin, and the product passes
  // neither margin band.
  if (!margin) return false;
  // Any filter other than low means the high band. Price 50 and cost 40 give 20, which is neither
  // below 20 nor 40 or more, so that product passes neither band.
  return f == ProfitMarginFilter::low ? *margin < 20 : *margin >= 40;
}

bool matchesExpiry(const Product& p, ExpiryFilter f, const QDate& today, const QDateTime& now) {
  if (f == ExpiryFilter::all) return true;
  if (!p.expiryDate) return false;
  // The expiry moment becomes a calendar day in now's time zone, so it compares with today in
  // whole days. With today the 10th and expiry the 17th, d is 7, which passes within7Days,
  // within30Days and upcoming.
  const QDate day = p.expiryDate->toTimeZone(now.timeZone()).date();
  const qint64 d = today.daysTo(day);
  switch (f) {
    case ExpiryFilter::upcoming: return d >= 0 && d <= 60;
    case ExpiryFilter::within7Days: return d >= 0 && d <= 7;
    case ExpiryFilter::within30Days: return d >= 0 && d <= 30;
    case ExpiryFilter::expired: return d < 0;
    case ExpiryFilter::all: break;
  }
  return true;
}

bool matchesBarcode(const Product& p, BarcodeStatusFilter f) {
  if (f == BarcodeStatusFilter::all) return true;
  const bool has = p.barcode && !p.barcode->trimmed().isEmpty();
  return f == BarcodeStatusFilter::hasBarcode ? has : !has;
}

bool matchesSales(const Product& p, SalesStatusFilter f, const ProductSalesStats& stats, const SalesRanking& ranking,
                  const QDateTime& now) {
  if (f == SalesStatusFilter::all) return true;
  if (p.isService) return false;
  const auto it = stats.constFind(p.id);
  switch (f) {
    case SalesStatusFilter::bestSellers: return ranking.bestSellers.contains(p.id);
    case SalesStatusFilter::slowSellers: return ranking.slowSellers.contains(p.id);
    case SalesStatusFilter::neverSold: return it == stats.constEnd() || it->totalQuantity <= 0;
    case SalesStatusFilter::notSoldIn30Days: {
      // A product never sold, or one with no recorded last sale, counts as not sold lately.
      if (it == stats.constEnd() || !it->lastSaleAt) return true;
      const qint64 elapsed = it->lastSaleAt->msecsTo(now);
      // A last sale dated after now gives a negative elapsed time and fails. Days are floored, so
      // 29 days and 23 hours gives 29 and fails.
      return elapsed >= 0 && elapsed / kDayMs >= 30;
    }
    case SalesStatusFilter::all: break;
  }
  return true;
}

bool matchesSearch(const Product& p, const QString& query, const FoldedQuery& folded) {
  // An empty query passes every product.
  if (query.isEmpty()) return true;
  if (folded.matches(p.name)) return true;
  // The barcode is matched as a plain substring of the query as typed, without folding.
  if (p.barcode && p.barcode->contains(query)) return true;
  return p.productCode && folded.matches(*p.productCode);
}

}  // namespace

int salesRankingSize(int soldCount) {
  if (soldCount <= 0) return 0;
  // Rounds 20 % up. 7 sold goods give (140 + 99) / 100 = 2, and 1 sold good gives 1. The clamp
  // keeps the size at least one and never above the count.
  return std::clamp((soldCount * 20 + 99) / 100, 1, soldCount);
}

SalesRanking salesRanking(const ProductList& products, const ProductSalesStats& stats) {
  std::vector<std::pair<double, const Product*>> sold;
  for (const Product& p : products) {
    if (p.isService) continue;
    const double q = soldQuantity(stats, p.id);
    // Only goods with a positive sold quantity take part, so unsold goods are in neither set.
    if (q > 0) sold.emplace_back(q, &p);
  }
  // The sort is stable, so equal quantities keep list order. Best sellers come from the front and
  // slow sellers from the back. With few sold goods one product can be in both sets: with only one
  // sold good, it is both.
  std::stable_sort(sold.begin(), sold.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  const int n = static_cast<int>(sold.size());
  const int c = salesRankingSize(n);
  SalesRanking ranking;
  for (int i = 0; i < c; ++i) {
    ranking.bestSellers.insert(sold[static_cast<std::size_t>(i)].second->id);
    ranking.slowSellers.insert(sold[static_cast<std::size_t>(n - 1 - i)].second->id);
  }
  return ranking;
}

std::optional<double> productMargin(const Product& product) {
  // The negated comparison also refuses a price that is not a number.
  if (!product.costPrice || !(product.price > 0)) return std::nullopt;
  return (product.price - *product.costPrice) / product.price * 100.0;
}

ProductRows filterProducts(const ProductList& products, const ProductSalesStats& stats, const SalesRanking& ranking,
                           const QString& query, const ProductFilterState& f, const QDateTime& now) {
  ProductRows out{products, {}};
  out.rows.reserve(static_cast<std::size_t>(products.size()));
  // The query is folded once here rather than once per product.
  const FoldedQuery folded(query);
  // Today is taken in now's own time zone, the same zone matchesExpiry moves expiry dates into.
  const QDate today = now.date();
  for (const Product& p : products) {
    // A product is kept only if every check passes in turn.
    if (!matchesSearch(p, query, folded)) continue;
    if (f.category && p.category != f.category) continue;
    if (f.supplier && p.supplier != f.supplier) continue;
    if (f.type == ProductTypeFilter::products && p.isService) continue;
    if (f.type == ProductTypeFilter::services && !p.isService) continue;
    if (!matchesStock(p, f.stockStatus)) continue;
    // The comparison is negated so that a price that does not compare, such as NaN, is dropped
    // whenever a bound is set.
    if (f.minPrice && !(p.price >= *f.minPrice)) continue;
    if (f.maxPrice && !(p.price <= *f.maxPrice)) continue;
    if (!matchesMargin(p, f.marginFilter)) continue;
    if (!matchesExpiry(p, f.expiryFilter, today, now)) continue;
    if (!matchesBarcode(p, f.barcodeStatus)) continue;
    if (!matchesSales(p, f.salesStatus, stats, ranking, now)) continue;
    out.rows.push_back(&p);
  }
  return out;
}

void sortProducts(ProductRows& rows, ProductSortOption option, const ProductSalesStats& stats) {
  // Keys are computed once per row, then the rows are ordered by them.
  auto sortBy = [&rows](auto key, auto before) {
    using Key = decltype(key(*rows.rows.front()));
    // The key type comes from the key function's result. decltype does not evaluate its operand,
    // so front() is not called here.
    std::vector<std::pair<Key, const Product*>> keyed;
    keyed.reserve(rows.rows.size());
    for (const Product* p : rows.rows) keyed.emplace_back(key(*p), p);
    // The stable sort keeps list order among equal keys.
    std::stable_sort(keyed.begin(), keyed.end(), [&](const auto& a, const auto& b) { return before(a.first, b.first); });
    for (std::size_t i = 0; i < keyed.size(); ++i) rows.rows[i] = keyed[i].second;
  };
  if (rows.rows.size() < 2) return;
  switch (option) {
    case ProductSortOption::name:
      // Names are compared through nameSortKey, then by plain QString ordering of those keys.
      sortBy([](const Product& p) { return nameSortKey(p.name); },
             [](const QString& a, const QString& b) { return a < b; });
      break;
    case ProductSortOption::bestSelling:
      sortBy([&stats](const Product& p) { return soldQuantity(stats, p.id); }, std::greater<double>());
      break;
    case ProductSortOption::worstSelling:
      sortBy([&stats](const Product& p) { return soldQuantity(stats, p.id); }, std::less<double>());
      break;
    case ProductSortOption::stockQuantity:
      sortBy([](const Product& p) { return p.stock; }, std::greater<double>());
      break;
    case ProductSortOption::highestMargin:
      sortBy([](const Product& p) { return productMargin(p); },
             [](const std::optional<double>& a, const std::optional<double>& b) { return a && (!b || *a > *b); });
      break;
    case ProductSortOption::newest:
      // A product without a creation time is treated as epoch 0, so it sorts as the oldest.
      sortBy([](const Product& p) { return p.createdAt ? p.createdAt->toMSecsSinceEpoch() : qint64(0); },
             std::greater<qint64>());
      break;
  }
}

QStringList distinctSorted(const ProductList& products, OptionalText Product::*field) {
  QSet<QString> seen;
  QStringList out;
  for (const Product& p : products) {
    // field is a pointer to member, so the same walk serves any optional text field of Product.
    const OptionalText& value = p.*field;
    if (!value) continue;
    const QString text = value->trimmed();
    // Deduplication uses the trimmed text and is case-sensitive: "Tea " and "Tea" merge, while
    // "tea" and "Tea" stay apart.
    if (text.isEmpty() || seen.contains(text)) continue;
    seen.insert(text);
    out.append(text);
  }
  std::vector<QString> sorted(out.begin(), out.end());
  // sortByName takes a key function; the identity key orders the strings themselves.
  sortByName(sorted, [](const QString& s) { return s; });
  return QStringList(sorted.begin(), sorted.end());
}

StockFigures stockFigures(const ProductList& products) {
  StockFigures f;
  f.source = products;
  for (const Product& p : products) {
    // This is counted before the service check, so services appear only in productCount.
    ++f.productCount;
    if (p.isService) continue;
    ++f.goodsCount;
    f.totalStock += p.stock;
    // Each unit is valued at cost, falling back to the sale price. A negative stock lowers the
    // total.
    f.stockValue += p.stock * p.costPrice.value_or(p.price);
    // The bands are checked in this order and exclude each other, so a stock of 0 is out and not
    // low.
    if (p.stock <= 0) ++f.outCount;
    else if (p.stock <= kLowStockLevel) ++f.lowCount;
    else if (p.stock > 100) ++f.excessCount;
    // Unlike lowCount, the critical list also takes goods at 0 or below.
    if (p.stock <= kLowStockLevel) f.critical.push_back(&p);
  }
  // In stock is whatever goods fall in no other band, so the four counts sum to goodsCount.
  f.inStockCount = f.goodsCount - f.outCount - f.lowCount - f.excessCount;
  // The sort is stable, so goods with equal stock keep list order. Stocks 3, -1, 0 come out as -1,
  // 0, 3.
  std::stable_sort(f.critical.begin(), f.critical.end(),
                   [](const Product* a, const Product* b) { return a->stock < b->stock; });
  return f;
}

ProductListView productListView(const ProductList& products, const ProductSalesStats& stats, const QString& query,
                                const ProductFilterState& filter, const QSet<QString>& hidden, const QDateTime& now,
                                bool withFigures) {
  ProductListView view;
  // The ranking sorts every sold product: only a best or slow seller filter reads it.
  const bool ranked =
      filter.salesStatus == SalesStatusFilter::bestSellers || filter.salesStatus == SalesStatusFilter::slowSellers;
  // Without such a filter an empty ranking is passed, and no other filter reads it.
  view.rows = filterProducts(products, stats, ranked ? salesRanking(products, stats) : SalesRanking(), query, filter, now);
  if (!hidden.isEmpty())
    std::erase_if(view.rows.rows, [&hidden](const Product* p) { return hidden.contains(p->id); });
  sortProducts(view.rows, filter.sortOption, stats);
  // The figures are worked out over the full list, not the filtered rows.
  if (withFigures) view.figures = stockFigures(products);
  return view;
}

QString stockBandShareText(int count, int goodsCount) {
  // 1 of 8 goods is 12.5, which shows as 13. With no goods the share is 0, with no division.
  const long share = goodsCount > 0 ? std::lround(count * 100.0 / goodsCount) : 0;
  return Formatters::count(count) + QStringLiteral(" (%") + Formatters::count(share) + u')';
}

}  // namespace zentrova
