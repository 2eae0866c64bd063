#pragma once

#include <cstdint>
#include <functional>

namespace zentrova::state {

// Runs work "on a later turn of the event loop": everything deferred during one turn runs
// together in one queued call, so a chain of reactive updates settles in that turn, and
// nothing ever runs inside the call that deferred it. Work deferred twice under the same
// key before it runs runs once (coalescing). GUI thread only.
void defer(const void* key, std::function<void()> work);
// Without a key: always runs, in order.
void defer(std::function<void()> work);
// Whether deferred work waits for its turn: false once every chain of updates has settled.
bool hasDeferredWork();

}  // namespace zentrova::state
