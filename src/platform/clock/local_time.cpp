#include "platform/clock/local_time.h"

#include <span>

namespace zentrova {

namespace {

// The times of the item a worker is building; empty outside a LocalTimeBatch::Use.
thread_local std::span<const LocalTimeBatch::Time> tItem;

// Floor division keeps times before 1970 right.
std::int64_t millisOf(std::int64_t micros) {
  std::int64_t ms = micros / 1000;
  if (micros % 1000 < 0) --ms;
  return ms;
}

constexpr qint64 kEpochDay = 2440588;  // 1970-01-01
constexpr qint64 kDayMs = 24LL * 60 * 60 * 1000;

QDateTime convert(std::int64_t ms) { return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toLocalTime(); }

}  // namespace

QDateTime localDateTime(std::int64_t micros) {
  const std::int64_t ms = millisOf(micros);
  for (const LocalTimeBatch::Time& t : tItem)
    if (t.ms == ms) return t.local;
  return convert(ms);
}

LocalTimeBatch::LocalTimeBatch(std::size_t items, std::size_t perItem)
    : times_(items * perItem), ends_(items, 0), perItem_(perItem), fixed_(true) {}

void LocalTimeBatch::startItem() {
  if (!fixed_)
    ends_.push_back(used_);
  else if (started_ < ends_.size())
    ends_[started_] = used_;
  ++started_;
}

void LocalTimeBatch::add(std::int64_t micros) {
  if (started_ == 0 || started_ > ends_.size()) return;
  const std::int64_t ms = millisOf(micros);
  const std::size_t from = started_ >= 2 ? ends_[started_ - 2] : 0;
  for (std::size_t i = from; i < used_; ++i)
    if (times_[i].ms == ms) return;
  if (!fixed_)
    times_.push_back({ms, convert(ms)});
  else if (used_ - from < perItem_)
    times_[used_] = {ms, convert(ms)};
  else
    return;
  ends_[started_ - 1] = ++used_;
}

void LocalTimeBatch::finish() noexcept {
  for (std::size_t k = started_; k < ends_.size(); ++k) ends_[k] = used_;
}

LocalTimeBatch::Use::Use(const LocalTimeBatch& batch) : batch_(batch) {}

LocalTimeBatch::Use::~Use() { tItem = {}; }

void LocalTimeBatch::Use::item(std::size_t index) {
  // Only the item's own ends are read: with room taken, later items may be being filled.
  const auto& ends = batch_.ends_;
  if (index >= ends.size()) {
    tItem = {};
    return;
  }
  const std::size_t start = index > 0 ? ends[index - 1] : 0;
  tItem = std::span(batch_.times_).subspan(start, ends[index] - start);
}

qint64 EpochMillis::operator()(const QDateTime& t) {
  if (t.timeSpec() != Qt::LocalTime || !t.isValid()) return t.toMSecsSinceEpoch();
  const QDate date = t.date();
  const qint64 day = date.toJulianDay();
  if (day != lastDay_) {
    lastOffset_ = offsetOn(day);
    lastDay_ = day;
  }
  if (!lastOffset_) return t.toMSecsSinceEpoch();
  return (day - kEpochDay) * kDayMs + t.time().msecsSinceStartOfDay() - *lastOffset_;
}

std::optional<qint64> EpochMillis::offsetOn(qint64 julianDay) {
  const auto [it, fresh] = days_.try_emplace(julianDay);
  if (fresh) {
    const QDate date = QDate::fromJulianDay(julianDay);
    const QDateTime first = date.startOfDay();
    const QDateTime next = date.addDays(1).startOfDay();
    // A day that starts after midnight, lasts other than 24 hours or ends in another offset has
    // a change of clocks in it (an hour that happens twice shows only in the length).
    if (first.time() == QTime(0, 0) && next.time() == QTime(0, 0) && first.offsetFromUtc() == next.offsetFromUtc() &&
        next.toMSecsSinceEpoch() - first.toMSecsSinceEpoch() == kDayMs)
      it->second = first.offsetFromUtc() * 1000LL;
  }
  return it->second;
}

}  // namespace zentrova
