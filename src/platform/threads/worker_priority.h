#pragma once

#include <functional>

class QThreadPool;

namespace zentrova {

// How many nice steps our background workers run below the GUI thread. Enough that the GUI
// thread wins a core when the loads, scans and mappings want more than there are, small
// enough that a worker still gets about a third of a busy core: the lists a section opening
// waits for are read there too.
inline constexpr int kBackgroundNiceSteps = 5;

// Lowers the calling worker thread's scheduling priority by kBackgroundNiceSteps from what the
// process runs at (once per thread; later calls keep it). The drop cannot be undone without
// privileges, so only threads that do nothing but background work call it: the store's loaders
// and decoders, the scans' lanes, the background pool below. Never the GUI thread (ignored
// there), never a thread of Qt's global pool, which paints (image scaling) and walks the rows
// a keystroke waits for. A thread these threads start inherits the priority. Linux only;
// elsewhere nothing changes.
// `name` (at most 15 bytes) names the thread where threads have names (top, perf, tests).
void lowerThisThreadPriority(const char* name);

// The calling thread's nice value (0 where threads have none of their own).
int thisThreadNice();

// Runs `job` on the pool for large work no keystroke or paint waits on directly (a list's
// mapping, a listener's first result), its threads at the lowered priority. Waited for when
// the application ends, as Qt's global pool is.
void runOnBackgroundPool(std::function<void()> job);

// That pool (for tests: waitForDone).
QThreadPool& backgroundPool();

}  // namespace zentrova
