#pragma once

#include <optional>
#include <vector>

#include "platform/docstore/doc_table.h"
#include "platform/docstore/query_spec.h"
#include "platform/docstore/snapshot.h"

namespace zentrova::docstore {

// A backend whose cached documents a query can be evaluated over on another thread.
class CandidateSource {
 public:
  virtual ~CandidateSource() = default;
  // The tables holding every document `query` could match, when they are all in memory;
  // nullopt when the query would have to read the file. Stored documents are immutable and a
  // frozen table does not change, so they may be read anywhere; freezing 90,000 documents
  // takes no count of each (that cost the GUI thread tens of milliseconds).
  virtual std::optional<std::vector<DocTable::Frozen>> candidatesInMemory(const QuerySpec& query) = 0;
};

}  // namespace zentrova::docstore
