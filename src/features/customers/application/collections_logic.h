#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QString>
#include <array>

#include "core/data/payment_method.h"
#include "features/customers/application/collection_filter_state.h"
#include "features/customers/application/customer_list_logic.h"
#include "features/customers/application/ledger_rows.h"
#include "features/customers/data/models/customer.h"

namespace zentrova {

// The collections screen's rules: pure functions of the live lists and `now` (local time).

// Every collection (an entry that is not a debt), in the list's order.
LedgerRows collectionRows(const LedgerTransactionList& all);

// The collections of `all` (the live list, newest first) shown: the date, method (an entry without a stored method has none), customer,
// amount (bounds inclusive), author and search tests, then the filter's order. The search
// (as typed, lower-cased without Turkish rules) looks in the customer name, the note and the
// phone of the entry's customer among the active `customers`. `instants` keeps the entries'
// instants between calls; without one they are read afresh.
LedgerRows filterCollections(const LedgerTransactionList& all, const CustomerList& customers, const QString& query,
                             const CollectionFilterState& filter, const QDateTime& now,
                             LedgerInstants* instants = nullptr);

// The statistics row over the collections of `all` that pass the date filter alone.
struct CollectionFigures {
  double total = 0.0;
  int count = 0;
  double average = 0.0;  // 0 without collections
  friend bool operator==(const CollectionFigures&, const CollectionFigures&) = default;
};
CollectionFigures collectionFigures(const LedgerTransactionList& all, const CollectionFilterState& filter, const QDateTime& now,
                                    LedgerInstants* instants = nullptr);

// The sums per method in the order cash, card, transfer, check (an entry without a method
// counts as cash), and their total.
struct CollectionMethodSums {
  std::array<double, 4> sums{};
  double total = 0.0;
  double of(PaymentMethod method) const { return sums[static_cast<std::size_t>(method)]; }
  // The methods whose sum is above 0, largest first: the sections of the ring.
  std::vector<PaymentMethod> chartOrder() const;
};
CollectionMethodSums collectionMethodSums(const LedgerRows& shown);

// The method an entry is shown, printed, summed and exported with: cash when none is stored.
inline PaymentMethod shownMethod(const LedgerTransaction& entry) {
  return entry.paymentMethod.value_or(PaymentMethod::cash);
}

// The export of the shown collections: "Tarih;Müşteri;Ödeme Tipi;Açıklama;Tutar", then one row
// each. Texts go through CsvWriter; the note also loses its ";" and line feeds; the amount is
// a number cell with two decimals.
QByteArray collectionsCsv(const LedgerRows& shown);
// "tahsilatlar_" + the local time stamp + ".csv".
QString collectionsCsvFileName(const QDateTime& localNow);

}  // namespace zentrova
