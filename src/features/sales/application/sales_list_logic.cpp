/*
 * Derives the sales screen's view from the live sales and product lists. SalesIndex keeps row
 * pointers, per-sale instants and lazily folded search texts per chunk of the list, reuses a
 * previous index's work for the chunks both share, and caches one sort order per option.
 * computeSalesView rebuilds the index and the category catalog only when their lists change. It
 * then filters in the chosen order and sums stats, summary and payment split in whole kuruş. The
 * CSV and display texts come from the same filtered rows.
 */
#include "features/sales/application/sales_list_logic.h"

#include <QSet>
#include <algorithm>
#include <cstdint>
#include <limits>
#include <map>

#include "core/data/kurus.h"
#include "core/text/name_collation.h"
#include "core/text/csv_writer.h"
#include "core/text/text_fold.h"

namespace zentrova {

namespace {

// sortByName orders the names for display, so the result follows name order rather than the set's
// hash order.
QStringList sortedDistinct(const QSet<QString>& set) {
  std::vector<QString> out(set.begin(), set.end());
  sortByName(out, [](const QString& s) { return s; });
  return QStringList(out.begin(), out.end());
}

bool matchesProduct(const Sale& sale, const SalesFilterState& f, const QHash<QString, QString>& categoryOf) {
  // With no product or category filter, every sale passes; otherwise one item meeting every
  // condition that is set is enough.
  if (!f.productId && !f.category) return true;
  for (const TransactionItem& item : sale.items) {
    if (f.productId && item.productId != *f.productId) continue;
    if (f.category) {
      const auto it = categoryOf.constFind(item.productId);
      // A product missing from the catalog, or without a category, never matches a category
      // filter.
      if (it == categoryOf.constEnd() || *it != *f.category) continue;
    }
    return true;
  }
  return false;
}

// These make the window unbounded on the side where they stay.
constexpr qint64 kNever = std::numeric_limits<qint64>::max();
constexpr qint64 kAlways = std::numeric_limits<qint64>::min();

qint64 startOf(const QDate& day) { return day.startOfDay().toMSecsSinceEpoch(); }

}  // namespace

SalesCatalog salesCatalog(const ProductList& products) {
  SalesCatalog catalog;
  QSet<QString> categories;
  for (const Product& p : products) {
    // A product without a category is left out of categoryOf; an empty category is kept there but
    // not offered in the list.
    if (!p.category) continue;
    catalog.categoryOf.insert(p.id, *p.category);
    if (!p.category->isEmpty()) categories.insert(*p.category);
  }
  catalog.categories = sortedDistinct(categories);
  return catalog;
}

QStringList saleCashierNames(const SaleList& sales) {
  QSet<QString> names;
  for (const Sale& s : sales)
    if (s.cashierName && !s.cashierName->isEmpty()) names.insert(*s.cashierName);
  return sortedDistinct(names);
}

SaleDateWindow::SaleDateWindow(SaleDateFilter filter, const std::optional<SaleDayRange>& range, const QDateTime& now)
    : from(kAlways), to(kNever) {
  // Days are taken in local time, so "today" follows the device's calendar.
  const QDate today = now.toLocalTime().date();
  // Calendar days: a day of a clock change lasts 23 or 25 hours.
  switch (filter) {
    case SaleDateFilter::all: break;
    // Today and this week keep no upper bound, so a sale dated after now still falls in them.
    case SaleDateFilter::today: from = startOf(today); break;
    case SaleDateFilter::yesterday:
      from = startOf(today.addDays(-1));
      to = startOf(today);
      break;
    // dayOfWeek is 1 for Monday, so a Wednesday steps back 2 days to Monday.
    case SaleDateFilter::week: from = startOf(today.addDays(1 - today.dayOfWeek())); break;
    case SaleDateFilter::month: {
      const QDate first(today.year(), today.month(), 1);
      from = startOf(first);
      // The first day of the next month, so in January the window ends at midnight on 1 February.
      to = startOf(first.addMonths(1));
      break;
    }
    case SaleDateFilter::custom:
      // A custom filter without a range leaves the window open on both sides.
      if (!range) break;
      from = startOf(range->start);
      // The midnight after the end day, so the end day is included whole.
      to = startOf(range->end.addDays(1));
      break;
  }
}

SalesIndex::SalesIndex(SaleList sales, const SalesIndex* previous) : sales_(std::move(sales)) {
  rows_.reserve(std::size_t(sales_.size()));
  instants_.reserve(std::size_t(sales_.size()));
  // Maps each chunk of the previous index, by address, to its computed texts, so a chunk that both
  // lists share keeps its instants and folded texts instead of computing them again.
  std::unordered_map<const void*, std::shared_ptr<ChunkTexts>> before;
  if (previous)
    for (const auto& [chunk, texts] : previous->chunks_) before.emplace(chunk.get(), texts);
  for (const ChunkPtr& chunk : sales_.chunks()) {
    std::shared_ptr<ChunkTexts> texts;
    if (auto it = before.find(chunk.get()); it != before.end()) {
      texts = it->second;
    } else {
      texts = std::make_shared<ChunkTexts>();
      // A new chunk gets its instants at once; its search texts wait for foldTexts.
      texts->instants = ChunkInstants::ofDates(chunk);
    }
    // These pointers point into the chunk's sales, which stay alive because chunks_ holds each
    // chunk.
    for (const Sale& s : *chunk) rows_.push_back(&s);
    for (std::size_t i = 0; i < texts->instants->size(); ++i) instants_.push_back(texts->instants->ms(i));
    chunks_.emplace_back(chunk, std::move(texts));
  }
}

bool SalesIndex::isOf(const SaleList& other) const {
  // Compares chunk pointers rather than sales, so the check is cheap; equal chunks in the same
  // order are taken as the same list.
  return other.size() == sales_.size() && other.chunks() == sales_.chunks();
}

void SalesIndex::foldTexts() const {
  // Runs once per index, on the first search that is not empty; chunks already folded by an
  // earlier index only add their pointers.
  if (folded_) return;
  numbers_.reserve(rows_.size());
  cashierTexts_.reserve(rows_.size());
  for (const auto& [chunk, texts] : chunks_) {
    // A chunk's texts are filled only once, and an empty chunk has nothing to fill.
    if (texts->numbers.empty() && !chunk->isEmpty()) {
      texts->numbers.reserve(std::size_t(chunk->size()));
      texts->cashiers.reserve(std::size_t(chunk->size()));
      for (const Sale& s : *chunk) {
        texts->numbers.push_back(foldForSearch(s.saleNumber.value_or(QString())));
        texts->cashiers.push_back(foldForSearch(s.cashierName.value_or(QString())));
      }
    }
    for (std::size_t k = 0; k < texts->numbers.size(); ++k) {
      // These pointers line up with rows_ by position, because the chunks are walked in the same
      // order as in the constructor.
      numbers_.push_back(&texts->numbers[k]);
      cashierTexts_.push_back(&texts->cashiers[k]);
    }
  }
  folded_ = true;
}

bool SalesIndex::matches(std::size_t i, const FoldedQuery& query) const {
  if (query.isEmpty()) return true;
  foldTexts();
  // A sale matches when FoldedQuery matches its folded sale number or its folded cashier name.
  return query.matchesFolded(*numbers_[i]) || query.matchesFolded(*cashierTexts_[i]);
}

const std::vector<std::uint32_t>& SalesIndex::order(SaleSortOption option) const {
  // Each option's order is built once per index and then reused; try_emplace tells whether it is
  // new.
  auto [it, added] = orders_.try_emplace(int(option));
  std::vector<std::uint32_t>& out = it->second;
  if (!added) return out;
  out.resize(rows_.size());
  for (std::size_t k = 0; k < out.size(); ++k) out[k] = std::uint32_t(k);
  // stable_sort keeps list order among equal instants or amounts, so ties always come out the same
  // way.
  auto by = [&out](auto less) { std::stable_sort(out.begin(), out.end(), less); };
  const auto& at = instants_;
  const auto& rows = rows_;
  switch (option) {
    case SaleSortOption::newest: by([&at](std::uint32_t a, std::uint32_t b) { return at[a] > at[b]; }); break;
    case SaleSortOption::oldest: by([&at](std::uint32_t a, std::uint32_t b) { return at[a] < at[b]; }); break;
    case SaleSortOption::amountHigh:
      by([&rows](std::uint32_t a, std::uint32_t b) { return rows[a]->amount > rows[b]->amount; });
      break;
    case SaleSortOption::amountLow:
      by([&rows](std::uint32_t a, std::uint32_t b) { return rows[a]->amount < rows[b]->amount; });
      break;
  }
  return out;
}

const QStringList& SalesIndex::cashiers() const {
  if (!cashierNames_) cashierNames_ = saleCashierNames(sales_);
  return *cashierNames_;
}

SaleRows filterSales(const SalesIndex& sales, const SalesFilterState& f, const QHash<QString, QString>& categoryOf,
                     const QString& query, const QDateTime& now) {
  SaleRows out{sales.sales(), {}};
  out.rows.reserve(sales.size());
  const FoldedQuery folded(query.trimmed());
  const SaleDateWindow window(f.dateFilter, f.customDateRange, now);
  // Walking the list in the filter's order keeps it: ties stay in list order, as a stable
  // sort of the kept sales would leave them.
  for (const std::uint32_t k : sales.order(f.sortOption)) {
    const Sale& s = sales.at(k);
    if (f.paymentMethod && s.paymentMethod != *f.paymentMethod) continue;
    // The text search comes last, and its first call folds the texts of the whole index.
    if (!window.contains(sales.instant(k))) continue;
    if (!f.statuses.empty() && !f.statuses.count(s.status())) continue;
    if (!matchesProduct(s, f, categoryOf)) continue;
    if (f.minAmount && s.amount < *f.minAmount) continue;
    if (f.maxAmount && s.amount > *f.maxAmount) continue;
    // A sale without a cashier name matches only an empty name filter.
    if (f.cashierName && s.cashierName.value_or(QString()) != *f.cashierName) continue;
    if (!sales.matches(k, folded)) continue;
    out.rows.push_back(&s);
  }
  return out;
}

SaleRows filterSales(const SaleList& sales, const SalesFilterState& f, const QHash<QString, QString>& categoryOf,
                     const QString& query, const QDateTime& now) {
  return filterSales(SalesIndex(sales), f, categoryOf, query, now);
}

SalesStats salesStats(const SaleList& sales, const QDateTime& now) { return salesStats(SalesIndex(sales), now); }

SalesStats salesStats(const SalesIndex& sales, const QDateTime& now) {
  SalesStats s;
  const QDate local = now.toLocalTime().date();
  const qint64 today = startOf(local);
  const qint64 monday = startOf(local.addDays(1 - local.dayOfWeek()));
  const qint64 monthStart = startOf(QDate(local.year(), local.month(), 1));
  // Summed in whole kuruş, so a figure is the exact sum of the rows it stands for.
  std::int64_t total = 0, todaySum = 0, week = 0, month = 0, highest = 0;
  for (std::size_t k = 0; k < sales.size(); ++k) {
    const Sale& sale = sales.at(k);
    const qint64 at = sales.instant(k);
    const std::int64_t net = limits::kurusOf(sale.netAmount());
    // These bounds are lower ones only, so a sale dated in the future counts in today, week and
    // month alike.
    if (at >= today) {
      todaySum += net;
      ++s.todayCount;
    }
    if (at >= monday) {
      week += net;
      ++s.weekCount;
    }
    if (at >= monthStart) {
      month += net;
      ++s.monthCount;
    }
    total += net;
    // The first sale always sets the highest, so a list whose nets are all 0 still has a date; a
    // tie keeps the earlier row.
    if (s.count == 0 || net > highest) {
      highest = net;
      s.highestDate = sale.date;
    }
    ++s.count;
  }
  s.today = limits::liraOf(todaySum);
  s.week = limits::liraOf(week);
  s.month = limits::liraOf(month);
  s.highest = limits::liraOf(highest);
  // The lira total is divided by the count, so 3 sales summing 100 ₺ give 33.33…; an empty list
  // gives 0.
  s.average = s.count ? limits::liraOf(total) / s.count : 0.0;
  return s;
}

SalesSummary salesSummary(const SaleRows& rows) {
  SalesSummary s;
  std::int64_t gross = 0, net = 0;
  for (const Sale* sale : rows.rows) {
    gross += limits::kurusOf(sale->amount);
    net += limits::kurusOf(sale->netAmount());
  }
  s.gross = limits::liraOf(gross);
  s.net = limits::liraOf(net);
  // Gross minus net, taken in kuruş, so gross, net and returned add up exactly.
  s.returned = limits::liraOf(gross - net);
  s.count = rows.size();
  s.average = s.count ? s.net / s.count : 0.0;
  return s;
}

PaymentSplit paymentSplit(const SaleRows& rows) {
  std::map<PaymentMethod, std::int64_t> sums;
  for (const Sale* sale : rows.rows) sums[sale->paymentMethod] += limits::kurusOf(sale->netAmount());
  PaymentSplit split;
  std::int64_t total = 0;
  // std::map walks the methods in enum order; the total includes every method, but only positive
  // sums become shares.
  for (const auto& [method, kurus] : sums) {
    total += kurus;
    if (kurus > 0) split.shares.push_back({method, limits::liraOf(kurus)});
  }
  split.total = limits::liraOf(total);
  std::stable_sort(split.shares.begin(), split.shares.end(),
                   [](const PaymentShare& a, const PaymentShare& b) { return a.amount > b.amount; });
  return split;
}

QString saleNumberText(const Sale& sale) {
  return sale.saleNumber && !sale.saleNumber->isEmpty() ? *sale.saleNumber : QStringLiteral("—");
}

QString saleCashierText(const Sale& sale) {
  return sale.cashierName ? *sale.cashierName : QStringLiteral("İşletmem");
}

QByteArray salesCsv(const SaleRows& rows) {
  CsvWriter csv;
  csv.row({QStringLiteral("Satış No"), QStringLiteral("Tarih"), QStringLiteral("Kasiyer"), QStringLiteral("Ürün Sayısı"),
           QStringLiteral("Tutar"), QStringLiteral("İade Tutarı"), QStringLiteral("Net Tutar"),
           QStringLiteral("Ödeme Tipi"), QStringLiteral("Durum"), QStringLiteral("Not")});
  for (const Sale* sale : rows.rows) {
    QString note = sale->note.value_or(QString());
    // The note loses its semicolons and line breaks, so it stays on one line even when a reader
    // splits on ";".
    note.replace(u';', u',');
    note.replace(u'\n', u' ');
    csv.text(sale->saleNumber.value_or(QString()))
        .dateTime(sale->date.toLocalTime())
        .text(sale->cashierName.value_or(QString()))
        .integer(sale->items.size())
        .number(sale->amount, 2)
        .number(sale->returnedAmount(), 2)
        .number(sale->netAmount(), 2)
        .text(label(sale->paymentMethod))
        .text(label(sale->status()))
        .text(note)
        .endRow();
  }
  return csv.bytes();
}

QString salesCsvFileName(const QDateTime& localNow) {
  return QStringLiteral("satislar_") + csvTimestamp(localNow) + QStringLiteral(".csv");
}

SalesView computeSalesView(const state::AsyncValue<SaleList>& sales, const state::AsyncValue<ProductList>& products,
                           const SalesViewInputs& in, const QDateTime& now, SalesViewCache& cache) {
  SalesView v;
  // An error is checked before any value; with neither an error nor a value, v is returned as
  // constructed.
  if (sales.hasError()) {
    v.state = SalesView::State::error;
    v.error = sales.error();
    return v;
  }
  if (!sales.hasValue()) return v;
  v.state = SalesView::State::data;
  v.all = sales.value();
  // The new index is given the old one, so chunks that both lists share keep their computed
  // instants and texts.
  if (!cache.index || !cache.index->isOf(v.all)) cache.index = std::make_shared<const SalesIndex>(v.all, cache.index.get());
  // Products still loading count as none, so the category list is empty and a category filter
  // matches nothing until they arrive.
  const ProductList shown = products.hasValue() ? products.value() : ProductList();
  // The catalog is rebuilt only when the product list's size or chunks change, compared the same
  // way as SalesIndex::isOf.
  if (!cache.catalog || shown.size() != cache.products.size() || shown.chunks() != cache.products.chunks()) {
    cache.products = shown;
    cache.catalog = std::make_shared<const SalesCatalog>(salesCatalog(shown));
  }
  const SalesIndex& index = *cache.index;
  v.categories = cache.catalog->categories;
  v.cashiers = index.cashiers();
  v.filtered = filterSales(index, in.filter, cache.catalog->categoryOf, in.query, now);
  // Stats cover all sales, while summary and split cover only the filtered rows.
  v.stats = salesStats(index, now);
  v.summary = salesSummary(v.filtered);
  v.split = paymentSplit(v.filtered);
  v.page = in.paging.page(int(v.filtered.size()));
  return v;
}

SalesView computeSalesView(const state::AsyncValue<SaleList>& sales, const state::AsyncValue<ProductList>& products,
                           const SalesViewInputs& in, const QDateTime& now) {
  SalesViewCache cache;
  return computeSalesView(sales, products, in, now, cache);
}

}  // namespace zentrova
