/*
 * Collects documents that lists could not read into a sorted, path-unique, shared immutable set.
 * The set can be merged across lists. It turns a read failure into a record whose reason no longer
 * names the path. It then deletes only those documents still at the version that was read.
 */
#include "core/data/unreadable_records.h"

#include <algorithm>

#include "core/data/record_error.h"
#include "platform/docstore/database.h"
#include "platform/docstore/user_text.h"

namespace zentrova {

UnreadableRecords::UnreadableRecords(std::vector<UnreadableRecord> records) {
  // An empty input leaves d_ null, so empty sets allocate nothing.
  if (records.empty()) return;
  std::stable_sort(records.begin(), records.end(),
                   [](const UnreadableRecord& a, const UnreadableRecord& b) { return a.path < b.path; });
  // After the stable sort, unique keeps the first record given for each path.
  records.erase(std::unique(records.begin(), records.end(),
                            [](const UnreadableRecord& a, const UnreadableRecord& b) { return a.path == b.path; }),
                records.end());
  d_ = std::make_shared<const std::vector<UnreadableRecord>>(std::move(records));
}

const std::vector<UnreadableRecord>& UnreadableRecords::records() const {
  static const std::vector<UnreadableRecord> none;
  return d_ ? *d_ : none;
}

UnreadableRecords UnreadableRecords::merged(std::initializer_list<UnreadableRecords> parts) {
  std::vector<UnreadableRecord> all;
  const UnreadableRecords* only = nullptr;
  int filled = 0;
  for (const UnreadableRecords& p : parts) {
    if (p.isEmpty()) continue;
    ++filled;
    only = &p;
    all.insert(all.end(), p.records().begin(), p.records().end());
  }
  // A single non-empty part is returned as is, sharing its pointer instead of copying.
  if (filled == 1) return *only;
  return UnreadableRecords(std::move(all));
}

UnreadableRecord unreadableRecordOf(const docstore::DocumentSnapshot& doc, const std::exception& error) {
  const QString path = doc.path();
  const auto* format = dynamic_cast<const RecordFormatError*>(&error);
  QString why = format ? format->message() : docstore::userText(error);
  // "Kayıt okunamadı (<path>): '<field>' alanının türü beklenmedik" → the part after the path.
  const QString prefix = QStringLiteral("Kayıt okunamadı (") + path + QStringLiteral("): ");
  // For example, "Kayıt okunamadı (a/b): x" with path "a/b" leaves "x". A reason without this
  // prefix is kept whole.
  if (why.startsWith(prefix)) why = why.mid(prefix.size());
  return UnreadableRecord{path, doc.version(), why};
}

int removeUnreadableRecords(docstore::Database& db, const UnreadableRecords& records) {
  if (records.isEmpty()) return 0;
  // Every read comes before the removals, as the transaction requires. A retry recomputes gone
  // from fresh reads.
  return db.runTransaction([&](docstore::Transaction& tx) {
    std::vector<docstore::DocumentReference> gone;
    for (const UnreadableRecord& r : records.records()) {
      const docstore::DocumentReference ref = db.doc(r.path);
      const docstore::DocumentSnapshot now = tx.get(ref);
      // A document changed since it was read, or already deleted, is left alone and not counted.
      if (now.exists() && now.version() == r.version) gone.push_back(ref);
    }
    for (const auto& ref : gone) tx.remove(ref);
    return static_cast<int>(gone.size());
  });
}

}  // namespace zentrova
