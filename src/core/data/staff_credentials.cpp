/*
 * Builds the synthetic staff sign-in address from a business id and phone, and checks addresses
 * and business ids against that shape. normalizePhone's digits feed both the address and the
 * stored phone field.
 */
#include "core/data/staff_credentials.h"

namespace zentrova {

namespace {
bool isAsciiDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }
}  // namespace

QString normalizePhone(const QString& text) {
  QString digits;
  digits.reserve(text.size());
  for (const QChar c : text)
    if (isAsciiDigit(c)) digits += c;
  return digits;
}

QString staffEmailForBusinessAndPhone(const QString& businessId, const QString& phone,
                                      const QString& domain) {
  // Only the id is trimmed here. For example, " 123456 " with "0 (532) 111" gives
  // "123456_0532111@" followed by the domain as passed.
  return businessId.trimmed() + QLatin1Char('_') + normalizePhone(phone) + QLatin1Char('@') +
         domain;
}

bool isStaffEmail(const QString& email, const QString& domain) {
  const QString d = domain.trimmed();
  return !d.isEmpty() && email.trimmed().endsWith(QLatin1Char('@') + d, Qt::CaseInsensitive);
}

bool isValidBusinessId(const QString& text) {
  const QString trimmed = text.trimmed();
  if (trimmed.size() != 6) return false;
  for (const QChar c : trimmed)
    if (!isAsciiDigit(c)) return false;
  return true;
}

}  // namespace zentrova
