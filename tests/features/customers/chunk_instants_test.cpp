// The per-chunk table of instants is shared by every figure that walks a chunk: one table per
// live chunk, never a freed chunk's table for a new one, and the same table for racing readers.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QTimeZone>
#include <thread>
#include <vector>

#include "features/customers/data/chunk_instants.h"

using namespace zentrova;

namespace {

using Chunk = QList<LedgerTransaction>;

std::shared_ptr<const Chunk> chunkOf(std::initializer_list<std::pair<QDateTime, OptionalTime>> times) {
  Chunk c;
  for (const auto& [date, due] : times) {
    LedgerTransaction t;
    t.date = date;
    t.dueDate = due;
    c.append(t);
  }
  return std::make_shared<const Chunk>(std::move(c));
}

const QDateTime kMorning(QDate(2026, 3, 14), QTime(9, 30));
const QDateTime kDue(QDate(2026, 4, 1), QTime(0, 0));

}  // namespace

TEST(ChunkInstantsTest, ReadsDatesDaysHoursAndDueDatesOfItsChunk) {
  const auto chunk = chunkOf({{kMorning, std::nullopt}, {kMorning.addSecs(5 * 3600), kDue}});
  const auto t = entryInstants(chunk);
  ASSERT_EQ(t->size(), 2u);
  EXPECT_EQ(t->ms(0), kMorning.toMSecsSinceEpoch());
  EXPECT_EQ(t->day(1), kMorning.date().toJulianDay());
  EXPECT_EQ(t->hour(0), 9);
  EXPECT_EQ(t->hour(1), 14);
  EXPECT_EQ(t->due(0), ChunkInstants::kNoDue);
  EXPECT_EQ(t->due(1), kDue.toMSecsSinceEpoch());
  EXPECT_TRUE(t->exact());
}

TEST(ChunkInstantsTest, OneTableWhileKeptAndANewOneForAChunkAtAFreedAddress) {
  auto chunk = chunkOf({{kMorning, std::nullopt}});
  const auto first = entryInstants(chunk);
  EXPECT_EQ(entryInstants(chunk), first);  // the same table for a second reader

  // A later chunk at the same address (or any other) never gets the freed chunk's table.
  const void* freedAt = chunk.get();
  chunk.reset();
  std::vector<std::shared_ptr<const Chunk>> later;
  for (int i = 0; i < 64 && (later.empty() || later.back().get() != freedAt); ++i)
    later.push_back(chunkOf({{kMorning.addDays(1), kDue}}));
  const auto t = entryInstants(later.back());
  EXPECT_NE(t, first);
  EXPECT_EQ(t->ms(0), kMorning.addDays(1).toMSecsSinceEpoch());
  EXPECT_EQ(t->due(0), kDue.toMSecsSinceEpoch());
}

TEST(ChunkInstantsTest, ReadersRacingForAChunkShareOneTable) {
  const auto chunk = chunkOf({{kMorning, kDue}, {kMorning.addDays(2), std::nullopt}});
  std::vector<std::shared_ptr<const ChunkInstants>> seen(8);
  std::vector<std::thread> readers;
  for (std::size_t i = 0; i < seen.size(); ++i) readers.emplace_back([&, i] { seen[i] = entryInstants(chunk); });
  for (auto& r : readers) r.join();
  for (const auto& t : seen) EXPECT_EQ(t, seen.front());
}

// A table keeps its instants as steps from the least when they lie close, and the local day
// and hour as one offset when every date shares it: packed or not, each reads as the date.
TEST(ChunkInstantsTest, EveryPackingReadsAsTheDatesThemselves) {
  const QDateTime east(QDate(2026, 3, 14), QTime(23, 30), QTimeZone(3 * 3600));
  const QDateTime old(QDate(1969, 12, 31), QTime(23, 59, 59, 999));
  struct Case {
    const char* name;
    std::vector<std::pair<QDateTime, OptionalTime>> times;
  };
  const std::vector<Case> cases = {
      {"close, one offset", {{kMorning, kDue}, {kMorning.addSecs(-7200), std::nullopt}, {kMorning.addDays(-3), kDue}}},
      {"years apart", {{kMorning, kDue.addYears(3)}, {old, kDue}, {kMorning.addYears(-40), std::nullopt}}},
      {"two offsets", {{kMorning, std::nullopt}, {east, kDue}, {kMorning.addSecs(3600), std::nullopt}}},
      {"an invalid date", {{kMorning, std::nullopt}, {QDateTime(), kDue}, {kMorning.addSecs(60), QDateTime()}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Chunk chunk;
    for (const auto& [date, due] : c.times) {
      LedgerTransaction t;
      t.date = date;
      t.dueDate = due;
      chunk.append(t);
    }
    const auto t = entryInstants(std::make_shared<const Chunk>(chunk));
    ASSERT_EQ(t->size(), c.times.size());
    bool exact = true;
    for (std::size_t i = 0; i < c.times.size(); ++i) {
      const auto& [date, due] = c.times[i];
      exact = exact && date.isValid() && (!due || due->isValid());
      if (date.isValid()) {
        EXPECT_EQ(t->ms(i), date.toMSecsSinceEpoch()) << i;
        EXPECT_EQ(t->day(i), date.date().toJulianDay()) << i;
        EXPECT_EQ(t->hour(i), date.time().hour()) << i;
      } else {
        EXPECT_EQ(t->day(i), ChunkInstants::kNoDay) << i;
        EXPECT_EQ(t->hour(i), -1) << i;
      }
      if (!due) {
        EXPECT_EQ(t->due(i), ChunkInstants::kNoDue) << i;
      } else if (due->isValid()) {
        EXPECT_EQ(t->due(i), due->toMSecsSinceEpoch()) << i;
      }
    }
    EXPECT_EQ(t->exact(), exact);
  }
}
