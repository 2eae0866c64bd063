#include "platform/docstore/background_loads.h"

#include <atomic>

namespace zentrova::docstore {

namespace {
std::atomic<int> loadsInFlight{0};
}  // namespace

int backgroundLoadsInFlight() { return loadsInFlight.load(std::memory_order_acquire); }
void addBackgroundLoads(int n) { loadsInFlight.fetch_add(n, std::memory_order_acq_rel); }

}  // namespace zentrova::docstore
