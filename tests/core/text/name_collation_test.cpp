/*
 * Checks that sortByName orders names in the Turkish alphabet and that compareNames agrees with
 * that order. Each table row gives a shuffled list and the order expected after sorting. The
 * helper sorts through sortByName with an identity key, so the key function's result is what gets
 * compared. A final check shows that the descending flag gives the exact reverse.
 */
#include "core/text/name_collation.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace zentrova {
namespace {

// Copies the list into a vector because sortByName sorts a std::vector in place; the identity
// lambda makes each string its own key.
QStringList sorted(QStringList names) {
  std::vector<QString> v(names.begin(), names.end());
  sortByName(v, [](const QString& s) { return s; });
  return QStringList(v.begin(), v.end());
}

TEST(NameCollationTest, NamesSortInTheTurkishAlphabet) {
  struct Case {
    QStringList shuffled;
    QStringList expected;
  };
  const Case cases[] = {
      {{"Abdullah Yılmaz", "Abdullah Şahin", "Abdullah Öz", "Abdullah Çelik", "Abdullah Zengin", "Abdullah Demir"},
       {"Abdullah Çelik", "Abdullah Demir", "Abdullah Öz", "Abdullah Şahin", "Abdullah Yılmaz", "Abdullah Zengin"}},
      {{"İpek", "Işık", "Ilgaz", "Irmak", "İbrahim", "Hakan", "Jale"},
       {"Hakan", "Ilgaz", "Irmak", "Işık", "İbrahim", "İpek", "Jale"}},
      {{"Çetin", "cem", "Ceren", "Dilek", "çağla"}, {"cem", "Ceren", "çağla", "Çetin", "Dilek"}},
      {{"Ğ", "G", "H"}, {"G", "Ğ", "H"}},
      {{"Üzüm", "Uğur", "Vedat", "Ulaş"}, {"Uğur", "Ulaş", "Üzüm", "Vedat"}},
      {{"Sütçü", "Şen", "Su", "Tan"}, {"Su", "Sütçü", "Şen", "Tan"}},
      // Case does not lead the order; equal names but for case keep upper case first.
      {{"zeki", "Ahmet", "ayşe", "AYŞE", "Ayşe"}, {"Ahmet", "AYŞE", "Ayşe", "ayşe", "zeki"}},
      // Digits and blanks before letters; "â" with "a"; other accents just after their letter.
      {{"Kâzım", "Kaan", "2. El", "Kazan", "Ka Zen"}, {"2. El", "Ka Zen", "Kaan", "Kazan", "Kâzım"}},
      {{"René", "Rene", "Renf"}, {"Rene", "René", "Renf"}},
      {{"Qatar", "Pınar", "Rıza"}, {"Pınar", "Qatar", "Rıza"}},
  };
  // The shuffled input is streamed on failure so that a broken row names itself.
  for (const Case& c : cases) EXPECT_EQ(sorted(c.shuffled), c.expected) << c.shuffled.join(", ").toStdString();
}

TEST(NameCollationTest, CompareAgreesWithKeysAndDescendingReverses) {
  EXPECT_LT(compareNames(QStringLiteral("Çelik"), QStringLiteral("Demir")), 0);
  EXPECT_GT(compareNames(QStringLiteral("Öz"), QStringLiteral("Oz")), 0);
  // Leading and trailing blanks are ignored, so a padded name compares equal to the bare one.
  EXPECT_EQ(compareNames(QStringLiteral(" Ali "), QStringLiteral("Ali")), 0);
  EXPECT_LT(compareNames(QStringLiteral("I\u0307pek"), QStringLiteral("Jale")), 0);
  std::vector<QString> v{"Ali", "Çağrı", "Zafer", "Şule"};
  // The third argument true reverses the order: the expected list is the ascending Turkish order
  // read backwards.
  sortByName(v, [](const QString& s) { return s; }, true);
  EXPECT_EQ(v, (std::vector<QString>{"Zafer", "Şule", "Çağrı", "Ali"}));
}

}  // namespace
}  // namespace zentrova
