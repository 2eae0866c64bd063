#pragma once

#include <chrono>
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

// While one is held, the workers that read the embedded file (collection loads, group scans)
// wait before reading: a start holds them until its window's first frame is painted, which
// they delayed by tens of milliseconds competing for the processor and memory. Released when
// destroyed, by release(), or at the latest after `longest`; nothing waits on the GUI thread.
class BackgroundReadHold {
 public:
  explicit BackgroundReadHold(std::chrono::milliseconds longest);
  ~BackgroundReadHold();
  BackgroundReadHold(const BackgroundReadHold&) = delete;
  BackgroundReadHold& operator=(const BackgroundReadHold&) = delete;
  void release();

 private:
  bool held_ = true;
};
// Called by a reading worker before it reads: returns once no hold stands, or as soon as
// `stopping` (checked every few milliseconds) says the worker is being stopped.
void waitForBackgroundReads(const std::function<bool()>& stopping = {});

}  // namespace zentrova::docstore
