#pragma once

#include <QHash>
#include <QLockFile>
#include <QSet>
#include <memory>
#include <string>
#include <vector>
#include <unordered_map>

#include "platform/docstore/backend.h"
#include "platform/sqlite/sqlite_db.h"

namespace zentrova::docstore {

// The embedded backend: one SQLite file, with an in-memory cache of every document read,
// kept exact because every write of this process goes through commit().
class SqliteBackend final : public Backend {
 public:
  // Opens `file` (creating it and its directory when missing). Throws unavailable, naming
  // the file, when it cannot be opened, is locked by another instance, or is not ours.
  explicit SqliteBackend(const QString& file);
  ~SqliteBackend() override;

  DocumentSnapshot getDocument(const ResourcePath& path) override;
  std::vector<DocumentSnapshot> runQuery(const QuerySpec& query) override;
  std::optional<std::vector<DocumentChange>> commit(const std::vector<Write>& writes,
                                                   const std::vector<ReadVersion>& reads,
                                                   std::int64_t commitMicros) override;

 private:
  struct IdHash {
    std::size_t operator()(const QString& id) const noexcept { return qHash(id); }
  };
  struct Collection {
    QString path;
    QString collectionId;
    bool complete = false;
    // Every document read or written; ones known to be missing have exists == false. (A
    // QHash starts at 48 slots, too many for the thousands of small per-customer collections.)
    std::unordered_map<QString, StoredDocumentPtr, IdHash> docs;
  };

  Collection& collectionFor(const QString& parentPath, const QString& collectionId);
  const StoredDocumentPtr& entryFor(const ResourcePath& path);
  void ensureLoaded(Collection& c);
  void ensureGroupLoaded(const QString& collectionId);
  StoredDocumentPtr decode(const QString& parent, const QString& id, const char* bytes, std::size_t size) const;
  // The bytes of a load's rows, in blocks that never move: one growing buffer would copy
  // everything read so far (and fault its pages in afresh) at every doubling.
  class RowBytes {
   public:
    const char* keep(const char* bytes, std::size_t size);

   private:
    static constexpr std::size_t kBlock = std::size_t(4) << 20;
    std::vector<std::unique_ptr<char[]>> blocks_;
    std::size_t used_ = 0, capacity_ = 0;
  };
  // A row read by a load, its fields kept in the load's RowBytes.
  struct LoadedRow {
    Collection* collection;
    QString id;
    const char* bytes;
    std::size_t size;
  };
  // The documents of `rows`, decoded on a few threads when there are many; the first
  // failure is rethrown.
  std::vector<StoredDocumentPtr> decodeRows(const std::vector<LoadedRow>& rows) const;
  [[noreturn]] void storageFailure(const sqlite::SqliteError& e) const;

  QString file_;
  std::unique_ptr<QLockFile> lock_;
  std::unique_ptr<sqlite::Database> db_;
  std::unique_ptr<sqlite::Statement> getStmt_, loadCollectionStmt_, loadGroupStmt_, upsertStmt_, deleteStmt_;
  QHash<QString, std::shared_ptr<Collection>> collections_;
  QHash<QString, std::vector<Collection*>> groups_;
  QSet<QString> completeGroups_;
  std::uint64_t nextVersion_ = 2;  // 1 marks a document as loaded from disk
};

}  // namespace zentrova::docstore
