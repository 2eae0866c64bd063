#pragma once

#include <QString>
#include <atomic>
#include <chrono>
#include <cstdint>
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

// Holds on the workers that read the embedded file (collection loads, group scans), one
// registry for both kinds: a hold of every read (a start holds them until its window's first
// frame is painted, which they delayed by tens of milliseconds competing for the processor and
// memory), and a hold of one collection id's loads (see LoadHold). Each lasts until destroyed,
// released, or `longest` after its own start; nothing waits on the GUI thread.
class BackgroundReadHold {
 public:
  // Holds every read.
  explicit BackgroundReadHold(std::chrono::milliseconds longest);
  // Holds the loads of `collectionId` only: its group, or any one of its collections.
  BackgroundReadHold(const QString& collectionId, std::chrono::milliseconds longest);
  ~BackgroundReadHold();
  BackgroundReadHold(const BackgroundReadHold&) = delete;
  BackgroundReadHold& operator=(const BackgroundReadHold&) = delete;
  void release();

 private:
  std::uint64_t key_ = 0;  // 0 once released
};

// Holds the embedded store's background loads of `collectionId` while it lives, a few seconds
// at most (the lists follow the first figures whatever holds them): the first figures' scan and
// what it needs get the cores before the lists that are not shown yet. A scan holds its own
// group while it reads it, so the two do not read the same rows at once.
class LoadHold : public BackgroundReadHold {
 public:
  explicit LoadHold(const QString& collectionId, std::chrono::milliseconds longest = std::chrono::seconds(3))
      : BackgroundReadHold(collectionId, longest) {}
};

// Whether a hold of `collectionId`'s loads stands now (alive and not run out).
bool loadsHeld(const QString& collectionId);

// Waits until `pick` returns true, or `stop` (a worker being stopped) is set. `pick` runs under
// the holds' lock (it may take its own caller's lock, never a hold's) and is handed `held`: whether
// the loads of a collection id are held now, by a hold of it or of every read (an empty id asks
// about holds of every read only). Asked again whenever a hold ends, runs out, or
// wakeHoldWaiters() is called; a condition variable, no polling.
using HeldNow = std::function<bool(const QString& collectionId)>;
bool waitForUnheld(const std::function<bool(const HeldNow& held)>& pick, const std::atomic<bool>* stop = nullptr);
// For a worker whose `pick` answers differently now (work queued) or whose `stop` was set.
void wakeHoldWaiters();
// Called by a reading worker before it reads: returns once no hold of every read stands, or
// `stop` is set.
void waitForBackgroundReads(const std::atomic<bool>* stop = nullptr);

}  // namespace zentrova::docstore
