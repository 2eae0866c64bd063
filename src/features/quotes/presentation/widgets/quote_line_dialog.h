#pragma once

#include <QString>
#include <functional>
#include <optional>

#include "features/products/data/models/product.h"
#include "features/quotes/data/models/quote_item.h"

class QWidget;

namespace zentrova {

class OverlayDialog;

// The checks of the line dialog's fields: the message under a field, empty when it is fine.
QString checkQuoteLineName(const QString& text);      // "Ad gerekli"
// Above 0 ("Geçerli miktar gir"), with at most three decimals ("Miktara en fazla 3 ondalık yazın").
QString checkQuoteLineQuantity(const QString& text);
QString checkQuoteLinePrice(const QString& text);     // 0 or more, whole kuruş, "Geçerli fiyat gir"
QString checkQuoteLineRate(const QString& text);      // empty, or 0..100, "0-100 arası bir oran gir"

// What the dialog answers: a line, a request to delete the edited one, or nothing.
struct QuoteLineAnswer {
  std::optional<QuoteItem> line;
  bool remove = false;
};

// The line dialog ("QuoteLineDialog"): for an existing line (`existing`), or for a new one
// from the chosen catalogue item. A product line's name and unit stay as they are; a
// service line's can be changed. A new line takes the item's VAT rate, else `defaultVatRate`.
// With `vatAdded` (the quotation adds VAT on top) the unit price is before VAT: a catalogue
// price, which includes VAT, is offered without it, so the quotation charges what the
// catalogue does.
OverlayDialog* showQuoteLineDialog(QWidget* from, const std::optional<QuoteItem>& existing,
                                   const std::optional<Product>& productForNew, double defaultVatRate, bool vatAdded,
                                   std::function<void(const QuoteLineAnswer&)> done);

// A catalogue price (VAT included) as the unit price before VAT, to the kuruş: 360 at 10 % →
// 327.27. The line prints that price, and multiplies the price it prints.
double priceBeforeVat(double priceWithVat, double vatRate);

}  // namespace zentrova
