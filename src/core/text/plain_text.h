#pragma once

#include <QString>

namespace zentrova {

// The longest name or brand an outside source (a product database's answer) may give.
inline constexpr qsizetype kMaxOutsideNameLength = 200;

// The direction overrides, embeddings, isolates and marks: they reorder what is shown around them.
bool isDirectionMark(char16_t c);
// The characters that show nothing and are not meant in a shop's texts: the direction marks
// above, the word joiner and invisible operators (U+2060-2064), the zero-width space (U+200B),
// the byte-order mark (U+FEFF) and the soft hyphen. The joiners U+200C/U+200D stay: emoji
// and some scripts need them.
bool isInvisibleFormat(char16_t c);
// `text` without them: every text read from a file or typed or pasted into a field.
QString withoutInvisibleFormat(const QString& text);

// Text from outside made fit for one line of a name: control characters (NUL, BEL, line
// breaks, tabs…) become spaces, invisible format characters are dropped (direction marks
// would reorder what is shown around them), runs of spaces become one, the ends
// are trimmed, and the result is cut to `maxLength` characters without splitting a pair.
QString plainSingleLine(const QString& text, qsizetype maxLength);

}  // namespace zentrova
