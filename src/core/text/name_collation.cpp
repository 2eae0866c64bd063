#include "core/text/name_collation.h"

#include <array>

namespace zentrova {

namespace {

// Weights of the letters, in the order of the Turkish alphabet with q, w and x where the
// Latin one has them. Every weight lies above digits and punctuation of ASCII.
constexpr char16_t kLetterBase = 0x0100;

struct LetterTable {
  std::array<char16_t, 0x180> weight{};  // by lower-case code unit below U+0180; 0 = none

  LetterTable() {
    const char16_t order[] = {u'a', u'b', u'c', u'\u00E7', u'd', u'e', u'f', u'g', u'\u011F', u'h',
                              u'\u0131', u'i', u'j', u'k', u'l', u'm', u'n', u'o', u'\u00F6', u'p',
                              u'q', u'r', u's', u'\u015F', u't', u'u', u'\u00FC', u'v', u'w', u'x',
                              u'y', u'z'};
    char16_t w = kLetterBase;
    for (const char16_t c : order) {
      weight[c] = w;
      w += 2;
    }
    // Circumflexed vowels of loanwords sort with their plain letters.
    weight[u'\u00E2'] = weight[u'a'];
    weight[u'\u00EE'] = weight[u'i'];
    weight[u'\u00FB'] = weight[u'u'];
  }
};

const LetterTable& table() {
  static const LetterTable t;
  return t;
}

// The lower-case letter the Turkish way: "I" → "ı", "İ" → "i".
char16_t turkishLowerUnit(char16_t u) {
  if (u == u'I') return u'\u0131';
  if (u == u'\u0130') return u'i';
  return QChar::toLower(u);
}

}  // namespace

QString nameSortKey(const QString& name) {
  QString text = name.trimmed();
  for (const QChar c : text) {
    if (c.unicode() >= 0x0300 && c.unicode() <= 0x036F) {
      text = text.normalized(QString::NormalizationForm_C);
      break;
    }
  }
  const LetterTable& t = table();
  // Primary: letters by the alphabet, case ignored; then, after a separator below every
  // weight, the text itself, so names equal but for case keep one fixed order.
  QString key;
  key.reserve(text.size() * 2 + 1);
  for (const QChar ch : text) {
    const char16_t lower = turkishLowerUnit(ch.unicode());
    if (lower < t.weight.size() && t.weight[lower] != 0) {
      key += QChar(t.weight[lower]);
    } else if (ch.isSpace()) {
      key += QChar(u' ');
    } else if (lower < 0x80) {
      key += QChar(lower);  // digits and punctuation before letters
    } else if (ch.unicode() == 0x0307) {
      // The dot of a decomposed "İ": the "i" before it already carries the letter.
    } else if (lower < t.weight.size()) {
      // Another accented Latin letter just after its plain one ("é" after "e").
      const QString base = QString(QChar(lower)).normalized(QString::NormalizationForm_D);
      const char16_t b = base.isEmpty() ? 0 : base.at(0).unicode();
      key += QChar(b < t.weight.size() && t.weight[b] != 0 ? char16_t(t.weight[b] + 1) : char16_t(lower + 0x0200));
    } else {
      key += QChar(lower);  // other scripts after the Latin letters, by code point
    }
  }
  key += QChar(u'\u0001');
  key += text;
  return key;
}

int compareNames(const QString& a, const QString& b) { return QString::compare(nameSortKey(a), nameSortKey(b)); }

}  // namespace zentrova
