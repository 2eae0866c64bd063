/*
 * Builds the add-or-edit dialog for one quote line, together with the validators its fields use.
 * Each validator returns an empty QString when the text is acceptable, or else the message to
 * show. showQuoteLineDialog seeds the fields from an existing line, else from a chosen product,
 * else with blanks, then opens them through openFormDialog. On save it turns the texts back into a
 * QuoteItem; the indexes 0 to 5 follow the order the fields are added: name, quantity, unit,
 * price, discount and VAT rate. The delete action sets a shared flag and closes the dialog without
 * texts, so the callback can tell a removal from a cancel.
 */
#include "features/quotes/presentation/widgets/quote_line_dialog.h"

#include <QLineEdit>
#include <cmath>
#include <memory>

#include "core/kit/amount_echo.h"
#include "core/data/record_limits.h"
#include "core/text/number_input.h"
#include "core/text/price_input.h"
#include "core/overlays/form_dialog.h"
#include "core/kit/kit_buttons.h"
#include "features/quotes/application/quote_editor_state.h"

namespace zentrova {

// The text is trimmed first, so a name of only spaces is refused.
QString checkQuoteLineName(const QString& text) {
  return text.trimmed().isEmpty() ? QStringLiteral("Ad gerekli") : QString();
}

// Works in two stages. Text that does not parse, or a value outside the quantity limits, gets the
// invalid-quantity message; a valid quantity that fails isQuoteQuantity gets the decimals message.
QString checkQuoteLineQuantity(const QString& text) {
  const auto v = parseDecimalInput(text);
  if (!v || !limits::isQuantity(*v)) return limits::kInvalidQuantityMessage;
  return limits::isQuoteQuantity(*v) ? QString() : limits::kQuantityDecimalsMessage;
}

// A parsed price is accepted only within the isPrice limits. The reader's decimals refusal is
// replaced by the price-specific message.
QString checkQuoteLinePrice(const QString& text) {
  const AmountInput price = parsePriceInput(text);
  if (price.value) return limits::isPrice(*price.value) ? QString() : QStringLiteral("Geçerli fiyat gir");
  // The amount reader's own refusals say what to fix; anything else is simply not a price.
  if (price.error == kNumberFormMessage) return price.error;
  if (price.error == kAmountDecimalsMessage) return kPriceDecimalsMessage;
  return QStringLiteral("Geçerli fiyat gir");
}

// Empty text is accepted because both rate fields are optional. Otherwise the range 0 to 100 is
// inclusive: "18" passes, while "-1" and "120" are refused.
QString checkQuoteLineRate(const QString& text) {
  if (text.trimmed().isEmpty()) return {};
  const auto v = parseDecimalInput(text);
  return v && *v >= 0.0 && *v <= 100.0 ? QString() : QStringLiteral("0-100 arası bir oran gir");
}

// The !(> 0) test also lets NaN and zero through unchanged. For example, 120 at a rate of 20 gives
// 120 / 1.2 = 100.00.
double priceBeforeVat(double priceWithVat, double vatRate) {
  if (!(vatRate > 0.0)) return priceWithVat;
  // To the kuruş: the line shows this price, and every figure of the line is its quantity
  // times the price shown.
  return limits::roundToKurus(priceWithVat / (1.0 + vatRate / 100.0));
}

OverlayDialog* showQuoteLineDialog(QWidget* from, const std::optional<QuoteItem>& existing,
                                   const std::optional<Product>& productForNew, double defaultVatRate, bool vatAdded,
                                   std::function<void(const QuoteLineAnswer&)> done) {
  // Every seed value follows the same order: the existing line first, then the product, then a
  // fixed default.
  const bool service = existing ? existing->type == QuoteItemType::service : productForNew && productForNew->isService;
  const QString name = existing ? existing->name : productForNew ? productForNew->name : QString();
  const QString unit = existing ? existing->unit : productForNew ? productForNew->unit : QStringLiteral("adet");
  const double quantity = existing ? existing->quantity : 1.0;
  const double discount = existing ? existing->discountPercent : 0.0;
  // The VAT rate uses the line's own rate, else the product's rate when it has one, else the
  // default passed in.
  const double rate = existing                                  ? existing->vatRate
                      : productForNew && productForNew->vatRate ? *productForNew->vatRate
                                                                : defaultVatRate;
  // A price stored with a fraction of a kuruş (by an older version) shows to the kuruş, as the
  // field takes it; left untouched, the stored price is kept, not the rounded one.
  const double price = existing        ? limits::roundToKurus(existing->unitPrice)
                       : productForNew ? (vatAdded ? priceBeforeVat(productForNew->price, rate) : productForNew->price)
                                       : 0.0;
  // Kept so the save callback can tell whether the price field was left exactly as shown.
  const QString priceText = formatQuoteNumber(price);
  const std::optional<double> storedPrice = existing ? std::optional<double>(existing->unitPrice) : std::nullopt;
  QString title;
  if (existing)
    title = service ? QStringLiteral("Hizmeti Düzenle") : QStringLiteral("Ürünü Düzenle");
  else
    title = service ? QStringLiteral("Hizmet Ekle") : QStringLiteral("Ürün Ekle");

  auto* body = new FormDialogBody(title);
  body->setObjectName(QStringLiteral("quoteLineDialog"));
  QLineEdit* nameField = body->addLineField(service ? QStringLiteral("Hizmet / Açıklama") : QStringLiteral("Ürün Adı"),
                                            name, checkQuoteLineName);
  // Name and unit are read-only for products and editable for services.
  nameField->setReadOnly(!service);
  body->beginRow();
  addAmountEcho(body->addLineField(QStringLiteral("Miktar"), formatQuoteNumber(quantity), checkQuoteLineQuantity),
                EchoKind::quantity);
  QLineEdit* unitField = body->addLineField(QStringLiteral("Birim"), unit);
  unitField->setReadOnly(!service);
  body->endRow();
  QLineEdit* priceField = body->addLineField(QStringLiteral("Birim Fiyat (₺)"), priceText, checkQuoteLinePrice);
  addAmountEcho(priceField);
  // The price's help text depends on vatAdded, because that decides whether the price was seeded
  // before VAT.
  body->setFieldHelp(priceField, vatAdded ? QStringLiteral("KDV hariç — KDV teklif toplamına eklenir")
                                          : QStringLiteral("KDV eklenmez — müşterinin ödeyeceği fiyat"));
  QLineEdit* discountField = body->addLineField(QStringLiteral("İskonto (opsiyonel)"), formatQuoteNumber(discount),
                                                checkQuoteLineRate, QStringLiteral("%"));
  addAmountEcho(discountField, EchoKind::percent);
  body->setFieldHelp(discountField, QStringLiteral("Bu satıra özel indirim oranı — teklif geneli indirimden ayrı"));
  QLineEdit* rateField =
      body->addLineField(QStringLiteral("KDV Oranı"), formatQuoteNumber(rate), checkQuoteLineRate, QStringLiteral("%"));
  addAmountEcho(rateField, EchoKind::percent);
  body->setFieldHelp(rateField, QStringLiteral("Ürünün kendi oranı ya da teklif genelinin varsayılanı önceden "
                                               "dolduruldu — bu satırdan değiştirilebilir"));
  // Only an existing line gets a delete action.
  KitButton* remove = existing ? body->addAction(QStringLiteral("Sil"), false, true) : nullptr;

  // A shared_ptr, because both the delete handler and the save callback hold the flag, and both
  // can run after this function returns.
  auto removeAsked = std::make_shared<bool>(false);
  const std::optional<QString> productId = existing        ? existing->productId.toOptional()
                                           : productForNew ? std::optional<QString>(productForNew->id)
                                                           : std::nullopt;
  OverlayDialog* dialog = openFormDialog(
      from, body, QStringLiteral("İptal"), QStringLiteral("Kaydet"), false,
      [done = std::move(done), removeAsked, service, productId, priceText,
       storedPrice](const std::optional<QStringList>& texts) {
        // Without a callback there is nothing to report.
        if (!done) return;
        QuoteLineAnswer answer;
        if (texts) {
          QuoteItem item;
          item.productId = productId;
          item.name = texts->value(0).trimmed();
          // Quantity text that does not parse becomes 0.
          item.quantity = parseDecimalInput(texts->value(1)).value_or(0.0);
          const QString unitText = texts->value(2).trimmed();
          // A blank unit falls back to the default unit used when seeding.
          item.unit = unitText.isEmpty() ? QStringLiteral("adet") : unitText;
          // Compares the text itself, so retyping the same figure still counts as untouched. A new
          // line has no stored price, so its price is always parsed.
          item.unitPrice = storedPrice && texts->value(3) == priceText
                               ? *storedPrice
                               : parsePriceInput(texts->value(3)).value.value_or(0.0);
          item.type = service ? QuoteItemType::service : QuoteItemType::product;
          // The discount is rounded with roundRate; the VAT rate is stored as read.
          item.discountPercent = limits::roundRate(quoteNumberOrZero(texts->value(4)));
          item.vatRate = quoteNumberOrZero(texts->value(5));
          answer.line = item;
        } else {
          // With no texts, the shared flag tells a delete apart from a cancel.
          answer.remove = *removeAsked;
        }
        done(answer);
      });
  // openFormDialog can return null, and a new line has no delete button; the handler is wired only
  // when both exist.
  if (dialog && remove) {
    remove->setOnClick([dialog, removeAsked] {
      *removeAsked = true;
      // Closes the dialog as not saved, so the callback receives no texts and reads the flag as a
      // removal.
      dialog->pop(false);
    });
  }
  return dialog;
}

}  // namespace zentrova
