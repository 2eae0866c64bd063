#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <algorithm>
#include <cstdint>
#include <exception>
#include <optional>
#include <vector>

#include "core/data/record_error.h"
#include "core/notifications/notification_writer.h"
#include "platform/docstore/docstore.h"
#include "platform/docstore/user_text.h"

namespace zentrova {

// What a bulk add did: every row is added, skipped as already there, or failed.
struct BulkAddFailure {
  qsizetype row = 0;  // index in the rows given
  QString reason;     // Turkish, as a form says it
};
struct BulkAddResult {
  int added = 0;
  int failed = 0;
  int skipped = 0;           // rows already there (see the repositories' import matchers)
  std::vector<QString> ids;  // of the rows added, in row order
  std::vector<BulkAddFailure> failures;  // one per failed row, in row order
  std::vector<BulkAddFailure> skips;     // one per skipped row, in row order
};

// Why an import skips a row, in the words the preview and the result use.
inline const QString kAlreadyStoredReason = QStringLiteral("zaten kayıtlı");
inline const QString kInTrashReason = QStringLiteral("çöp kutusunda kayıtlı");
inline const QString kRepeatedBarcodeReason = QStringLiteral("barkod dosyada daha önce geçiyor");

// One stored record stands for one imported row alike: a shop holding two alike skips two such
// rows and adds a third. Active records are used up before those in the trash.
class StoredCounts {
 public:
  void add(const QString& key, bool trashed) { ++(trashed ? trashed_ : active_)[key]; }
  // The reason the row of `key` is skipped, using up one stored record; none when none is left.
  std::optional<QString> take(const QString& key) {
    if (useUp(active_, key)) return kAlreadyStoredReason;
    if (useUp(trashed_, key)) return kInTrashReason;
    return std::nullopt;
  }

 private:
  static bool useUp(QHash<QString, int>& counts, const QString& key) {
    const auto it = counts.find(key);
    if (it == counts.end() || *it == 0) return false;
    --*it;
    return true;
  }
  QHash<QString, int> active_, trashed_;
};

// The Turkish reason a row was not written for.
inline QString bulkAddReason(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return docstore::userText(e);
  } catch (...) {
    return QStringLiteral("Kaydedilemedi");
  }
}

// Rows a bulk add writes in one transaction.
inline constexpr int kBulkAddBatchSize = 250;

// Adds `rows` to `collection` in order, up to kBulkAddBatchSize in one transaction that takes
// their running numbers from the counter `counterKey` of `counters`. `check(row)` may throw to
// refuse a row and `makeData(row, number)` gives its fields. A batch that fails writes nothing
// and is written again row by row, so one bad row costs no other and the counts are exact. No
// notification is written per row: the caller tells of the whole (an import writes one).
template <typename Row, typename Check, typename MakeData>
BulkAddResult addNumberedInBatches(docstore::Database& db, const docstore::CollectionReference& collection,
                                   const docstore::DocumentReference& counters, const QString& counterKey,
                                   const QList<Row>& rows, Check check, MakeData makeData) {
  // Writes rows [start, start + n) with consecutive numbers in one transaction.
  auto write = [&](qsizetype start, qsizetype n) {
    std::vector<QString> ids;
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
    return ids;
  };
  BulkAddResult result;
  for (qsizetype start = 0; start < rows.size(); start += kBulkAddBatchSize) {
    const qsizetype n = std::min<qsizetype>(kBulkAddBatchSize, rows.size() - start);
    std::vector<QString> ids;
    try {
      for (qsizetype i = 0; i < n; ++i) check(rows.at(start + i));
      ids = write(start, n);
    } catch (...) {
      for (qsizetype i = 0; i < n; ++i) {
        try {
          check(rows.at(start + i));
          const std::vector<QString> one = write(start + i, 1);
          result.ids.push_back(one.front());
          ++result.added;
        } catch (...) {
          ++result.failed;
          result.failures.push_back({start + i, bulkAddReason(std::current_exception())});
        }
      }
      continue;
    }
    result.added += static_cast<int>(n);
    result.ids.insert(result.ids.end(), ids.begin(), ids.end());
  }
  return result;
}

}  // namespace zentrova
