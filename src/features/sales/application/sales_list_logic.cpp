#include "features/sales/application/sales_list_logic.h"

#include <QSet>
#include <algorithm>
#include <map>

#include "core/utils/name_collation.h"
#include "core/utils/csv_writer.h"
#include "core/utils/text_fold.h"

namespace zentrova {

namespace {

QStringList sortedDistinct(const QSet<QString>& set) {
  std::vector<QString> out(set.begin(), set.end());
  sortByName(out, [](const QString& s) { return s; });
  return QStringList(out.begin(), out.end());
}

bool matchesProduct(const Sale& sale, const SalesFilterState& f, const QHash<QString, QString>& categoryOf) {
  if (!f.productId && !f.category) return true;
  for (const TransactionItem& item : sale.items) {
    if (f.productId && item.productId != *f.productId) continue;
    if (f.category) {
      const auto it = categoryOf.constFind(item.productId);
      if (it == categoryOf.constEnd() || *it != *f.category) continue;
    }
    return true;
  }
  return false;
}

bool matchesQuery(const Sale& sale, const FoldedQuery& query) {
  if (query.isEmpty()) return true;
  return query.matches(sale.saleNumber.value_or(QString())) || query.matches(sale.cashierName.value_or(QString()));
}

}  // namespace

SalesCatalog salesCatalog(const ProductList& products) {
  SalesCatalog catalog;
  QSet<QString> categories;
  for (const Product& p : products) {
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

bool saleMatchesDate(const QDateTime& date, SaleDateFilter filter, const std::optional<SaleDayRange>& range,
                     const QDateTime& now) {
  const QDateTime local = now.toLocalTime();
  const QDateTime today = local.date().startOfDay();
  switch (filter) {
    case SaleDateFilter::all: return true;
    case SaleDateFilter::today: return date >= today;
    // Calendar days: a day of a clock change lasts 23 or 25 hours.
    case SaleDateFilter::yesterday: return date >= local.date().addDays(-1).startOfDay() && date < today;
    case SaleDateFilter::week: return date >= local.date().addDays(1 - local.date().dayOfWeek()).startOfDay();
    case SaleDateFilter::month: {
      const QDate day = date.toLocalTime().date();
      return day.year() == local.date().year() && day.month() == local.date().month();
    }
    case SaleDateFilter::custom:
      if (!range) return true;
      return date >= range->start.startOfDay() && date < range->end.addDays(1).startOfDay();
  }
  return true;
}

SaleRows filterSales(const SaleList& sales, const SalesFilterState& f, const QHash<QString, QString>& categoryOf,
                     const QString& query, const QDateTime& now) {
  SaleRows out{sales, {}};
  out.rows.reserve(std::size_t(sales.size()));
  const FoldedQuery folded(query.trimmed());
  for (const Sale& s : sales) {
    if (f.paymentMethod && s.paymentMethod != *f.paymentMethod) continue;
    if (!saleMatchesDate(s.date, f.dateFilter, f.customDateRange, now)) continue;
    if (!f.statuses.empty() && !f.statuses.count(s.status())) continue;
    if (!matchesProduct(s, f, categoryOf)) continue;
    if (f.minAmount && s.amount < *f.minAmount) continue;
    if (f.maxAmount && s.amount > *f.maxAmount) continue;
    if (f.cashierName && s.cashierName.value_or(QString()) != *f.cashierName) continue;
    if (!matchesQuery(s, folded)) continue;
    out.rows.push_back(&s);
  }
  auto by = [&out](auto less) { std::stable_sort(out.rows.begin(), out.rows.end(), less); };
  switch (f.sortOption) {
    case SaleSortOption::newest: by([](const Sale* a, const Sale* b) { return a->date > b->date; }); break;
    case SaleSortOption::oldest: by([](const Sale* a, const Sale* b) { return a->date < b->date; }); break;
    case SaleSortOption::amountHigh: by([](const Sale* a, const Sale* b) { return a->amount > b->amount; }); break;
    case SaleSortOption::amountLow: by([](const Sale* a, const Sale* b) { return a->amount < b->amount; }); break;
  }
  return out;
}

SalesStats salesStats(const SaleList& sales, const QDateTime& now) {
  SalesStats s;
  const QDateTime local = now.toLocalTime();
  const QDateTime today = local.date().startOfDay();
  const QDateTime monday = local.date().addDays(1 - local.date().dayOfWeek()).startOfDay();
  const QDateTime monthStart = QDate(local.date().year(), local.date().month(), 1).startOfDay();
  double total = 0.0;
  for (const Sale& sale : sales) {
    const double net = sale.netAmount();
    if (sale.date >= today) {
      s.today += net;
      ++s.todayCount;
    }
    if (sale.date >= monday) {
      s.week += net;
      ++s.weekCount;
    }
    if (sale.date >= monthStart) {
      s.month += net;
      ++s.monthCount;
    }
    total += net;
    if (s.count == 0 || net > s.highest) {
      s.highest = net;
      s.highestDate = sale.date;
    }
    ++s.count;
  }
  s.average = s.count ? total / s.count : 0.0;
  return s;
}

SalesSummary salesSummary(const SaleRows& rows) {
  SalesSummary s;
  for (const Sale* sale : rows.rows) {
    s.gross += sale->amount;
    s.net += sale->netAmount();
  }
  s.returned = s.gross - s.net;
  s.count = rows.size();
  s.average = s.count ? s.net / s.count : 0.0;
  return s;
}

PaymentSplit paymentSplit(const SaleRows& rows) {
  std::map<PaymentMethod, double> sums;
  for (const Sale* sale : rows.rows) sums[sale->paymentMethod] += sale->netAmount();
  PaymentSplit split;
  for (const auto& [method, amount] : sums) {
    split.total += amount;
    if (amount > 0) split.shares.push_back({method, amount});
  }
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
    note.replace(u';', u',');
    note.replace(u'\n', u' ');
    csv.text(sale->saleNumber.value_or(QString()))
        .text(sale->date.toLocalTime().toString(QStringLiteral("dd.MM.yyyy HH:mm")))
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
                           const SalesViewInputs& in, const QDateTime& now) {
  SalesView v;
  if (sales.hasError()) {
    v.state = SalesView::State::error;
    v.error = sales.error();
    return v;
  }
  if (!sales.hasValue()) return v;
  v.state = SalesView::State::data;
  v.all = sales.value();
  const SalesCatalog catalog = products.hasValue() ? salesCatalog(products.value()) : SalesCatalog{};
  v.categories = catalog.categories;
  v.cashiers = saleCashierNames(v.all);
  v.filtered = filterSales(v.all, in.filter, catalog.categoryOf, in.query, now);
  v.stats = salesStats(v.all, now);
  v.summary = salesSummary(v.filtered);
  v.split = paymentSplit(v.filtered);
  v.page = in.paging.page(int(v.filtered.size()));
  return v;
}

}  // namespace zentrova
