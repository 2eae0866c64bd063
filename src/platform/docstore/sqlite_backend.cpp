#include "platform/docstore/sqlite_backend.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sqlite3.h>

#include <QDebug>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <optional>
#include <cerrno>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <tuple>
#include <utility>

#include "platform/docstore/codec.h"
#include "platform/docstore/error.h"
#include "platform/docstore/row_decoder.h"
#include "platform/diagnostics/startup_trace.h"

namespace zentrova::docstore {

namespace {
constexpr auto kFormat = "zentrova-docstore-1";

std::atomic<std::uint64_t> loadedRows{0};

// Takes the store's lock: an flock on `lockFile`, made if missing and never removed, so taking
// it is one atomic step and a lock left by a crash is free again once its process is gone.
// -1 when another open file holds it (errno EWOULDBLOCK) or the file cannot be made.
int takeStoreLock(const QString& lockFile) {
  const QByteArray name = QFile::encodeName(lockFile);
  const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return -1;
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    ::close(fd);
    errno = error;
    return -1;
  }
  return fd;
}

}  // namespace

SqliteBackend::SqliteBackend(const QString& file) : file_(file) {
  const QFileInfo info(file);
  // The messages name the data folder by its own name: a path is for the log, not for the user.
  const QString folder = info.absoluteDir().dirName();
  if (!sqlite::makePrivateDirectory(info.absolutePath())) {
    qWarning().noquote() << "data folder not made:" << info.absolutePath();
    throw DatabaseException(ErrorCode::Unavailable,
                            QStringLiteral("Veri klasörü (%1) oluşturulamadı. Bulunduğu yere yazma izni olduğunu "
                                           "denetleyip tekrar deneyin.")
                                .arg(folder));
  }

  // Two processes with their own caches on one file would overwrite each other's balances.
  const QString lockFile = file + QStringLiteral(".lock");
  lock_.fd = takeStoreLock(lockFile);
  if (lock_.fd < 0) {
    const int error = errno;
    qWarning().noquote() << "store lock not taken:" << lockFile << std::strerror(error);
    if (error == EWOULDBLOCK)
      throw DatabaseException(ErrorCode::Unavailable, QStringLiteral("Veritabanı başka bir Zentrova penceresinde açık. O "
                                                                     "pencereyi kapatıp tekrar deneyin."));
    throw DatabaseException(ErrorCode::Unavailable,
                            QStringLiteral("Veri klasörüne (%1) yazılamıyor. Klasöre yazma izni olduğunu denetleyip "
                                           "tekrar deneyin.")
                                .arg(folder));
  }

  try {
    db_ = std::make_unique<sqlite::Database>(file, /*create=*/true, /*wal=*/false);
    const bool hasMeta = db_->tableExists(QStringLiteral("docstore_meta"));
    if (hasMeta) {
      auto st = db_->prepare("SELECT value FROM docstore_meta WHERE key='format'");
      const QString format = st->step() ? st->columnText(0) : QString();
      st->reset();
      if (format != QLatin1String(kFormat))
        throw DatabaseException(ErrorCode::Unavailable,
                                QStringLiteral("Veritabanı dosyası tanınmayan bir biçimde (%1): %2").arg(format, file));
      db_->enableWal();
    } else {
      // Only an empty file, or one holding nothing but our account tables, becomes a store.
      auto others = db_->prepare(
          "SELECT count(*) FROM sqlite_master WHERE name NOT LIKE 'auth\\_%' ESCAPE '\\' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'");
      const bool foreign = others->step() && others->columnInt(0) > 0;
      others->reset();
      if (foreign)
        throw DatabaseException(ErrorCode::Unavailable,
                                QStringLiteral("Veritabanı dosyası bu uygulamaya ait değil: %1").arg(file));
      db_->enableWal();
      sqlite::WriteTransaction tx(*db_);
      // Documents cluster by collection id, then collection, so a collection or a whole
      // collection group loads as one range scan.
      db_->exec(
          "CREATE TABLE docstore_meta(key TEXT PRIMARY KEY, value TEXT NOT NULL);"
          "CREATE TABLE docs(coll_id TEXT NOT NULL, parent TEXT NOT NULL, id TEXT NOT NULL,"
          "                  data BLOB NOT NULL, PRIMARY KEY(coll_id, parent, id)) WITHOUT ROWID;");
      auto st = db_->prepare("INSERT INTO docstore_meta(key, value) VALUES('format', ?1)");
      st->bind(1, QString::fromLatin1(kFormat)).run();
      tx.commit();
    }
    getStmt_ = db_->prepare("SELECT data FROM docs WHERE coll_id=?1 AND parent=?2 AND id=?3");
    loadCollectionStmt_ = db_->prepare("SELECT id, data FROM docs WHERE coll_id=?1 AND parent=?2");
    loadGroupStmt_ = db_->prepare("SELECT parent, id, data FROM docs WHERE coll_id=?1");
    upsertStmt_ = db_->prepare(
        "INSERT INTO docs(coll_id, parent, id, data) VALUES(?1, ?2, ?3, ?4) "
        "ON CONFLICT(coll_id, parent, id) DO UPDATE SET data=excluded.data");
    insertStmt_ = db_->prepare(
        "INSERT INTO docs(coll_id, parent, id, data) VALUES(?1, ?2, ?3, ?4) "
        "ON CONFLICT(coll_id, parent, id) DO NOTHING");
    deleteStmt_ = db_->prepare("DELETE FROM docs WHERE coll_id=?1 AND parent=?2 AND id=?3");
  } catch (const sqlite::SqliteError& e) {
    throw DatabaseException(ErrorCode::Unavailable,
                            QStringLiteral("Veritabanı açılamadı (%1): %2").arg(file, e.message()));
  }
}

