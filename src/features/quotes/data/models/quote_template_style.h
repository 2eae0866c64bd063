#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <optional>

namespace zentrova {

// The four layouts of the quotation PDF, stored under their value names.
enum class QuoteTemplateStyle : std::uint8_t { classic, darkModern, colorHeader, accentFramed };

inline constexpr std::array<QuoteTemplateStyle, 4> kQuoteTemplateStyles = {
    QuoteTemplateStyle::classic, QuoteTemplateStyle::darkModern, QuoteTemplateStyle::colorHeader,
    QuoteTemplateStyle::accentFramed};

QString storageName(QuoteTemplateStyle style);
// "Sade", "Koyu Modern", "Renkli Başlık", "Vurgu Çerçeveli".
QString label(QuoteTemplateStyle style);

namespace QuoteTemplateStyleX {
// The style whose stored name equals the text exactly; anything else, nothing included, is classic.
QuoteTemplateStyle fromStorage(const std::optional<QString>& stored);
}  // namespace QuoteTemplateStyleX

}  // namespace zentrova
