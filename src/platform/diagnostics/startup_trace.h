#pragma once

#include <cstdint>

class QByteArray;

namespace zentrova::diagnostics {

// The application's one trace, off unless ZENTROVA_TRACE says where it goes: "1" (standard
// error), "fd:N" (an open descriptor, as the start-up benchmark passes it) or a file's path.
// Each line is an event's name, the CLOCK_MONOTONIC time it happened at in nanoseconds (a
// parent that started the clock before it executed this program can subtract), then what it
// carries. The start-up's own events are listed in app/startup_trace.h; besides them:
//   mark T WHAT… thread_cpu_ms=…   a load the GUI thread waited for, and the like
//   gap T MS CPU                   the GUI thread's event loop did not turn for MS from T, and
//                                  the thread ran for CPU ms of them (the rest it waited for a core)
bool traceEnabled();
std::int64_t traceNow();
// CPU time of the calling thread, in nanoseconds.
std::int64_t threadCpuNow();
// One write per line: a reader on a pipe never sees half of one.
void traceLine(const QByteArray& line);
void traceMark(const char* what);

}  // namespace zentrova::diagnostics
