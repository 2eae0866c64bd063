#pragma once

#include <QtGlobal>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "platform/state/background_derived.h"
#include "platform/state/pool_work.h"

namespace zentrova {

// The walk that derives a screen's rows from its large lists (filter, sort, search), kept off
// the GUI thread. The GUI thread reads what the walk needs (immutable shared lists, copies of
// the filter and "now") and hands over a job; the job runs on a pooled worker and its result
// comes back on the GUI thread. Only the latest ask counts: a result asked for before a newer
// search, filter or data change is dropped. One job runs at a time (a cache it keeps is never
// used by two threads), and while one runs only the newest waiting ask is kept. A small walk
// (or with no worker needed) runs at once, so small lists answer in the same turn.
// Jobs count as background work (`docstore::backgroundLoadsInFlight`) until they are handed over.
class LatestWalk {
 public:
  LatestWalk() : core_(std::make_shared<Core>()) {}
  LatestWalk(const LatestWalk&) = delete;
  LatestWalk& operator=(const LatestWalk&) = delete;

  // Runs `work` (on a worker when `large` and a job is not in flight, else at once) and gives
  // its result to `done` on the GUI thread, unless a later `run` or `cancel` came meanwhile
  // or this walk has gone. `work` touches no QObject and no state the GUI thread changes. A
  // throw is logged and hands nothing over.
  template <typename R>
  void run(bool large, std::function<R()> work, std::function<void(R)> done) {
    auto result = std::make_shared<std::optional<R>>();
    Job job;
    job.work = [work = std::move(work), result] { result->emplace(work()); };
    job.deliver = [done = std::move(done), result] {
      if (*result) done(std::move(**result));
    };
    start(large, std::move(job));
  }
  // Drops whatever is asked or in flight.
  void cancel() {
    ++core_->generation;
    core_->waiting.reset();
  }
  // A job is in flight or waiting.
  bool busy() const { return core_->running || core_->waiting.has_value(); }
  // How many records make a walk large: state::kWalkOffThreadFrom unless a test set it.
  static int offThreadFrom() { return offThreadFromRecords().load(); }
  // For tests: every walk from `records` up goes to a worker; restored when the scope ends.
  class ScopedOffThreadFrom {
   public:
    explicit ScopedOffThreadFrom(int records) : previous_(offThreadFromRecords().exchange(records)) {}
    ~ScopedOffThreadFrom() { offThreadFromRecords().store(previous_); }

   private:
    int previous_;
  };

 private:
  struct Job {
    std::function<void()> work;
    std::function<void()> deliver;
    quint64 generation = 0;
  };
  struct Core {
    quint64 generation = 0;  // of the latest ask
    bool running = false;
    std::optional<Job> waiting;
  };
  static std::atomic<int>& offThreadFromRecords() {
    static std::atomic<int> records{state::kWalkOffThreadFrom};
    return records;
  }
  void start(bool large, Job job);
  static void launch(const std::shared_ptr<Core>& core, Job job);
  static void deliverSafely(const Job& job);

  std::shared_ptr<Core> core_;
};

inline void LatestWalk::start(bool large, Job job) {
  job.generation = ++core_->generation;
  core_->waiting.reset();
  if (core_->running) {
    // The job in flight may keep a cache this one uses: this one waits its turn.
    core_->waiting = std::move(job);
    return;
  }
  if (!large) {
    if (state::runLogged(job.work, "a list's walk")) deliverSafely(job);
    return;
  }
  launch(core_, std::move(job));
}

// A screen's delivery runs in the event loop: what it throws is logged, not let out there.
inline void LatestWalk::deliverSafely(const Job& job) { state::runLogged(job.deliver, "showing a list's rows"); }

inline void LatestWalk::launch(const std::shared_ptr<Core>& core, Job job) {
  core->running = true;
  auto shared = std::make_shared<Job>(std::move(job));
  std::weak_ptr<Core> weak = core;
  state::runOnPool([shared] { shared->work(); },
                   [weak, shared](bool ok) {
                     const std::shared_ptr<Core> self = weak.lock();
                     if (!self) return;  // the screen has gone
                     self->running = false;
                     const bool latest = shared->generation == self->generation;
                     if (self->waiting) {
                       Job next = std::move(*self->waiting);
                       self->waiting.reset();
                       launch(self, std::move(next));
                     }
                     if (ok && latest) deliverSafely(*shared);
                   },
                   "a list's walk");
}

}  // namespace zentrova
