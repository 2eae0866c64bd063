#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <optional>
#include <vector>

#include "platform/docstore/doc_table.h"
#include "platform/docstore/path.h"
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
  // A listener that keeps its own result follows the collection group `collectionId`: the
  // backend need not keep the group whole in memory. It may still keep what it read or wrote
  // one document or one collection at a time.
  virtual void keepGroupOutOfMemory(const QString& /*collectionId*/) {}
  // Such a listener went away: a load of the group kept for it is let go.
  virtual void dropKeptLoad(const QString& /*collectionId*/) {}
};

// A collection as a backend caches it.
struct CachedCollection {
  QString path;
  QString collectionId;
  bool complete = false;
  // Every document read, written or heard of; ones known to be missing have exists == false.
  DocTable docs;
};

// candidatesInMemory over a backend's cache: `groups` lists each collection id's collections
// (whole when the id is in `completeGroups`) and `find(path)` gives a single collection, null
// when it is not cached. Each collection has `docs` and `complete`.
template <class Collection, class Find>
std::optional<std::vector<DocTable::Frozen>> cachedCandidates(
    const QuerySpec& query, const QSet<QString>& completeGroups,
    const QHash<QString, std::vector<Collection*>>& groups, Find find) {
  std::vector<DocTable::Frozen> docs;
  auto collect = [&](const Collection& c) {
    if (!c.docs.empty()) docs.push_back(c.docs.freeze());
  };
  if (query.collectionGroup) {
    if (!completeGroups.contains(query.target)) return std::nullopt;
    const auto it = groups.constFind(query.target);
    if (it != groups.cend())
      for (const Collection* c : *it) collect(*c);
  } else {
    const Collection* c = find(ResourcePath::parse(query.target));
    if (!c || !c->complete) return std::nullopt;
    collect(*c);
  }
  return docs;
}

}  // namespace zentrova::docstore
