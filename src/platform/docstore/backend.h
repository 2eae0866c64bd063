#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "platform/docstore/query_spec.h"
#include "platform/docstore/snapshot.h"
#include "platform/docstore/write.h"

namespace zentrova::docstore {

// A committed change to one document, as listeners need to hear of it.
struct DocumentChange {
  QString path;
  QString parentPath;
  QString collectionId;
  StoredDocumentPtr before;  // the version the change replaced (exists == false: none)
};

// What a transaction read: the document, the version it saw (0 = never existed) and
// whether it existed then.
struct ReadVersion {
  QString path;
  std::uint64_t version;
  bool exists = false;
};

// What a backend reports outside its own calls: changes other devices committed, and the
// connection to a server coming and going. Both arrive on the GUI thread's event loop.
struct BackendEvents {
  std::function<void(const std::vector<DocumentChange>&)> changed;
  std::function<void(bool online)> connection;
  // The backend dropped what it had cached (it could not tell what changed): read everything again.
  std::function<void()> reset;
};

// Where documents live. Database sits on top and owns transactions, batches and listeners;
// a backend only stores, reads, queries and commits.
class Backend {
 public:
  virtual ~Backend() = default;

  virtual DocumentSnapshot getDocument(const ResourcePath& path) = 0;
  // A read of a transaction's body: a backend may keep what it opened for it until commit()
  // or abandonTransaction().
  virtual DocumentSnapshot getInTransaction(const ResourcePath& path) { return getDocument(path); }
  virtual std::vector<DocumentSnapshot> runQuery(const QuerySpec& query) = 0;

  // Applies `writes` atomically if every read still has the version that was read.
  // Returns the changes made (with any others it learnt of on the way), or nullopt when a
  // read is stale (nothing written). `commitMicros` is this device's clock; a backend with a
  // clock of its own (a server) stamps the commit with that instead.
  // Throws (not-found, unavailable, …) on failure, also writing nothing.
  virtual std::optional<std::vector<DocumentChange>> commit(const std::vector<Write>& writes,
                                                           const std::vector<ReadVersion>& reads,
                                                           std::int64_t commitMicros) = 0;

  // Ends a transaction whose last commit came back stale when no retry follows (the body
  // failed, or the attempts ran out). A backend may keep what it needs for the retry until then.
  virtual void abandonTransaction() {}

  virtual void setEvents(BackendEvents events) { (void)events; }
  // False while a server cannot be reached: cached reads still work, writes fail.
  virtual bool isOnline() const { return true; }
  // Why the server refuses this device's login while offline (the account was closed, its
  // password changed), in Turkish; empty when it is only out of reach.
  virtual QString connectionProblem() const { return {}; }
  // Once, after a commit whose connection broke before the server answered was settled on
  // reconnecting: whether it had been saved, was sent again, or could not be, in Turkish.
  // Empty when there is nothing to tell.
  virtual QString takeCommitNotice() { return {}; }
  // The time of the clock that stamps commits, when that is not this device's clock.
  virtual std::optional<std::int64_t> serverNowMicros() const { return std::nullopt; }
  // Server backends: connect as another login from now on. The embedded store has none.
  virtual void switchLogin(const QString& user, const QByteArray& password) {
    (void)user;
    (void)password;
  }
};

}  // namespace zentrova::docstore
