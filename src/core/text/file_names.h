#pragma once

#include <QString>

namespace zentrova {

// A file name built from user text (a title, a customer's name) that every desktop accepts:
// path separators, reserved characters and control characters become "_", leading and
// trailing blanks and dots go, Windows device names (CON, NUL, COM1…) get a "_" in front, and
// the name is cut to 120 characters. An empty result becomes `fallback`. `extension` (".pdf")
// is appended unless the name already ends with it.
QString safeFileName(const QString& text, const QString& extension = {},
                     const QString& fallback = QStringLiteral("belge"));

}  // namespace zentrova
