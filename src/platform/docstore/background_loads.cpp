#include "platform/docstore/background_loads.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "platform/memory/freed_memory.h"
#include "platform/threads/worker_priority.h"

namespace zentrova::docstore {

namespace {
std::atomic<int> loadsInFlight{0};
std::atomic<bool> trimming{false};

// A load or a mapping frees its working blocks (read buffers, sort arrays, the lists it
// replaced) on several threads' heaps, which keep them resident. Once every one is in, they
// go back to the system, on a thread of its own so no caller waits for the heaps' walk.
void returnFreedMemoryWhenIdle() {
  if (trimming.exchange(true, std::memory_order_acq_rel)) return;
  try {
    std::thread([] {
      lowerThisThreadPriority("zentrova-trim");
      returnFreedMemory();
      trimming.store(false, std::memory_order_release);
    }).detach();
  } catch (const std::system_error&) {
    // No thread to spare: the pages stay until the next load ends; the caller's work is done.
    trimming.store(false, std::memory_order_release);
  }
}

// Every hold, each with its own deadline; never destroyed, as threads may still ask at exit.
struct Holds {
  struct Hold {
    std::uint64_t key;
    QString collectionId;  // empty: every read
    std::chrono::steady_clock::time_point until;
  };
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<Hold> holds;
  std::uint64_t nextKey = 1;

  // Under mutex.
  bool held(const QString& collectionId, std::chrono::steady_clock::time_point now) const {
    for (const Hold& h : holds)
      if (now < h.until && (h.collectionId.isEmpty() || (!collectionId.isEmpty() && h.collectionId == collectionId)))
        return true;
    return false;
  }
  std::optional<std::chrono::steady_clock::time_point> nextDeadline(std::chrono::steady_clock::time_point now) const {
    std::optional<std::chrono::steady_clock::time_point> next;
    for (const Hold& h : holds)
      if (now < h.until && (!next || h.until < *next)) next = h.until;
    return next;
  }
};

Holds& registry() {
  static auto* holds = new Holds;
  return *holds;
}

std::uint64_t addHold(const QString& collectionId, std::chrono::milliseconds longest) {
  Holds& r = registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  const std::uint64_t key = r.nextKey++;
  r.holds.push_back({key, collectionId, std::chrono::steady_clock::now() + longest});
  // A waiter's next deadline may be later now; it finds out when it wakes.
  return key;
}
}  // namespace

BackgroundReadHold::BackgroundReadHold(std::chrono::milliseconds longest) : key_(addHold(QString(), longest)) {}

BackgroundReadHold::BackgroundReadHold(const QString& collectionId, std::chrono::milliseconds longest)
    : key_(addHold(collectionId, longest)) {}

BackgroundReadHold::~BackgroundReadHold() { release(); }

void BackgroundReadHold::release() {
  const std::uint64_t key = std::exchange(key_, 0);
  if (key == 0) return;
  Holds& r = registry();
  {
    std::lock_guard<std::mutex> lock(r.mutex);
    std::erase_if(r.holds, [key](const Holds::Hold& h) { return h.key == key; });
  }
  r.changed.notify_all();
}

bool loadsHeld(const QString& collectionId) {
  Holds& r = registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  const auto now = std::chrono::steady_clock::now();
  return std::any_of(r.holds.begin(), r.holds.end(),
                     [&](const Holds::Hold& h) { return now < h.until && h.collectionId == collectionId; });
}

bool waitForUnheld(const std::function<bool(const HeldNow& held)>& pick, const std::atomic<bool>* stop) {
  Holds& r = registry();
  std::unique_lock<std::mutex> lock(r.mutex);
  for (;;) {
    if (stop && stop->load(std::memory_order_acquire)) return false;
    const auto now = std::chrono::steady_clock::now();
    if (pick([&](const QString& collectionId) { return r.held(collectionId, now); })) return true;
    // A hold running out wakes no one: wait for the first deadline.
    if (const auto next = r.nextDeadline(now))
      r.changed.wait_until(lock, *next);
    else
      r.changed.wait(lock);
  }
}

void wakeHoldWaiters() {
  Holds& r = registry();
  // Taken so a waiter between its check and its wait cannot miss this.
  { std::lock_guard<std::mutex> lock(r.mutex); }
  r.changed.notify_all();
}

void waitForBackgroundReads(const std::atomic<bool>* stop) {
  waitForUnheld([](const HeldNow& held) { return !held(QString()); }, stop);
}

int backgroundLoadsInFlight() { return loadsInFlight.load(std::memory_order_acquire); }
void addBackgroundLoads(int n) {
  if (loadsInFlight.fetch_add(n, std::memory_order_acq_rel) + n == 0 && n < 0) returnFreedMemoryWhenIdle();
}

}  // namespace zentrova::docstore
