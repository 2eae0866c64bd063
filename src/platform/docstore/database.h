#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

#include "platform/clock/clock.h"
#include "platform/docstore/backend.h"
#include "platform/docstore/error.h"
#include "platform/docstore/path.h"
#include "platform/docstore/query_changes.h"
#include "platform/docstore/query_spec.h"
#include "platform/docstore/snapshot.h"
#include "platform/docstore/value.h"
#include "platform/docstore/write.h"

class QObject;

namespace zentrova::docstore {

class Database;
class CollectionReference;
struct ServerOptions;
class ListenerHub;

using ErrorCallback = std::function<void(const DatabaseException&)>;

// Ends a snapshot listener when destroyed (or on remove()). Safe to outlive the Database.
class ListenerRegistration {
 public:
  ListenerRegistration() = default;
  ListenerRegistration(std::weak_ptr<ListenerHub> hub, std::uint64_t id) : hub_(std::move(hub)), id_(id) {}
  ~ListenerRegistration() { remove(); }
  ListenerRegistration(ListenerRegistration&& o) noexcept : hub_(std::move(o.hub_)), id_(o.id_) { o.id_ = 0; }
  ListenerRegistration& operator=(ListenerRegistration&& o) noexcept;
  ListenerRegistration(const ListenerRegistration&) = delete;
  ListenerRegistration& operator=(const ListenerRegistration&) = delete;

  void remove();
  bool isActive() const { return id_ != 0; }

 private:
  std::weak_ptr<ListenerHub> hub_;
  std::uint64_t id_ = 0;
};

struct SetOptions {
  bool merge = false;
  static SetOptions Merge() { return {true}; }
};

class DocumentReference {
 public:
  DocumentReference() = default;
  DocumentReference(Database* db, ResourcePath path) : db_(db), path_(std::move(path)) {}

  const QString& id() const { return path_.last(); }
  const QString& path() const { return path_.toString(); }
  const ResourcePath& resourcePath() const { return path_; }
  CollectionReference parent() const;
  // A subcollection; `relative` may hold several segments ("a/b/c").
  CollectionReference collection(const QString& relative) const;

  DocumentSnapshot get() const;
  void set(const MapValue& data, SetOptions options = {}) const;
  // Keys are dotted field paths. Fails with not-found when the document is missing.
  void update(const MapValue& fields) const;
  void remove() const;

  [[nodiscard]] ListenerRegistration addSnapshotListener(std::function<void(const DocumentSnapshot&)> onNext,
                                                         ErrorCallback onError = {}) const;

  friend bool operator==(const DocumentReference& a, const DocumentReference& b) { return a.path_ == b.path_; }

 private:
  Database* db_ = nullptr;
  ResourcePath path_;
};

class Query {
 public:
  Query() = default;
  Query(Database* db, QuerySpec query) : db_(db), query_(std::move(query)) {}

  Query where(const FieldPath& field, FilterOp op, const Value& value) const;
  Query whereEqualTo(const FieldPath& field, const Value& value) const { return where(field, FilterOp::Equal, value); }
  Query orderBy(const FieldPath& field, bool descending = false) const;
  Query limit(int n) const;

  QuerySnapshot get() const;
  [[nodiscard]] ListenerRegistration addSnapshotListener(std::function<void(const QuerySnapshot&)> onNext,
                                                         ErrorCallback onError = {}) const;
  // For a listener that keeps the result itself: `onResult` gets the whole result first (and
  // again whenever the store could not tell what changed), then `onChanges` only the documents
  // that changed since. The store keeps no result for it, and a collection group it listens
  // to is not kept whole in the store's memory: a list of every ledger entry is held once.
  [[nodiscard]] ListenerRegistration addChangeListener(std::function<void(const QuerySnapshot&)> onResult,
                                                       std::function<void(const QueryChanges&)> onChanges,
                                                       ErrorCallback onError = {}) const;
  const QuerySpec& querySpec() const { return query_; }

 protected:
  Database* db_ = nullptr;
  QuerySpec query_;
};

class CollectionReference : public Query {
 public:
  CollectionReference() = default;
  CollectionReference(Database* db, ResourcePath path);

  const QString& id() const { return path_.last(); }
  const QString& path() const { return path_.toString(); }
  // The document holding this collection; empty path for a root collection.
  DocumentReference parent() const;
  // A document by id (validated: ids from outside may not contain "/").
  DocumentReference doc(const QString& id) const;
  // A new document with a random 20-character id.
  DocumentReference doc() const;
  // Writes `data` as a new document with a random id and returns its reference.
  DocumentReference add(const MapValue& data) const;

 private:
  ResourcePath path_;
};

// Writes applied together or not at all.
class WriteBatch {
 public:
  explicit WriteBatch(Database* db) : db_(db) {}
  WriteBatch& set(const DocumentReference& ref, const MapValue& data, SetOptions options = {});
  WriteBatch& update(const DocumentReference& ref, const MapValue& fields);
  WriteBatch& remove(const DocumentReference& ref);
  std::size_t size() const { return writes_.size(); }
  void commit();

