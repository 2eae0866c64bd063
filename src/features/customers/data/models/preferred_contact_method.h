#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <optional>

namespace zentrova {

enum class PreferredContactMethod : std::uint8_t { phone, whatsapp, email, sms };

inline constexpr std::array<PreferredContactMethod, 4> kPreferredContactMethods = {
    PreferredContactMethod::phone, PreferredContactMethod::whatsapp, PreferredContactMethod::email,
    PreferredContactMethod::sms};

// "phone", "whatsapp", "email", "sms".
QString storageName(PreferredContactMethod method);
// "Telefon", "WhatsApp", "E-Posta", "SMS".
QString label(PreferredContactMethod method);

namespace PreferredContactMethodX {
// Exact stored names; anything else, nothing included, is no method at all.
std::optional<PreferredContactMethod> fromStorage(const std::optional<QString>& stored);
}  // namespace PreferredContactMethodX

}  // namespace zentrova
