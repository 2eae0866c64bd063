#pragma once

#include <QHash>
#include <QLockFile>
#include <QSet>
#include <memory>
#include <string>
#include <vector>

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
  // The documents of one collection by id, in one open-addressed array: the thousands of small
  // per-customer collections cost one allocation each, and a load adds no node per document.
  // Documents are never taken out (a deleted one stays as missing), so no slot is ever freed.
  class DocTable {
   public:
    std::size_t size() const { return size_; }
    // The document under `id`, or null.
    const StoredDocumentPtr* find(const QString& id) const;
    bool contains(const QString& id) const { return find(id) != nullptr; }
    // Puts `doc` under its id, replacing what was there. Slots move when the table grows.
    void put(StoredDocumentPtr doc);
    // Room for `n` documents in all without growing.
    void reserve(std::size_t n);
    template <typename F>
    void forEach(F&& f) const {
      for (const Slot& s : slots_)
        if (s.doc) f(s.doc);
    }

   private:
    void resize(std::size_t slots);
    struct Slot {
      StoredDocumentPtr doc;
      std::size_t hash = 0;
    };
    std::vector<Slot> slots_;  // a power of two long, at most three quarters used
    std::size_t size_ = 0;
  };
  struct Collection {
    QString path;
    QString collectionId;
    bool complete = false;
    // Every document read or written; ones known to be missing have exists == false.
    DocTable docs;
  };

  Collection& collectionFor(const QString& parentPath, const QString& collectionId);
  // The same, creating it in `group` (the collection id's list) when it is new.
  Collection& collectionIn(QString parentPath, const QString& collectionId, std::vector<Collection*>& group,
                           bool groupComplete);
  StoredDocumentPtr entryFor(const ResourcePath& path);
  void ensureLoaded(Collection& c);
  void ensureGroupLoaded(const QString& collectionId);
  StoredDocumentPtr decode(const QString& parent, const QString& id, const char* bytes, std::size_t size) const;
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