SqliteBackend::StoreLock::~StoreLock() {
  // Closing lets go of the flock; the file stays for the next opener.
  if (fd >= 0) ::close(fd);
}

SqliteBackend::~SqliteBackend() {
  // The worker stops first; results it already posted go with their receiver.
  loader_.reset();
  receiver_.reset();
  for (auto it = waiting_.cbegin(); it != waiting_.cend(); ++it) addBackgroundLoads(-1);
  // Statements must go before the connection.
  getStmt_.reset();
  loadCollectionStmt_.reset();
  loadGroupStmt_.reset();
  upsertStmt_.reset();
  deleteStmt_.reset();
  db_.reset();
}

void SqliteBackend::storageFailure(const sqlite::SqliteError& e) const {
  throw DatabaseException(ErrorCode::Unavailable, QStringLiteral("Veritabanı hatası (%1): %2").arg(file_, e.message()));
}

StoredDocumentPtr SqliteBackend::decode(const QString& parent, const QString& id, const char* bytes,
                                        std::size_t size) const {
  try {
    return StoredDocument::fromStored(parent, id, bytes, size, 1);
  } catch (const DatabaseException& e) {
    throw DatabaseException(e.code(), e.message() + QStringLiteral(": ") + parent + u'/' + id + QStringLiteral(" (") + file_ + u')');
  }
}

SqliteBackend::Collection& SqliteBackend::collectionFor(const QString& parentPath, const QString& collectionId) {
  if (const auto it = collections_.constFind(parentPath); it != collections_.cend()) return **it;
  return collectionIn(parentPath, collectionId, groups_[collectionId], completeGroups_.contains(collectionId));
}

SqliteBackend::Collection& SqliteBackend::collectionIn(QString parentPath, const QString& collectionId,
                                                       std::vector<Collection*>& group, bool groupComplete) {
  std::shared_ptr<Collection>& slot = collections_[parentPath];
  if (slot) return *slot;
  slot = std::make_shared<Collection>();
  slot->path = std::move(parentPath);
  slot->collectionId = collectionId;
  slot->complete = groupComplete;
  group.push_back(slot.get());
  return *slot;
}

