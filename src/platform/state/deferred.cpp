#include "platform/state/deferred.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMetaObject>
#include <QtDebug>
#include <deque>
#include <exception>
#include <unordered_set>

namespace zentrova::state {

namespace {

// One drain hands the event loop back after this long, so a frame can paint and a click be
// answered between long chains of updates; the rest runs, in order, on the next turn (the
// chain then settles over several turns rather than in one).
constexpr qint64 kTurnBudgetMs = 12;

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
  // Work added while draining runs in this drain too, until the turn's time is used up or a
  // bound stops a runaway loop from starving the event loop.
  QElapsedTimer turn;
  turn.start();
  for (int processed = 0; !items.empty(); ++processed) {
    if (processed > 100000 || (processed > 0 && turn.elapsed() >= kTurnBudgetMs)) {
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
  if (key && !q.pendingKeys.insert(key).second) return;
  q.items.push_back({key, std::move(work)});
  q.schedule();
}

void defer(std::function<void()> work) { defer(nullptr, std::move(work)); }

bool hasDeferredWork() { return !queue().items.empty(); }

}  // namespace zentrova::state
