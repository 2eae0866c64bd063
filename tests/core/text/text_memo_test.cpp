#include "core/text/text_memo.h"

#include <gtest/gtest.h>

#include <QStringList>

#include "core/text/text_fold.h"

namespace zentrova {
namespace {

// Each distinct text is worked out once; texts are told apart by address and length, so equal
// texts in separate storage, and a shorter view of the same characters, each get their own value.
TEST(TextMemo, WorksOutEachSharedTextOnceAndTellsViewsApart) {
  const QString shared = QStringLiteral("Ayşe Yılmaz");
  const QString copy = shared;  // the same characters, shared
  const QString separate = QString(shared.constData(), shared.size());  // equal, stored apart
  static const char16_t chars[] = u"İsmail Işık";
  const QString whole = QString::fromRawData(reinterpret_cast<const QChar*>(chars), 11);
  const QString prefix = QString::fromRawData(reinterpret_cast<const QChar*>(chars), 6);  // "İsmail"

  const FoldedQuery query(QStringLiteral("işık"));
  int made = 0;
  TextMemo<bool> memo;
  auto matches = [&](const QString& t) {
    return memo.get(t, [&] {
      ++made;
      return query.matches(t);
    });
  };
  EXPECT_FALSE(matches(shared));
  EXPECT_FALSE(matches(copy));
  EXPECT_EQ(made, 1);
  EXPECT_FALSE(matches(separate));
  EXPECT_EQ(made, 2);
  EXPECT_TRUE(matches(whole));
  EXPECT_FALSE(matches(prefix)) << "same address, shorter text";
  EXPECT_TRUE(matches(whole));
  EXPECT_EQ(made, 4);
  EXPECT_FALSE(matches(QString()));
  EXPECT_FALSE(matches(QString()));
  EXPECT_EQ(made, 5);
}

// Past its first table the memo grows and keeps every value.
TEST(TextMemo, KeepsEveryValueAsItGrows) {
  QStringList texts;
  for (int i = 0; i < 5000; ++i) texts << QStringLiteral("müşteri %1").arg(i);
  TextMemo<int> memo;
  int made = 0;
  for (int round = 0; round < 2; ++round)
    for (int i = 0; i < texts.size(); ++i)
      EXPECT_EQ(memo.get(texts[i], [&] { return ++made, i; }), i);
  EXPECT_EQ(made, texts.size());
}

}  // namespace
}  // namespace zentrova
