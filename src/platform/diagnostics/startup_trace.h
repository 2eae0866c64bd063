#pragma once

class QObject;

namespace zentrova::diagnostics {

// Start-up tracing for the timing tools, on when ZENTROVA_TRACE=1 is in the environment.
// Each mark is one line on standard error:
//   zentrova-trace: <what> mono_ms=<CLOCK_MONOTONIC in ms> ms=<ms since the process started>
//                   thread_cpu_ms=<CPU time of the calling thread so far>
// and, with the stall probe running, each time the GUI thread gave no turn to its event loop
// for more than 16 ms (cpu_ms: the GUI thread's CPU time in it, which on a busy machine can be
// far less than its length):
//   zentrova-trace: stall ms=<length> cpu_ms=<…> at_ms=<when it ended> longest_ms=<…> longest_cpu_ms=<…>
bool traceEnabled();
void traceMark(const char* what);
// A precise 2 ms timer on the calling (GUI) thread that measures the gaps between its ticks.
void startStallProbe(QObject* parent);

}  // namespace zentrova::diagnostics
