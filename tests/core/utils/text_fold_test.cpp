#include "core/utils/text_fold.h"

#include <gtest/gtest.h>

namespace zentrova {
namespace {

TEST(TextFoldTest, LowerCasingIgnoresTheTurkishIRules) {
  // "I" becomes "i", not "ı", and "İ" becomes "i" plus U+0307, so the folded text can be longer
  // than the input.
  EXPECT_EQ(lowerInvariant(QStringLiteral("IŞIK")), QStringLiteral("işik"));
  EXPECT_EQ(lowerInvariant(QStringLiteral("İstanbul")), QStringLiteral("i\u0307stanbul"));
  EXPECT_EQ(lowerInvariant(QStringLiteral("ılık")), QStringLiteral("ılık"));
  EXPECT_EQ(lowerInvariant(QStringLiteral("ÇÖĞÜ")), QStringLiteral("çöğü"));
}

TEST(TextFoldTest, ContainsFoldedTable) {
  struct Case {
    const char* text;
    const char* query;
    bool found;
  };
  // Only case is folded, not diacritics, so "bardak" misses "bardağı". Because "İ" folds to two
  // characters, "inşaat" misses "İnşaat" while "nşaat" matches. An empty query matches anything.
  const Case cases[] = {
      {"Çay Bardağı", "bardak", false},
      {"Çay Bardağı", "BARDAĞ", true},
      {"çay bardağı", "ÇAY", true},
      {"Ayşe Yılmaz", "yılmaz", true},
      // "I" folds to "i", never to "ı", and "İ" to "i" with a combining dot.
      {"Yılmaz", "YILMAZ", false},
      {"Ilık", "ilık", true},
      {"İnşaat", "inşaat", false},
      {"İnşaat", "İNŞAAT", true},
      {"İnşaat", "nşaat", true},
      {"Kurşun kalem", "n k", true},
      {"anything", "", true},
      {"", "a", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(containsFolded(QString::fromUtf8(c.text), QString::fromUtf8(c.query)), c.found)
        << c.text << " / " << c.query;
    // The prepared query must give the same answer as the one-off call for every case.
    EXPECT_EQ(FoldedQuery(QString::fromUtf8(c.query)).matches(QString::fromUtf8(c.text)), c.found)
        << c.text << " / " << c.query;
  }
}

TEST(TextFoldTest, InitialOfTable) {
  struct Case {
    const char* name;
    const char* initial;
  };
  // Leading spaces are skipped. Both "i" and "ı" give "I". Blank names give "?". An emoji outside
  // the BMP is kept whole as its surrogate pair.
  const Case cases[] = {
      {"ali", "A"},      {"ismail", "I"}, {"ılgaz", "I"}, {"şule", "Ş"}, {"Ömer", "Ö"}, {"  zeynep", "Z"},
      {"", "?"},         {"   ", "?"},    {"7 Kardeş", "7"}, {"😀 Market", "😀"},
  };
  for (const Case& c : cases) EXPECT_EQ(initialOf(QString::fromUtf8(c.name)), QString::fromUtf8(c.initial)) << c.name;
}

}  // namespace
}  // namespace zentrova
