#include "platform/docstore/background_loads.h"

#include <atomic>
#include <system_error>
#include <thread>

#include "platform/memory/freed_memory.h"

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
      returnFreedMemory();
      trimming.store(false, std::memory_order_release);
    }).detach();
  } catch (const std::system_error&) {
    // No thread to spare: the pages stay until the next load ends; the caller's work is done.
    trimming.store(false, std::memory_order_release);
  }
}
}  // namespace

int backgroundLoadsInFlight() { return loadsInFlight.load(std::memory_order_acquire); }
void addBackgroundLoads(int n) {
  if (loadsInFlight.fetch_add(n, std::memory_order_acq_rel) + n == 0 && n < 0) returnFreedMemoryWhenIdle();
}

}  // namespace zentrova::docstore
