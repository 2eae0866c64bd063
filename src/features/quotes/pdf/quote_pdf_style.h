#pragma once

#include <QColor>
#include <cstdint>

#include "features/quotes/data/models/quote_template_style.h"

namespace zentrova {

// Where a colour of a quotation's layout comes from.
enum class QuoteInk {
  none,        // not drawn
  normal,      // black, the text colour
  white,
  lightGrey,   // 0xFFBDBDBD
  grey,        // 0xFF616161
  darkBand,    // 0xFF161616
  tableGrey,   // 0xFFE0E0E0
  tableLight,  // 0xFFF5F5F5
  accent,      // the quotation's own colour
  accentTint,  // tint(accent)
};

enum class QuoteLogoShape { plain, round };
enum class QuoteTotalKind { dividerThenTotal, filledGrandTotal };

// What one template style looks like; each style's content order is in the builder.
struct QuotePdfStyle {
  QuoteInk band;  // the header's full-width background
  QuoteLogoShape logo;
  QuoteInk businessName;
  QuoteInk addressAndPhone;
  QuoteInk title;  // "TEKLİF"
  QuoteInk number;
  QuoteInk date;
  QuoteInk validity;
  QuoteInk tableHeaderFill;
  QuoteInk tableHeaderText;
  QuoteTotalKind total;
  bool totalsAccentLine;  // the line down the left of the totals
  bool footerBar;         // the accent bar above the contact footer
};

const QuotePdfStyle& quotePdfStyle(QuoteTemplateStyle style);

// The colour of `ink` for a quotation whose accent is `accent`; none gives an invalid colour.
QColor inkColor(QuoteInk ink, const QColor& accent);

// A stored 32-bit ARGB value (alpha in the highest byte) as a colour; higher bits are ignored.
QColor quoteAccentColor(std::int64_t argb);

// Each of red, green and blue moved 85 % of the way to white; the result is opaque.
QColor tint(const QColor& color);

}  // namespace zentrova
