/*
 * Checks the Turkish-aware text helpers: plain lowering, search folding through FoldedQuery and
 * foldForSearch, Turkish upper-casing, word capitalising and initials. Search folding lets every
 * written form of the letter i match, whatever its dot or case, while other accents stay distinct.
 * Capitalising and initials follow the Turkish rule that i rises to İ.
 */
#include "core/text/text_fold.h"

#include <gtest/gtest.h>

namespace zentrova {
namespace {

TEST(TextFoldTest, PlainLowerCasingIgnoresTheTurkishIRules) {
  EXPECT_EQ(lowerInvariant(QStringLiteral("IŞIK")), QStringLiteral("işik"));
  EXPECT_EQ(lowerInvariant(QStringLiteral("İstanbul")), QStringLiteral("i\u0307stanbul"));
  EXPECT_EQ(lowerInvariant(QStringLiteral("ÇÖĞÜ")), QStringLiteral("çöğü"));
}

TEST(TextFoldTest, SearchFindsNamesHoweverTheIIsWritten) {
  struct Case {
    const char* text;
    const char* query;
    bool found;
  };
  // Matching is a substring test on folded text. So "n k" is found across a word gap, an empty
  // query matches anything, and nothing is found in empty text. Ğ, Ç and Ö keep their marks, which
  // is why "bardak" does not find "Bardağı".
  const Case cases[] = {
      {"İbrahim", "ibrahim", true},
      {"İbrahim", "İBRAHİM", true},
      {"İbrahim", "IBRAHIM", true},
      {"ibrahim", "İbrahim", true},
      {"IŞIK", "ışık", true},
      {"IŞIK", "Işık", true},
      {"ışık", "IŞIK", true},
      {"Işık Ltd", "işik", true},
      {"IPHONE 15", "iphone", true},
      {"Çelik", "çelik", true},
      {"Çelik", "ÇELİK", true},
      {"ÇELİK", "çelik", true},
      {"ÖZ", "öz", true},
      {"Abdullah Öz", "ÖZ", true},
      {"KARTALTEPE İ", "tepe i", true},
      {"Mehmet Ali", "alİ", true},
      {"Kuruyemişçİ", "kuruyemişçi", true},
      // A decomposed "İ" (I and a combining dot) and "Ç" (C and a cedilla) fold like the composed ones.
      {"I\u0307brahim", "ibrahim", true},
      {"C\u0327elik", "çelik", true},
      // Accents other than the dot of the i count.
      {"Çelik", "celik", false},
      {"Öz", "oz", false},
      {"Ağaç", "agac", false},
      {"Çay Bardağı", "bardak", false},
      {"Kurşun kalem", "n k", true},
      {"anything", "", true},
      {"", "a", false},
  };
  for (const Case& c : cases) {
    const QString text = QString::fromUtf8(c.text);
    const QString query = QString::fromUtf8(c.query);
    // The query is folded once. matches folds the text itself, while matchesFolded takes text
    // already passed through foldForSearch, and the two must agree on every row.
    const FoldedQuery folded(query);
    EXPECT_EQ(folded.matches(text), c.found) << c.text << " / " << c.query;
    EXPECT_EQ(folded.matchesFolded(foldForSearch(text)), c.found) << c.text << " / " << c.query;
  }
  // Folding turns I, İ and ı alike into plain i, and lowers everything else.
  EXPECT_EQ(foldForSearch(QStringLiteral("İSTANBUL Işık")), QStringLiteral("istanbul işik"));
  // A character outside the basic plane, stored as a surrogate pair, passes through unchanged
  // while the letter after it is still lowered.
  EXPECT_EQ(foldForSearch(QStringLiteral("😀A")), QStringLiteral("😀a"));
}

TEST(TextFoldTest, TurkishCaseAndCapitalisedWords) {
  EXPECT_EQ(turkishUpper(QStringLiteral("istanbul ılık")), QStringLiteral("İSTANBUL ILIK"));
  struct Case {
    const char* typed;
    const char* capitalised;
  };
  // Each word's first letter, after the start, a blank or a hyphen, is raised with Turkish rules,
  // so i becomes İ. Letters after an apostrophe, and any letters already in upper case, are left
  // as typed, and so are blanks.
  const Case cases[] = {
      {"ayşe yılmaz", "Ayşe Yılmaz"},
      {"ismail ışık", "İsmail Işık"},
      {"ibrahim", "İbrahim"},
      {"ömer çelik-şahin", "Ömer Çelik-Şahin"},
      {"  ali  veli ", "  Ali  Veli "},
      {"ali'nin dükkânı", "Ali'nin Dükkânı"},
      {"McDonald", "McDonald"},
      {"7 kardeş", "7 Kardeş"},
      {"", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(capitalizeWordsTurkish(QString::fromUtf8(c.typed)), QString::fromUtf8(c.capitalised)) << c.typed;
}

TEST(TextFoldTest, InitialOfTable) {
  struct Case {
    const char* name;
    const char* initial;
  };
  // The initial is the first non-blank character, raised with Turkish rules. Empty or blank text
  // gives "?", and an emoji comes back whole rather than as half a surrogate pair.
  const Case cases[] = {
      {"ali", "A"},      {"ismail", "İ"}, {"ılgaz", "I"}, {"şule", "Ş"}, {"Ömer", "Ö"}, {"  zeynep", "Z"},
      {"", "?"},         {"   ", "?"},    {"7 Kardeş", "7"}, {"😀 Market", "😀"},
  };
  for (const Case& c : cases) EXPECT_EQ(initialOf(QString::fromUtf8(c.name)), QString::fromUtf8(c.initial)) << c.name;
}

}  // namespace
}  // namespace zentrova
