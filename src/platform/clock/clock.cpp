/*
 * Microsecond clocks: the system clock, and a manually set atomic one for tests.
 */
#include "platform/clock/clock.h"

#include <chrono>

namespace zentrova {

QDateTime Clock::now() const {
  const std::int64_t us = nowMicros();
  // Integer division truncates toward zero, which drops the sub-millisecond part.
  return QDateTime::fromMSecsSinceEpoch(us / 1000, Qt::UTC).toLocalTime();
}

std::int64_t SystemClock::nowMicros() const {
  using namespace std::chrono;
  return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

ManualClock::ManualClock(const QDateTime& start) : micros_(start.toMSecsSinceEpoch() * 1000) {}

void ManualClock::set(const QDateTime& t) { micros_.store(t.toMSecsSinceEpoch() * 1000); }

}  // namespace zentrova
