#include "core/text/text_fold.h"

namespace zentrova {

namespace {

constexpr char16_t kCapitalDottedI = u'\u0130';
constexpr char16_t kDotlessI = u'\u0131';
constexpr char16_t kCombiningDot = u'\u0307';

bool hasCombiningMarks(const QString& text) {
  for (const QChar c : text)
    if (c.unicode() >= 0x0300 && c.unicode() <= 0x036F) return true;
  return false;
}

// Appends `text` folded to `out`; `text` has no combining marks but the dot of the i.
void foldInto(const QString& text, QString& out) {
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t u = text.at(i).unicode();
    if (u < 0x80) {
      out += QChar(u >= u'A' && u <= u'Z' ? u + 32 : u);
    } else if (u == kCapitalDottedI || u == kDotlessI) {
      out += QLatin1Char('i');
    } else if (u == kCombiningDot) {
      // "i̇" as some keyboards and plain lower-casing write it: the dot is no letter of its own.
    } else if (QChar::isHighSurrogate(u) && i + 1 < text.size()) {
      const char32_t lower = QChar::toLower(QChar::surrogateToUcs4(u, text.at(i + 1).unicode()));
      out += QString::fromUcs4(&lower, 1);
      ++i;
    } else {
      out += QChar(QChar::toLower(u));
    }
  }
}

}  // namespace

QString lowerInvariant(const QString& text) { return text.toLower(); }

QString foldForSearch(const QString& text) {
  QString out;
  out.reserve(text.size());
  if (hasCombiningMarks(text)) {
    // "C" + cedilla and "C" + "Ç" fold alike; the dot above of a decomposed "İ" stays a
    // mark after composing (no precomposed "i" with a dot) and is dropped by foldInto.
    foldInto(text.normalized(QString::NormalizationForm_C), out);
  } else {
    foldInto(text, out);
  }
  return out;
}

bool FoldedQuery::matches(const QString& text) const {
  if (folded_.isEmpty()) return true;
  return foldForSearch(text).contains(folded_);
}

bool FoldedQuery::matchesFolded(const QString& foldedText) const {
  return folded_.isEmpty() || foldedText.contains(folded_);
}

QString turkishUpper(const QString& text) {
  QString out = text;
  for (QChar& c : out) {
    if (c == QLatin1Char('i')) c = QChar(kCapitalDottedI);
    else if (c.unicode() == kDotlessI) c = QLatin1Char('I');
  }
  return out.toUpper();
}

QString capitalizeWordsTurkish(const QString& text) {
  QString out;
  out.reserve(text.size());
  bool wordStart = true;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text.at(i);
    if (wordStart && c.isLetter() && !c.isSurrogate()) {
      out += turkishUpper(QString(c));
      wordStart = false;
      continue;
    }
    out += c;
    wordStart = c.isSpace() || c == QLatin1Char('-');
  }
  return out;
}

QString initialOf(const QString& name) {
  const QString trimmed = name.trimmed();
  if (trimmed.isEmpty()) return QStringLiteral("?");
  const qsizetype length = trimmed.at(0).isHighSurrogate() && trimmed.size() > 1 ? 2 : 1;
  return turkishUpper(trimmed.left(length));
}

}  // namespace zentrova