StoredDocumentPtr SqliteBackend::entryFor(const ResourcePath& path) {
  const ResourcePath parent = path.parent();
  Collection& c = collectionFor(parent.toString(), parent.last());
  const QString& id = path.last();
  if (const StoredDocumentPtr* known = c.docs.find(id)) return *known;
  StoredDocumentPtr doc;
  if (!c.complete) {
    try {
      getStmt_->bind(1, c.collectionId).bind(2, c.path).bind(3, id);
      if (getStmt_->step()) {
        std::size_t n = 0;
        const char* b = getStmt_->columnBlob(0, n);
        doc = decode(c.path, id, b, n);
      }
      getStmt_->reset();
    } catch (const sqlite::SqliteError& err) {
      getStmt_->reset();
      storageFailure(err);
    } catch (...) {
      getStmt_->reset();
      throw;
    }
  }
  if (!doc) doc = StoredDocument::missing(c.path, id);
  c.docs.put(doc);
  return doc;
}

namespace {
// With tracing on, a load the caller waits for is named with its time: on the GUI thread
// there should be none at start-up.
class LoadTrace {
 public:
  LoadTrace(const char* kind, const QString& what) : kind_(kind), what_(what) {
    if (diagnostics::traceEnabled()) timer_.start();
  }
  ~LoadTrace() {
    if (!timer_.isValid()) return;
    const QByteArray line = QStringLiteral("%1 load %2 took_ms=%3")
                                .arg(QLatin1String(kind_), what_)
                                .arg(static_cast<double>(timer_.nsecsElapsed()) / 1e6, 0, 'f', 1)
                                .toUtf8();
    diagnostics::traceMark(line.constData());
  }
  LoadTrace(const LoadTrace&) = delete;
  LoadTrace& operator=(const LoadTrace&) = delete;

 private:
  const char* kind_;
  const QString& what_;
  QElapsedTimer timer_;
};
}  // namespace

// The rows of a load, decoded on a few threads while the rows after them are still being
// read. The reading thread copies rows into a block; a full block goes to the decoding threads
// and comes back to be filled again, so a load of any size writes a few blocks of memory
// instead of a copy of everything it read.
void SqliteBackend::ensureLoaded(Collection& c) {
  if (c.complete) return;
  SqliteLoader::Job job{c.collectionId, c.path, false};
  if (Filing* loaded = loadedByWorker(loadKey(job))) {
    fileSlice(*loaded);  // one collection: all of it
    return;
  }
  const LoadTrace trace("synchronous collection", c.path);
  std::uint64_t read = 0;
  RowDecoder<Collection*> rows([this](Collection* const& col, QString id, const char* bytes, std::size_t size) {
    return decode(col->path, std::move(id), bytes, size);
  });
  try {
    loadCollectionStmt_->bind(1, c.collectionId).bind(2, c.path);
    while (loadCollectionStmt_->step()) {
      std::size_t idSize = 0, n = 0;
      ++read;
      const char* id = loadCollectionStmt_->columnBlob(0, idSize);
      if (c.docs.size() > 0 && c.docs.contains(QString::fromUtf8(id, static_cast<qsizetype>(idSize)))) continue;
      const char* b = loadCollectionStmt_->columnBlob(1, n);
      rows.add(&c, std::string_view(id, idSize), b, n);
    }
    loadCollectionStmt_->reset();
  } catch (const sqlite::SqliteError& err) {
    loadCollectionStmt_->reset();
    storageFailure(err);
  } catch (...) {
    loadCollectionStmt_->reset();
    throw;
  }
  // A document that does not decode fails the load before anything of it is kept.
  rows.finish();
  rows.forEach([](Collection* col, StoredDocumentPtr&& doc) { col->docs.put(std::move(doc)); });
  c.complete = true;
  loadedRows.fetch_add(read, std::memory_order_acq_rel);
  withdrawLoad(job);
}

void SqliteBackend::ensureGroupLoaded(const QString& collectionId) {
  if (completeGroups_.contains(collectionId)) return;
  const std::shared_ptr<SqliteLoader::Result> loaded = readGroup(collectionId);
  std::vector<Collection*>& group = groups_[collectionId];
  collections_.reserve(collections_.size() + static_cast<qsizetype>(loaded->collections.size()));
  for (SqliteLoader::Loaded& l : loaded->collections) {
    Collection& c = collectionIn(std::move(l.parent), collectionId, group, false);
    if (!c.complete) adopt(c, std::move(l.docs));
  }
  completeGroups_.insert(collectionId);
  for (Collection* col : group) col->complete = true;
  withdrawLoad(SqliteLoader::Job{collectionId, QString(), true});
}

