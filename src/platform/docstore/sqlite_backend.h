#pragma once

#include <QHash>
#include <QObject>
#include <QSet>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/docstore/backend.h"
#include "platform/docstore/background_loads.h"
#include "platform/docstore/doc_table.h"
#include "platform/docstore/query_candidates.h"
#include "platform/docstore/sqlite_loader.h"
#include "platform/sqlite/sqlite_db.h"

namespace zentrova::docstore {

// The embedded backend: one SQLite file, with an in-memory cache of every document read,
// kept exact because every write of this process goes through commit().
class SqliteBackend final : public Backend, public BackgroundLoads, public CandidateSource {
 public:
  // Opens `file` (creating it and its directory when missing). Throws unavailable, naming
  // the file, when it cannot be opened, is locked by another instance, or is not ours.
  explicit SqliteBackend(const QString& file);
  ~SqliteBackend() override;

  DocumentSnapshot getDocument(const ResourcePath& path) override;
  DocumentSnapshot getInTransaction(const ResourcePath& path) override;
  void abandonTransaction() override;
  std::vector<DocumentSnapshot> runQuery(const QuerySpec& query) override;
  bool prepareQuery(const QuerySpec& query, std::function<void()> ready) override;
  std::optional<std::vector<DocTable::Frozen>> candidatesInMemory(const QuerySpec& query) override;
  void keepGroupOutOfMemory(const QString& collectionId) override;
  void dropKeptLoad(const QString& collectionId) override { streamed_.remove(collectionId); }
  std::optional<std::vector<DocumentChange>> commit(const std::vector<Write>& writes,
                                                   const std::vector<ReadVersion>& reads,
                                                   std::int64_t commitMicros) override;

 private:
  using Collection = CachedCollection;

  Collection& collectionFor(const QString& parentPath, const QString& collectionId);
  // The same, creating it in `group` (the collection id's list) when it is new.
  Collection& collectionIn(QString parentPath, const QString& collectionId, std::vector<Collection*>& group,
                           bool groupComplete);
  StoredDocumentPtr entryFor(const ResourcePath& path);
  // What a write of `kind` finds at `path`, and whether it counts as there (an undecodable
  // document does, and only a set or delete may replace it).
  std::pair<StoredDocumentPtr, bool> priorOf(const ResourcePath& path, Write::Kind kind);
  std::uint64_t versionOf(const QString& path);
  void ensureLoaded(Collection& c);
  void ensureGroupLoaded(const QString& collectionId);
  StoredDocumentPtr decode(const QString& parent, const QString& id, const char* bytes, std::size_t size) const;
  // A worker's load handed to the GUI thread, and how much of it is filed.
  struct Filing {
    std::shared_ptr<SqliteLoader::Result> result;
    std::size_t next = 0;  // the first of its collections not filed yet
  };
  // Files what the worker loaded under `key` (on the GUI thread) and tells whoever waited for
  // it: a large group a slice of collections per event-loop turn. Posted once per load.
  void fileLoaded(const QString& key);
  // Files the next slice of `f`; true once all of it is filed.
  bool fileSlice(Filing& f);
  // The worker's load under `key` when it is read and not all filed yet (taken from what has
  // arrived, to be filed from there), else null; a failed one is left to the posted filing.
  Filing* loadedByWorker(const QString& key);
  // After the caller read what a queued job would have: the job is taken back and its waiters
  // are told on the next turn.
  void withdrawLoad(const SqliteLoader::Job& job);
  static QString loadKey(const SqliteLoader::Job& job);
  static void adopt(Collection& c, DocTable&& loaded);
  // The whole group `collectionId` read from the file now, on the caller, into tables of its
  // own (a load of the group files them, a group kept out of memory does not).
  std::shared_ptr<SqliteLoader::Result> readGroup(const QString& collectionId);
  // The documents of a group read in one go with what the cache holds of it laid over them:
  // every document this process wrote since is in the cache, so the overlay is the group as
  // it is now, however long ago it was read.
  std::vector<DocTable::Frozen> overlayCache(const QString& collectionId, SqliteLoader::Result& loaded);
  [[noreturn]] void storageFailure(const sqlite::SqliteError& e) const;

  // The lock file's descriptor, holding its flock while the store is open (and closed even when
  // the constructor fails after taking it).
  struct StoreLock {
    int fd = -1;
    StoreLock() = default;
    StoreLock(const StoreLock&) = delete;
    StoreLock& operator=(const StoreLock&) = delete;
    ~StoreLock();
  };

  QString file_;
  StoreLock lock_;
  std::unique_ptr<sqlite::Database> db_;
  std::unique_ptr<sqlite::Statement> getStmt_, loadCollectionStmt_, loadGroupStmt_, upsertStmt_, insertStmt_,
      deleteStmt_;
  QHash<QString, std::shared_ptr<Collection>> collections_;
  QHash<QString, std::vector<Collection*>> groups_;
  QSet<QString> completeGroups_;
  // Groups a listener keeps itself (keepGroupOutOfMemory): a load of one is not filed but
  // kept in `streamed_` for that listener's first result, and let go once it is taken.
  QSet<QString> outOfMemory_;
  QHash<QString, std::shared_ptr<SqliteLoader::Result>> streamed_;
  std::uint64_t nextVersion_ = 2;  // 1 marks a document as loaded from disk
  // A transaction body's reads share one SQLite transaction, which its commit then writes in.
  bool readTxn_ = false;
  // Loads on a worker: who waits for each (by group or collection key), and those whose
  // worker failed (read again on the caller, which reports the failure).
  QHash<QString, std::vector<std::function<void()>>> waiting_;
  QSet<QString> failedLoads_;
  // Worker results by load key, handed over before the event that files them is posted, so a
  // synchronous query on the GUI thread can take one instead of reading the rows again.
  std::mutex arrivedMutex_;
  QHash<QString, std::shared_ptr<SqliteLoader::Result>> arrived_;
  QHash<QString, Filing> filing_;  // taken from arrived_, GUI thread only
  std::unique_ptr<QObject> receiver_ = std::make_unique<QObject>();  // on the GUI thread; results are posted to it
  std::unique_ptr<SqliteLoader> loader_;
};

// Rows the embedded store's whole-collection and whole-group loads read from their files in
// this process, a worker's counted once its result is handed over: a test's count of reads.
std::uint64_t rowsLoadedFromFiles();

}  // namespace zentrova::docstore
