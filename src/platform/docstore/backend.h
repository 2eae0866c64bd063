#pragma once

#include <QString>
#include <cstdint>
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

// What a transaction read: the document and the version it saw (0 = never existed).
struct ReadVersion {
  QString path;
  std::uint64_t version;
};

// Where documents live. Database sits on top and owns transactions, batches and listeners;
// a backend only stores, reads, queries and commits.
class Backend {
 public:
  virtual ~Backend() = default;

  virtual DocumentSnapshot getDocument(const ResourcePath& path) = 0;
  virtual std::vector<DocumentSnapshot> runQuery(const QuerySpec& query) = 0;

  // Applies `writes` atomically if every read still has the version that was read.
  // Returns the changes made, or nullopt when a read is stale (nothing written).
  // Throws (not-found, unavailable, …) on failure, also writing nothing.
  virtual std::optional<std::vector<DocumentChange>> commit(const std::vector<Write>& writes,
                                                           const std::vector<ReadVersion>& reads,
                                                           std::int64_t commitMicros) = 0;
};

}  // namespace zentrova::docstore
