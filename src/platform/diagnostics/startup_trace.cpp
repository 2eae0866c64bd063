#include "platform/diagnostics/startup_trace.h"

#include <time.h>
#include <unistd.h>

#include <QByteArray>
#include <QFile>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <memory>

namespace zentrova::diagnostics {

namespace {

// CPU time of the calling thread: on a busy machine a turn's wall time also counts the time
// the thread waited for a core.
double threadCpuMs() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

double monotonicMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

// The process's start on the monotonic clock (Linux counts both from boot): field 22 of
// /proc/self/stat, in clock ticks.
double processStartMs() {
  QFile stat(QStringLiteral("/proc/self/stat"));
  if (!stat.open(QIODevice::ReadOnly)) return monotonicMs();
  const QByteArray line = stat.readAll();
  const qsizetype close = line.lastIndexOf(')');
  const QList<QByteArray> fields = line.mid(close + 2).split(' ');
  if (fields.size() < 20) return monotonicMs();
  const double ticks = fields[19].toDouble();
  timespec boot{}, mono{};
  clock_gettime(CLOCK_BOOTTIME, &boot);
  clock_gettime(CLOCK_MONOTONIC, &mono);
  const double bootToMono = (static_cast<double>(boot.tv_sec - mono.tv_sec) * 1e3) +
                            static_cast<double>(boot.tv_nsec - mono.tv_nsec) / 1e6;
  return ticks * 1e3 / static_cast<double>(sysconf(_SC_CLK_TCK)) - bootToMono;
}

double startMs() {
  static const double start = processStartMs();
  return start;
}

double longest = 0, longestCpu = 0;

}  // namespace

bool traceEnabled() {
  static const bool on = qgetenv("ZENTROVA_TRACE") == "1";
  return on;
}

void traceMark(const char* what) {
  if (!traceEnabled()) return;
  const double now = monotonicMs();
  std::fprintf(stderr, "zentrova-trace: %s mono_ms=%.1f ms=%.1f thread_cpu_ms=%.1f\n", what, now, now - startMs(),
               threadCpuMs());
  std::fflush(stderr);
}

void startStallProbe(QObject* parent) {
  (void)startMs();
  auto* timer = new QTimer(parent);
  timer->setTimerType(Qt::PreciseTimer);
  timer->setInterval(2);
  auto last = std::make_shared<std::pair<double, double>>(monotonicMs(), threadCpuMs());
  QObject::connect(timer, &QTimer::timeout, timer, [last] {
    const double now = monotonicMs(), cpuNow = threadCpuMs();
    const double gap = now - last->first - 2, cpu = cpuNow - last->second;
    *last = {now, cpuNow};
    longest = std::max(longest, gap);
    longestCpu = std::max(longestCpu, cpu);
    if (gap > 16 && traceEnabled()) {
      std::fprintf(stderr, "zentrova-trace: stall ms=%.1f cpu_ms=%.1f at_ms=%.1f longest_ms=%.1f longest_cpu_ms=%.1f\n", gap,
                   cpu, now - startMs(), longest, longestCpu);
      std::fflush(stderr);
    }
  });
  timer->start();
}

}  // namespace zentrova::diagnostics
