#pragma once

#include <optional>
#include <vector>

#include "platform/docstore/query_spec.h"
#include "platform/docstore/snapshot.h"

namespace zentrova::docstore {

// A backend whose cached documents a query can be evaluated over on another thread.
class CandidateSource {
 public:
  virtual ~CandidateSource() = default;
  // Every document `query` could match, when they are all in memory; nullopt when the query
  // would have to read the file. Stored documents are immutable, so the copies may be read
  // anywhere.
  virtual std::optional<std::vector<StoredDocumentPtr>> candidatesInMemory(const QuerySpec& query) = 0;
};

}  // namespace zentrova::docstore
