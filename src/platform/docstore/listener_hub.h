#pragma once

#include <QHash>
#include <QSet>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/docstore/backend.h"
#include "platform/docstore/background_loads.h"
#include "platform/docstore/query_candidates.h"
#include "platform/docstore/query_changes.h"
#include "platform/docstore/error.h"

class QObject;

namespace zentrova::docstore {

// Keeps the snapshot listeners of one Database. Changes mark the listeners they can affect;
// one queued flush per event-loop turn re-evaluates those and delivers what changed, so a
// callback never runs inside the write that caused it.
class ListenerHub : public std::enable_shared_from_this<ListenerHub> {
 public:
  explicit ListenerHub(Backend* backend);
  ~ListenerHub();

  std::uint64_t addDocument(const ResourcePath& path, std::function<void(const DocumentSnapshot&)> onNext,
                            std::function<void(const DatabaseException&)> onError);
  std::uint64_t addQuery(const QuerySpec& query, std::function<void(const QuerySnapshot&)> onNext,
                         std::function<void(const DatabaseException&)> onError);
  // A listener that keeps its result itself (Query::addChangeListener).
  std::uint64_t addChanges(const QuerySpec& query, std::function<void(const QuerySnapshot&)> onResult,
                           std::function<void(const QueryChanges&)> onChanges,
                           std::function<void(const DatabaseException&)> onError);
  void remove(std::uint64_t id);
  void onChanges(const std::vector<DocumentChange>& changes);
  // Every listener evaluates again (after the backend came back from an outage).
  void refreshAll();
  // The Database is going away: nothing is delivered from now on.
  void detach();

 private:
  struct Listener;
  // A query listener; a change listener when `onChanges` is set.
  std::uint64_t addQueryListener(const QuerySpec& query, std::function<void(const QuerySnapshot&)> onNext,
                                 std::function<void(const QueryChanges&)> onChanges,
                                 std::function<void(const DatabaseException&)> onError);
  void markDirty(const std::shared_ptr<Listener>& l);
  void reevaluate(std::uint64_t id);
  bool evaluateOffThread(Listener& l);
  void takeOffThreadResult(std::uint64_t id, std::shared_ptr<const std::vector<DocumentSnapshot>> result);
  void scheduleFlush(bool firstSnapshot = false);
  void flush();
  void evaluate(Listener& l);
  void evaluateChanges(Listener& l);
  enum class Patch { Failed, Unchanged, Changed };
  Patch applyIncrementally(Listener& l);

  Backend* backend_;
  BackgroundLoads* loads_ = nullptr;  // when the backend reads on a worker
  CandidateSource* candidates_ = nullptr;  // when a first result may be worked out on a worker
  QObject* dispatcher_ = nullptr;
  std::uint64_t nextId_ = 1;
  std::unordered_map<std::uint64_t, std::shared_ptr<Listener>> listeners_;
  QHash<QString, QList<std::uint64_t>> byDocument_, byCollection_, byGroup_;
  std::vector<std::shared_ptr<Listener>> dirty_;
  bool flushScheduled_ = false;
};

}  // namespace zentrova::docstore
