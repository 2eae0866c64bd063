#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>

#include "core/data/settings/business_profile.h"
#include "core/pdf/pdf_layout.h"
#include "features/reports/application/report_figures.h"

namespace zentrova {

// The figures the PDF and the workbook print, taken from one computation. Amounts are always
// written in full, whatever the screen masks.
struct ReportExportData : ReportTotals {
  double netProfit = 0.0;
  double cashSalesRevenue = 0.0;
  QList<ReportProductRow> topProductsByRevenue;
  QList<QPair<QString, double>> paymentBreakdown;  // method label → amount, in order
  QList<ReportProductRow> topProfitProducts;
  int outOfStockCount = 0;
  int criticalStockCount = 0;
  int lowStockCount = 0;
  int overstockCount = 0;
  friend bool operator==(const ReportExportData&, const ReportExportData&) = default;
};

ReportExportData reportExportData(const ReportFigures& figures);

// "rapor_20260105_0907.pdf" / ".xlsx" for an export started at `now`.
QString reportFileName(const QDateTime& now, const QString& extension);

// The A4 report: header, overview, best sellers, most profitable, payments, stock.
pdf::Document buildReportDocument(const ReportExportData& data, const BusinessProfile& profile, const QDateTime& now);

// The workbook of five sheets; throws when it cannot be written.
QByteArray buildReportExcel(const ReportExportData& data);

}  // namespace zentrova
