#include <gtest/gtest.h>

#include <QHash>
#include <QSet>
#include <algorithm>
#include <random>
#include <thread>
#include <vector>

#include "docstore_fixture.h"
#include "platform/docstore/doc_ids.h"

namespace zentrova::docstore {
namespace {

using testing::EmbeddedStoreTest;

bool isRaw(const QString& s) { return !s.data_ptr().isMutable(); }

// Ids of every kind of character: ASCII, Turkish letters, outside the basic plane, one
// character, and long ones: the longest with a one-unit length (filling a chunk of the table
// exactly), the shortest with a two-unit one, one longer than a chunk.
std::vector<QString> idCases(const QString& tag) {
  return {tag + QStringLiteral("A1b2C3d4E5f6G7h8I9j0"),
          tag + QStringLiteral("ğüşıöçĞÜŞİÖÇ"),
          tag + QString::fromUtf8("\xF0\x9F\x98\x80-\xF0\x90\x8D\x88"),
          tag + QStringLiteral("x"),
          QString(32767, QChar(char16_t(u'a' + tag.size() % 26))),
          QString(32768, QChar(char16_t(u'a' + tag.size() % 26))),
          tag + QString(40000, QChar(u'ş'))};
}

TEST(DocIdsTest, AnIdIsKeptOnceAndReadsBackAsItsTextOverTheTable) {
  for (const QString& id : idCases(QStringLiteral("table-"))) {
    SCOPED_TRACE(id.left(40).toStdString() + " (" + std::to_string(id.size()) + ")");
    const QString a = doc_ids::intern(QStringView(id));
    const QString b = doc_ids::internUtf8(id.toStdString());
    const QString c = doc_ids::intern(QString(id));  // a heap copy of the text
    EXPECT_EQ(a, id);
    EXPECT_TRUE(isRaw(a));
    // One entry, whatever the text came as.
    EXPECT_EQ(a.constData(), b.constData());
    EXPECT_EQ(a.constData(), c.constData());
    EXPECT_TRUE(doc_ids::isEntry(reinterpret_cast<const char16_t*>(a.constData()), a.size()));
    // A copy that is changed gets characters of its own; the entry stays as it was.
    QString changed = a;
    changed[0] = QChar(u'#');
    changed.append(u'!');
    EXPECT_EQ(doc_ids::intern(QStringView(id)), id);
    EXPECT_EQ(QStringView(a), QStringView(id));
    // The entry is not terminated: utf16() of a copy makes a terminated copy of its own.
    const QString copy = a;
    const auto* terminated = reinterpret_cast<const char16_t*>(copy.utf16());
    EXPECT_NE(static_cast<const void*>(terminated), static_cast<const void*>(a.constData()));
    EXPECT_EQ(QStringView(terminated, copy.size()), QStringView(id));
    EXPECT_EQ(terminated[copy.size()], u'\0');
  }
}

TEST(DocIdsTest, OnlyAnEntrysOwnStartAndLengthAreTakenForAnEntry) {
  const QString a = doc_ids::intern(QStringLiteral("entry-check-0123456789"));
  const auto* at = reinterpret_cast<const char16_t*>(a.constData());
  EXPECT_TRUE(doc_ids::isEntry(at, a.size()));
  EXPECT_FALSE(doc_ids::isEntry(at, a.size() - 1));
  EXPECT_FALSE(doc_ids::isEntry(nullptr, 0));
  const QString heap = QStringLiteral("entry-check-0123456789").toLower();
  EXPECT_FALSE(doc_ids::isEntry(reinterpret_cast<const char16_t*>(heap.constData()), heap.size()));
  // A raw text outside the table (a literal) is looked up, not taken as it is.
  const QString literal = QStringLiteral("entry-check-0123456789");
  EXPECT_EQ(doc_ids::intern(literal).constData(), a.constData());
  EXPECT_TRUE(doc_ids::intern(QString()).isEmpty());
}

TEST(DocIdsTest, ThreadsInterningTheSameIdsMeetInOneEntryEach) {
  constexpr int kIds = 20000, kThreads = 8;
  std::vector<std::string> ids;
  for (int i = 0; i < kIds; ++i) ids.push_back("threads-" + std::to_string(i * 7919) + (i % 3 ? "" : "-ğ"));
  const doc_ids::Usage before = doc_ids::usage();
  std::vector<std::vector<const QChar*>> seen(kThreads, std::vector<const QChar*>(kIds));
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      std::vector<int> order(kIds);
      for (int i = 0; i < kIds; ++i) order[i] = i;
      std::shuffle(order.begin(), order.end(), std::mt19937(t));
      for (int i : order) seen[t][i] = doc_ids::internUtf8(ids[i]).constData();
    });
  for (auto& t : threads) t.join();
  for (int i = 0; i < kIds; ++i) {
    for (int t = 1; t < kThreads; ++t) {
      if (seen[t][i] != seen[0][i]) FAIL() << "id " << i << " has two entries";
    }
    if (QStringView(seen[0][i], doc_ids::lengthOf(reinterpret_cast<const char16_t*>(seen[0][i]))) !=
        QString::fromStdString(ids[i])) {
      FAIL() << "id " << i << " reads back wrong";
    }
  }
  EXPECT_GE(doc_ids::usage().ids, before.ids + kIds);
}

