/*
 * Maps each quotation template style to a fixed row of ink choices, logo shape, total layout and
 * two flags, and turns those inks into real colours for one quotation. A caller looks up a row
 * with quotePdfStyle and resolves each QuoteInk through inkColor. The accent and accentTint inks
 * depend on the quotation's colour, which quoteAccentColor reads from its stored integer and tint
 * lightens.
 */
#include "features/quotes/pdf/quote_pdf_style.h"

namespace zentrova {

namespace {

using I = QuoteInk;
using L = QuoteLogoShape;
using T = QuoteTotalKind;

//                                       band         logo      name      address       title     number    date          validity      header fill  header text total                 line   bar
constexpr QuotePdfStyle kClassic{        I::none,     L::plain, I::normal, I::normal,   I::accent, I::normal, I::normal,    I::grey,      I::tableGrey,  I::normal, T::dividerThenTotal, false, false};
// Aggregate initialisation is positional, so each column must follow the field order of
// QuotePdfStyle exactly. Of these rows, only the accent-framed one sets totalsAccentLine, and only
// classic leaves footerBar off.
constexpr QuotePdfStyle kDarkModern{     I::darkBand, L::round, I::white,  I::lightGrey, I::accent, I::white,  I::lightGrey, I::lightGrey, I::accent,     I::white,  T::filledGrandTotal, false, true};
constexpr QuotePdfStyle kColorHeader{    I::accent,   L::round, I::white,  I::white,    I::white,  I::white,  I::white,     I::white,     I::accentTint, I::normal, T::filledGrandTotal, false, true};
constexpr QuotePdfStyle kAccentFramed{   I::none,     L::plain, I::normal, I::normal,   I::accent, I::normal, I::normal,    I::grey,      I::tableLight, I::normal, T::dividerThenTotal, true,  true};

}  // namespace

const QuotePdfStyle& quotePdfStyle(QuoteTemplateStyle style) {
  switch (style) {
    case QuoteTemplateStyle::classic: return kClassic;
    case QuoteTemplateStyle::darkModern: return kDarkModern;
    case QuoteTemplateStyle::colorHeader: return kColorHeader;
    case QuoteTemplateStyle::accentFramed: return kAccentFramed;
  }
  // Reached only for a value outside the four enumerators, such as an unknown number cast from
  // storage; such a quotation gets the classic look.
  return kClassic;
}

QColor inkColor(QuoteInk ink, const QColor& accent) {
  switch (ink) {
    case QuoteInk::none: return {};
    case QuoteInk::normal: return QColor(0, 0, 0);
    case QuoteInk::white: return QColor(0xFF, 0xFF, 0xFF);
    case QuoteInk::lightGrey: return QColor(0xBD, 0xBD, 0xBD);
    case QuoteInk::grey: return QColor(0x61, 0x61, 0x61);
    case QuoteInk::darkBand: return QColor(0x16, 0x16, 0x16);
    case QuoteInk::tableGrey: return QColor(0xE0, 0xE0, 0xE0);
    case QuoteInk::tableLight: return QColor(0xF5, 0xF5, 0xF5);
    case QuoteInk::accent: return accent;
    case QuoteInk::accentTint: return tint(accent);
  }
  // Same fallback for a value outside the enum: the ink becomes black text.
  return QColor(0, 0, 0);
}

QColor quoteAccentColor(std::int64_t argb) {
  // Only the low 32 bits are kept, so a negative or wider stored value still yields a colour. For
  // example, 0xFF112233 gives alpha 0xFF, red 0x11, green 0x22 and blue 0x33.
  const auto v = static_cast<std::uint32_t>(static_cast<std::uint64_t>(argb) & 0xFFFFFFFFu);
  return QColor(static_cast<int>((v >> 16) & 0xFF), static_cast<int>((v >> 8) & 0xFF), static_cast<int>(v & 0xFF),
                static_cast<int>((v >> 24) & 0xFF));
}

QColor tint(const QColor& color) {
  // For example, a channel of 0.2 becomes 0.2 + 0.8 × 0.85 = 0.88, 0 becomes 0.85, and 1 stays 1.
  // The accent's alpha is dropped.
  const auto toward = [](float c) { return c + (1.0f - c) * 0.85f; };
  return QColor::fromRgbF(toward(color.redF()), toward(color.greenF()), toward(color.blueF()), 1.0f);
}

}  // namespace zentrova
