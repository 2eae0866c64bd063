#pragma once

#include <QDateTime>
#include <QList>
#include <QtGlobal>
#include <algorithm>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

#include "features/customers/data/models/ledger_transaction.h"
#include "platform/clock/local_time.h"

namespace zentrova {

// The instants of the dates (and due dates) of one shared chunk of a live list, with each
// date's local day and hour. Reading a local date-time's instant costs a time-zone lookup, and
// the entry figures, the sales per product, the reports and the list screens all walk the same
// chunks: a chunk is read once for all of them (`of`), and its table lives while any of them
// keeps it, so there is one copy, not one per figure. Immutable once made; any thread may read.
class ChunkInstants {
 public:
  static constexpr qint32 kNoDay = std::numeric_limits<qint32>::min();
  static constexpr qint64 kNoDue = std::numeric_limits<qint64>::min();

  std::size_t size() const { return ms_.size(); }
  qint64 ms(std::size_t i) const { return ms_[i]; }
  // Julian day of the local date; kNoDay for an invalid date.
  qint32 day(std::size_t i) const {
    if (local_.empty()) return static_cast<qint32>(floorDiv(ms_[i] + offset_, kDayMs) + kEpochDay);
    return local_[i] == kNoDay ? kNoDay : local_[i] / 24;
  }
  // Local hour of the date; -1 for an invalid date.
  int hour(std::size_t i) const {
    if (local_.empty()) return static_cast<int>((ms_[i] + offset_ - floorDiv(ms_[i] + offset_, kDayMs) * kDayMs) / kHourMs);
    return local_[i] == kNoDay ? -1 : local_[i] % 24;
  }
  // Every date and due date is valid (an invalid one compares unlike its instant).
  bool exact() const { return exact_; }
  // The records with a due date, in order, and their instants (dueMs(k) of dueRows()[k]).
  const std::vector<quint32>& dueRows() const { return dueRows_; }
  qint64 dueMs(std::size_t k) const { return dueMs_[k]; }
  qint64 due(std::size_t i) const {
    const auto it = std::lower_bound(dueRows_.begin(), dueRows_.end(), static_cast<quint32>(i));
    return it != dueRows_.end() && *it == i ? dueMs_[static_cast<std::size_t>(it - dueRows_.begin())] : kNoDue;
  }
  // Of a chunk whose records have a `date` and no due date.
  template <typename T>
  static std::shared_ptr<const ChunkInstants> ofDates(const std::shared_ptr<const QList<T>>& chunk);

 private:
  // Instants, as 32-bit steps from the least when they all lie within 49 days of it (a chunk
  // of records in date order does): a table lives as long as its chunk.
  class Column {
   public:
    qint64 operator[](std::size_t i) const { return wide_.empty() ? base_ + narrow_[i] : wide_[i]; }
    std::size_t size() const { return wide_.empty() ? narrow_.size() : wide_.size(); }
    void assign(std::vector<qint64>&& all) {
      narrow_.clear();
      wide_.clear();
      if (all.empty()) return;
      const auto [lo, hi] = std::minmax_element(all.begin(), all.end());
      if (static_cast<quint64>(*hi) - static_cast<quint64>(*lo) > std::numeric_limits<quint32>::max()) {
        all.shrink_to_fit();
        wide_ = std::move(all);
        return;
      }
      base_ = *lo;
      narrow_.reserve(all.size());
      for (const qint64 v : all) narrow_.push_back(static_cast<quint32>(static_cast<quint64>(v) - static_cast<quint64>(base_)));
    }

   private:
    qint64 base_ = 0;
    std::vector<quint32> narrow_;
    std::vector<qint64> wide_;  // when they lie further apart
  };

  friend std::shared_ptr<const ChunkInstants> entryInstants(const std::shared_ptr<const QList<LedgerTransaction>>&);
  // The table of `chunk`: `dateOf(record)` gives its date, `dueOf(record)` an optional due
  // date. Shared with every other reader of the same chunk while one keeps it, so each kind of
  // record has one maker (the chunk alone is the key).
  template <typename T, typename DateOf, typename DueOf>
  static std::shared_ptr<const ChunkInstants> of(const std::shared_ptr<const QList<T>>& chunk, DateOf dateOf,
                                                 DueOf dueOf) {
    if (auto known = find(chunk)) return known;
    auto made = std::make_shared<ChunkInstants>();
    const auto n = static_cast<std::size_t>(chunk->size());
    Reading reading;
    reading.ms.reserve(n);
    made->local_.reserve(n);
    for (const T& r : *chunk) {
      made->add(reading, dateOf(r));
      if (const std::optional<QDateTime> due = dueOf(r)) made->addDue(reading, *due);
    }
    made->finish(reading);
    return keep(chunk, std::move(made));
  }
  static constexpr qint64 kDayMs = 86'400'000;
  static constexpr qint64 kHourMs = 3'600'000;
  static constexpr qint64 kEpochDay = 2'440'588;  // 1970-01-01
  static constexpr qint64 floorDiv(qint64 a, qint64 b) { return a / b - (a % b < 0 ? 1 : 0); }
  // What a table is read into before it is packed.
  struct Reading {
    EpochMillis epochMs;
    std::vector<qint64> ms, dueMs;
    std::optional<qint64> offset;  // the one local offset of every date so far
    bool oneOffset = true;
  };
  void add(Reading& reading, const QDateTime& date);
  void addDue(Reading& reading, const QDateTime& due);
  void finish(Reading& reading);
  static std::shared_ptr<const ChunkInstants> find(const std::shared_ptr<const void>& chunk);
  static std::shared_ptr<const ChunkInstants> keep(const std::shared_ptr<const void>& chunk,
                                                   std::shared_ptr<const ChunkInstants> made);

