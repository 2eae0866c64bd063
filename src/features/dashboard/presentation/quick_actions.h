#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QWidget>

#include "features/dashboard/presentation/dashboard_sheets.h"

namespace zentrova {

class ModalSheet;

enum class QuickAction { AddDebt, TakePayment, MakeSale, ScanBarcode, AddCustomer, AddProduct, NewQuote };

QString quickActionTitle(QuickAction action);
// The dashboard grid's buttons that their modules allow, in order ("Müşteri Ekle" comes apart).
QList<QuickAction> dashboardGridActions(const QSet<QString>& disabledModules);
// The add button's sheet: all six rows, whatever is disabled.
QList<QuickAction> quickActionsSheetRows();

// Starts an action's flow from `origin`. Every step waits for its answer and goes on only while
// `origin` is still shown. A scanned code no product has opens the add-product sheet from the
// add button's sheet when the device asks for that; the dashboard grid always shows the lookup.
void runQuickAction(QuickAction action, QWidget* origin, SharedDashboardServices services, bool fromSheet);

class ReflowGrid;

// "Hızlı İşlemler" on the dashboard: the allowed gated buttons in a grid (four columns wide, two
// narrow) and the full-width "Müşteri Ekle" under them.
class QuickActionsGrid : public QWidget {
 public:
  QuickActionsGrid(SharedDashboardServices services, const QSet<QString>& disabledModules, bool wide,
                   QWidget* parent = nullptr);
  QStringList titles() const;
  // Four columns wide and two narrow at most, fewer when a title would be cut.
  int columns() const;
  void trigger(QuickAction action);

 private:
  SharedDashboardServices services_;
  ReflowGrid* grid_ = nullptr;
};

// The add button's "Hızlı İşlemler" sheet; returns at once.
ModalSheet* showQuickActionsSheet(QWidget* context, SharedDashboardServices services);

}  // namespace zentrova
