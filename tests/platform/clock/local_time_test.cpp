#include "platform/clock/local_time.h"

#include <gtest/gtest.h>

#include <QTimeZone>

#include "platform/docstore/value.h"
#include "support/test_support.h"

namespace zentrova {
namespace {

using testing::ScopedLocalZone;

// Zones with summer time, one whose clocks changed at midnight, one that moves by half an hour,
// and one without changes.
const QByteArray kZones[] = {"UTC", "Europe/Istanbul", "Europe/Berlin", "America/Sao_Paulo", "Australia/Lord_Howe"};

// Instants every 97 minutes and 13.7 seconds over two years around clock changes, and the
// whole hours either side of each change.
std::vector<qint64> instants() {
  std::vector<qint64> out;
  const qint64 from = QDateTime(QDate(2017, 1, 1), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch();
  const qint64 to = QDateTime(QDate(2019, 1, 1), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch();
  for (qint64 t = from; t < to; t += 97 * 60'000 + 13'700) out.push_back(t);
  const QTimeZone zone = QTimeZone::systemTimeZone();
  for (const QTimeZone::OffsetData& change :
       zone.transitions(QDateTime::fromMSecsSinceEpoch(from, Qt::UTC), QDateTime::fromMSecsSinceEpoch(to, Qt::UTC)))
    for (qint64 h = -3; h <= 3; ++h) out.push_back(change.atUtc.toMSecsSinceEpoch() + h * 3'600'000);
  return out;
}

TEST(LocalTime, ReadsAsTheStoredTimestampDoes) {
  for (const QByteArray& name : kZones) {
    const ScopedLocalZone zone(name);
    for (const std::int64_t micros :
         {std::int64_t{0}, std::int64_t{-1}, std::int64_t{-999}, std::int64_t{-1000}, std::int64_t{-1001},
          std::int64_t{1'700'000'000'123'999}, std::int64_t{-86'400'000'000'001}})
      EXPECT_EQ(localDateTime(micros), docstore::Timestamp{micros}.toDateTime()) << name.constData() << " " << micros;
  }
}

TEST(LocalTime, AWorkerReadsItsItemsTimesFromTheBatchAndConvertsTheRest) {
  const ScopedLocalZone zone("Europe/Berlin");
  const std::int64_t a = 1'530'000'000'000'500, b = 1'540'000'000'000'000, c = 1'550'000'000'000'000;
  LocalTimeBatch batch;
  batch.startItem();
  batch.add(a);
  batch.add(a + 200);  // the same millisecond: kept once
  batch.startItem();
  batch.startItem();
  batch.add(b);
  ASSERT_EQ(batch.itemCount(), 3u);
  {
    LocalTimeBatch::Use use(batch);
    for (const std::size_t item : {0, 1, 2, 7}) {
      use.item(item);
      for (const std::int64_t micros : {a, b, c})
        EXPECT_EQ(localDateTime(micros), docstore::Timestamp{micros}.toDateTime()) << item << " " << micros;
    }
  }
  EXPECT_EQ(localDateTime(b), docstore::Timestamp{b}.toDateTime());
}

// The batch holds what the zone gave when it was made; a worker reads that, not a conversion.
TEST(LocalTime, ABatchIsReadWhileInUseAndNotAfter) {
  const std::int64_t t = 1'600'000'000'000'000;
  std::optional<ScopedLocalZone> zone;
  zone.emplace("Europe/Istanbul");
  LocalTimeBatch batch;
  batch.startItem();
  batch.add(t);
  const QDateTime istanbul = localDateTime(t);
  zone.reset();
  zone.emplace("UTC");
  {
    LocalTimeBatch::Use use(batch);
    use.item(0);
    EXPECT_EQ(localDateTime(t).time(), istanbul.time());
  }
  EXPECT_EQ(localDateTime(t).time(), QDateTime::fromMSecsSinceEpoch(t / 1000, Qt::UTC).time());
}

TEST(EpochMillis, GivesWhatQtGivesInEveryZoneAcrossClockChanges) {
  for (const QByteArray& name : kZones) {
    const ScopedLocalZone zone(name);
    EpochMillis epochMs;
    for (const qint64 t : instants()) {
      const QDateTime local = QDateTime::fromMSecsSinceEpoch(t, Qt::UTC).toLocalTime();
      ASSERT_EQ(epochMs(local), local.toMSecsSinceEpoch()) << name.constData() << " " << qPrintable(local.toString(Qt::ISODateWithMs));
      ASSERT_EQ(epochMs(local), t) << name.constData();
    }
    // Local times written as a wall clock, also inside a gap or an hour that happens twice.
    for (QDate d(2018, 1, 1); d < QDate(2019, 1, 1); d = d.addDays(1))
      for (const QTime& time : {QTime(0, 0), QTime(0, 30), QTime(1, 59, 59), QTime(2, 30), QTime(3, 0), QTime(23, 59, 59, 999)}) {
        const QDateTime local(d, time);
        ASSERT_EQ(epochMs(local), local.toMSecsSinceEpoch()) << name.constData() << " " << qPrintable(local.toString(Qt::ISODateWithMs));
      }
  }
}

TEST(EpochMillis, OtherSpecsAndInvalidTimesAreLeftToQt) {
  const ScopedLocalZone zone("Europe/Istanbul");
  EpochMillis epochMs;
  const QDateTime utc(QDate(2020, 5, 1), QTime(10, 0), Qt::UTC);
  const QDateTime offset(QDate(2020, 5, 1), QTime(10, 0), Qt::OffsetFromUTC, -5 * 3600);
  for (const QDateTime& t : {utc, offset, QDateTime(), QDateTime(QDate(2020, 5, 1), QTime(25, 0))})
    EXPECT_EQ(epochMs(t), t.toMSecsSinceEpoch());
}

}  // namespace
}  // namespace zentrova