  Column ms_;
  // Julian day × 24 + hour, or kNoDay; none when every date's local time is its instant
  // moved by `offset_` (one zone offset over the chunk), the day and hour then worked out.
  std::vector<qint32> local_;
  qint64 offset_ = 0;
  std::vector<quint32> dueRows_;
  Column dueMs_;
  bool exact_ = true;
};

namespace chunk_instants_detail {

// The tables made so far, by chunk address. Both pointers are weak: a table lives while a
// reader keeps it, and an entry whose chunk or table is gone is swept out as the map grows.
struct Known {
  std::weak_ptr<const void> chunk;  // tells a chunk from a later one at the same address
  std::weak_ptr<const ChunkInstants> table;
};

struct Registry {
  std::mutex mutex;
  std::unordered_map<const void*, Known> tables;
  std::size_t sweepAt = 256;
};

inline Registry& registry() {
  static Registry* r = new Registry;  // never destroyed: pool threads may read at exit
  return *r;
}

inline bool sameChunk(const std::weak_ptr<const void>& known, const std::shared_ptr<const void>& chunk) {
  return !known.owner_before(chunk) && !chunk.owner_before(known) && !known.expired();
}

}  // namespace chunk_instants_detail

inline void ChunkInstants::add(Reading& reading, const QDateTime& date) {
  const qint64 ms = reading.epochMs(date);
  reading.ms.push_back(ms);
  const qint64 day = date.date().toJulianDay();
  if (!date.isValid() || day < 0 || day >= std::numeric_limits<qint32>::max() / 24) {
    if (!date.isValid()) exact_ = false;
    local_.push_back(kNoDay);
    reading.oneOffset = false;
    return;
  }
  local_.push_back(static_cast<qint32>(day * 24 + date.time().hour()));
  if (reading.oneOffset) {
    const qint64 offset = (day - kEpochDay) * kDayMs + date.time().msecsSinceStartOfDay() - ms;
    if (!reading.offset) reading.offset = offset;
    reading.oneOffset = *reading.offset == offset;
  }
}

inline void ChunkInstants::addDue(Reading& reading, const QDateTime& due) {
  if (!due.isValid()) exact_ = false;
  dueRows_.push_back(static_cast<quint32>(reading.ms.size() - 1));
  reading.dueMs.push_back(reading.epochMs(due));
}

inline void ChunkInstants::finish(Reading& reading) {
  ms_.assign(std::move(reading.ms));
  dueMs_.assign(std::move(reading.dueMs));
  dueRows_.shrink_to_fit();
  if (reading.oneOffset) {
    offset_ = reading.offset.value_or(0);
    std::vector<qint32>().swap(local_);
  }
}

inline std::shared_ptr<const ChunkInstants> ChunkInstants::find(const std::shared_ptr<const void>& chunk) {
  chunk_instants_detail::Registry& r = chunk_instants_detail::registry();
  std::lock_guard lock(r.mutex);
  const auto it = r.tables.find(chunk.get());
  if (it == r.tables.end() || !chunk_instants_detail::sameChunk(it->second.chunk, chunk)) return nullptr;
  return it->second.table.lock();
}

inline std::shared_ptr<const ChunkInstants> ChunkInstants::keep(const std::shared_ptr<const void>& chunk,
                                                                std::shared_ptr<const ChunkInstants> made) {
  chunk_instants_detail::Registry& r = chunk_instants_detail::registry();
  std::lock_guard lock(r.mutex);
  chunk_instants_detail::Known& known = r.tables[chunk.get()];
  if (chunk_instants_detail::sameChunk(known.chunk, chunk))
    if (auto earlier = known.table.lock()) return earlier;  // another thread read it meanwhile
  known = {chunk, made};
  if (r.tables.size() >= r.sweepAt) {
    std::erase_if(r.tables, [](const auto& e) { return e.second.chunk.expired() || e.second.table.expired(); });
    r.sweepAt = std::max<std::size_t>(256, r.tables.size() * 2);
  }
  return made;
}

template <typename T>
std::shared_ptr<const ChunkInstants> ChunkInstants::ofDates(const std::shared_ptr<const QList<T>>& chunk) {
  return of(
      chunk, [](const T& r) -> const QDateTime& { return r.date; }, [](const T&) { return std::optional<QDateTime>(); });
}

// Of a chunk of ledger entries: their dates and due dates.
inline std::shared_ptr<const ChunkInstants> entryInstants(
    const std::shared_ptr<const QList<LedgerTransaction>>& chunk) {
  return ChunkInstants::of(
      chunk, [](const LedgerTransaction& t) -> const QDateTime& { return t.date; },
      [](const LedgerTransaction& t) { return t.dueDate ? std::optional<QDateTime>(*t.dueDate) : std::nullopt; });
}

}  // namespace zentrova
