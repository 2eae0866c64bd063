#pragma once

#include <QDateTime>
#include <atomic>
#include <cstdint>

namespace zentrova {

// The source of "now" for everything that stamps or compares times.
// Tests use ManualClock so time-dependent rules can be pinned.
class Clock {
 public:
  virtual ~Clock() = default;
  // Microseconds since the Unix epoch, UTC.
  virtual std::int64_t nowMicros() const = 0;
  QDateTime now() const;
};

class SystemClock final : public Clock {
 public:
  std::int64_t nowMicros() const override;
};

class ManualClock final : public Clock {
 public:
  explicit ManualClock(const QDateTime& start);
  explicit ManualClock(std::int64_t startMicros = 1'700'000'000'000'000) : micros_(startMicros) {}
  std::int64_t nowMicros() const override { return micros_.load(); }
  void set(const QDateTime& t);
  void setMicros(std::int64_t micros) { micros_.store(micros); }
  void advanceMs(std::int64_t ms) { micros_.fetch_add(ms * 1000); }
  void advanceSecs(std::int64_t secs) { advanceMs(secs * 1000); }

 private:
  std::atomic<std::int64_t> micros_;
};

}  // namespace zentrova
