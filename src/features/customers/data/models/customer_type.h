#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <optional>

namespace zentrova {

enum class CustomerType : std::uint8_t { individual, company };

inline constexpr std::array<CustomerType, 2> kCustomerTypes = {CustomerType::individual, CustomerType::company};

// "individual", "company".
QString storageName(CustomerType type);
// "Bireysel", "Firma".
QString label(CustomerType type);

namespace CustomerTypeX {
// Only the exact text "company" is a company; everything else, nothing included, is individual.
CustomerType fromStorage(const std::optional<QString>& stored);
}  // namespace CustomerTypeX

}  // namespace zentrova
