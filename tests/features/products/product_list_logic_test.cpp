/*
 * Tests the product-list functions and the product form mapping without any widgets: filter-state
 * chips and resets, stock bands, margins, expiry windows, sales ranking, search, sort, paging,
 * stock figures, form validation and prefill. Products come from the good and service helpers. run
 * passes a list through salesRanking and filterProducts at the fixed instant kNow, so every date
 * check is relative to that instant.
 */
#include "features/products/application/product_list_logic.h"

#include <gtest/gtest.h>

#include "features/products/application/product_form.h"

namespace zentrova {
namespace {

// The name equals the id, so a list of ids also checks names and order; price defaults to 10.
Product good(const QString& id, double stock, double price = 10) {
  Product p;
  p.id = id;
  p.name = id;
  p.stock = stock;
  p.price = price;
  return p;
}

// A service has stock 0 and isService set; the band tests expect it to match no stock filter.
Product service(const QString& id) {
  Product p = good(id, 0);
  p.isService = true;
  return p;
}

// Keeps row order, so a test checks membership and sort order together.
QStringList ids(const ProductRows& rows) {
  QStringList out;
  for (const Product* p : rows.rows) out << p->id;
  return out;
}

// Fixed instant for every expiry and sales-date check, so results never depend on the wall clock.
const QDateTime kNow(QDate(2026, 3, 10), QTime(12, 0));

// Ranks and filters with the same stats, as the screen does; stats and query default to empty.
ProductRows run(const ProductList& list, const ProductFilterState& f, const ProductSalesStats& stats = {},
                const QString& query = {}) {
  return filterProducts(list, stats, salesRanking(list, stats), query, f, kNow);
}

TEST(ProductFilterStateTest, CountsChipsAndResets) {
  const ProductFilterState& d = ProductFilterState::defaults();
  EXPECT_TRUE(d.isEmpty());
  EXPECT_EQ(d.activeCount(), 0);
  EXPECT_TRUE(d.activeChips().isEmpty());

  ProductFilterState::Changes sort;
  sort.sortOption = ProductSortOption::newest;
  // A sort alone makes the state non-empty with one chip, and resetting that chip gives back the
  // defaults.
  const ProductFilterState sorted = d.copyWith(sort);
  EXPECT_FALSE(sorted.isEmpty());
  ASSERT_EQ(sorted.activeChips().size(), 1);
  EXPECT_EQ(sorted.activeChips()[0].label, "Sıralama: Son Eklenen");
  EXPECT_EQ(sorted.activeChips()[0].reset(), d);

  ProductFilterState::Changes all;
  all.type = ProductTypeFilter::services;
  all.stockStatus = StockStatusFilter::critical;
  all.category = "Gıda";
  all.minPrice = 12.5;
  all.maxPrice = 199.5;
  all.salesStatus = SalesStatusFilter::neverSold;
  all.expiryFilter = ExpiryFilter::expired;
  all.supplier = "Toptan A.Ş.";
  all.marginFilter = ProfitMarginFilter::high;
  all.barcodeStatus = BarcodeStatusFilter::noBarcode;
  all.sortOption = ProductSortOption::highestMargin;
  const ProductFilterState full = d.copyWith(all);
  // Eleven fields give ten chips, because the minimum and maximum price share the fourth chip.
  EXPECT_EQ(full.activeCount(), 10);
  QStringList labels;
  for (const auto& chip : full.activeChips()) labels << chip.label;
  // The price chip rounds to whole lira: 12.5 shows as 13 and 199.5 as 200.
  EXPECT_EQ(labels, (QStringList{"Sadece Hizmetler", "Stok: Kritik Seviyede", "Kategori: Gıda", "Fiyat: 13₺ - 200₺",
                                 "Hiç Satılmayanlar", "SKT: Tarihi Geçen", "Tedarikçi: Toptan A.Ş.", "Yüksek Kârlı",
                                 "Barkodsuz", "Sıralama: En Yüksek Kâr"}));
  // Resetting the price chip clears both bounds, so the count drops from 10 to 9.
  const ProductFilterState noPrice = full.activeChips()[3].reset();
  EXPECT_FALSE(noPrice.minPrice);
  EXPECT_FALSE(noPrice.maxPrice);
  EXPECT_EQ(noPrice.activeCount(), 9);

  // A clear flag wins over a value given with it; a bound not given keeps its value.
  ProductFilterState::Changes clear;
  clear.category = "Su";
  clear.clearCategory = true;
  clear.minPrice = 50;
  EXPECT_FALSE(full.copyWith(clear).category);
  EXPECT_EQ(full.copyWith(clear).maxPrice, 199.5);

  ProductFilterState::Changes onlyMin;
  onlyMin.minPrice = 50;
  // A missing bound leaves its side of the range blank instead of showing 0.
  EXPECT_EQ(d.copyWith(onlyMin).activeChips()[0].label, "Fiyat: 50₺ - ₺");
  ProductFilterState::Changes onlyMax;
  onlyMax.maxPrice = 200;
  EXPECT_EQ(d.copyWith(onlyMax).activeChips()[0].label, "Fiyat: ₺ - 200₺");
}

TEST(ProductListLogicTest, StockBandsMarginsAndExpiry) {
  struct StockCase {
    double stock;
    StockStatusFilter band;
  };
  // Band edges these cases fix: -1 and 0 are out of stock, 2 critical, 5 low, 100 in stock, and
  // 100.5 excess.
  const StockCase stockCases[] = {{-1, StockStatusFilter::outOfStock}, {0, StockStatusFilter::outOfStock},
                                  {2, StockStatusFilter::critical},    {5, StockStatusFilter::lowStock},
                                  {100, StockStatusFilter::inStock},   {100.5, StockStatusFilter::excess}};
  for (const StockCase& c : stockCases) {
    const ProductList list{good("g", c.stock), service("s")};
    // Every band except all is tried, so each stock must land in exactly one band and the service
    // in none.
    for (StockStatusFilter band : kStockStatusFilters) {
      if (band == StockStatusFilter::all) continue;
      ProductFilterState::Changes ch;
      ch.stockStatus = band;
      const QStringList expected = band == c.band ? QStringList{"g"} : QStringList{};
      EXPECT_EQ(ids(run(list, ProductFilterState::defaults().copyWith(ch))), expected)
          << c.stock << " " << productFilterLabel(band).toStdString();
    }
  }

  // These cases work with margin as (price − cost) / price: price 100 and cost 80 give 20 percent.
  auto withCost = [](const QString& id, double price, std::optional<double> cost) {
    Product p = good(id, 10, price);
    p.costPrice = cost;
    return p;
  };
  // Margins 20 (neither), 40 (high), 10 (low); no cost or a price of 0 pass neither.
  const ProductList margins{withCost("m20", 100, 80), withCost("m40", 100, 60), withCost("m10", 100, 90),
                            withCost("none", 100, std::nullopt), withCost("free", 0, 0)};
  ProductFilterState::Changes low, high;
  low.marginFilter = ProfitMarginFilter::low;
  high.marginFilter = ProfitMarginFilter::high;
  EXPECT_EQ(ids(run(margins, ProductFilterState::defaults().copyWith(low))), QStringList{"m10"});
  EXPECT_EQ(ids(run(margins, ProductFilterState::defaults().copyWith(high))), QStringList{"m40"});

  auto expiring = [](const QString& id, std::optional<QDate> day) {
    Product p = good(id, 10);
    // The expiry time is 23:30, so a product expiring today is still upcoming at noon and not yet
    // expired.
    if (day) p.expiryDate = QDateTime(*day, QTime(23, 30));
    return p;
  };
  const ProductList expiry{expiring("today", kNow.date()), expiring("yesterday", kNow.date().addDays(-1)),
                           expiring("in60", kNow.date().addDays(60)), expiring("none", std::nullopt)};
  // Today counts for upcoming and both windows; 60 days ahead counts only for upcoming; yesterday
  // counts only as expired; no date matches none.
  const std::pair<ExpiryFilter, QStringList> expiryCases[] = {
      {ExpiryFilter::upcoming, {"today", "in60"}},
      {ExpiryFilter::within7Days, {"today"}},
      {ExpiryFilter::within30Days, {"today"}},
      {ExpiryFilter::expired, {"yesterday"}},
  };
  for (const auto& [filter, expected] : expiryCases) {
    ProductFilterState::Changes ch;
    ch.expiryFilter = filter;
    EXPECT_EQ(ids(run(expiry, ProductFilterState::defaults().copyWith(ch))), expected);
  }
}

TEST(ProductListLogicTest, SalesRankingAndThirtyDays) {
  ProductList eleven;
  ProductSalesStats stats;
  QList<Product> records;
  // p1 to p11 sell 1 to 11 units. never has no stats entry. svc sells the most but is a service
  // and must not rank.
  for (int i = 1; i <= 11; ++i) {
    records.append(good(QString("p%1").arg(i), 10));
    stats.insert(QString("p%1").arg(i), {double(i), kNow.addDays(-1)});
  }
  records.append(good("never", 10));
  records.append(service("svc"));
  stats.insert("svc", {100, kNow});
  eleven = ProductList(records);
  // Ranking sizes these checks fix: 5 goods give 1, 6 give 2, 11 give 3; here the 11 ranked goods
  // are the sold ones.
  EXPECT_EQ(salesRankingSize(11), 3);
  EXPECT_EQ(salesRankingSize(5), 1);
  EXPECT_EQ(salesRankingSize(6), 2);
  const SalesRanking ranking = salesRanking(eleven, stats);
  EXPECT_EQ(ranking.bestSellers, (QSet<QString>{"p11", "p10", "p9"}));
  EXPECT_EQ(ranking.slowSellers, (QSet<QString>{"p1", "p2", "p3"}));

  // A single sold product is both best and slow seller; never, with no stats entry, is in neither
  // set.
  const ProductList one{good("only", 1), good("never", 1)};
  const ProductSalesStats oneStat{{"only", {2, kNow}}};
  const SalesRanking single = salesRanking(one, oneStat);
  EXPECT_EQ(single.bestSellers, QSet<QString>{"only"});
  EXPECT_EQ(single.slowSellers, QSet<QString>{"only"});

  const ProductList dated{good("d30", 1), good("d29", 1), good("never", 1), service("svc")};
  // d30 sold exactly 30 days before kNow and counts as not sold in 30 days; d29 sold an hour later
  // and does not. never matches both filters and the service matches neither.
  const ProductSalesStats datedStats{{"d30", {1, kNow.addDays(-30)}},
                                     {"d29", {1, kNow.addDays(-30).addSecs(3600)}}};
  ProductFilterState::Changes notSold, never;
  notSold.salesStatus = SalesStatusFilter::notSoldIn30Days;
  never.salesStatus = SalesStatusFilter::neverSold;
  EXPECT_EQ(ids(run(dated, ProductFilterState::defaults().copyWith(notSold), datedStats)),
            (QStringList{"d30", "never"}));
  EXPECT_EQ(ids(run(dated, ProductFilterState::defaults().copyWith(never), datedStats)), QStringList{"never"});
}

TEST(ProductListLogicTest, SearchSortsAndPages) {
  Product a = good("a", 3, 50);
  a.name = "Çay";
  a.productCode = "ÜRN-0001";
  a.barcode = "ABC123";
  a.costPrice = 40;
  a.createdAt = kNow.addDays(-2);
  Product b = good("b", 9, 20);
  b.name = "ekmek";
  b.costPrice = 5;
  b.createdAt = kNow;
  Product c = good("c", 1, 200);
  c.name = "Zeytin";
  const ProductList list{a, b, c};
  // Search folds case, Turkish letters included, on name and code, but matches the barcode only as
  // typed.
  EXPECT_EQ(ids(run(list, {}, {}, "ürn-")), QStringList{"a"});  // the code, case-folded
  EXPECT_EQ(ids(run(list, {}, {}, "abc")), QStringList{});      // the barcode, exactly
  EXPECT_EQ(ids(run(list, {}, {}, "ABC")), QStringList{"a"});
  EXPECT_EQ(ids(run(list, {}, {}, "EKM")), QStringList{"b"});
  ProductFilterState::Changes price;
  price.minPrice = 20;
  price.maxPrice = 50;
  // Both price bounds are inclusive: 50 and 20 pass, 200 does not.
  EXPECT_EQ(ids(run(list, ProductFilterState::defaults().copyWith(price))), (QStringList{"a", "b"}));

  // c sold 5 and a sold 1; b has no entry and ranks last when sorting by best sellers.
  const ProductSalesStats stats{{"c", {5, kNow}}, {"a", {1, kNow}}};
  // Stock sorts high to low (9, 3, 1). Margin puts b (75%) before a (20%), and c, with no cost,
  // last. Newest puts c, with no creation date, last.
  const std::pair<ProductSortOption, QStringList> sorts[] = {
      {ProductSortOption::name, {"a", "b", "c"}},  // the Turkish alphabet: Çay, ekmek, Zeytin
      {ProductSortOption::bestSelling, {"c", "a", "b"}},
      {ProductSortOption::worstSelling, {"b", "a", "c"}},
      {ProductSortOption::stockQuantity, {"b", "a", "c"}},
      {ProductSortOption::highestMargin, {"b", "a", "c"}},
      {ProductSortOption::newest, {"b", "a", "c"}},
  };
  // Each pass takes fresh unsorted rows from run, and sortProducts reorders them in place.
  for (const auto& [option, expected] : sorts) {
    ProductRows rows = run(list, {});
    sortProducts(rows, option, stats);
    EXPECT_EQ(ids(rows), expected) << productFilterLabel(option).toStdString();
  }

  // Page index 7 with 25 rows at 10 per page is clamped to the last page, index 2.
  EXPECT_EQ(customerPage(25, 10, 7).shownPage, 2);
}

TEST(ProductListLogicTest, StockFiguresCountGoodsOnly) {
  // Negative stock lowers the stock value, which uses cost 4 here instead of price 10.
  Product costly = good("costly", -3, 10);
  costly.costPrice = 4;
  const ProductList list{good("five", 5, 2), good("hundred", 100, 1), good("zero", 0, 3), good("half", 12.5, 2),
                         costly, service("svc")};
  const StockFigures f = stockFigures(list);
  EXPECT_EQ(f.productCount, 6);
  EXPECT_EQ(f.goodsCount, 5);
  EXPECT_DOUBLE_EQ(f.totalStock, 114.5);
  EXPECT_DOUBLE_EQ(f.stockValue, 5 * 2 + 100 * 1 + 0 + 12.5 * 2 - 3 * 4);
  // Only goods are banded: costly and zero are out, five is low, hundred and half are in stock.
  // The critical list runs from the lowest stock up.
  EXPECT_EQ(f.lowCount, 1);
  EXPECT_EQ(f.outCount, 2);
  EXPECT_EQ(f.inStockCount, 2);
  EXPECT_EQ(f.excessCount, 0);
  QStringList critical;
  for (const Product* p : f.critical) critical << p->id;
  EXPECT_EQ(critical, (QStringList{"costly", "zero", "five"}));
  // Shares round to whole percent: 3 of 12 is 25, and 1 of 8 is 12.5, shown as 13.
  EXPECT_EQ(stockBandShareText(3, 12), "3 (%25)");
  EXPECT_EQ(stockBandShareText(1, 8), "1 (%13)");  // 12.5 rounds away from zero

  const StockFigures services = stockFigures(ProductList{service("a"), service("b")});
  EXPECT_EQ(services.productCount, 2);
  EXPECT_EQ(services.goodsCount, 0);
  EXPECT_TRUE(services.critical.empty());
  // Values are trimmed, blanks dropped and duplicates merged after trimming, so " su " and "su"
  // become one entry before the sort.
  EXPECT_EQ(distinctSorted(ProductList{[] { Product p; p.category = " su "; return p; }(),
                                       [] { Product p; p.category = "Ayran"; return p; }(),
                                       [] { Product p; p.category = "su"; return p; }(),
                                       [] { Product p; p.category = "  "; return p; }()},
                           &Product::category),
            (QStringList{"Ayran", "su"}));
}

TEST(ProductFormTest, ValidatesStrictly) {
  struct Case {
    const char* price;
    const char* vat;
    bool service;
    const char* priceError;
    const char* vatError;
  };
  // Prices take a decimal comma and dot grouping. A dot decimal, a sign, an exponent or NaN is
  // rejected. An empty price passes only for a service, but a service's non-empty price is still
  // checked.
  const Case cases[] = {
      {"12,5", "", false, "", ""},
      {"", "", false, "Fiyat gerekli", ""},
      {"", "", true, "", ""},
      {"1.234,56", "", false, "", ""},
      {"1.25", "", false, "Geçersiz fiyat", ""},
      {"-1", "", false, "Geçersiz fiyat", ""},
      {"1e400", "", false, "Geçersiz fiyat", ""},
      {"NaN", "", false, "Geçersiz fiyat", ""},
      // A price is whole kuruş: 12,345 would show as ₺12,35 and sell three for ₺37,04.
      {"12,345", "", false, "Fiyata en fazla 2 ondalık yazın", ""},
      {"0,333", "", true, "Fiyata en fazla 2 ondalık yazın", ""},
      {"1e3", "", false, "Geçersiz fiyat", ""},
      {"0", "", false, "", ""},
      {"10", "100.5", false, "", "Geçersiz KDV oranı"},
      {"10", "nan", false, "", "Geçersiz KDV oranı"},
      {"10", "0", false, "", ""},
      {"10", "100", false, "", ""},
  };
  for (const Case& c : cases) {
    ProductForm f;
    f.name = "Kalem";
    f.price = c.price;
    f.vatRate = c.vat;
    f.isService = c.service;
    const ProductFormErrors e = validateProductForm(f);
    EXPECT_EQ(e.price, QString::fromUtf8(c.priceError)) << c.price;
    EXPECT_EQ(e.vatRate, QString::fromUtf8(c.vatError)) << c.vat;
  }
  // With only a price set, the blank name, the negative stock and the non-numeric cost each get
  // their own message.
  ProductForm f;
  f.price = "1";
  f.stock = "-2";
  f.costPrice = "abc";
  ProductFormErrors e = validateProductForm(f);
  EXPECT_EQ(e.name, "Ad gerekli");
  EXPECT_EQ(e.stock, "Geçersiz stok");
  EXPECT_EQ(e.costPrice, "Geçersiz fiyat");
  f.costPrice = "7,125";
  EXPECT_EQ(validateProductForm(f).costPrice, "Fiyata en fazla 2 ondalık yazın");
  f.isService = true;  // hidden fields are not checked
  e = validateProductForm(f);
  EXPECT_TRUE(e.stock.isEmpty());
  EXPECT_TRUE(e.costPrice.isEmpty());
}

TEST(ProductFormTest, SaveMapping) {
  // Untouched optional fields map to absent values, the name is trimmed and the unit defaults to
  // adet.
  ProductForm f = ProductForm::forNew();
  f.name = "  Kalem ";
  f.price = "12,5";
  NewProduct n = newProductFrom(f);
  EXPECT_EQ(n.name, "Kalem");
  EXPECT_DOUBLE_EQ(n.price, 12.5);
  EXPECT_DOUBLE_EQ(n.stock, 0);
  EXPECT_FALSE(n.costPrice);
  EXPECT_EQ(n.unit, "adet");
  EXPECT_FALSE(n.vatRate);

  ProductForm s = ProductForm::forNew(QString("8690001"));
  s.name = "Montaj";
  s.isService = true;
  s.stock = "5";
  s.costPrice = "3";
  s.expiryDate = QDate(2027, 1, 1);
  // For a service, price and stock go to 0 and cost and expiry are dropped, while the barcode
  // passed to forNew is kept.
  n = newProductFrom(s);
  EXPECT_DOUBLE_EQ(n.price, 0);
  EXPECT_DOUBLE_EQ(n.stock, 0);
  EXPECT_FALSE(n.costPrice);
  EXPECT_FALSE(n.expiryDate);
  EXPECT_EQ(n.barcode, "8690001");  // kept for a service too

  Product stored;
  stored.id = "p1";
  stored.name = "Çay";
  stored.price = 10;
  stored.stock = 12;
  stored.costPrice = 6;
  stored.vatRate = 10;
  stored.unit = "koli";  // not one of the sheet's units
  stored.category = "İçecek";
  stored.expiryDate = QDateTime(QDate(2027, 5, 1), QTime(0, 0));
  // forExisting keeps a unit outside the sheet's list and writes the price with one comma decimal.
  const ProductForm opened = ProductForm::forExisting(stored);
  EXPECT_EQ(opened.price, "10,0");
  EXPECT_EQ(opened.unit, "koli");

  ProductForm edit = opened;
  edit.costPrice.clear();
  edit.vatRate.clear();
  edit.category.clear();
  // Only fields that changed against the opened form are sent. A cleared cost is simply not sent,
  // a cleared VAT sets clearVatRate, and a cleared category is sent as empty.
  ProductUpdate u = productUpdateFrom(edit, opened, stored);
  EXPECT_FALSE(u.stock);  // unchanged: the stored stock stays
  EXPECT_FALSE(u.costPrice);
  EXPECT_TRUE(u.clearVatRate);
  EXPECT_EQ(u.category, "");
  EXPECT_EQ(u.unit, "koli");
  EXPECT_FALSE(u.clearExpiryDate);

  edit.stock = "15";
  EXPECT_EQ(productUpdateFrom(edit, opened, stored).stock, 15.0);

  ProductForm toService = opened;
  toService.isService = true;
  // Turning goods into a service sends stock 0 and asks to clear the expiry date.
  u = productUpdateFrom(toService, opened, stored);
  EXPECT_EQ(u.stock, 0.0);
  EXPECT_TRUE(u.clearExpiryDate);
  EXPECT_FALSE(u.costPrice);  // not sent: the stored purchase price stays
}

TEST(ProductFormTest, PrefillFillsOnlyABlankName) {
  const BarcodeCatalogEntry entry{"Ayran 200 ml", QString("koli"), QString("İçecek")};
  // Nothing is prefilled once a real name is typed. With a blank or whitespace name, the name
  // fills, the category fills unless one is already set, and the unit fills only with a known
  // unit.
  ProductPrefill fill = prefillFrom(entry, "", "");
  EXPECT_EQ(fill.name, "Ayran 200 ml");
  EXPECT_FALSE(fill.unit);  // not one of the units
  EXPECT_EQ(fill.category, "İçecek");
  fill = prefillFrom({"Ayran", QString("lt"), QString("İçecek")}, " ", "Süt");
  EXPECT_EQ(fill.unit, "lt");
  EXPECT_FALSE(fill.category);
  fill = prefillFrom(entry, "Benim adım", "");
  EXPECT_FALSE(fill.name);
  EXPECT_FALSE(fill.category);
}

}  // namespace
}  // namespace zentrova
