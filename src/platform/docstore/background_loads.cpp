#include "platform/docstore/background_loads.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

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
struct ReadHolds {
  std::mutex mutex;
  std::condition_variable released;
  int count = 0;
  std::chrono::steady_clock::time_point until;  // the latest a hold lasts
};

ReadHolds& readHolds() {
  static auto* holds = new ReadHolds;  // threads may still ask at exit
  return *holds;
}
}  // namespace

BackgroundReadHold::BackgroundReadHold(std::chrono::milliseconds longest) {
  ReadHolds& h = readHolds();
  std::lock_guard<std::mutex> lock(h.mutex);
  const auto until = std::chrono::steady_clock::now() + longest;
  if (h.count++ == 0 || until > h.until) h.until = until;
}

BackgroundReadHold::~BackgroundReadHold() { release(); }

void BackgroundReadHold::release() {
  if (!std::exchange(held_, false)) return;
  ReadHolds& h = readHolds();
  {
    std::lock_guard<std::mutex> lock(h.mutex);
    --h.count;
  }
  h.released.notify_all();
}

void waitForBackgroundReads(const std::function<bool()>& stopping) {
  ReadHolds& h = readHolds();
  std::unique_lock<std::mutex> lock(h.mutex);
  while (h.count > 0 && std::chrono::steady_clock::now() < h.until) {
    if (stopping && stopping()) return;
    h.released.wait_for(lock, std::chrono::milliseconds(10));
  }
}

int backgroundLoadsInFlight() { return loadsInFlight.load(std::memory_order_acquire); }
void addBackgroundLoads(int n) {
  if (loadsInFlight.fetch_add(n, std::memory_order_acq_rel) + n == 0 && n < 0) returnFreedMemoryWhenIdle();
}

}  // namespace zentrova::docstore
