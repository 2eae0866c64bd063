/*
 * Writes ledger entries into the document store with dates the test picks, and waits until the
 * live stream of all entries reports a given count. `Entry` carries defaults, so a test sets only
 * the fields it cares about. `putEntries` writes each optional field only when it is set. Tests
 * call `entriesLoaded` after writing and before reading any screen.
 */
#pragma once

#include "features/customers/application/customer_providers.h"
#include "statement_screen_fixture.h"

namespace zentrova::testing {

// Entries written straight into the store, with the dates the tests choose.
class LedgerReviewFixture : public StatementScreenFixture {
 protected:
  struct Entry {
    QString id;
    QString customerId;
    QString type = QStringLiteral("payment");
    double amount = 100;
    QDateTime date;
    std::optional<QString> method = QStringLiteral("cash");
    std::optional<QString> name = QStringLiteral("Ali");
    std::optional<QString> note = std::nullopt;
    std::optional<QDateTime> due = std::nullopt;
    std::optional<QString> author = std::nullopt;
  };
  void putEntries(const std::vector<Entry>& list) {
    docstore::WriteBatch batch = db().batch();
    for (const Entry& e : list) {
      docstore::MapValue data{{"type", e.type}, {"amount", e.amount}, {"uid", kBusiness},
                              {"date", docstore::Timestamp::fromDateTime(e.date.isValid() ? e.date : clock->now())}};
      if (e.method) data.set(QStringLiteral("paymentMethod"), *e.method);
      if (e.name) data.set(QStringLiteral("customerName"), *e.name);
      if (e.note) data.set(QStringLiteral("note"), *e.note);
      if (e.due) data.set(QStringLiteral("dueDate"), docstore::Timestamp::fromDateTime(*e.due));
      if (e.author) data.set(QStringLiteral("createdByName"), *e.author);
      // Entries are keyed by customer and id, so reusing an id overwrites the earlier entry.
      batch.set(entries(e.customerId).doc(e.id), data);
    }
    batch.commit();
  }
  // Waits until the live list of every entry holds `count`.
  bool entriesLoaded(qsizetype count) {
    auto live = providers->get<CustomerProviders>().allTransactionsStreamProvider();
    // The count must match exactly, so a wait for 40 fails if 41 entries arrive.
    return waitUntil([&] { return live->get().hasValue() && live->get().value().size() == count; });
  }
};

}  // namespace zentrova::testing
