#pragma once

#include <QDateTime>
#include <cstdint>
#include <limits>
#include <optional>
#include <unordered_map>
#include <vector>

namespace zentrova {

// The local date-time of an instant given in microseconds since the epoch (UTC), rounded down
// to the millisecond: what docstore::Timestamp::toDateTime() gives, taken from the calling
// thread's LocalTimeBatch when one is in use and holds the instant.
QDateTime localDateTime(std::int64_t micros);

// Local date-times worked out ahead on one thread, item by item (a document each), for workers
// that then build many records at once. Qt and the C library convert to local time under
// process-wide locks, so the same conversions spread over several threads cost several times
// the CPU they take on one.
class LocalTimeBatch {
 public:
  struct Time {
    std::int64_t ms;
    QDateTime local;
  };

  LocalTimeBatch() = default;
  // Room for `items` items of at most `perItem` times each, taken at once: while one thread
  // fills the items in order, others may read the items it has finished (the filler tells them
  // which, with release and acquire), as nothing moves. A time past an item's room is left out.
  LocalTimeBatch(std::size_t items, std::size_t perItem);

  // Starts the times of the next item; items are numbered from 0 in the order they start.
  void startItem();
  // A time of the current item.
  void add(std::int64_t micros);
  // With room taken: the items not started are left empty (read, they convert their times).
  void finish() noexcept;
  std::size_t itemCount() const { return started_; }

  // While a Use lives, localDateTime() on its thread looks first among the times of the item
  // chosen last with `item`. A batch is only read then, so several threads may use it together.
  class Use {
   public:
    explicit Use(const LocalTimeBatch& batch);
    ~Use();
    Use(const Use&) = delete;
    Use& operator=(const Use&) = delete;
    void item(std::size_t index);

   private:
    const LocalTimeBatch& batch_;
  };

 private:
  std::vector<Time> times_;
  std::vector<std::size_t> ends_;  // where each item's times end in times_
  std::size_t used_ = 0;          // times written
  std::size_t started_ = 0;       // items started
  std::size_t perItem_ = 0;       // with room taken: the most times of an item
  bool fixed_ = false;
};

// Milliseconds since the epoch of many local date-times, each what toMSecsSinceEpoch() gives:
// the zone's offset is looked up once per calendar day rather than once per date-time (Qt asks
// the C library again for each). A day on which the clocks change is left to Qt. Meant for one
// computation on one thread; a new one sees a change of the process's zone.
class EpochMillis {
 public:
  qint64 operator()(const QDateTime& t);

 private:
  // The day's offset in milliseconds, or none when it changes during the day.
  std::optional<qint64> offsetOn(qint64 julianDay);

  qint64 lastDay_ = std::numeric_limits<qint64>::min();
  std::optional<qint64> lastOffset_;
  std::unordered_map<qint64, std::optional<qint64>> days_;
};

}  // namespace zentrova
