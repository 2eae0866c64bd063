/*
 * Computes figures for notification record sheets: the VAT included in transaction lines, and a
 * sale count, net total and per-payment-method totals.
 */
#include "features/notifications/application/notification_record_figures.h"

#include <algorithm>

#include "core/text/formatters.h"

namespace zentrova {

double includedVat(const QList<TransactionItem>& items) {
  double vat = 0.0;
  for (const TransactionItem& item : items) vat += item.vatAmount();
  return vat;
}

ReportSalesSummary summarizeReportSales(const QList<Sale>& sales) {
  ReportSalesSummary s;
  s.count = static_cast<int>(sales.size());
  for (const Sale& sale : sales) {
    const double net = sale.netAmount();
    s.total += net;
    // Methods are found by linear search, so byMethod keeps first-seen order: methods A, B, A with
    // nets 10, 5, 3 give A 13, then B 5.
    auto it = std::find_if(s.byMethod.begin(), s.byMethod.end(),
                           [&](const auto& m) { return m.method == sale.paymentMethod; });
    if (it == s.byMethod.end())
      s.byMethod.append({sale.paymentMethod, net});
    else
      it->amount += net;
  }
  return s;
}

QString vatRateText(double rate) { return QStringLiteral("%") + Formatters::quantity(rate, 1); }

}  // namespace zentrova
