/*
 * Keeps one process-wide queue of deferred work for the GUI thread. Calling defer appends an item,
 * dropping it when its key already waits, and asks for a single queued call on the application
 * object. That call drains the queue in order. A key leaves pendingKeys as its item is taken, so
 * work deferred under that key from then on, even within the same drain, queues again.
 */
#include "platform/state/deferred.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QtDebug>
#include <deque>
#include <exception>
#include <unordered_set>

namespace zentrova::state {

namespace {

struct Item {
  const void* key;
  std::function<void()> work;
};

struct Queue {
  std::deque<Item> items;
  std::unordered_set<const void*> pendingKeys;
  bool scheduled = false;

  void schedule();
  void drain();
};

Queue& queue() {
  static Queue q;
  return q;
}

void Queue::schedule() {
  if (scheduled) return;
  scheduled = true;
  QMetaObject::invokeMethod(QCoreApplication::instance(), [] { queue().drain(); }, Qt::QueuedConnection);
}

void Queue::drain() {
  scheduled = false;
  // Work added while draining runs in this drain too, up to a bound that stops runaway loops
  // from starving the event loop.
  for (int processed = 0; !items.empty(); ++processed) {
    if (processed > 100000) {
      schedule();
      return;
    }
    Item item = std::move(items.front());
    items.pop_front();
    if (item.key) pendingKeys.erase(item.key);
    try {
      item.work();
    } catch (const std::exception& e) {
      qWarning("deferred work threw: %s", e.what());
    } catch (...) {
      qWarning("deferred work threw");
    }
  }
}

}  // namespace

void defer(const void* key, std::function<void()> work) {
  Queue& q = queue();
  // insert's second is false when the key already waits: the later work is dropped and the earlier
  // one runs in its place.
  if (key && !q.pendingKeys.insert(key).second) return;
  q.items.push_back({key, std::move(work)});
  q.schedule();
}

void defer(std::function<void()> work) { defer(nullptr, std::move(work)); }

bool hasDeferredWork() { return !queue().items.empty(); }

}  // namespace zentrova::state
