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
  int skipped = 0;           // rows already there or repeated (see the repositories' import matchers)
  std::vector<QString> ids;  // of the rows added, in row order
  std::vector<BulkAddFailure> failures;  // one per failed row, in row order
  std::vector<BulkAddFailure> skips;     // one per skipped row, in row order
};

// Why an import skips a row, in the words the preview and the result use.
inline const QString kAlreadyStoredReason = QStringLiteral("zaten kayıtlı");
inline const QString kInTrashReason = QStringLiteral("çöp kutusunda kayıtlı");
inline const QString kRepeatedBarcodeReason = QStringLiteral("barkod dosyada daha önce geçiyor");
inline const QString kRepeatedCustomerReason = QStringLiteral("aynı ad ve telefon dosyada daha önce geçiyor");
inline const QString kRepeatedProductReason = QStringLiteral("aynı ad, birim ve kategori dosyada daha önce geçiyor");

// Which rows of an import are already there by a key: a stored record (an active one before one
// in the trash), or an earlier row of the same file that is to be added. Every row alike a stored
// record is skipped, and a row repeated in the file is added once.
class ImportKeys {
 public:
  void addStored(const QString& key, bool trashed) {
    const auto it = reasons_.find(key);
    if (it == reasons_.end() || (*it == kInTrashReason && !trashed))
      reasons_.insert(key, trashed ? kInTrashReason : kAlreadyStoredReason);
  }
  // The reason the row of `key` is skipped; none when it is to be added, and it then stands for
  // the later rows with its key, which are skipped for `repeatReason`.
  std::optional<QString> take(const QString& key, const QString& repeatReason) {
    if (const auto it = reasons_.constFind(key); it != reasons_.constEnd()) return *it;
    reasons_.insert(key, repeatReason);
    return std::nullopt;
  }
  // A row that was to be added but was not written stands for nothing after all.
  void forget(const QString& key, const QString& repeatReason) {
    if (const auto it = reasons_.find(key); it != reasons_.end() && *it == repeatReason) reasons_.erase(it);
  }

 private:
  QHash<QString, QString> reasons_;  // each key met → why a row with it is skipped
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

// An import's rows through its `matcher`: a row it knows (stored, or repeated in the rows) is
// skipped with its reason, and the rest go to `add` (a bulk add of them). One of those that was
// not written gives its keys back, so a later row alike it is new again. A row `refused` says the
// store refuses is tried and fails with its reason: it takes no keys, so it frees none either.
template <typename Row, typename Matcher, typename Refused, typename Add>
BulkAddResult addImportRows(const QList<Row>& rows, Matcher& matcher, Refused refused, Add add) {
  QList<Row> fresh;
  fresh.reserve(rows.size());
  std::vector<qsizetype> given;  // of each fresh row, its index in `rows`
  std::vector<bool> matched;     // of each fresh row, whether the matcher took its keys
  std::vector<BulkAddFailure> skips;
  for (qsizetype i = 0; i < rows.size(); ++i) {
    const bool refusedRow = refused(rows[i]);
    if (!refusedRow)
      if (std::optional<QString> skip = matcher.skipReason(rows[i])) {
        skips.push_back({i, *skip});
        continue;
      }
    fresh.push_back(rows[i]);
    given.push_back(i);
    matched.push_back(!refusedRow);
  }
  const auto giveBack = [&](qsizetype f) {
    if (matched[static_cast<std::size_t>(f)]) matcher.forget(fresh[f]);
  };
  BulkAddResult result;
  try {
    result = add(fresh);
  } catch (...) {
    // Nothing of these rows landed.
    for (qsizetype f = 0; f < fresh.size(); ++f) giveBack(f);
    throw;
  }
  for (const BulkAddFailure& f : result.failures) giveBack(f.row);
  result.skipped = static_cast<int>(skips.size());
  result.skips = std::move(skips);
  for (BulkAddFailure& f : result.failures) f.row = given[static_cast<std::size_t>(f.row)];
  return result;
}

}  // namespace zentrova
