#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <string_view>

#include "platform/docstore/snapshot.h"
#include "platform/docstore/value.h"

class QObject;

namespace zentrova::sqlite {
class Database;
class Statement;
}  // namespace zentrova::sqlite

namespace zentrova::docstore {

// One document of a collection group as the embedded store's file holds it: valid only
// inside the visit that is handed it.
class StoredRow {
 public:
  StoredRow(std::string_view parent, std::string_view id, const char* bytes, std::size_t size)
      : parent_(parent), id_(id), bytes_(bytes), size_(size) {}
  // The top-level field `name`, nothing else decoded; false when there is none. Throws
  // data-loss when the document is damaged.
  bool field(std::string_view name, Value& out) const;
  // The whole document, read as a load reads it (into no cache).
  DocumentSnapshot snapshot() const;
  // The path of the collection holding it.
  std::string_view parent() const { return parent_; }

 private:
  std::string_view parent_, id_;
  const char* bytes_;
  std::size_t size_;
};

// Reads of one collection group by the index keys (index_keys.h), on the scanning thread and
// a connection of its own; each sees the state the reading began with.
class KeyedReader {
 public:
  using Visit = std::function<void(const StoredRow&)>;
  using VisitUntil = std::function<bool(const StoredRow&)>;
  explicit KeyedReader(sqlite::Database& db);
  ~KeyedReader();
  // Every document whose `date` is an instant at or after `fromMicros` or is not a time.
  void datedSince(const QString& collectionId, std::int64_t fromMicros, const Visit& visit);
  // Those whose `date` is an instant before `fromMicros`, newest first, until `visit` says so.
  void datedBefore(const QString& collectionId, std::int64_t fromMicros, const VisitUntil& visit);
  // Those dated before `fromMicros` with a `dueDate`, collection by collection, the earliest
  // due date first; once `visit` answers true the rest of that collection's are passed over
  // without being read.
  void dueBefore(const QString& collectionId, std::int64_t fromMicros, const VisitUntil& visit);

 private:
  sqlite::Database& db_;
  std::unique_ptr<sqlite::Statement> get_;
};

// Runs `read` on a thread of its own with a connection of its own to the embedded store's
// `file`, beside the store's cache: nothing is filed there, and only what `read` keeps stays.
// For the first figures, before the groups they sum have loaded. `done(ok)` then runs on
// `context`'s thread (not once `context` is gone); ok is false when the file could not be
// read, has no index keys, or `read` threw.
void readByKeysInBackground(const QString& file, std::function<void(KeyedReader&)> read, QObject* context,
                            std::function<void(bool ok)> done);

}  // namespace zentrova::docstore