DocumentSnapshot SqliteBackend::getDocument(const ResourcePath& path) { return DocumentSnapshot(entryFor(path)); }

// Each read on its own would take and release the file's locks; a posting reads several.
DocumentSnapshot SqliteBackend::getInTransaction(const ResourcePath& path) {
  if (!readTxn_) {
    try {
      db_->beginDeferred();
    } catch (const sqlite::SqliteError& err) {
      storageFailure(err);
    }
    readTxn_ = true;
  }
  return getDocument(path);
}

void SqliteBackend::abandonTransaction() {
  if (!std::exchange(readTxn_, false)) return;
  try {
    db_->exec("ROLLBACK");
  } catch (const sqlite::SqliteError&) {
    // Nothing was written in it; SQLite may have ended it already.
  }
}

std::optional<std::vector<DocTable::Frozen>> SqliteBackend::candidatesInMemory(const QuerySpec& query) {
  if (query.collectionGroup && outOfMemory_.contains(query.target) && !completeGroups_.contains(query.target)) {
    // Taken by the one who asks: nothing of the group stays here once its listener has it.
    const std::shared_ptr<SqliteLoader::Result> loaded = streamed_.take(query.target);
    if (!loaded) return std::nullopt;
    return overlayCache(query.target, *loaded);
  }
  return cachedCandidates(query, completeGroups_, groups_, [this](const ResourcePath& p) -> const Collection* {
    return &collectionFor(p.toString(), p.last());
  });
}

void SqliteBackend::keepGroupOutOfMemory(const QString& collectionId) { outOfMemory_.insert(collectionId); }

std::vector<DocTable::Frozen> SqliteBackend::overlayCache(const QString& collectionId, SqliteLoader::Result& loaded) {
  std::vector<DocTable::Frozen> tables;
  tables.reserve(loaded.collections.size());
  std::deque<SqliteLoader::Loaded>& read = loaded.collections;
  const auto cached = groups_.constFind(collectionId);
  if (cached == groups_.cend()) {
    for (const SqliteLoader::Loaded& l : read)
      if (!l.docs.empty()) tables.push_back(l.docs.freeze());
    return tables;
  }
  // Found by search in the file's order (UTF-8 bytes), which a text order can miss for paths
  // outside the basic plane: a miss is looked up in an index of the read paths, made once.
  QHash<QString, std::size_t> index;
  for (const Collection* c : *cached) {
    if (c->docs.empty()) continue;
    auto at = std::lower_bound(read.begin(), read.end(), c->path,
                               [](const SqliteLoader::Loaded& l, const QString& p) { return l.parent < p; });
    if (at == read.end() || at->parent != c->path) {
      if (index.isEmpty()) {
        index.reserve(static_cast<qsizetype>(read.size()));
        for (std::size_t i = 0; i < read.size(); ++i) index.insert(read[i].parent, i);
      }
      const auto found = index.constFind(c->path);
      at = found == index.cend() ? read.end() : read.begin() + static_cast<std::ptrdiff_t>(*found);
    }
    if (at == read.end()) {
      tables.push_back(c->docs.freeze());
    } else if (c->complete) {
      at->docs = DocTable();
      tables.push_back(c->docs.freeze());
    } else {
      c->docs.forEach([&](const StoredDocumentPtr& doc) { at->docs.put(doc); });
    }
  }
  for (const SqliteLoader::Loaded& l : read)
    if (!l.docs.empty()) tables.push_back(l.docs.freeze());
  return tables;
}

