#pragma once

#include <QString>

namespace zentrova::theme {

inline const QString kNotoFontDir = QStringLiteral("/usr/share/fonts/truetype/noto");

// Registers Noto Sans (regular, bold, italics) from `dir` and makes it the application font
// at 14 px. Returns the family in use; when the files are missing the default font stays
// and the result is empty.
QString applyAppFont(const QString& dir = kNotoFontDir);

}  // namespace zentrova::theme
