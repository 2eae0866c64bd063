#pragma once

#include <QString>

namespace zentrova {

// The phone number with every character but the ASCII digits 0-9 removed; may be "".
QString normalizePhone(const QString& text);

// The synthetic sign-in e-mail of a staff member: "<trimmed business id>_<phone digits>@<domain>".
// `domain` is the deployment's staff e-mail domain (AppConfig::staffEmailDomain); account
// creation and sign-in must pass the same one.
QString staffEmailForBusinessAndPhone(const QString& businessId, const QString& phone,
                                      const QString& domain);

// True when the trimmed address ends in "@" and the staff domain (letter case ignored): such an
// address belongs to staff sign-in, whatever comes before the "@". False for an empty domain.
bool isStaffEmail(const QString& email, const QString& domain);

// True when the trimmed text is exactly six ASCII digits.
bool isValidBusinessId(const QString& text);

}  // namespace zentrova