std::shared_ptr<SqliteLoader::Result> SqliteBackend::readGroup(const QString& collectionId) {
  const LoadTrace trace("synchronous group", collectionId);
  auto result = std::make_shared<SqliteLoader::Result>();
  result->job = SqliteLoader::Job{collectionId, QString(), true};
  RowDecoder<SqliteLoader::Loaded*> rows(
      [this](SqliteLoader::Loaded* const& col, QString id, const char* bytes, std::size_t size) {
        return decode(col->parent, std::move(id), bytes, size);
      });
  std::uint64_t read = 0;
  try {
    loadGroupStmt_->bind(1, collectionId);
    SqliteLoader::Loaded* c = nullptr;
    std::string parent;
    while (loadGroupStmt_->step()) {
      ++read;
      std::size_t plen = 0, idSize = 0, n = 0;
      const char* p = loadGroupStmt_->columnBlob(0, plen);
      if (!c || std::string_view(p, plen) != parent) {
        parent.assign(p, plen);
        c = &result->collections.emplace_back(
            SqliteLoader::Loaded{QString::fromUtf8(p, static_cast<qsizetype>(plen)), {}});
      }
      const char* id = loadGroupStmt_->columnBlob(1, idSize);
      const char* b = loadGroupStmt_->columnBlob(2, n);
      rows.add(c, std::string_view(id, idSize), b, n);
    }
    loadGroupStmt_->reset();
  } catch (const sqlite::SqliteError& err) {
    loadGroupStmt_->reset();
    storageFailure(err);
  } catch (...) {
    loadGroupStmt_->reset();
    throw;
  }
  rows.finish();
  rows.forEach([](SqliteLoader::Loaded* col, StoredDocumentPtr&& doc) { col->docs.put(std::move(doc)); });
  loadedRows.fetch_add(read, std::memory_order_acq_rel);
  return result;
}

bool SqliteBackend::prepareQuery(const QuerySpec& query, std::function<void()> ready) {
  SqliteLoader::Job job;
  job.group = query.collectionGroup;
  if (job.group) {
    if (completeGroups_.contains(query.target)) return true;
    if (outOfMemory_.contains(query.target) && streamed_.contains(query.target)) return true;
    job.collectionId = query.target;
  } else {
    const ResourcePath p = ResourcePath::parse(query.target);
    if (collectionFor(p.toString(), p.last()).complete) return true;
    job.collectionId = p.last();
    job.parent = p.toString();
  }
  const QString key = loadKey(job);
  if (failedLoads_.contains(key)) return true;
  if (!loader_) {
    try {
      loader_ = std::make_unique<SqliteLoader>(
          file_,
          [this](const QString& parent, QString id, const char* bytes, std::size_t size) {
            return decode(parent, std::move(id), bytes, size);
          },
          [this](std::shared_ptr<SqliteLoader::Result> result) {
            std::uint64_t rows = 0;
            for (const SqliteLoader::Loaded& l : result->collections) rows += l.docs.size();
            QString arrivedKey = loadKey(result->job);
            {
              std::lock_guard<std::mutex> lock(arrivedMutex_);
              arrived_.insert(arrivedKey, std::move(result));
            }
            // Filed on the GUI thread; dropped with the receiver when the store closes first.
            QMetaObject::invokeMethod(
                receiver_.get(), [this, arrivedKey] { fileLoaded(arrivedKey); }, Qt::QueuedConnection);
            // Counted after the filing is asked for, so one who sees the count finds it queued.
            loadedRows.fetch_add(rows, std::memory_order_acq_rel);
          });
    } catch (const std::system_error&) {
      return true;  // no thread to be had: the query loads for itself
    }
  }
  std::vector<std::function<void()>>& waiters = waiting_[key];
  waiters.push_back(std::move(ready));
  if (waiters.size() > 1) return false;
  addBackgroundLoads(1);
  loader_->start(std::move(job));
  return false;
}

QString SqliteBackend::loadKey(const SqliteLoader::Job& job) {
  return job.group ? QStringLiteral("g/") + job.collectionId : QStringLiteral("c/") + job.parent;
}

void SqliteBackend::adopt(Collection& c, DocTable&& loaded) {
  if (c.docs.empty()) {
    c.docs = std::move(loaded);
  } else {
    // What the cache holds was read or written since the worker's read began: it is newer.
    c.docs.reserve(c.docs.size() + loaded.size());
    loaded.forEach([&](const StoredDocumentPtr& doc) {
      if (!c.docs.contains(doc->id)) c.docs.put(doc);
    });
  }
  c.complete = true;
}

