#include "platform/docstore/listener_hub.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMetaObject>
#include <QObject>
#include <QtDebug>
#include <algorithm>

#include "platform/diagnostics/startup_trace.h"
#include "platform/docstore/query_scratch.h"
#include "platform/threads/worker_priority.h"

namespace zentrova::docstore {

struct ListenerHub::Listener {
  std::uint64_t id = 0;
  bool isQuery = false;
  bool active = true;
  bool dirty = false;
  bool delivered = false;
  bool needsFull = true;
  bool computing = false;    // a worker works out its first result; changes wait in `pending`
  bool precomputed = false;  // `result` is the worker's, `pending` what changed since it began
  ResourcePath docPath;
  QuerySpec query;
  std::function<void(const DocumentSnapshot&)> onDocument;
  std::function<void(const QuerySnapshot&)> onQuery;
  // Set for a change listener: it hears of changes, and `result` is let go once delivered.
  std::function<void(const QueryChanges&)> onChanges;
  std::function<void(const DatabaseException&)> onError;
  std::uint64_t lastVersion = 0;
  QHash<QString, StoredDocumentPtr> pending;  // changed paths → the version the result last saw
  std::shared_ptr<const std::vector<DocumentSnapshot>> result;
};

namespace {

const QEvent::Type kFlushEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

// Receives the hub's posted flushes.
class FlushReceiver : public QObject {
 public:
  explicit FlushReceiver(std::function<void()> flush) : flush_(std::move(flush)) {}

 protected:
  bool event(QEvent* e) override {
    if (e->type() != kFlushEvent) return QObject::event(e);
    flush_();
    return true;
  }

