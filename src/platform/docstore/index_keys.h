#pragma once

#include <cstddef>
#include <cstdint>

namespace zentrova::sqlite {
class Database;
class Statement;
}  // namespace zentrova::sqlite

namespace zentrova::docstore {

class MapValue;
class Value;

// The embedded store keeps, beside each document, the instants of its top-level `date` and
// `dueDate` in two indexed columns (date_key, due_key), written by the statement that writes
// the document, so they can never disagree with it. A first read that needs only the recent
// entries or the due dates selects them by index instead of reading every document.
//
// A key is NULL when the field is missing (and, for `dueDate`, also when it is null), the
// instant in microseconds when it is a timestamp, and '' (a text, which sorts after every
// number) when it is anything else: `date_key >= t` then also finds every entry whose date
// is not a time, which the lists place by other rules.
struct IndexKey {
  enum class Kind : std::uint8_t { None, Instant, Other };
  Kind kind = Kind::None;
  std::int64_t micros = 0;
  friend bool operator==(const IndexKey&, const IndexKey&) = default;
};
struct IndexKeys {
  IndexKey date, due;
  friend bool operator==(const IndexKeys&, const IndexKeys&) = default;
};

IndexKeys indexKeys(const MapValue& data);
// From the stored form; a document that does not decode has no keys (its load says why).
IndexKeys storedIndexKeys(const char* bytes, std::size_t size);
void bindIndexKey(sqlite::Statement& st, int index, const IndexKey& key);

// The columns and their indexes, for a new file.
extern const char* const kIndexKeySchema;
// Whether `db` (an open store) has the columns.
bool hasIndexKeys(sqlite::Database& db);
// Adds the columns to a file written before them and fills them from every document, in one
// transaction: a crash leaves the file as it was and the next open does it again.
void addIndexKeys(sqlite::Database& db);

}  // namespace zentrova::docstore
