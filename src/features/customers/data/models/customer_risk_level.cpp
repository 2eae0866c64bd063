/*
 * Converts CustomerRiskLevel to its stored name and its Turkish label, and back from a stored name
 * by trying each level's storageName in turn.
 */
#include "features/customers/data/models/customer_risk_level.h"

namespace zentrova {

QString storageName(CustomerRiskLevel level) {
  switch (level) {
    case CustomerRiskLevel::none: return QStringLiteral("none");
    case CustomerRiskLevel::good: return QStringLiteral("good");
    case CustomerRiskLevel::moderate: return QStringLiteral("moderate");
    case CustomerRiskLevel::risky: return QStringLiteral("risky");
  }
  // Reached only for a value outside the four enumerators, which then stores as none.
  return QStringLiteral("none");
}

QString label(CustomerRiskLevel level) {
  switch (level) {
    case CustomerRiskLevel::none: return QStringLiteral("Belirtilmedi");
    case CustomerRiskLevel::good: return QStringLiteral("Düzenli Ödüyor");
    case CustomerRiskLevel::moderate: return QStringLiteral("Az Riskli");
    case CustomerRiskLevel::risky: return QStringLiteral("Riskli / Veresiye Verilmesin");
  }
  return QStringLiteral("Belirtilmedi");
}

CustomerRiskLevel CustomerRiskLevelX::fromStorage(const std::optional<QString>& stored) {
  if (!stored) return CustomerRiskLevel::none;
  // A linear, exact, case-sensitive match, so "Good" or "good " reads as none.
  for (const CustomerRiskLevel level : kCustomerRiskLevels)
    if (*stored == storageName(level)) return level;
  return CustomerRiskLevel::none;
}

}  // namespace zentrova
