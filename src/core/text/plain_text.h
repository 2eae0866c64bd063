#pragma once

#include <QString>

namespace zentrova {

// The longest name or brand an outside source (a product database's answer) may give.
inline constexpr qsizetype kMaxOutsideNameLength = 200;

// The direction overrides, embeddings, isolates and marks: they reorder what is shown around them.
bool isDirectionMark(char16_t c);

// Text from outside made fit for one line of a name: control characters (NUL, BEL, line
// breaks, tabs…) become spaces, direction overrides, embeddings, isolates and marks are
// dropped (they would reorder what is shown around them), runs of spaces become one, the ends
// are trimmed, and the result is cut to `maxLength` characters without splitting a pair.
QString plainSingleLine(const QString& text, qsizetype maxLength);

}  // namespace zentrova
