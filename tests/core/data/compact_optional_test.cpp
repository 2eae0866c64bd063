#include "core/data/compact_optional.h"

#include <gtest/gtest.h>

#include <vector>

namespace zentrova {
namespace {

// How many hold the text's block (-1: no block of its own).
int refs(const QString& s) {
  // Reads Qt's private data pointer. Strings with no block of their own, such as a null string,
  // have a null d_ptr and report -1.
  const QArrayData* d = const_cast<QString&>(s).data_ptr().d_ptr();
  return d ? d->ref_.loadRelaxed() : -1;
}

struct Record {
  QString id;
  OptionalText note;
  OptionalTime due;
  friend bool operator==(const Record&, const Record&) = default;
};

// A text in a block of exactly its size, as a decoder that knows the length makes it.
QString exact(const QString& text) {
  // Qt::Uninitialized allocates exactly size characters without filling them, and the copy then
  // fills them, so no spare capacity is left.
  QString s(text.size(), Qt::Uninitialized);
  std::copy(text.cbegin(), text.cend(), s.begin());
  return s;
}

struct TextCase {
  const char* name;
  std::optional<QString> text;
};

std::vector<TextCase> textCases() {
  const QString large = QStringLiteral("Atatürk Cad. No: 5, Çankaya / Ankara");
  // A NUL in the middle shows that the length is kept rather than found by scanning for a
  // terminator.
  QString nul = QStringLiteral("a");
  nul += QChar(u'\0');
  nul += QStringLiteral("b");
  QString slack = QStringLiteral("kısa");
  // reserve leaves spare room after the four characters.
  slack.reserve(200);
  return {
      {"absent", std::nullopt},
      {"null", QString()},
      {"empty", QStringLiteral("")},
      {"literal", QStringLiteral("Mart taksidi")},
      {"exact", exact(QStringLiteral("Ayşe Yılmaz"))},
      {"slack", slack},
      {"mid of a larger text", large.mid(13, 7)},
      {"long", QString(5000, QChar(u'ğ'))},
      {"embedded NUL", nul},
      {"non-BMP", QString::fromUtf8("makbuz \xF0\x9F\xA7\xBE \xF0\x9D\x84\x9E")},
  };
}

TEST(CompactOptionalTest, TextReadsBackAsTheOptionalItStandsFor) {
  for (const TextCase& c : textCases()) {
    SCOPED_TRACE(c.name);
    // Converts from std::optional<QString>; every accessor below is checked against the optional's
    // own answer.
    const OptionalText t = c.text;
    EXPECT_EQ(t.has_value(), c.text.has_value());
    EXPECT_EQ(static_cast<bool>(t), c.text.has_value());
    EXPECT_EQ(t.toOptional(), c.text);
    EXPECT_TRUE(t == c.text);
    EXPECT_EQ(t.value_or(QStringLiteral("yok")), c.text.value_or(QStringLiteral("yok")));
    if (!c.text) {
      // As with std::optional, value() on an absent text throws bad_optional_access.
      EXPECT_THROW(t.value(), std::bad_optional_access);
      EXPECT_TRUE(t == std::nullopt);
      continue;
    }
    EXPECT_EQ(*t, *c.text);
    EXPECT_EQ(t.value().size(), c.text->size());
    EXPECT_EQ(t->size(), c.text->size());
    EXPECT_EQ(t.view(), QStringView(*c.text));
    EXPECT_TRUE(t == *c.text);
    // The text reads as Qt's own: terminated, so utf16() needs no copy.
    const QString read = *t;
    // Even the slice taken with mid, which sits inside a larger text, must read back with a zero
    // right after its last character.
    EXPECT_EQ(read.utf16()[read.size()], 0);
    // A present null QString reads back as non-null, so only absence is kept apart from an empty
    // text.
    EXPECT_FALSE(read.isNull());
  }
}

// Equality in every form (OptionalText, optional or plain QString, either side) must agree with
// std::optional<QString> for every pair of cases, including null against empty, which QString
// counts as equal.
TEST(CompactOptionalTest, TextEqualityIsTheOptionals) {
  const std::vector<TextCase> cases = textCases();
  for (const TextCase& a : cases)
    for (const TextCase& b : cases) {
      SCOPED_TRACE(std::string(a.name) + " vs " + b.name);
      const bool same = a.text == b.text;
      EXPECT_EQ(OptionalText(a.text) == OptionalText(b.text), same);
      EXPECT_EQ(OptionalText(a.text) != OptionalText(b.text), !same);
      EXPECT_EQ(OptionalText(a.text) == b.text, same);
      EXPECT_EQ(b.text == OptionalText(a.text), same);
      if (b.text) {
        EXPECT_EQ(OptionalText(a.text) == *b.text, same);
        EXPECT_EQ(*b.text == OptionalText(a.text), same);
      }
    }
}

TEST(CompactOptionalTest, TextSharesAnExactBlockAndCountsItsHolds) {
  const QString s = exact(QStringLiteral("Veresiye defteri"));
  // exact gives a block with a single holder, so each count below tracks only this block's
  // holders.
  ASSERT_EQ(refs(s), 1);
  {
    OptionalText a = s;
    EXPECT_EQ(refs(s), 2);
    OptionalText b = a;
    EXPECT_EQ(refs(s), 3);
    // Moving passes the hold along without adding one.
    OptionalText c = std::move(b);
    EXPECT_EQ(refs(s), 3);
    EXPECT_FALSE(b.has_value());  // NOLINT(bugprone-use-after-move): a moved-from text is absent
    {
      // Reading shares the characters: no allocation, one more hold while the copy lives.
      const QString read = *a;
      EXPECT_EQ(read.constData(), s.constData());
      EXPECT_EQ(a->constData(), s.constData());
      EXPECT_EQ(a.view().data(), s.constData());
      EXPECT_EQ(refs(s), 4);
    }
    EXPECT_EQ(refs(s), 3);
    a = a;  // NOLINT: self-assignment keeps the hold
    EXPECT_EQ(refs(s), 3);
    // a and c already share the block, so assigning one to the other leaves the count at three.
    a = c;
    EXPECT_EQ(refs(s), 3);
    // Assigning other text releases c's hold.
    c = QStringLiteral("başka");
    EXPECT_EQ(refs(s), 2);
    // Clearing a releases the last extra hold, leaving only s.
    a = std::nullopt;
    EXPECT_EQ(refs(s), 1);
    a = s;
    // Converting back to std::optional shares the block too, so s, a and back make three.
    std::optional<QString> back = a;
    EXPECT_EQ(back->constData(), s.constData());
    EXPECT_EQ(refs(s), 3);
  }
  // Leaving the scope releases every hold taken inside it.
  EXPECT_EQ(refs(s), 1);
}

TEST(CompactOptionalTest, TextKeepsWhatTheQStringKeptWithoutACopy) {
  // A block with spare room that another holds: shared as it is.
  QString shared = QStringLiteral("Tedarikçi");
  shared.reserve(64);
  const QString other = shared;
  ASSERT_EQ(refs(shared), 2);
  {
    // Shared and with spare room, the block is kept as it is: one more hold, and the same
    // characters.
    const OptionalText t = shared;
    EXPECT_EQ(refs(shared), 3);
    EXPECT_EQ(t->constData(), shared.constData());
    EXPECT_EQ(*t, shared);
    EXPECT_EQ(t->size(), shared.size());
  }
  EXPECT_EQ(refs(shared), 2);

  // Held by no one else, its spare room is given back where it lies.
  QString alone = QStringLiteral("Kasa");
  alone.reserve(64);
  // Here the text is moved in while it is the block's only holder.
  const OptionalText trimmed = std::move(alone);
  EXPECT_EQ(*trimmed, QStringLiteral("Kasa"));
  // A capacity of 4 shows that the room from reserve(64) is gone.
  EXPECT_EQ((*trimmed).capacity(), 4);

  // Raw characters (the store's table of repeated texts, literals) stay where they are.
  static const char16_t table[] = u"Ayşe Yılmaz";
  // fromRawData wraps the table without a block. The text points at the table itself and keeps
  // length 4, not the table's full length.
  const OptionalText raw = QString::fromRawData(reinterpret_cast<const QChar*>(table), 4);
  EXPECT_EQ(raw->constData(), reinterpret_cast<const QChar*>(table));
  EXPECT_EQ(*raw, QStringLiteral("Ayşe"));
  EXPECT_EQ(raw.view().size(), 4);
}

TEST(CompactOptionalTest, TextOfNoFittingFormIsCopiedOnceAndLeavesTheOriginalAlone) {
  // Characters past the start of a block another holds.
  QString cut = exact(QStringLiteral("ÜRN-0042 Çay"));
  // Removing from the front leaves the characters starting partway into the block, so the text is
  // copied. The count staying at 2 (cut and holder) shows the original block gained no hold.
  cut.remove(0, 9);
  const QString holder = cut;
  const OptionalText t = cut;
  EXPECT_EQ(refs(cut), 2);
  EXPECT_NE(t->constData(), cut.constData());
  EXPECT_EQ(*t, QStringLiteral("Çay"));
  const QString read = *t;
  // The copy is made in a block that fits, so wrapping it again shares instead of copying.
  EXPECT_EQ(OptionalText(read)->constData(), read.constData());  // the copy fits in turn

  // Raw characters too many to count in the word.
  const std::vector<char16_t> many(40000, u'x');
  // 40000 raw characters are copied rather than pointed at, and their length and contents are kept
  // intact.
  const OptionalText longRaw = QString::fromRawData(reinterpret_cast<const QChar*>(many.data()), 40000);
  EXPECT_NE(static_cast<const void*>(longRaw->constData()), static_cast<const void*>(many.data()));
  EXPECT_EQ(longRaw->size(), 40000);
  EXPECT_EQ(*longRaw, QString(40000, QChar(u'x')));
}

TEST(CompactOptionalTest, TextStandsInForTheOptionalInRecordsAndCalls) {
  // Designated initializers accept nullopt and {} for the compact fields, as they would for any
  // optional.
  const Record a{.id = QStringLiteral("r1"), .note = QStringLiteral("not"), .due = std::nullopt};
  Record b{.id = QStringLiteral("r1"), .note = std::nullopt, .due = {}};
  EXPECT_NE(a, b);
  b.note = QStringLiteral("not");
  EXPECT_EQ(a, b);
  auto takes = [](const std::optional<QString>& o) { return o.value_or(QStringLiteral("-")); };
  EXPECT_EQ(takes(a.note), QStringLiteral("not"));
  // The conditional yields an OptionalText, which still binds to a const std::optional<QString>&
  // parameter.
  EXPECT_EQ(takes(a.due.has_value() ? a.note : OptionalText()), QStringLiteral("-"));
  EXPECT_TRUE(a.note == "not");
  EXPECT_TRUE(a.note == QLatin1String("not"));
  EXPECT_FALSE(a.note != QStringView(u"not"));
  b.note.reset();
  EXPECT_FALSE(b.note);
  // An absent text is not equal to the empty string.
  EXPECT_FALSE(b.note == "");
  EXPECT_EQ(sizeof(OptionalText), sizeof(void*));
  EXPECT_EQ(sizeof(OptionalTime), 8u);
}

TEST(CompactOptionalTest, TimeIsTheOptionalWithInvalidAsAbsent) {
  const QDateTime march(QDate(2026, 3, 15), QTime(10, 0));
  // The same instant expressed in UTC. The comparisons below follow QDateTime equality, so this
  // value equals march.
  const QDateTime sameInstantUtc = march.toUTC();
  const std::vector<std::optional<QDateTime>> values = {std::nullopt, march, march.addDays(1), sameInstantUtc};
  for (const auto& x : values) {
    const OptionalTime t = x;
    EXPECT_EQ(t.has_value(), x.has_value());
    EXPECT_EQ(t.toOptional(), x);
    EXPECT_EQ(t.value_or(QDateTime()), x.value_or(QDateTime()));
    if (x) {
      EXPECT_EQ(*t, *x);
      EXPECT_EQ(t->date(), x->date());
      EXPECT_EQ(t.value(), *x);
      EXPECT_TRUE(t == *x);
    } else {
      EXPECT_THROW(t.value(), std::bad_optional_access);
      EXPECT_TRUE(t == std::nullopt);
    }
    for (const auto& y : values) {
      EXPECT_EQ(OptionalTime(x) == OptionalTime(y), x == y);
      EXPECT_EQ(OptionalTime(x) != y, x != y);
    }
  }
  OptionalTime t = march;
  t = QDateTime();  // an invalid time is no time
  EXPECT_FALSE(t.has_value());
  t = march;
  t = std::nullopt;
  EXPECT_FALSE(t);
}

}  // namespace
}  // namespace zentrova
