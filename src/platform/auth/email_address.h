#pragma once

#include <QString>

namespace zentrova::auth {

// The form accounts are stored and compared in: trimmed, lower-case, Unicode NFC.
QString normalizeEmail(const QString& email);

// A plain shape check of a normalised address: one "@", a non-empty local part without
// blanks or control characters, and a dotted domain of letters, digits and hyphens.
bool isPlausibleEmail(const QString& normalized);

}  // namespace zentrova::auth
