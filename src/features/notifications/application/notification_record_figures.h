#pragma once

#include <QList>
#include <QString>

#include "core/data/payment_method.h"
#include "features/sales/data/models/sale.h"

namespace zentrova {

// The VAT held in the lines' prices: g − g / (1 + rate / 100) per line of gross g = quantity ×
// unit price; a rate of 0 or less holds none. Prices include VAT, so nothing is added.
double includedVat(const QList<TransactionItem>& items);

// What a report sheet shows of its sales.
struct ReportSalesSummary {
  struct MethodTotal {
    PaymentMethod method;
    double amount = 0.0;
    friend bool operator==(const MethodTotal&, const MethodTotal&) = default;
  };
  int count = 0;       // cancelled sales too
  double total = 0.0;  // net amounts: a cancelled sale counts 0, a returned one what is left
  // Every method that occurs, in the order of its first sale; one of cancelled sales only has 0.
  QList<MethodTotal> byMethod;
};
ReportSalesSummary summarizeReportSales(const QList<Sale>& sales);

// A VAT rate as "%18" or "%18.5".
QString vatRateText(double rate);

}  // namespace zentrova
