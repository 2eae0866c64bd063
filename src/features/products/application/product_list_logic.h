#pragma once

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "features/customers/application/customer_list_logic.h"
#include "features/products/application/product_figures.h"
#include "features/products/application/product_filter_state.h"
#include "features/products/data/models/product.h"
#include "features/products/data/product_stock.h"  // kLowStockLevel

namespace zentrova {

// Rows of the product list: pointers into the product list they keep alive, in order.
struct ProductRows {
  ProductList source;
  std::vector<const Product*> rows;

  qsizetype size() const { return static_cast<qsizetype>(rows.size()); }
  bool isEmpty() const { return rows.empty(); }
  const Product* operator[](qsizetype i) const { return rows[static_cast<std::size_t>(i)]; }
};

// The best and slow sellers: of the goods that sold (a sold quantity above 0), sorted by it,
// the first and last 20 % (rounded up, at least one).
struct SalesRanking {
  QSet<QString> bestSellers;
  QSet<QString> slowSellers;
};
SalesRanking salesRanking(const ProductList& products, const ProductSalesStats& stats);
// How many a ranking of `soldCount` sold goods takes: 0 for none, else ⌈20 %⌉ within 1..n.
int salesRankingSize(int soldCount);

// (price − cost) ÷ price × 100, when there is a cost price and the price is above 0.
std::optional<double> productMargin(const Product& product);

// The products that pass the search and every filter of `filter`, in list order. The search
// is taken as typed: the name and the product code are compared lower-cased (plain mapping),
// the barcode exactly. Dates compare in `now`'s time zone.
ProductRows filterProducts(const ProductList& products, const ProductSalesStats& stats, const SalesRanking& ranking,
                           const QString& query, const ProductFilterState& filter, const QDateTime& now);
// The rows in the order of `option`; ties keep the list order.
void sortProducts(ProductRows& rows, ProductSortOption option, const ProductSalesStats& stats);

// The trimmed, non-blank values of a text field over all products, once each, in code-unit
// order (the category and supplier suggestions and chips).
QStringList distinctSorted(const ProductList& products, OptionalText Product::*field);


// The stock figures over the whole list (goods alone, but for the product count).
struct StockFigures {
  int productCount = 0;  // services included
  int goodsCount = 0;
  double totalStock = 0.0;
  double stockValue = 0.0;  // stock × cost price, the sale price when there is no cost price
  int lowCount = 0;         // 0 < stock ≤ 5
  int outCount = 0;         // stock ≤ 0
  int inStockCount = 0;     // 5 < stock ≤ 100
  int excessCount = 0;      // stock > 100
  // Goods with stock ≤ 5, lowest stock first; pointers into `source`.
  ProductList source;
  std::vector<const Product*> critical;
};
StockFigures stockFigures(const ProductList& products);

// What the list shows for a search and filters: the rows in the filter's order without the
// `hidden` ones, and, when `withFigures`, the figures over the whole list. A pure function of
// its arguments (the lists are shared and never change), so a shop's catalogue is worked out
// off the GUI thread.
struct ProductListView {
  ProductRows rows;
  std::optional<StockFigures> figures;
};
ProductListView productListView(const ProductList& products, const ProductSalesStats& stats, const QString& query,
                                const ProductFilterState& filter, const QSet<QString>& hidden, const QDateTime& now,
                                bool withFigures);

// The legend's share: "3 (%25)", the percentage rounded half away from zero.
QString stockBandShareText(int count, int goodsCount);

}  // namespace zentrova