 private:
  Database* db_;
  std::vector<Write> writes_;
  bool committed_ = false;
};

// Reads first, then writes. The body may run again when what it read has changed.
class Transaction {
 public:
  DocumentSnapshot get(const DocumentReference& ref);
  Transaction& set(const DocumentReference& ref, const MapValue& data, SetOptions options = {});
  Transaction& update(const DocumentReference& ref, const MapValue& fields);
  Transaction& remove(const DocumentReference& ref);

 private:
  friend class Database;
  explicit Transaction(Database* db) : db_(db) {}
  Database* db_;
  std::vector<Write> writes_;
  std::vector<ReadVersion> reads_;
};

// The handle to the document database. Not thread-safe: use it from the GUI thread.
class Database {
 public:
  static constexpr int kMaxTransactionAttempts = 5;

  Database(std::unique_ptr<Backend> backend, std::shared_ptr<const Clock> clock);
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  // The embedded store: `dataDir`/zentrova.db.
  static std::unique_ptr<Database> openEmbedded(const QString& dataDir, std::shared_ptr<const Clock> clock);
  static QString embeddedFileName() { return QStringLiteral("zentrova.db"); }
  // The shared store on a PostgreSQL server; throws unavailable when it cannot be reached
  // or holds no store.
  static std::unique_ptr<Database> openServer(const ServerOptions& options, std::shared_ptr<const Clock> clock);
  // A server store connects as this login from now on (empty user: the configured one) and
  // reads everything again; the embedded store ignores it.
  void switchServerLogin(const QString& user, const QByteArray& password);

  CollectionReference collection(const QString& path);
  DocumentReference doc(const QString& path);
  Query collectionGroup(const QString& collectionId);
  WriteBatch batch() { return WriteBatch(this); }

  // Runs `body(Transaction&)` and commits its writes atomically. Re-runs the body (up to
  // kMaxTransactionAttempts times in all) when a document it read changed before the commit;
  // then fails with "aborted". Exceptions from the body propagate and write nothing.
  template <typename F>
  auto runTransaction(F&& body) -> std::invoke_result_t<F&, Transaction&> {
    using R = std::invoke_result_t<F&, Transaction&>;
    for (int attempt = 1;; ++attempt) {
      Transaction tx(this);
      auto run = [&]() -> R {
        try {
          return body(tx);
        } catch (...) {
          backend_->abandonTransaction();
          throw;
        }
      };
      if constexpr (std::is_void_v<R>) {
        run();
        if (commitTransaction(tx, attempt)) return;
      } else {
        R result = run();
        if (commitTransaction(tx, attempt)) return result;
      }
    }
  }

  const Clock& clock() const { return *clock_; }
  // The time a write committed now would record as server time: whole milliseconds (rounded
  // down), so a time kept as milliseconds elsewhere compares equal to the stored one.
  Timestamp serverNow() const {
    const std::int64_t us = backend_->serverNowMicros().value_or(clock_->nowMicros());
    return Timestamp{(us >= 0 ? us / 1000 : (us - 999) / 1000) * 1000};
  }

  // False while the server cannot be reached (always true for the embedded store).
  bool isOnline() const { return backend_->isOnline(); }
  QString connectionProblem() const { return backend_->connectionProblem(); }
  QString takeCommitNotice() { return backend_->takeCommitNotice(); }
  // Called on the event loop whenever the connection to the server is lost or comes back.
  void setConnectionListener(std::function<void(bool online)> listener) { connectionListener_ = std::move(listener); }

  // Test hook: called after a transaction body and before its commit, with the attempt number.
  void setBeforeTransactionCommitHook(std::function<void(int attempt)> hook) { beforeCommitHook_ = std::move(hook); }
  // Test hook: called once a transaction has committed, before runTransaction returns.
  void setAfterTransactionCommitHook(std::function<void()> hook) { afterCommitHook_ = std::move(hook); }

 private:
  friend class DocumentReference;
  friend class Query;
  friend class WriteBatch;
  friend class Transaction;

  DocumentSnapshot getDocument(const ResourcePath& path);
  DocumentSnapshot getInTransaction(const ResourcePath& path);
  QuerySnapshot runQuery(const QuerySpec& query);
  void commitWrites(const std::vector<Write>& writes);
  bool commitTransaction(Transaction& tx, int attempt);
  ListenerRegistration listenDocument(const ResourcePath& path, std::function<void(const DocumentSnapshot&)> onNext,
                                      ErrorCallback onError);
  ListenerRegistration listenQuery(const QuerySpec& query, std::function<void(const QuerySnapshot&)> onNext,
                                   ErrorCallback onError);
  ListenerRegistration listenChanges(const QuerySpec& query, std::function<void(const QuerySnapshot&)> onResult,
                                     std::function<void(const QueryChanges&)> onChanges, ErrorCallback onError);

  std::unique_ptr<Backend> backend_;
  std::shared_ptr<const Clock> clock_;
  std::shared_ptr<ListenerHub> hub_;
  std::function<void(int)> beforeCommitHook_;
  std::function<void()> afterCommitHook_;
  std::function<void(bool)> connectionListener_;
};

// A random 20-character document id of letters and digits.
QString generateDocumentId();

}  // namespace zentrova::docstore
