#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QPair>
#include <QPointF>
#include <QString>
#include <optional>

#include "core/utils/payment_method.h"
#include "features/customers/data/models/customer.h"
#include "features/customers/data/models/ledger_transaction.h"
#include "features/dashboard/application/dashboard_figures.h"
#include "features/expenses/data/expense_repository.h"
#include "features/products/data/models/product.h"
#include "features/sales/data/models/sale.h"

namespace zentrova {

// The preset periods of the reports screen, in chip order.
enum class ReportPeriod { week, month, year, all };
inline constexpr ReportPeriod kReportPeriods[] = {ReportPeriod::week, ReportPeriod::month, ReportPeriod::year,
                                                  ReportPeriod::all};
// "Bu Hafta", "Bu Ay", "Bu Yıl", "Tümü".
QString label(ReportPeriod period);
// week: today 00:00 − 6 × 24 h; month: the 1st at 00:00; year: 1 January at 00:00; all: none.
std::optional<QDateTime> periodStart(ReportPeriod period, const QDateTime& now);

enum class RankBasis { quantity, revenue };
// "Adet", "Tutar".
QString label(RankBasis basis);

// A custom range of local days, both included; each held at 00:00.
struct ReportDateRange {
  QDate first;
  QDate last;
  friend bool operator==(const ReportDateRange&, const ReportDateRange&) = default;
};

struct ReportSelection {
  ReportPeriod period = ReportPeriod::month;
  std::optional<ReportDateRange> range;  // replaces the period's bounds while set
  bool compare = true;
  RankBasis basis = RankBasis::quantity;
  friend bool operator==(const ReportSelection&, const ReportSelection&) = default;
};

// One product's totals over the period, keyed by product id.
struct ReportProductAgg {
  QString productId;
  QString name;  // of the first item met
  QString unit;
  std::optional<QString> category;  // none when the product list does not hold the id
  double quantity = 0.0;
  double revenue = 0.0;
  friend bool operator==(const ReportProductAgg&, const ReportProductAgg&) = default;
};

struct ReportProductRow {
  QString name;
  double quantity = 0.0;
  QString unit;
  double value = 0.0;  // revenue, or estimated profit
  friend bool operator==(const ReportProductRow&, const ReportProductRow&) = default;
};

using ReportSeries = QList<double>;  // ten buckets
using PaymentBreakdown = QList<QPair<PaymentMethod, double>>;  // in the order first met

struct ReportFigures {
  QString periodLabel;
  QString startLabel;  // dd.MM.yyyy
  QString endLabel;
  double totalDebt = 0.0;
  int debtorCount = 0;
  double totalCollection = 0.0;
  int collectionCount = 0;
  double netChange = 0.0;
  int transactionCount = 0;
  double cashSalesRevenue = 0.0;
  double totalExpense = 0.0;
  double netProfit = 0.0;
  std::optional<MonthlyTrend> debtTrend, collectionTrend, netChangeTrend, countTrend, profitTrend;
  ReportSeries debtSeries, collectionSeries, netChangeSeries, countSeries, salesSeries, profitSeries;
  QList<ReportProductAgg> topProducts;             // up to 5 by the basis
  QList<ReportProductRow> topProductsByRevenue;    // up to 10
  QList<ReportProductRow> topProfitProducts;       // up to 10
  PaymentBreakdown paymentBreakdown;
  QList<int> salesByHour;  // 24 counters
  int outOfStockCount = 0, criticalStockCount = 0, lowStockCount = 0, overstockCount = 0;
  double totalReceivables = 0.0;
  QList<QPointF> monthlyNetChange;  // x: day index from the 1st, y: running net change

  friend bool operator==(const ReportFigures&, const ReportFigures&) = default;
};

// Every figure of the reports screen, from the complete lists, with one pass over each.
// Durations are exact hours: the end is the last day (or now) plus 24 hours, and the
// comparison period is the same length just before the start. Lists not yet delivered are
// passed empty. `now` is the local time, read once by the caller.
ReportFigures computeReportFigures(const LedgerTransactionList& entries, const SaleList& sales,
                                   const ExpenseList& expenses, const ProductList& products,
                                   const CustomerList& customers, const ReportSelection& selection,
                                   const QDateTime& now);

}  // namespace zentrova
