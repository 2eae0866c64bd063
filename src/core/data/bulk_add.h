#pragma once

#include <QList>
#include <QString>
#include <algorithm>
#include <cstdint>
#include <vector>

#include "core/data/record_error.h"
#include "core/notifications/notification_writer.h"
#include "platform/docstore/docstore.h"

namespace zentrova {

// What a bulk add did: every row is either added or failed.
struct BulkAddResult {
  int added = 0;
  int failed = 0;
  std::vector<QString> ids;  // of the rows added, in row order
};

// Rows a bulk add writes in one transaction.
inline constexpr int kBulkAddBatchSize = 250;

// Adds `rows` to `collection` in order, up to kBulkAddBatchSize in one transaction that takes
// their running numbers from the counter `counterKey` of `counters`. `check(row)` may throw to
// refuse a row, `makeData(row, number)` gives its fields, `addOne(row)` adds a single row on its
// own and `notice(row, id)` is the business notification of an added row.
template <typename Row, typename Check, typename MakeData, typename AddOne, typename Notice>
BulkAddResult addNumberedInBatches(docstore::Database& db, const QString& businessId,
                                   const docstore::CollectionReference& collection,
                                   const docstore::DocumentReference& counters, const QString& counterKey,
                                   const QList<Row>& rows, Check check, MakeData makeData, AddOne addOne,
                                   Notice notice) {
  BulkAddResult result;
  for (qsizetype start = 0; start < rows.size(); start += kBulkAddBatchSize) {
    const qsizetype n = std::min<qsizetype>(kBulkAddBatchSize, rows.size() - start);
    std::vector<QString> ids;
    try {
      for (qsizetype i = 0; i < n; ++i) check(rows.at(start + i));
      db.runTransaction([&](docstore::Transaction& tx) {
        ids.clear();
        const docstore::DocumentSnapshot snap = tx.get(counters);
        const std::int64_t first = record::nextCounterValue(snap.data(), counterKey, counters.path());
        for (qsizetype i = 0; i < n; ++i) {
          const docstore::DocumentReference ref = collection.doc();
          tx.set(ref, makeData(rows.at(start + i), first + i));
          ids.push_back(ref.id());
        }
        tx.set(counters, docstore::MapValue{{counterKey, first + n - 1}}, docstore::SetOptions::Merge());
        return 0;
      });
    } catch (...) {
      // One bad row must not cost the others: the batch is written again row by row.
      for (qsizetype i = 0; i < n; ++i) {
        try {
          result.ids.push_back(addOne(rows.at(start + i)));
          ++result.added;
        } catch (...) {
          ++result.failed;
        }
      }
      continue;
    }
    std::vector<BusinessNotification> notes;
    notes.reserve(ids.size());
    for (qsizetype i = 0; i < n; ++i) notes.push_back(notice(rows.at(start + i), ids[static_cast<size_t>(i)]));
    writeBusinessNotifications(db, businessId, notes);
    result.added += static_cast<int>(n);
    result.ids.insert(result.ids.end(), ids.begin(), ids.end());
  }
  return result;
}

}  // namespace zentrova
