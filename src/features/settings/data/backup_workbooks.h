#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>

#include "features/customers/data/models/customer.h"
#include "features/customers/data/models/ledger_transaction.h"
#include "features/products/data/models/product.h"
#include "features/sales/data/models/sale.h"

namespace zentrova {

// Told the share of the work done (0…1) now and then; may be called from a worker thread.
using ExportProgress = std::function<void(double fraction)>;

// The workbooks that carry a business's data out, and the empty import templates. Each is a
// pure function of the lists given: safe on a worker thread. Throws xlsx::XlsxError when the
// workbook cannot be written (a sheet past a million rows among others).
QByteArray buildBackupExcel(const CustomerList& customers, const ProductList& products, const SaleList& sales,
                            const LedgerTransactionList& transactions, const ExportProgress& progress = {});
QByteArray buildCustomerListExcel(const CustomerList& customers, const ExportProgress& progress = {});
QByteArray buildDetailedCustomerExcel(const CustomerList& customers, const LedgerTransactionList& transactions,
                                      const ExportProgress& progress = {});
QByteArray buildCustomerImportTemplate();
QByteArray buildProductImportTemplate();

// "Çay x2.0, Şeker x1.5": each item's name, " x" and its quantity in the shortest form that
// reads back the same; empty without items.
QString itemListText(const QList<TransactionItem>& items);
// "Borç" or "Ödeme".
QString entryTypeText(TransactionType type);

// Pointers to the records sorted by date, newest first (the lists stay as given).
std::vector<const LedgerTransaction*> entriesNewestFirst(const LedgerTransactionList& list);
std::vector<const Sale*> salesNewestFirst(const SaleList& list);

}  // namespace zentrova
