/*
 * Computes everything the report screen and its exports show, in one pass over ledger entries,
 * sales and expenses. It yields period totals with a comparison against the equally long span
 * before, ten-bucket sparklines, product rankings, the payment breakdown, sales by hour, stock
 * bands and this month's running net change. ReportListCache lets repeated computations reuse
 * per-chunk timestamps and the small integer indices of customers and products. A chunk's cached
 * data lives while each computation meets that chunk; sweep drops it otherwise. netChangeAxes and
 * netChangeTooltip then read the month series for its chart.
 */
#include "features/reports/application/report_figures.h"

#include <QHash>
#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "core/text/formatters.h"
#include "platform/clock/local_time.h"

namespace zentrova {

namespace {

constexpr qint64 kDayMs = 24LL * 60 * 60 * 1000;
constexpr int kBuckets = 10;
const QString kDateFormat = QStringLiteral("dd.MM.yyyy");

// The ten sparkline buckets over [spanStart, end).
struct Buckets {
  qint64 start = 0;
  qint64 end = 0;
  double width = 0.0;  // L ÷ 10; 0 when the span is empty
  int index(qint64 t) const {
    if (width <= 0.0 || t < start || t >= end) return -1;
    const double i = std::floor(static_cast<double>(t - start) / width);
    // Division can put a t just below `end` at index 10, so the clamp keeps every result in 0..9.
    // Example: a 10-day span has one-day buckets, and t at 3.5 days falls in bucket 3.
    return static_cast<int>(std::clamp(i, 0.0, static_cast<double>(kBuckets - 1)));
  }
};

// The period and its comparison: records at t with start ≤ t < end (no bounds without a start).
struct Bounds {
  bool hasStart = false;
  qint64 start = 0, end = 0, previousStart = 0;
  // Without a start, every record counts as in the period, even one at or after `end`, and none
  // counts as previous.
  bool inPeriod(qint64 t) const { return !hasStart || (t >= start && t < end); }
  // The comparison span ends exactly where the current one begins, so no record falls in both.
  bool inPrevious(qint64 t) const { return hasStart && t >= previousStart && t < start; }
};

// Totals that are also taken over the comparison period.
struct Totals {
  double debt = 0.0, collection = 0.0, sales = 0.0, expense = 0.0;
  int count = 0;
  // The same formula feeds the net profit figure, its trend and, per bucket, the profit series.
  double profit() const { return sales + collection - expense; }
};

// Adds an item to its product's totals; `slots` maps a product's index to its place in `aggs`,
// so products keep the order in which they were first met.
void addItem(std::vector<ReportProductAgg>& aggs, std::vector<qsizetype>& slots,
             const QHash<QString, const Product*>& productsById, const TransactionItem& item, int product) {
  // `product` is the cache's index for the item, not a place in `aggs`; `slots` grows with -1 for
  // indices not met yet. Example: indices 7 then 2 give slots[7] = 0 and slots[2] = 1.
  const auto key = static_cast<std::size_t>(product);
  if (key >= slots.size()) slots.resize(key + 1, -1);
  qsizetype at = slots[key];
  if (at < 0) {
    ReportProductAgg agg;
    agg.productId = item.productId;
    agg.name = item.productName;
    agg.unit = item.unit;
    // Name and unit come from the item as recorded; the category is added only when the id is
    // still in the product list.
    if (const Product* p = productsById.value(item.productId)) agg.category = p->category;
    at = static_cast<qsizetype>(aggs.size());
    aggs.push_back(std::move(agg));
    slots[key] = at;
  }
  ReportProductAgg& agg = aggs[static_cast<std::size_t>(at)];
  agg.quantity += item.quantity;
  agg.revenue += item.total();
}

std::optional<MonthlyTrend> trendOf(bool show, double current, double previous) {
  // No value hides the trend; a shown trend carries both the current and the previous figure.
  if (!show) return std::nullopt;
  return MonthlyTrend{current, previous};
}

template <typename Map, typename ChunkPtr, typename Make>
auto& cached(Map& map, const ChunkPtr& chunk, Make make) {
  // Keyed by the chunk's raw address. A new slot keeps its own copy of the chunk pointer and fills
  // its value once through `make`. Every call marks the slot as used, so the next sweep keeps it.
  auto [it, fresh] = map.try_emplace(chunk.get());
  auto& slot = it->second;
  if (fresh) {
    slot.chunk = chunk;
    make(*chunk, slot.value);
  }
  slot.used = true;
  return slot.value;
}

template <typename Map>
void sweepMap(Map& map) {
  // Erases entries no call touched since the last sweep and clears the mark on the rest. A chunk
  // is therefore dropped after the first computation that does not meet it.
  for (auto it = map.begin(); it != map.end();) {
    if (!it->second.used) {
      it = map.erase(it);
    } else {
      it->second.used = false;
      ++it;
    }
  }
}

}  // namespace

// Each distinct id gets the next integer, in order of first request. Ids are never removed here,
// so an index stays fixed while the cache lives.
int ReportListCache::productIndex(const QString& productId) {
  auto it = products_.constFind(productId);
  if (it == products_.cend()) it = products_.insert(productId, static_cast<int>(products_.size()));
  return *it;
}

int ReportListCache::customerIndex(const QString& customerId) {
  // An empty id means no customer; callers skip -1 when they count debtors.
  if (customerId.isEmpty()) return -1;
  auto it = customers_.constFind(customerId);
  if (it == customers_.cend()) it = customers_.insert(customerId, static_cast<int>(customers_.size()));
  return *it;
}

int ReportListCache::EntryChunk::customer(ReportListCache& cache, const LedgerTransactionList::Chunk& chunk,
                                          std::size_t row) {
  // Filled lazily: the first call sizes the vector to the chunk with kUnknown, and each row then
  // asks the cache for its customer at most once.
  if (customers.empty()) customers.assign(static_cast<std::size_t>(chunk.size()), kUnknown);
  int& n = customers[row];
  if (n == kUnknown) n = cache.customerIndex(chunk[static_cast<qsizetype>(row)].customerId);
  return n;
}

ReportListCache::EntryChunk& ReportListCache::entries(const LedgerTransactionList::ChunkPtr& chunk) {
  return cached(entries_, chunk, [&chunk](const QList<LedgerTransaction>&, EntryChunk& out) {
    // Timestamps are computed once per chunk; customer and product indices fill in later, row by
    // row, as they are asked for.
    out.times = entryInstants(chunk);
  });
}

ReportListCache::SaleChunk& ReportListCache::sales(const SaleList::ChunkPtr& chunk) {
  return cached(sales_, chunk, [&chunk](const QList<Sale>&, SaleChunk& out) { out.times = ChunkInstants::ofDates(chunk); });
}

const ChunkInstants& ReportListCache::expenses(const ExpenseList::ChunkPtr& chunk) {
  // Expense chunks keep only their timestamps, shared through a pointer, so the stored pointer is
  // dereferenced here.
  return *cached(expenses_, chunk, [&chunk](const QList<Expense>&, std::shared_ptr<const ChunkInstants>& out) {
    out = ChunkInstants::ofDates(chunk);
  });
}

// Runs once at the end of each computation, after all three lists have been read.
void ReportListCache::sweep() {
  sweepMap(entries_);
  sweepMap(sales_);
  sweepMap(expenses_);
}

QString label(ReportPeriod period) {
  switch (period) {
    case ReportPeriod::week: return QStringLiteral("Bu Hafta");
    case ReportPeriod::month: return QStringLiteral("Bu Ay");
    case ReportPeriod::year: return QStringLiteral("Bu Yıl");
    case ReportPeriod::all: return QStringLiteral("Tümü");
  }
  return {};
}

QString label(RankBasis basis) {
  return basis == RankBasis::quantity ? QStringLiteral("Adet") : QStringLiteral("Tutar");
}

std::optional<QDateTime> periodStart(ReportPeriod period, const QDateTime& now) {
  const QDate today = now.date();
  switch (period) {
    // A week is the last seven calendar days, today included. Month and year start at local
    // midnight of their first day; "all" has no start.
    case ReportPeriod::week: return today.addDays(-6).startOfDay();
    case ReportPeriod::month: return QDate(today.year(), today.month(), 1).startOfDay();
    case ReportPeriod::year: return QDate(today.year(), 1, 1).startOfDay();
    case ReportPeriod::all: return std::nullopt;
  }
  return std::nullopt;
}

ReportFigures computeReportFigures(const LedgerTransactionList& entries, const SaleList& sales,
                                   const ExpenseList& expenses, const ProductList& products,
                                   const CustomerList& customers, const ReportSelection& selection,
                                   const QDateTime& nowIn, ReportListCache* cache) {
  // Without a cache of the caller's, one for this call alone.
  ReportListCache own;
  if (!cache) cache = &own;
  // Local time, so day, month and hour boundaries follow the local calendar.
  const QDateTime now = nowIn.toLocalTime();
  ReportFigures f;
  f.periodLabel = selection.range ? QStringLiteral("Özel Tarih Aralığı") : label(selection.period);

  // Bounds: exact hours from the start; the end is the start of the day after the last day
  // (a calendar day: 23 or 25 hours across a clock change), or now plus 24 hours.
  std::optional<QDateTime> start =
      selection.range ? std::optional<QDateTime>(selection.range->first.startOfDay()) : periodStart(selection.period, now);
  const QDateTime endBase = selection.range ? selection.range->last.startOfDay() : now;
  const qint64 nowMs = now.toMSecsSinceEpoch();
  Bounds b;
  b.end = selection.range ? selection.range->last.addDays(1).startOfDay().toMSecsSinceEpoch()
                          : endBase.toMSecsSinceEpoch() + kDayMs;
  if (start) {
    b.hasStart = true;
    b.start = start->toMSecsSinceEpoch();
    // The comparison span has the same length, just before start. Example: start 1 March 00:00,
    // now 10 March 12:00, end 11 March 12:00, so the span is 10.5 days and the previous one starts
    // 10.5 days before 1 March.
    b.previousStart = b.start - (b.end - b.start);
  }
  // With no start ("all"), the sparklines and the start label cover the 90 days before now, up to
  // the end.
  const qint64 spanStart = b.hasStart ? b.start : nowMs - 90 * kDayMs;
  f.startLabel = QDateTime::fromMSecsSinceEpoch(spanStart).toLocalTime().toString(kDateFormat);
  f.endLabel = (selection.range ? selection.range->last : now.date()).startOfDay().toString(kDateFormat);
  // The buckets split the span into ten equal parts: a 30-day span gives 3-day buckets.
  Buckets buckets{spanStart, b.end, b.end - spanStart > 0 ? static_cast<double>(b.end - spanStart) / kBuckets : 0.0};

  std::array<double, kBuckets> debtS{}, collectionS{}, netS{}, countS{}, salesS{}, expenseS{};
  Totals cur, prev;
  std::vector<qsizetype> aggSlots;
  std::vector<ReportProductAgg> aggs;
  // Maps a method's value to its row in paymentBreakdown, so each method gets one row, in the
  // order first added.
  std::array<int, 4> methodSlot{-1, -1, -1, -1};
  auto addPayment = [&](PaymentMethod m, double amount) {
    int& slot = methodSlot[static_cast<std::size_t>(m)];
    if (slot < 0) {
      slot = static_cast<int>(f.paymentBreakdown.size());
      f.paymentBreakdown.append({m, 0.0});
    }
    f.paymentBreakdown[slot].second += amount;
  };
  // 24 zeroed counts, so any hour 0..23 can be incremented directly.
  f.salesByHour = QList<int>(24, 0);

  // Products: lookup by id, and the stock bands, in one pass.
  QHash<QString, const Product*> productsById;
  productsById.reserve(products.size());
  for (const Product& p : products) {
    productsById.insert(p.id, &p);
    if (p.isService) continue;
    // Services carry no stock. Goods fall into at most one band: ≤ 0 out, ≤ 2 critical, ≤ 5 low, >
    // 100 overstock; stock above 5 and up to 100 counts in none.
    if (p.stock <= 0) ++f.outOfStockCount;
    else if (p.stock <= 2) ++f.criticalStockCount;
    else if (p.stock <= 5) ++f.lowStockCount;
    else if (p.stock > 100) ++f.overstockCount;
  }

  // Ledger entries: totals, series, items of debts, and the day buckets of this month.
  const QDate today = now.date();
  // Julian day numbers of this month's first and last day. monthDays is indexed by day of month,
  // 1..31, so slot 0 stays unused.
  const qint64 monthFirstDay = QDate(today.year(), today.month(), 1).toJulianDay();
  const qint64 monthLastDay = monthFirstDay + today.daysInMonth() - 1;
  std::array<double, 32> monthDays{};
  // One flag per customer index, so a customer with several debts counts once.
  std::vector<char> debtors;
  int debtorCount = 0;
  // Collections join the payment breakdown after the sales.
  std::array<double, 4> collectionsByMethod{};
  // The order in which each method first had a collection.
  std::vector<PaymentMethod> collectionOrder;
  for (const auto& chunk : entries.chunks()) {
    ReportListCache::EntryChunk& known = cache->entries(chunk);
    for (qsizetype r = 0; r < chunk->size(); ++r) {
      const LedgerTransaction& t = (*chunk)[r];
      const auto row = static_cast<std::size_t>(r);
      const qint64 ms = known.times->ms(row);
      const bool debt = t.isDebt();
      if (b.inPeriod(ms)) {
        ++cur.count;
        if (debt) {
          cur.debt += t.amount;
          // A debt with no customer still adds to the debt total but not to the debtor count.
          if (const int customer = known.customer(*cache, *chunk, row); customer >= 0) {
            const auto c = static_cast<std::size_t>(customer);
            if (c >= debtors.size()) debtors.resize(c + 1, 0);
            if (!debtors[c]) {
              debtors[c] = 1;
              ++debtorCount;
            }
          }
          qsizetype k = 0;  // lines are made as they are read: each once
          for (const TransactionItem& item : t.items)
            addItem(aggs, aggSlots, productsById, item, known.product(*cache, *chunk, row, k++, item));
        } else {
          cur.collection += t.amount;
          ++f.collectionCount;
          // A collection with no method recorded counts as cash.
          const PaymentMethod m = t.paymentMethod.value_or(PaymentMethod::cash);
          double& sum = collectionsByMethod[static_cast<std::size_t>(m)];
          // The zero test spares most repeats the search; the search still catches a method whose
          // earlier amounts summed to zero.
          if (sum == 0.0 && std::find(collectionOrder.begin(), collectionOrder.end(), m) == collectionOrder.end())
            collectionOrder.push_back(m);
          sum += t.amount;
        }
      } else if (b.inPrevious(ms)) {
        ++prev.count;
        (debt ? prev.debt : prev.collection) += t.amount;
      }
      // Sparkline buckets are filled separately from the period test: with a start they cover the
      // period itself, and for "all" the last 90 days.
      if (const int i = buckets.index(ms); i >= 0) {
        const auto k = static_cast<std::size_t>(i);
        (debt ? debtS[k] : collectionS[k]) += t.amount;
        netS[k] += t.signedAmount();
        countS[k] += 1;
      }
      // Day totals follow the calendar month of now, whatever period is selected.
      if (const qint64 day = known.times->day(row); day >= monthFirstDay && day <= monthLastDay)
        monthDays[static_cast<std::size_t>(day - monthFirstDay + 1)] += t.signedAmount();
    }
  }
  f.debtorCount = debtorCount;

  for (const auto& chunk : sales.chunks()) {
    ReportListCache::SaleChunk& known = cache->sales(chunk);
    for (qsizetype r = 0; r < chunk->size(); ++r) {
      const Sale& s = (*chunk)[r];
      const auto row = static_cast<std::size_t>(r);
      const qint64 ms = known.times->ms(row);
      // A cancelled sale still counts as a transaction but adds to no amount, bucket or ranking.
      const bool cancelled = s.isCancelled();
      if (b.inPeriod(ms)) {
        ++cur.count;
        if (!cancelled) {
          cur.sales += s.amount;
          // Totals and trends take the sale's amount, while the payment breakdown takes netAmount.
          addPayment(s.paymentMethod, s.netAmount());
          const int hour = known.times->hour(row);
          if (hour >= 0 && hour < 24) ++f.salesByHour[hour];
          if (s.returns.isEmpty()) {
            // k advances for every item, skipped ones too, so the cached product index stays tied
            // to the item's position in the row.
            qsizetype k = -1;
            for (const TransactionItem& item : s.items) {
              ++k;
              if (item.quantity <= Sale::kQuantityTolerance) continue;
              addItem(aggs, aggSlots, productsById, item, known.product(*cache, *chunk, row, k, item));
            }
          } else {
            // With returns, only the returnable items are ranked. Their index comes from the
            // item's lineKey through productIndex, bypassing the per-row cache.
            for (const TransactionItem& item : s.returnableItems())
              addItem(aggs, aggSlots, productsById, item, cache->productIndex(item.lineKey()));
          }
        }
      } else if (b.inPrevious(ms)) {
        ++prev.count;
        if (!cancelled) prev.sales += s.amount;
      }
      if (const int i = buckets.index(ms); i >= 0) {
        const auto k = static_cast<std::size_t>(i);
        countS[k] += 1;
        if (!cancelled) salesS[k] += s.amount;
      }
    }
  }

  // Collections are appended after all sales, so methods met in sales come first; a method already
  // present gets its collections added to its existing row.
  for (PaymentMethod m : collectionOrder) addPayment(m, collectionsByMethod[static_cast<std::size_t>(m)]);

  for (const auto& chunk : expenses.chunks()) {
    const ChunkInstants& times = cache->expenses(chunk);
    for (qsizetype r = 0; r < chunk->size(); ++r) {
      const Expense& e = (*chunk)[r];
      const qint64 ms = times.ms(static_cast<std::size_t>(r));
      if (b.inPeriod(ms)) cur.expense += e.amount;
      else if (b.inPrevious(ms)) prev.expense += e.amount;
      if (const int i = buckets.index(ms); i >= 0) expenseS[static_cast<std::size_t>(i)] += e.amount;
    }
  }
  // Any chunk of the three lists not met in this call is dropped now.
  cache->sweep();

  // Receivables are taken from current positive balances, not limited to the period.
  for (const Customer& c : customers)
    if (c.balance > 0) f.totalReceivables += c.balance;

  f.totalDebt = cur.debt;
  f.totalCollection = cur.collection;
  f.netChange = cur.debt - cur.collection;
  f.transactionCount = cur.count;
  f.cashSalesRevenue = cur.sales;
  f.totalExpense = cur.expense;
  f.netProfit = cur.profit();

  // Trends need a start, since "all" has no earlier span to compare with.
  const bool compare = b.hasStart && selection.compare;
  f.debtTrend = trendOf(compare, cur.debt, prev.debt);
  f.collectionTrend = trendOf(compare, cur.collection, prev.collection);
  f.netChangeTrend = trendOf(compare, cur.debt - cur.collection, prev.debt - prev.collection);
  f.countTrend = trendOf(compare, cur.count, prev.count);
  f.profitTrend = trendOf(compare, cur.profit(), prev.profit());

  auto series = [](const std::array<double, kBuckets>& a) { return ReportSeries(a.begin(), a.end()); };
  f.debtSeries = series(debtS);
  f.collectionSeries = series(collectionS);
  f.netChangeSeries = series(netS);
  f.countSeries = series(countS);
  f.salesSeries = series(salesS);
  std::array<double, kBuckets> profitS{};
  // Per-bucket profit follows Totals::profit: collections plus sales minus expenses.
  for (std::size_t i = 0; i < kBuckets; ++i) profitS[i] = collectionS[i] + salesS[i] - expenseS[i];
  f.profitSeries = series(profitS);

  // Product rankings; stable sorts keep the first-met order among equals.
  {
    std::vector<const ReportProductAgg*> order;
    order.reserve(aggs.size());
    for (const auto& a : aggs) order.push_back(&a);
    auto byRevenue = [](const ReportProductAgg* x, const ReportProductAgg* y) { return x->revenue > y->revenue; };
    auto byQuantity = [](const ReportProductAgg* x, const ReportProductAgg* y) { return x->quantity > y->quantity; };
    std::vector<const ReportProductAgg*> top = order;
    // The five top products follow the chosen basis; stable sorting keeps first-met order among
    // ties.
    if (selection.basis == RankBasis::quantity) std::stable_sort(top.begin(), top.end(), byQuantity);
    else std::stable_sort(top.begin(), top.end(), byRevenue);
    for (std::size_t i = 0; i < top.size() && i < 5; ++i) f.topProducts.append(*top[i]);

    // The ten best sellers are always ranked by revenue, whatever the chosen basis.
    std::stable_sort(order.begin(), order.end(), byRevenue);
    for (std::size_t i = 0; i < order.size() && i < 10; ++i)
      f.topProductsByRevenue.append({order[i]->name, order[i]->quantity, order[i]->unit, order[i]->revenue});

    // Ranked by value alone; only the ten shown become rows (a shop sells thousands of products).
    std::vector<std::pair<double, const ReportProductAgg*>> profit;
    for (const auto& a : aggs) {
      const Product* p = productsById.value(a.productId);
      // Products with no cost price, or no longer in the list, are left out. Profit is the current
      // price minus the cost, times the quantity sold: price 50, cost 30, 4 sold gives 80.
      if (!p || !p->costPrice) continue;
      profit.emplace_back((p->price - *p->costPrice) * a.quantity, &a);
    }
    std::stable_sort(profit.begin(), profit.end(), [](const auto& x, const auto& y) { return x.first > y.first; });
    for (std::size_t i = 0; i < profit.size() && i < 10; ++i)
      f.topProfitProducts.append({profit[i].second->name, profit[i].second->quantity, profit[i].second->unit, profit[i].first});
  }

  // Running net change over the days of this month, from the day buckets.
  const QDate monthFirst(today.year(), today.month(), 1);
  double running = 0.0;
  // One point per day, from the 1st to today, with x counted from 0.
  for (int d = 0; d < today.day(); ++d) {
    const QDate day = monthFirst.addDays(d);  // by calendar day: 24 h steps repeat or skip one
    if (day.year() == today.year() && day.month() == today.month()) running += monthDays[static_cast<std::size_t>(day.day())];
    f.monthlyNetChange.append(QPointF(d, running));
  }
  return f;
}

// Pads the y range by 20 % of its span. A flat series, with a span under 1, gets a span of 100:
// all points at 50 give a range of 30 to 70. The x labels are 1-based day numbers, placed every
// ceil(n/5) points: n = 31 gives every 7, so labels 1, 8, 15, 22 and 29.
NetChangeAxes netChangeAxes(const QList<QPointF>& points) {
  NetChangeAxes axes;
  if (points.isEmpty()) return axes;
  double lo = points.first().y(), hi = lo;
  for (const QPointF& p : points) {
    lo = std::min(lo, p.y());
    hi = std::max(hi, p.y());
  }
  double span = hi - lo;
  if (std::abs(span) < 1) span = 100;
  const double pad = span * 0.2;
  axes.yMin = lo - pad;
  axes.yMax = hi + pad;
  const int n = static_cast<int>(points.size());
  axes.xMax = n - 1;
  const int every = std::max(1, (n + 4) / 5);
  for (int i = 0; i < n; i += every) axes.xLabels.append({i, Formatters::count(i + 1)});
  return axes;
}

// Rounds the hovered x to the nearest point: x = 2.6 reads point 3. A non-finite x, or one that
// rounds outside 0..n-1, gives empty text.
QString netChangeTooltip(const QList<QPointF>& points, double x) {
  if (points.isEmpty() || !std::isfinite(x)) return {};
  const double i = std::round(x);
  if (i < 0 || i >= static_cast<double>(points.size())) return {};
  return Formatters::currency(points[static_cast<qsizetype>(i)].y());
}

}  // namespace zentrova
