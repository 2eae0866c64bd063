#pragma once

#include <functional>

#include "platform/docstore/path.h"
#include "platform/docstore/query_spec.h"

namespace zentrova::docstore {

// A backend that reads collections on a worker. The listener hub asks it before a query's
// first evaluation, so the GUI thread never waits for a load.
class BackgroundLoads {
 public:
  virtual ~BackgroundLoads() = default;
  // Whether `query` can be answered from memory now. When it cannot, the backend reads what
  // it needs on a worker (once for all who ask) and calls `ready` on the event loop when that
  // is in memory, or when the read failed (the query then reads again itself and fails).
  virtual bool prepareQuery(const QuerySpec& query, std::function<void()> ready) = 0;
  // The same for one document a listener watches (a backend whose reads are local answers
  // true: reading it now costs nothing worth a worker).
  virtual bool prepareDocument(const ResourcePath& /*path*/, std::function<void()> /*ready*/) { return true; }
};

// Loads started on a worker (and lists mapped off the GUI thread) whose result the GUI thread
// has not taken yet, in the whole process: tests wait until none is left before they look at
// what listeners delivered.
int backgroundLoadsInFlight();
void addBackgroundLoads(int n);

}  // namespace zentrova::docstore
