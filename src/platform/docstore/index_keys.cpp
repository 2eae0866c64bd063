#include "platform/docstore/index_keys.h"

#include "platform/docstore/codec.h"
#include "platform/docstore/error.h"
#include "platform/docstore/value.h"
#include "platform/sqlite/sqlite_db.h"

#include <sqlite3.h>

namespace zentrova::docstore {

namespace {

IndexKey keyOf(const Value* v, bool nullIsNone) {
  if (!v || (nullIsNone && v->isNull())) return {};
  if (v->isTimestamp()) return {IndexKey::Kind::Instant, v->toTimestamp().micros};
  return {IndexKey::Kind::Other, 0};
}

IndexKey storedKeyOf(const char* bytes, std::size_t size, std::string_view field, bool nullIsNone) {
  Value v;
  return storedField(bytes, size, field, v) ? keyOf(&v, nullIsNone) : IndexKey{};
}

}  // namespace

IndexKeys indexKeys(const MapValue& data) {
  static const QString date = QStringLiteral("date"), due = QStringLiteral("dueDate");
  return {keyOf(data.find(date), false), keyOf(data.find(due), true)};
}

IndexKeys storedIndexKeys(const char* bytes, std::size_t size) {
  try {
    return {storedKeyOf(bytes, size, "date", false), storedKeyOf(bytes, size, "dueDate", true)};
  } catch (const DatabaseException&) {
    return {};
  }
}

void bindIndexKey(sqlite::Statement& st, int index, const IndexKey& key) {
  switch (key.kind) {
    case IndexKey::Kind::None:
      st.bindNull(index);
      break;
    case IndexKey::Kind::Instant:
      st.bind(index, key.micros);
      break;
    case IndexKey::Kind::Other:
      st.bind(index, QString());  // an empty text, not NULL
      break;
  }
}

// Only documents that have the field are in an index: customers, products and the rest cost
// nothing there. The due index holds the entry's date too, so a read of due dates by customer
// never opens the documents it passes over.
const char* const kIndexKeySchema =
    "CREATE INDEX docs_by_date ON docs(coll_id, date_key) WHERE date_key IS NOT NULL;"
    "CREATE INDEX docs_by_due ON docs(coll_id, parent, due_key, date_key) WHERE due_key IS NOT NULL;"
    "INSERT INTO docstore_meta(key, value) VALUES('index_keys', '1');";

bool hasIndexKeys(sqlite::Database& db) {
  auto st = db.prepare("SELECT 1 FROM docstore_meta WHERE key='index_keys'");
  const bool has = st->step();
  st->reset();
  return has;
}

namespace {
// index_key(data, 0 for the date or 1 for the due date), for the one UPDATE that fills the
// columns of an older file.
void indexKeyFunction(sqlite3_context* ctx, int, sqlite3_value** args) {
  const auto* bytes = static_cast<const char*>(sqlite3_value_blob(args[0]));
  const auto size = static_cast<std::size_t>(sqlite3_value_bytes(args[0]));
  const IndexKeys keys = storedIndexKeys(bytes, size);
  const IndexKey& key = sqlite3_value_int(args[1]) == 0 ? keys.date : keys.due;
  switch (key.kind) {
    case IndexKey::Kind::None:
      sqlite3_result_null(ctx);
      break;
    case IndexKey::Kind::Instant:
      sqlite3_result_int64(ctx, key.micros);
      break;
    case IndexKey::Kind::Other:
      sqlite3_result_text(ctx, "", 0, SQLITE_STATIC);
      break;
  }
}
}  // namespace

void addIndexKeys(sqlite::Database& db) {
  sqlite3_create_function(db.handle(), "zentrova_index_key", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                          &indexKeyFunction, nullptr, nullptr);
  sqlite::WriteTransaction tx(db);
  db.exec(
      "ALTER TABLE docs ADD COLUMN date_key; ALTER TABLE docs ADD COLUMN due_key;"
      "UPDATE docs SET date_key=zentrova_index_key(data, 0), due_key=zentrova_index_key(data, 1);");
  db.exec(kIndexKeySchema);
  tx.commit();
}

}  // namespace zentrova::docstore