TEST(DocIdsTest, AHandleIsOnePointerComparedByEntryAndReadAsText) {
  const DocId a(QStringLiteral("handle-ğ-1"));
  const DocId b(QString::fromUtf8("handle-\xC4\x9F-1"));
  const DocId c(QStringLiteral("handle-ğ-2"));
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c);
  EXPECT_LT(a, c);
  EXPECT_EQ(a, QStringLiteral("handle-ğ-1"));
  EXPECT_EQ(a, QStringView(u"handle-ğ-1"));
  EXPECT_NE(a, QStringLiteral("handle-ğ-"));
  EXPECT_EQ(qHash(a), qHash(b));
  const QString text = a;
  EXPECT_TRUE(isRaw(text));
  EXPECT_EQ(text, QStringLiteral("handle-ğ-1"));
  // Made again from its own text it finds the same entry.
  EXPECT_EQ(DocId(text), a);
  EXPECT_EQ(a + QStringLiteral("/x"), QStringLiteral("handle-ğ-1/x"));
  // No id is the empty one, whether null or empty.
  EXPECT_TRUE(DocId().isEmpty());
  EXPECT_EQ(DocId(QString()), DocId(QStringLiteral("")));
  EXPECT_TRUE(DocId().toString().isEmpty());
  EXPECT_EQ(DocId().size(), 0);
  QHash<DocId, int> byId;
  byId.insert(a, 1);
  byId.insert(c, 2);
  EXPECT_EQ(byId.value(DocId(QStringLiteral("handle-ğ-1"))), 1);
}

TEST_F(EmbeddedStoreTest, LoadedIdsAreTheTablesOwnAndARereadAddsNone) {
  // More rows than a load decodes on one thread, so the decoding threads share the table.
  constexpr int kDocs = 5000;
  auto idOf = [](int i) {
    return i % 5 == 0 ? QStringLiteral("yük-%1-ş").arg(i)
                      : (i % 5 == 1 ? QString::fromUtf8("\xF0\x9F\x93\xA6-%1").arg(i) : QStringLiteral("load-id-%1").arg(i));
  };
  WriteBatch batch = db->batch();
  for (int i = 0; i < kDocs; ++i) {
    batch.set(db->doc(QStringLiteral("g/p%1/e/%2").arg(i % 13).arg(idOf(i))), MapValue{{"n", i}});
    if (batch.size() >= 500) {
      batch.commit();
      batch = db->batch();
    }
  }
  batch.commit();
  auto load = [&] {
    reopen();
    QHash<QString, const QChar*> at;
    for (const DocumentSnapshot& d : db->collectionGroup("e").get()) {
      EXPECT_TRUE(isRaw(d.id()));
      at.insert(d.id(), d.id().constData());
    }
    return at;
  };
  const QHash<QString, const QChar*> first = load();
  ASSERT_EQ(first.size(), kDocs);
  for (int i = 0; i < kDocs; ++i) {
    if (!first.contains(idOf(i))) FAIL() << "missing " << idOf(i).toStdString();
  }
  // Read again by a new store: the same entries, none added.
  EXPECT_EQ(load(), first);
  const QSet<const QChar*> distinct(first.cbegin(), first.cend());
  EXPECT_EQ(distinct.size(), kDocs);
  // One collection read on its own finds them too.
  reopen();
  for (const DocumentSnapshot& d : db->collection("g/p0/e").get()) {
    EXPECT_EQ(d.id().constData(), first.value(d.id()));
  }
}

}  // namespace
}  // namespace zentrova::docstore
