/*
 * Case-insensitive search and avatar initials, built on QString's locale-independent toLower and
 * toUpper; FoldedQuery lower-cases its query once, so matches lower-cases only the text.
 */
#include "core/utils/text_fold.h"

namespace zentrova {

QString lowerInvariant(const QString& text) { return text.toLower(); }

bool FoldedQuery::matches(const QString& text) const {
  if (folded_.isEmpty()) return true;
  return text.toLower().contains(folded_);
}

bool containsFolded(const QString& text, const QString& query) { return FoldedQuery(query).matches(text); }

QString initialOf(const QString& name) {
  const QString trimmed = name.trimmed();
  if (trimmed.isEmpty()) return QStringLiteral("?");
  // A character outside the BMP arrives as a surrogate pair and is joined into one code point, so
  // the initial is never half a pair.
  const char32_t first = trimmed.at(0).isHighSurrogate() && trimmed.size() > 1
                             ? QChar::surrogateToUcs4(trimmed.at(0), trimmed.at(1))
                             : trimmed.at(0).unicode();
  return QString::fromUcs4(&first, 1).toUpper();
}

}  // namespace zentrova