SqliteBackend::Filing* SqliteBackend::loadedByWorker(const QString& key) {
  auto it = filing_.find(key);
  if (it == filing_.end()) {
    std::shared_ptr<SqliteLoader::Result> result;
    {
      std::lock_guard<std::mutex> lock(arrivedMutex_);
      result = arrived_.take(key);
    }
    if (!result) return nullptr;
    it = filing_.insert(key, Filing{std::move(result), 0});
  }
  return it->result->failed ? nullptr : &*it;
}

void SqliteBackend::withdrawLoad(const SqliteLoader::Job& job) {
  if (!loader_ || !loader_->withdraw(job)) return;
  const QString key = loadKey(job);
  QMetaObject::invokeMethod(receiver_.get(), [this, key] { fileLoaded(key); }, Qt::QueuedConnection);
}

void SqliteBackend::fileLoaded(const QString& key) {
  // A load the caller took back, or one a synchronous read filed: only its waiters are left.
  if (Filing* f = loadedByWorker(key); f || filing_.contains(key)) {
    if (!fileSlice(f ? *f : filing_[key])) {
      QMetaObject::invokeMethod(receiver_.get(), [this, key] { fileLoaded(key); }, Qt::QueuedConnection);
      return;
    }
    filing_.remove(key);
  }
  const std::vector<std::function<void()>> waiters = waiting_.take(key);
  addBackgroundLoads(-1);
  for (const auto& ready : waiters)
    if (ready) ready();
}

bool SqliteBackend::fileSlice(Filing& f) {
  // Filing is mostly the tables' inserts and the first touch of the loaded pages: at 5x shop
  // scale the entries' fifty thousand collections took a quarter of a second in one turn.
  static constexpr std::size_t kCollectionsPerTurn = 2048;
  SqliteLoader::Result& loaded = *f.result;
  const SqliteLoader::Job& job = loaded.job;
  const QString key = loadKey(job);
  const LoadTrace trace("filing of a background", key);
  if (loaded.failed) {
    failedLoads_.insert(key);
  } else if (job.group && outOfMemory_.contains(job.collectionId) && !completeGroups_.contains(job.collectionId)) {
    // Kept whole for the listener that keeps the group itself; the cache files none of it.
    streamed_.insert(job.collectionId, f.result);
    return true;
  } else if (job.group) {
    // A query that could not wait may have loaded the group itself between two slices.
    if (!completeGroups_.contains(job.collectionId)) {
      std::vector<Collection*>& group = groups_[job.collectionId];
      const std::size_t count = loaded.collections.size();
      if (f.next == 0) {
        // The tables grow once, not at every doubling.
        collections_.reserve(collections_.size() + static_cast<qsizetype>(count));
        group.reserve(group.size() + count);
      }
      // Each collection filed is complete on its own: a write meanwhile to one not yet filed
      // reads it into the cache, and filing keeps what the cache holds (adopt).
      const std::size_t end = std::min(count, f.next + kCollectionsPerTurn);
      for (std::size_t i = f.next; i < end; ++i) {
        SqliteLoader::Loaded& l = loaded.collections[i];
        Collection& c = collectionIn(std::move(l.parent), job.collectionId, group, false);
        if (!c.complete) adopt(c, std::move(l.docs));
      }
      f.next = end;
      if (end < count) return false;
      completeGroups_.insert(job.collectionId);
      for (Collection* col : group) col->complete = true;
    }
  } else {
    Collection& c = collectionFor(job.parent, job.collectionId);
    if (!c.complete && !loaded.collections.empty()) adopt(c, std::move(loaded.collections.front().docs));
  }
  loaded.collections.clear();
  return true;
}

