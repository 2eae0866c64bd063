#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <optional>

namespace zentrova {

// Set by hand only; nothing computes it.
enum class CustomerRiskLevel : std::uint8_t { none, good, moderate, risky };

inline constexpr std::array<CustomerRiskLevel, 4> kCustomerRiskLevels = {
    CustomerRiskLevel::none, CustomerRiskLevel::good, CustomerRiskLevel::moderate, CustomerRiskLevel::risky};

// "none", "good", "moderate", "risky".
QString storageName(CustomerRiskLevel level);
// "Belirtilmedi", "Düzenli Ödüyor", "Az Riskli", "Riskli / Veresiye Verilmesin".
QString label(CustomerRiskLevel level);

namespace CustomerRiskLevelX {
// Exact stored names; anything else, nothing included, is `none`.
CustomerRiskLevel fromStorage(const std::optional<QString>& stored);
}  // namespace CustomerRiskLevelX

}  // namespace zentrova
