#include "platform/docstore/group_scan.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <QThreadPool>
#include <stdexcept>
#include <string>

#include "platform/docstore/background_loads.h"
#include "platform/docstore/codec.h"
#include "platform/docstore/index_keys.h"
#include "platform/memory/freed_memory.h"
#include "platform/sqlite/sqlite_db.h"

namespace zentrova::docstore {

namespace {

// Scans are few (one per figure at start-up) and each reads the file from end to end: one
// thread, and not the global pool, which paints.
QThreadPool& scanThreads() {
  static QThreadPool* pool = [] {
    auto* p = new QThreadPool;
    p->setMaxThreadCount(1);
    return p;
  }();
  return *pool;
}

}  // namespace

bool StoredRow::field(std::string_view name, Value& out) const { return storedField(bytes_, size_, name, out); }

DocumentSnapshot StoredRow::snapshot() const {
  return DocumentSnapshot(StoredDocument::fromStored(QString::fromUtf8(parent_.data(), static_cast<qsizetype>(parent_.size())),
                                                     QString::fromUtf8(id_.data(), static_cast<qsizetype>(id_.size())),
                                                     bytes_, size_, 1));
}

namespace {

void runInBackground(const QString& file, std::function<void(sqlite::Database&)> read, QObject* context,
                     std::function<void(bool ok)> done) {
  addBackgroundLoads(1);
  QPointer<QObject> receiver(context);
  scanThreads().start([file, read = std::move(read), receiver, done = std::move(done)] {
    bool ok = true;
    try {
      sqlite::Database db(file, /*create=*/false, /*wal=*/false);
      read(db);
    } catch (...) {
      ok = false;
    }
    // What the visits kept and let go of stays in this thread's heap otherwise.
    returnFreedMemory();
    // Counted in flight until the answer has run or was dropped with the application.
    auto pending = std::shared_ptr<void>(nullptr, [](void*) { addBackgroundLoads(-1); });
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [receiver, done, ok, pending] {
          if (receiver && done) done(ok);
        },
        Qt::QueuedConnection);
  });
}

StoredRow rowAt(const sqlite::Statement& st, int parentColumn, int idColumn, int dataColumn) {
  std::size_t plen = 0, ilen = 0, n = 0;
  const char* parent = st.columnBlob(parentColumn, plen);
  const char* id = st.columnBlob(idColumn, ilen);
  const char* bytes = st.columnBlob(dataColumn, n);
  return StoredRow(std::string_view(parent, plen), std::string_view(id, ilen), bytes, n);
}

// Steps `st` to its end, visiting each row, and resets it also when a visit throws.
template <typename Each>
void eachRow(sqlite::Statement& st, Each each) {
  try {
    while (st.step())
      if (!each()) break;
  } catch (...) {
    st.reset();
    throw;
  }
  st.reset();
}

}  // namespace

KeyedReader::KeyedReader(sqlite::Database& db)
    : db_(db), get_(db.prepare("SELECT parent, id, data FROM docs WHERE coll_id=?1 AND parent=?2 AND id=?3")) {
  if (!hasIndexKeys(db)) throw std::runtime_error("no index keys");
  // One state for every read that follows.
  db_.exec("BEGIN");
}

KeyedReader::~KeyedReader() {
  get_.reset();
  try {
    db_.exec("ROLLBACK");
  } catch (...) {
    // Only read in it.
  }
}

void KeyedReader::datedSince(const QString& collectionId, std::int64_t fromMicros, const Visit& visit) {
  // A text key (a date that is no time) sorts after every number.
  auto st = db_.prepare("SELECT parent, id, data FROM docs INDEXED BY docs_by_date WHERE coll_id=?1 AND date_key>=?2");
  st->bind(1, collectionId).bind(2, fromMicros);
  eachRow(*st, [&] {
    visit(rowAt(*st, 0, 1, 2));
    return true;
  });
}

void KeyedReader::datedBefore(const QString& collectionId, std::int64_t fromMicros, const VisitUntil& visit) {
  auto st = db_.prepare(
      "SELECT parent, id, data FROM docs INDEXED BY docs_by_date WHERE coll_id=?1 AND date_key<?2 "
      "ORDER BY date_key DESC");
  st->bind(1, collectionId).bind(2, fromMicros);
  eachRow(*st, [&] { return !visit(rowAt(*st, 0, 1, 2)); });
}

void KeyedReader::dueBefore(const QString& collectionId, std::int64_t fromMicros, const VisitUntil& visit) {
  // Read from the due index alone; a document is opened only while its collection is unsettled.
  auto st = db_.prepare(
      "SELECT parent, id FROM docs INDEXED BY docs_by_due WHERE coll_id=?1 AND due_key IS NOT NULL AND date_key<?2 "
      "ORDER BY parent, due_key");
  st->bind(1, collectionId).bind(2, fromMicros);
  std::string settled;
  bool anySettled = false;
  eachRow(*st, [&] {
    std::size_t plen = 0, ilen = 0;
    const char* parent = st->columnBlob(0, plen);
    const std::string_view p(parent, plen);
    if (anySettled && p == settled) return true;
    const char* id = st->columnBlob(1, ilen);
    get_->bind(1, collectionId)
        .bind(2, QString::fromUtf8(parent, static_cast<qsizetype>(plen)))
        .bind(3, QString::fromUtf8(id, static_cast<qsizetype>(ilen)));
    bool done = false;
    eachRow(*get_, [&] {
      done = visit(rowAt(*get_, 0, 1, 2));
      return false;
    });
    if (done) {
      settled.assign(p);
      anySettled = true;
    }
    return true;
  });
}

void readByKeysInBackground(const QString& file, std::function<void(KeyedReader&)> read, QObject* context,
                            std::function<void(bool ok)> done) {
  runInBackground(
      file,
      [read = std::move(read)](sqlite::Database& db) {
        KeyedReader reader(db);
        read(reader);
      },
      context, std::move(done));
}

}  // namespace zentrova::docstore