std::vector<DocumentSnapshot> SqliteBackend::runQuery(const QuerySpec& query) {
  std::vector<const StoredDocumentPtr*> candidates;
  auto collect = [&](const Collection& c) {
    c.docs.forEach([&](const StoredDocumentPtr& doc) { candidates.push_back(&doc); });
  };
  std::shared_ptr<SqliteLoader::Result> uncached;
  if (query.collectionGroup && outOfMemory_.contains(query.target) && !completeGroups_.contains(query.target)) {
    // A load kept for a listener serves, left for it; else the file is read for this query alone.
    uncached = streamed_.value(query.target);
    if (!uncached) {
      const Filing* loaded = loadedByWorker(loadKey(SqliteLoader::Job{query.target, QString(), true}));
      uncached = loaded ? loaded->result : readGroup(query.target);
    }
    const std::vector<DocTable::Frozen> tables = overlayCache(query.target, *uncached);
    for (const DocTable::Frozen& t : tables) t.forEach([&](const StoredDocumentPtr& doc) { candidates.push_back(&doc); });
    return evaluateQuery(query, candidates);
  }
  if (query.collectionGroup) {
    // Read by the worker and being filed: the collections filed and the rest of its result
    // together, as filing them would leave them, instead of reading the rows again.
    const Filing* loaded = completeGroups_.contains(query.target)
                               ? nullptr
                               : loadedByWorker(loadKey(SqliteLoader::Job{query.target, QString(), true}));
    if (!loaded) ensureGroupLoaded(query.target);
    const auto it = groups_.constFind(query.target);
    if (it != groups_.cend()) {
      for (const Collection* c : *it) collect(*c);
    }
    if (loaded) {
      const std::deque<SqliteLoader::Loaded>& rest = loaded->result->collections;
      for (std::size_t i = loaded->next; i < rest.size(); ++i) {
        const SqliteLoader::Loaded& l = rest[i];
        const auto known = collections_.constFind(l.parent);
        const Collection* cached = known == collections_.cend() ? nullptr : known->get();
        if (cached && cached->complete) continue;  // its own load filed it, collected above
        // What the cache holds was read or written since the worker's read: it wins (adopt).
        l.docs.forEach([&](const StoredDocumentPtr& doc) {
          if (!cached || !cached->docs.contains(doc->id)) candidates.push_back(&doc);
        });
      }
    }
  } else {
    const ResourcePath p = ResourcePath::parse(query.target);
    Collection& c = collectionFor(p.toString(), p.last());
    ensureLoaded(c);
    collect(c);
  }
  return evaluateQuery(query, candidates);
}

// The version this process last saw of the document at `path`: from the cache by the path's
// text when the transaction's read put it there (it always does), else read again.
std::uint64_t SqliteBackend::versionOf(const QString& path) {
  const qsizetype slash = path.lastIndexOf(u'/');
  if (slash > 0) {
    const auto it = collections_.constFind(QStringView(path).left(slash).toString());
    if (it != collections_.cend())
      if (const StoredDocumentPtr* known = (*it)->docs.find(path.mid(slash + 1))) return (*known)->version;
  }
  return entryFor(ResourcePath::parse(path))->version;
}

