#include "platform/diagnostics/startup_trace.h"

#include <time.h>
#include <unistd.h>

#include <QByteArray>
#include <QFile>
#include <QMutex>
#include <QSet>
#include <QTimer>
#include <cstdio>
#include <memory>

namespace zentrova::diagnostics {

namespace {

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

double longest = 0;

}  // namespace

bool traceEnabled() {
  static const bool on = qgetenv("ZENTROVA_TRACE") == "1";
  return on;
}

void traceMark(const char* what) {
  if (!traceEnabled()) return;
  const double now = monotonicMs();
  std::fprintf(stderr, "zentrova-trace: %s mono_ms=%.1f ms=%.1f\n", what, now, now - startMs());
  std::fflush(stderr);
}

void traceOnce(const char* what) {
  if (!traceEnabled()) return;
  static QMutex mutex;
  static QSet<QByteArray> seen;
  {
    QMutexLocker lock(&mutex);
    if (seen.contains(what)) return;
    seen.insert(what);
  }
  traceMark(what);
}

void startStallProbe(QObject* parent) {
  (void)startMs();
  auto* timer = new QTimer(parent);
  timer->setTimerType(Qt::PreciseTimer);
  timer->setInterval(2);
  auto last = std::make_shared<double>(monotonicMs());
  QObject::connect(timer, &QTimer::timeout, timer, [last] {
    const double now = monotonicMs();
    const double gap = now - *last - 2;
    *last = now;
    if (gap > longest) longest = gap;
    if (gap > 16 && traceEnabled()) {
      std::fprintf(stderr, "zentrova-trace: stall ms=%.1f at_ms=%.1f longest_ms=%.1f\n", gap, now - startMs(), longest);
      std::fflush(stderr);
    }
  });
  timer->start();
}

double longestStallMs() { return longest; }

}  // namespace zentrova::diagnostics
