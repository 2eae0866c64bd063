/*
 * Converts each QuoteTemplateStyle to the name stored with a quotation and to the Turkish label
 * shown for it, and converts a stored name back. fromStorage checks the text against storageName
 * of each entry in kQuoteTemplateStyles, so both directions agree as long as that array lists
 * every style.
 */
#include "features/quotes/data/models/quote_template_style.h"

namespace zentrova {

QString storageName(QuoteTemplateStyle style) {
  switch (style) {
    case QuoteTemplateStyle::classic:
      return QStringLiteral("classic");
    case QuoteTemplateStyle::darkModern:
      return QStringLiteral("darkModern");
    case QuoteTemplateStyle::colorHeader:
      return QStringLiteral("colorHeader");
    case QuoteTemplateStyle::accentFramed:
      return QStringLiteral("accentFramed");
  }
  // Reached only for a value outside the four enumerators. It is written as "classic", which is
  // also what fromStorage returns for any text it does not recognise.
  return QStringLiteral("classic");
}

QString label(QuoteTemplateStyle style) {
  switch (style) {
    case QuoteTemplateStyle::classic:
      return QStringLiteral("Sade");
    case QuoteTemplateStyle::darkModern:
      return QStringLiteral("Koyu Modern");
    case QuoteTemplateStyle::colorHeader:
      return QStringLiteral("Renkli Başlık");
    case QuoteTemplateStyle::accentFramed:
      return QStringLiteral("Vurgu Çerçeveli");
  }
  return {};
}

QuoteTemplateStyle QuoteTemplateStyleX::fromStorage(const std::optional<QString>& stored) {
  if (stored)
    for (QuoteTemplateStyle s : kQuoteTemplateStyles)
      if (storageName(s) == *stored) return s;
  return QuoteTemplateStyle::classic;
}

}  // namespace zentrova