std::optional<std::vector<DocumentChange>> SqliteBackend::commit(const std::vector<Write>& writes,
                                                                const std::vector<ReadVersion>& reads,
                                                                std::int64_t commitMicros) {
  // The body's reads may have begun the transaction; its writes go into the same one.
  const bool adopted = std::exchange(readTxn_, false);
  std::optional<sqlite::WriteTransaction> tx;
  try {
    if (adopted) tx.emplace(*db_, sqlite::WriteTransaction::Adopt{});
    else tx.emplace(*db_);
  } catch (const sqlite::SqliteError& err) {
    storageFailure(err);
  }
  for (const auto& r : reads)
    if (versionOf(r.path) != r.version) return std::nullopt;

  // Resolve every write against the state left by the writes before it; any failure here
  // (an update of a missing document) leaves the store untouched.
  struct Pending {
    ResourcePath path;
    ResourcePath parent;
    StoredDocumentPtr before;
    bool existed;
    std::optional<MapValue> after;
    Collection* collection = nullptr;
    QByteArray stored;
    StoredDocumentPtr written;
    bool probe = false;  // `before` unknown until the insert below tells
  };
  std::vector<Pending> pending;
  pending.reserve(writes.size());
  QHash<QString, std::size_t> index;
  for (const auto& w : writes) {
    auto it = index.find(w.path.toString());
    if (it == index.end()) {
      ResourcePath parent = w.path.parent();
      Collection* c = &collectionFor(parent.toString(), parent.last());
      it = index.insert(w.path.toString(), pending.size());
      if (w.kind == Write::Kind::Set && !c->complete && !c->docs.find(w.path.last())) {
        // A new entry's id was never read: whether it existed is learnt when it is inserted.
        pending.push_back({w.path, std::move(parent), {}, false, std::nullopt, c, {}, {}, true});
      } else {
        auto [before, existed] = priorOf(w.path, w.kind);
        // A set or delete does not start from the old contents.
        std::optional<MapValue> data = before->exists && w.kind != Write::Kind::Set && w.kind != Write::Kind::Delete
                                           ? std::optional<MapValue>(before->copyData())
                                           : std::nullopt;
        pending.push_back({w.path, std::move(parent), std::move(before), existed, std::move(data), c, {}, {}, false});
      }
    }
    Pending& p = pending[*it];
    p.after = applyWrite(w, std::move(p.after), commitMicros);
  }
  // Set and then deleted in the same commit: a delete must know what it removes.
  for (auto& p : pending)
    if (p.probe && !p.after) {
      std::tie(p.before, p.existed) = priorOf(p.path, Write::Kind::Delete);
      p.probe = false;
    }

  // The stored form is made once: the file gets it, and the cache's copy is read from it as a
  // load would read it, so nothing is kept that a restart would not read back the same.
  for (auto& p : pending) {
    if (!p.after) continue;
    p.stored = encodeDocument(*p.after);
    // Numbered now: a version a failed commit leaves unused is never compared with anything.
    p.written = StoredDocument::writtenStored(p.collection->path, p.path.last(), p.stored.constData(),
                                              static_cast<std::size_t>(p.stored.size()), nextVersion_++);
  }

  try {
    for (auto& p : pending) {
      if (!p.existed && !p.after) continue;
      if (p.probe) {
        insertStmt_->bind(1, p.parent.last()).bind(2, p.parent.toString()).bind(3, p.path.last());
        insertStmt_->bindBlobInPlace(4, p.stored).run();
        if (sqlite3_changes(db_->handle()) > 0) {
          p.before = StoredDocument::missing(p.collection->path, p.path.last());
          p.existed = false;
          continue;
        }
        // It was there after all: what it held is the change's old side, then it is replaced.
        std::tie(p.before, p.existed) = priorOf(p.path, Write::Kind::Set);
      }
      if (p.after) {
        upsertStmt_->bind(1, p.parent.last()).bind(2, p.parent.toString()).bind(3, p.path.last());
        upsertStmt_->bindBlobInPlace(4, p.stored).run();
      } else {
        deleteStmt_->bind(1, p.parent.last()).bind(2, p.parent.toString()).bind(3, p.path.last()).run();
      }
    }
    tx->commit();
  } catch (const sqlite::SqliteError& err) {
    upsertStmt_->reset();
    deleteStmt_->reset();
    tx.reset();
    // A read transaction cannot wait for the write lock another connection holds: start again
    // with one that takes the lock first (the versions come from the cache, not that snapshot).
    if (adopted && err.isBusy()) return commit(writes, reads, commitMicros);
    storageFailure(err);
  }

  std::vector<DocumentChange> changes;
  changes.reserve(pending.size());
  for (auto& p : pending) {
    if (!p.existed && !p.after) continue;
    Collection& c = *p.collection;
    StoredDocumentPtr doc = p.after ? std::move(p.written) : StoredDocument::missing(c.path, p.path.last(), nextVersion_++);
    c.docs.put(doc);
    changes.push_back({p.path.toString(), p.parent.toString(), p.parent.last(), std::move(p.before)});
  }
  return changes;
}

std::pair<StoredDocumentPtr, bool> SqliteBackend::priorOf(const ResourcePath& path, Write::Kind kind) {
  try {
    StoredDocumentPtr before = entryFor(path);
    const bool existed = before->exists;
    return {std::move(before), existed};
  } catch (const DatabaseException& e) {
    // A set or delete needs nothing of the old contents: a document that no longer
    // decodes can still be replaced or removed, which is how it gets mended.
    if (e.code() != ErrorCode::DataLoss || (kind != Write::Kind::Set && kind != Write::Kind::Delete)) throw;
    return {StoredDocument::missing(path.parent().toString(), path.last()), true};
  }
}

std::uint64_t rowsLoadedFromFiles() { return loadedRows.load(std::memory_order_acquire); }

}  // namespace zentrova::docstore
