/*
 * Writes the process-wide trace to the one sink that ZENTROVA_TRACE picks on first use. Each line
 * goes out in a single write(), and times come from the monotonic and thread CPU clocks.
 */
#include "platform/diagnostics/startup_trace.h"

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <QByteArray>
#include <QtGlobal>

namespace zentrova::diagnostics {

namespace {

int openSink() {
  const QByteArray target = qgetenv("ZENTROVA_TRACE");
  // Returns -1 for off, which traceEnabled() then reports.
  if (target.isEmpty() || target == "0") return -1;
  if (target == "1") return STDERR_FILENO;
  if (target.startsWith("fd:")) return target.mid(3).toInt();
  // A path is truncated and created owner-only; if the open fails it returns -1, which turns the
  // trace off.
  return ::open(target.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
}

int sink() {
  // Decided once, at the first call on any thread; later changes to the variable have no effect.
  static const int fd = openSink();
  return fd;
}

}  // namespace

bool traceEnabled() { return sink() >= 0; }

std::int64_t traceNow() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return std::int64_t(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

// On a busy machine a turn's wall time also counts the time the thread waited for a core.
std::int64_t threadCpuNow() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return std::int64_t(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

void traceLine(const QByteArray& line) {
  if (!traceEnabled()) return;
  const QByteArray out = line + '\n';
  // A failed write is dropped; tracing never stops the caller.
  if (::write(sink(), out.constData(), static_cast<size_t>(out.size())) < 0) return;
}

void traceMark(const char* what) {
  if (!traceEnabled()) return;
  // CPU time is printed in milliseconds with one decimal: 12345678 ns gives "12.3".
  traceLine("mark " + QByteArray::number(traceNow()) + ' ' + what + " thread_cpu_ms=" +
            QByteArray::number(static_cast<double>(threadCpuNow()) / 1e6, 'f', 1));
}

}  // namespace zentrova::diagnostics
