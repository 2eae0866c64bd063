#pragma once

#include <QString>
#include <array>
#include <cstdint>

namespace zentrova {

// How a collection or a sale was paid. Stored in documents under its value name.
enum class PaymentMethod : std::uint8_t { cash, card, transfer, check };

inline constexpr std::array<PaymentMethod, 4> kPaymentMethods = {
    PaymentMethod::cash, PaymentMethod::card, PaymentMethod::transfer, PaymentMethod::check};

// The stored name: "cash", "card", "transfer", "check".
QString storageName(PaymentMethod method);

// "Nakit", "Kart", "Havale/EFT", "Çek".
QString label(PaymentMethod method);

// The method whose stored name equals `stored` exactly; anything else, a null text included,
// reads as cash, so old or foreign values never fail.
PaymentMethod paymentMethodFromStorage(const QString& stored);

}  // namespace zentrova
