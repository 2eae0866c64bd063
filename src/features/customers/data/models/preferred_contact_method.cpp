/*
 * Maps each preferred contact method to its stored name and to its display label, and reads a
 * stored name back. fromStorage tries every method's storageName in turn, so storing and reading
 * use the same names.
 */
#include "features/customers/data/models/preferred_contact_method.h"

namespace zentrova {

QString storageName(PreferredContactMethod method) {
  switch (method) {
    case PreferredContactMethod::phone: return QStringLiteral("phone");
    case PreferredContactMethod::whatsapp: return QStringLiteral("whatsapp");
    case PreferredContactMethod::email: return QStringLiteral("email");
    case PreferredContactMethod::sms: return QStringLiteral("sms");
  }
  // Reached only for a value outside the four enumerators; such a value is stored as "phone".
  return QStringLiteral("phone");
}

QString label(PreferredContactMethod method) {
  switch (method) {
    case PreferredContactMethod::phone: return QStringLiteral("Telefon");
    case PreferredContactMethod::whatsapp: return QStringLiteral("WhatsApp");
    case PreferredContactMethod::email: return QStringLiteral("E-Posta");
    case PreferredContactMethod::sms: return QStringLiteral("SMS");
  }
  return QStringLiteral("Telefon");
}

std::optional<PreferredContactMethod> PreferredContactMethodX::fromStorage(const std::optional<QString>& stored) {
  // An absent value and an unknown name both give nullopt, never a default method. Matching is
  // exact, so "Phone" is not phone.
  if (!stored) return std::nullopt;
  for (const PreferredContactMethod method : kPreferredContactMethods)
    if (*stored == storageName(method)) return method;
  return std::nullopt;
}

}  // namespace zentrova
