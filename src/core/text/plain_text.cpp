/*
 * Removes characters that display nothing and flattens outside text into one line.
 * withoutInvisibleFormat and plainSingleLine both test each UTF-16 unit with isInvisibleFormat,
 * which builds on isDirectionMark.
 */
#include "core/text/plain_text.h"

#include <algorithm>

namespace zentrova {

bool isDirectionMark(char16_t c) {
  return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) || c == 0x200E || c == 0x200F || c == 0x061C;
}

bool isInvisibleFormat(char16_t c) {
  return isDirectionMark(c) || c == 0x200B || (c >= 0x2060 && c <= 0x2064) || c == 0xFEFF || c == 0x00AD;
}

QString withoutInvisibleFormat(const QString& text) {
  // Text with nothing to drop is returned as it is, so no copy is made.
  if (std::none_of(text.begin(), text.end(), [](QChar c) { return isInvisibleFormat(c.unicode()); })) return text;
  QString out;
  out.reserve(text.size());
  for (const QChar c : text)
    if (!isInvisibleFormat(c.unicode())) out += c;
  return out;
}

QString plainSingleLine(const QString& text, qsizetype maxLength) {
  QString out;
  out.reserve(std::min(text.size(), maxLength + 1));
  bool space = false;
  for (const QChar c : text) {
    if (isInvisibleFormat(c.unicode())) continue;
    const QChar::Category cat = c.category();
    if (c.isSpace() || cat == QChar::Other_Control || cat == QChar::Separator_Line || cat == QChar::Separator_Paragraph) {
      // Leading blanks are skipped because the flag is set only after something has been written.
      // Trailing blanks never appear, since a space is written only before a following character:
      // "  a\t\tb \n" becomes "a b".
      space = !out.isEmpty();
      continue;
    }
    if (space) {
      if (out.size() >= maxLength) break;
      out += u' ';
      space = false;
    }
    if (out.size() >= maxLength) break;
    out += c;
  }
  // A cut that falls between the two halves of a pair leaves a lone high half, which is dropped
  // here.
  if (!out.isEmpty() && out.back().isHighSurrogate()) out.chop(1);
  return out;
}

}  // namespace zentrova
