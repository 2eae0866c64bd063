// The cache's table of one collection's documents: every document stays reachable through
// growth, replacement and forgetting others, wherever its probe run wraps.
#include <gtest/gtest.h>

#include <map>
#include <random>

#include "platform/docstore/doc_table.h"

namespace zentrova::docstore::testing {
namespace {

StoredDocumentPtr docOf(int id, std::uint64_t version) {
  return StoredDocument::missing(QStringLiteral("shops/1/entries"), QString::number(id), version);
}

TEST(DocTableTest, EveryDocumentStaysReachableThroughPutsReplacementsAndErasures) {
  for (const int count : {1, 7, 100, 5000}) {
    SCOPED_TRACE(count);
    DocTable table;
    std::map<int, std::uint64_t> expected;
    std::mt19937 random(static_cast<unsigned>(count));
    for (int step = 0; step < count * 4; ++step) {
      const int id = static_cast<int>(random() % static_cast<unsigned>(count * 2));
      switch (random() % 3) {
        case 0:
        case 1: {
          const StoredDocumentPtr replaced = table.exchange(docOf(id, static_cast<std::uint64_t>(step)));
          const auto was = expected.find(id);
          ASSERT_EQ(replaced != nullptr, was != expected.end());
          if (replaced) {
            ASSERT_EQ(replaced->version, was->second);
          }
          expected[id] = static_cast<std::uint64_t>(step);
          break;
        }
        default:
          ASSERT_EQ(table.erase(QString::number(id)), expected.erase(id) == 1);
      }
      ASSERT_EQ(table.size(), expected.size());
    }
    for (int id = 0; id < count * 2; ++id) {
      const StoredDocumentPtr* found = table.find(QString::number(id));
      const auto want = expected.find(id);
      ASSERT_EQ(found != nullptr, want != expected.end()) << id;
      if (found) {
        ASSERT_EQ((*found)->version, want->second) << id;
      }
    }
    std::size_t seen = 0;
    table.forEach([&](const StoredDocumentPtr&) { ++seen; });
    EXPECT_EQ(seen, expected.size());
    table.clear();
    EXPECT_TRUE(table.empty());
    EXPECT_FALSE(table.contains(QStringLiteral("0")));
  }
}

// What a frozen table read on another thread is the table as it was, whatever the table does
// after: replacing (in place and while growing), forgetting and clearing leave it untouched.
TEST(DocTableTest, AFrozenTableKeepsWhatItHeldWhileTheTableChanges) {
  auto versionsOf = [](const DocTable::Frozen& f) {
    std::map<QString, std::uint64_t> out;
    f.forEach([&](const StoredDocumentPtr& d) { out[d->id] = d->version; });
    return out;
  };
  DocTable table;
  for (int id = 0; id < 5; ++id) table.put(docOf(id, 1));
  const DocTable::Frozen frozen = table.freeze();
  const auto before = versionsOf(frozen);
  ASSERT_EQ(before.size(), 5u);
  EXPECT_EQ(frozen.size(), 5u);
  table.put(docOf(0, 2));      // in place
  EXPECT_TRUE(table.erase(QStringLiteral("1")));
  const DocTable::Frozen second = table.freeze();
  for (int id = 5; id < 40; ++id) table.put(docOf(id, 3));  // grows
  EXPECT_EQ(versionsOf(frozen), before);
  EXPECT_EQ(versionsOf(second).size(), 4u);
  EXPECT_EQ(versionsOf(second).at(QStringLiteral("0")), 2u);
  EXPECT_EQ((*table.find(QStringLiteral("0")))->version, 2u);
  EXPECT_FALSE(table.contains(QStringLiteral("1")));
  EXPECT_EQ(table.size(), 39u);
  table.clear();
  EXPECT_EQ(versionsOf(frozen), before);
}

// A loaded collection's table is sized to its documents exactly (any number of slots, not a
// power of two): every document stays reachable when it is then written to and forgotten in.
TEST(DocTableTest, ATableSizedForItsDocumentsKeepsThemReachableWhenItChanges) {
  for (const int count : {0, 1, 2, 3, 9, 13, 100, 1001}) {
    SCOPED_TRACE(count);
    DocTable table;
    table.reserve(static_cast<std::size_t>(count));
    for (int id = 0; id < count; ++id) table.put(docOf(id, 1));
    for (int id = 0; id < count; id += 2) ASSERT_TRUE(table.erase(QString::number(id)));
    for (int id = count; id < count + 5; ++id) table.put(docOf(id, 2));  // grows
    for (int id = 0; id < count + 5; ++id) {
      const bool kept = id >= count || id % 2 == 1;
      ASSERT_EQ(table.contains(QString::number(id)), kept) << id;
    }
    EXPECT_EQ(table.size(), static_cast<std::size_t>(count / 2 + 5));
  }
}

}  // namespace
}  // namespace zentrova::docstore::testing