 private:
  std::function<void()> flush_;
};

}  // namespace

ListenerHub::ListenerHub(Backend* backend)
    : backend_(backend), loads_(dynamic_cast<BackgroundLoads*>(backend)), candidates_(dynamic_cast<CandidateSource*>(backend)) {}

ListenerHub::~ListenerHub() { delete dispatcher_; }

void ListenerHub::detach() {
  backend_ = nullptr;
  loads_ = nullptr;
  candidates_ = nullptr;
  for (auto& [id, l] : listeners_) l->active = false;
  // Let go of the callbacks only once the tables are empty: a callback may own its own
  // registration, whose removal comes back here while it is destroyed.
  auto listeners = std::move(listeners_);
  auto dirty = std::move(dirty_);
  listeners_.clear();
  byDocument_.clear();
  byCollection_.clear();
  byGroup_.clear();
  dirty_.clear();
}

std::uint64_t ListenerHub::addDocument(const ResourcePath& path, std::function<void(const DocumentSnapshot&)> onNext,
                                       std::function<void(const DatabaseException&)> onError) {
  auto l = std::make_shared<Listener>();
  l->id = nextId_++;
  l->docPath = path;
  l->onDocument = std::move(onNext);
  l->onError = std::move(onError);
  listeners_[l->id] = l;
  byDocument_[path.toString()].append(l->id);
  markDirty(l);
  const std::uint64_t id = l->id;
  std::weak_ptr<ListenerHub> weak = weak_from_this();
  if (loads_)
    (void)loads_->prepareDocument(path, [weak, id] {
      if (auto hub = weak.lock()) hub->reevaluate(id);
    });
  return l->id;
}

std::uint64_t ListenerHub::addQuery(const QuerySpec& query, std::function<void(const QuerySnapshot&)> onNext,
                                    std::function<void(const DatabaseException&)> onError) {
  return addQueryListener(query, std::move(onNext), {}, std::move(onError));
}

std::uint64_t ListenerHub::addChanges(const QuerySpec& query, std::function<void(const QuerySnapshot&)> onResult,
                                      std::function<void(const QueryChanges&)> onChanges,
                                      std::function<void(const DatabaseException&)> onError) {
  // Before the listener's load starts: the group's load is then kept for the listener
  // instead of filed into the cache.
  if (query.collectionGroup && candidates_) candidates_->keepGroupOutOfMemory(query.target);
  return addQueryListener(query, std::move(onResult), std::move(onChanges), std::move(onError));
}

std::uint64_t ListenerHub::addQueryListener(const QuerySpec& query, std::function<void(const QuerySnapshot&)> onNext,
                                            std::function<void(const QueryChanges&)> onChanges,
                                            std::function<void(const DatabaseException&)> onError) {
  auto l = std::make_shared<Listener>();
  l->id = nextId_++;
  l->isQuery = true;
  l->query = query;
  l->onQuery = std::move(onNext);
  l->onChanges = std::move(onChanges);
  l->onError = std::move(onError);
  listeners_[l->id] = l;
  (query.collectionGroup ? byGroup_ : byCollection_)[query.target].append(l->id);
  markDirty(l);
  // A load the listener needs starts now, on a worker, rather than when its first turn comes.
  const std::uint64_t id = l->id;
  std::weak_ptr<ListenerHub> weak = weak_from_this();
  if (loads_)
    (void)loads_->prepareQuery(query, [weak, id] {
      if (auto hub = weak.lock()) hub->reevaluate(id);
    });
  return l->id;
}

void ListenerHub::remove(std::uint64_t id) {
  auto it = listeners_.find(id);
  if (it == listeners_.end()) return;
  Listener& l = *it->second;
  l.active = false;
  if (l.onChanges && l.query.collectionGroup && candidates_) candidates_->dropKeptLoad(l.query.target);
  auto unindex = [&](QHash<QString, QList<std::uint64_t>>& index, const QString& key) {
    auto i = index.find(key);
    if (i == index.end()) return;
    i->removeAll(id);
    if (i->isEmpty()) index.erase(i);
  };
  if (l.isQuery)
    unindex(l.query.collectionGroup ? byGroup_ : byCollection_, l.query.target);
  else
    unindex(byDocument_, l.docPath.toString());
  listeners_.erase(it);
}

void ListenerHub::onChanges(const std::vector<DocumentChange>& changes) {
  for (const auto& c : changes) {
    for (auto id : byDocument_.value(c.path)) markDirty(listeners_[id]);
    auto queue = [&](const QList<std::uint64_t>& ids) {
      for (auto id : ids) {
        const auto& l = listeners_[id];
        if (!l->pending.contains(c.path)) l->pending.insert(c.path, c.before);
        markDirty(l);
      }
    };
    queue(byCollection_.value(c.parentPath));
    queue(byGroup_.value(c.collectionId));
  }
}

void ListenerHub::refreshAll() {
  for (auto& [id, l] : listeners_) {
    // Changes it missed were never announced one by one: read the whole result again.
    l->needsFull = true;
    markDirty(l);
  }
}

void ListenerHub::reevaluate(std::uint64_t id) {
  const auto it = listeners_.find(id);
  // One working out its first result started from what is in memory already.
  if (it == listeners_.end() || it->second->computing) return;
  it->second->needsFull = true;
  markDirty(it->second);
}

// A first result over many documents is worked out on a pool thread from the documents in
// memory now; changes made meanwhile collect in `pending` and are folded in when it is back.
bool ListenerHub::evaluateOffThread(Listener& l) {
  static constexpr std::size_t kFrom = 4096;
  if (!candidates_) return false;
  std::optional<std::vector<DocTable::Frozen>> tables = candidates_->candidatesInMemory(l.query);
  if (!tables) return false;
  std::size_t count = 0;
  for (const DocTable::Frozen& t : *tables) count += t.size();
  // A change listener's candidates may be a load handed to it alone (taken from the store
  // just now): they are used whatever their number, not read from the file again.
  if (count < kFrom && !l.onChanges) return false;
  if (!QCoreApplication::instance()) return false;
  l.computing = true;
  l.needsFull = false;
  // A change listener hears of every change since it began: its first result may come from
  // a load read before some of them, and taking a change twice does no harm.
  if (!l.onChanges) l.pending.clear();
  addBackgroundLoads(1);
  std::weak_ptr<ListenerHub> weak = weak_from_this();
  runOnBackgroundPool([weak, id = l.id, query = l.query, tables = std::move(*tables), count] {
    std::shared_ptr<const std::vector<DocumentSnapshot>> result;
    try {
      std::vector<const StoredDocumentPtr*> candidates;
      candidates.reserve(count);
      for (const DocTable::Frozen& t : tables) t.forEach([&](const StoredDocumentPtr& d) { candidates.push_back(&d); });
      result = std::make_shared<const std::vector<DocumentSnapshot>>(evaluateQuery(query, candidates));
    } catch (...) {
      // Worked out again on the GUI thread, where the failure reaches the listener.
    }
    // A first result is this thread's one large query; the next one may be hours away.
    releaseQueryScratch();
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return;  // the application is closing
    QMetaObject::invokeMethod(
        app,
        [weak, id, result] {
          addBackgroundLoads(-1);
          if (auto hub = weak.lock()) hub->takeOffThreadResult(id, result);
        },
        Qt::QueuedConnection);
  });
  return true;
}

void ListenerHub::takeOffThreadResult(std::uint64_t id, std::shared_ptr<const std::vector<DocumentSnapshot>> result) {
  const auto it = listeners_.find(id);
  if (it == listeners_.end() || !it->second->computing) return;
  Listener& l = *it->second;
  l.computing = false;
  if (result && !l.needsFull) {  // needsFull again: everything was to be read afresh meanwhile
    l.result = std::move(result);
    l.precomputed = true;
  } else {
    l.needsFull = true;
  }
  markDirty(it->second);
}

void ListenerHub::markDirty(const std::shared_ptr<Listener>& l) {
  if (!l->dirty) {
    l->dirty = true;
    dirty_.push_back(l);
  }
  scheduleFlush(!l->delivered);
}

void ListenerHub::scheduleFlush(bool firstSnapshot) {
  if (flushScheduled_) return;
  flushScheduled_ = true;
  if (!dispatcher_) {
    std::weak_ptr<ListenerHub> weak = weak_from_this();
    dispatcher_ = new FlushReceiver([weak] {
      if (auto hub = weak.lock()) hub->flush();
    });
  }
  // A first snapshot may load a whole collection: it waits behind what the event loop already
  // holds, the window's pending paint included, so a new screen shows before its data loads.
  QCoreApplication::postEvent(dispatcher_, new QEvent(kFlushEvent),
                              firstSnapshot ? Qt::LowEventPriority : Qt::NormalEventPriority);
}

void ListenerHub::flush() {
  flushScheduled_ = false;
  std::vector<std::shared_ptr<Listener>> work;
  work.swap(dirty_);
  for (auto& l : work) {
    l->dirty = false;
    if (!l->active || !backend_) continue;
    try {
      evaluate(*l);
    } catch (const DatabaseException& e) {
      l->needsFull = true;
      if (l->active && l->onError) {
        auto onError = l->onError;
        try {
          onError(e);
        } catch (const std::exception& inner) {
          qWarning("docstore: a listener's error handler threw: %s", inner.what());
        } catch (...) {
          qWarning("docstore: a listener's error handler threw");
        }
      }
    } catch (const std::exception& e) {
      qWarning("docstore: a snapshot listener threw: %s", e.what());
    } catch (...) {
      qWarning("docstore: a snapshot listener threw");
    }
  }
}

void ListenerHub::evaluate(Listener& l) {
  if (!l.isQuery) {
    // Not in memory yet: read on a worker, and evaluated again once it is in.
    std::weak_ptr<ListenerHub> weak = weak_from_this();
    if (loads_ && !loads_->prepareDocument(l.docPath, [weak, id = l.id] {
          if (auto hub = weak.lock()) hub->reevaluate(id);
        }))
      return;
    DocumentSnapshot snap = backend_->getDocument(l.docPath);
    if (l.delivered && snap.version() == l.lastVersion) return;
    l.delivered = true;
    l.lastVersion = snap.version();
    auto onNext = l.onDocument;  // the callback may remove this listener
    onNext(snap);
    return;
  }

  if (l.computing) return;
  if (l.onChanges) {
    evaluateChanges(l);
    return;
  }
  bool changed = false;
  Patch patch = Patch::Failed;
  if (l.precomputed) {
    l.precomputed = false;
    patch = l.pending.isEmpty() ? Patch::Changed : applyIncrementally(l);
  } else if (!l.needsFull) {
    patch = applyIncrementally(l);
  }
  if (patch == Patch::Failed) {
    // A collection not in memory yet is read on a worker: the listener is evaluated again when
    // it is in, and delivers nothing meanwhile (its screen shows that it is loading).
    l.needsFull = true;
    std::weak_ptr<ListenerHub> weak = weak_from_this();
    if (loads_ && !loads_->prepareQuery(l.query, [weak, id = l.id] {
          if (auto hub = weak.lock()) hub->reevaluate(id);
        }))
      return;
    if (!l.delivered && evaluateOffThread(l)) return;
    auto fresh = std::make_shared<const std::vector<DocumentSnapshot>>(backend_->runQuery(l.query));
    changed = !l.result || fresh->size() != l.result->size() ||
              !std::equal(fresh->begin(), fresh->end(), l.result->begin(),
                          [](const DocumentSnapshot& a, const DocumentSnapshot& b) {
                            return a.version() == b.version() && a.id() == b.id() && a.parentPath() == b.parentPath();
                          });
    l.result = std::move(fresh);
    l.needsFull = false;
  } else {
    changed = patch == Patch::Changed;
  }
  l.pending.clear();
  if (!changed && l.delivered) return;
  l.delivered = true;
  auto onNext = l.onQuery;
  onNext(QuerySnapshot(l.result));
}

// Folds the pending document changes into the last result without re-running the query.
// Fails when the result cannot be patched: a limited query lost a row that one beyond the
// limit may now replace.
ListenerHub::Patch ListenerHub::applyIncrementally(Listener& l) {
  if (l.pending.isEmpty()) return Patch::Failed;
  std::vector<DocumentSnapshot> docs;
  bool copied = false;
  const auto less = [&](const DocumentSnapshot& a, const DocumentSnapshot& b) { return compareInQuery(l.query, a, b) < 0; };
  for (auto it = l.pending.cbegin(); it != l.pending.cend(); ++it) {
    const DocumentSnapshot before(it.value());
    const DocumentSnapshot now = backend_->getDocument(ResourcePath::parse(it.key()));
    const bool wasIn = queryMatches(l.query, before);
    const bool isIn = queryMatches(l.query, now);
    if (!wasIn && !isIn) continue;
    // A row that newly matches but sorts below a full limited result leaves it as it was.
    const auto& current = copied ? docs : *l.result;
    if (!wasIn && l.query.limit >= 0 && current.size() >= static_cast<std::size_t>(l.query.limit) &&
        (current.empty() || less(current.back(), now)))
      continue;
    if (!copied) {
      docs = *l.result;
      copied = true;
    }
    if (wasIn) {
      // The result is sorted, so the old version sits where the comparator puts it.
      auto pos = std::lower_bound(docs.begin(), docs.end(), before, less);
      if (pos == docs.end() || pos->path() != before.path()) return Patch::Failed;
      docs.erase(pos);
      if (l.query.limit >= 0) return Patch::Failed;
    }
    if (isIn) {
      docs.insert(std::lower_bound(docs.begin(), docs.end(), now, less), now);
      if (l.query.limit >= 0 && docs.size() > static_cast<std::size_t>(l.query.limit)) docs.pop_back();
    }
  }
  if (!copied) return Patch::Unchanged;
  l.result = std::make_shared<const std::vector<DocumentSnapshot>>(std::move(docs));
  return Patch::Changed;
}

void ListenerHub::evaluateChanges(Listener& l) {
  if (l.precomputed) {
    // The worker's first result, with every change since the listener began to follow it.
    l.precomputed = false;
    l.delivered = true;
    const QuerySnapshot first(std::move(l.result));
    l.result.reset();
    if (diagnostics::traceEnabled())
      diagnostics::traceMark(QStringLiteral("first result of a change listener on %1: %2 documents")
                                 .arg(l.query.target)
                                 .arg(first.size())
                                 .toUtf8()
                                 .constData());
    auto onResult = l.onQuery;  // the callback may remove this listener
    onResult(first);
    if (!l.active) return;
  } else if (l.needsFull || !l.delivered) {
    std::weak_ptr<ListenerHub> weak = weak_from_this();
    if (loads_ && !loads_->prepareQuery(l.query, [weak, id = l.id] {
          if (auto hub = weak.lock()) hub->reevaluate(id);
        }))
      return;
    if (evaluateOffThread(l)) return;
    // Read now, so it shows every change made so far.
    const QuerySnapshot fresh(std::make_shared<const std::vector<DocumentSnapshot>>(backend_->runQuery(l.query)));
    l.needsFull = false;
    l.pending.clear();
    l.delivered = true;
    auto onResult = l.onQuery;
    onResult(fresh);
    return;
  }
  if (l.pending.isEmpty()) return;
  QueryChanges changes;
  changes.reserve(static_cast<std::size_t>(l.pending.size()));
  for (auto it = l.pending.cbegin(); it != l.pending.cend(); ++it) {
    DocumentSnapshot now = backend_->getDocument(ResourcePath::parse(it.key()));
    const bool matches = queryMatches(l.query, now);
    changes.push_back({std::move(now), matches});
  }
  l.pending.clear();
  auto onChanges = l.onChanges;
  onChanges(changes);
}

}  // namespace zentrova::docstore
