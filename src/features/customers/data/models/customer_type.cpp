/*
 * Converts CustomerType to and from its stored name and gives its Turkish label; any type other
 * than company stores and shows as individual.
 */
#include "features/customers/data/models/customer_type.h"

namespace zentrova {

QString storageName(CustomerType type) {
  return type == CustomerType::company ? QStringLiteral("company") : QStringLiteral("individual");
}

QString label(CustomerType type) {
  return type == CustomerType::company ? QStringLiteral("Firma") : QStringLiteral("Bireysel");
}

CustomerType CustomerTypeX::fromStorage(const std::optional<QString>& stored) {
  return stored && *stored == QLatin1String("company") ? CustomerType::company : CustomerType::individual;
}

}  // namespace zentrova
