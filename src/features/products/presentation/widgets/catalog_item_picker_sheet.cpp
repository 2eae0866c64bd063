/*
 * Builds the catalogue picker for goods or services and its quick-create dialog.
 * showCatalogItemPickerSheet fills a ProductPickerSetup with the kind's texts and a create
 * callback, then hands it to openProductPickerSheet. The create callback opens a form dialog whose
 * fields are checked by the checkQuickCreate functions. On submit the texts are mapped back into a
 * QuickCreateForm in field order and turned into a NewProduct, which is added through
 * runInBackground. On success the sheet closes with a Product built from the returned id and the
 * typed values.
 */
#include "features/products/presentation/widgets/catalog_item_picker_sheet.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <memory>

#include "core/kit/amount_echo.h"
#include "core/data/record_limits.h"
#include "core/text/number_input.h"
#include "core/text/price_input.h"
#include "core/overlays/form_dialog.h"
#include "core/overlays/messenger.h"
#include "core/overlays/overlay_route.h"
#include "features/products/application/product_providers.h"
#include "features/products/presentation/widgets/product_picker_setup.h"

namespace zentrova {

// A function-local static is built once, on the first call, and returned by reference, so the
// dialog's choice field and every other caller share the same list.
const QStringList& quickCreateUnits() {
  static const QStringList units{QStringLiteral("adet"),  QStringLiteral("kg"),    QStringLiteral("lt"),
                                 QStringLiteral("paket"), QStringLiteral("metre"), QStringLiteral("saat"),
                                 QStringLiteral("iş")};
  return units;
}

QString checkQuickCreateName(const QString& text) {
  return text.trimmed().isEmpty() ? QStringLiteral("Ad gerekli") : QString();
}

// A blank text means "not given" and passes. Otherwise the text must parse as a decimal and
// satisfy limits::isPrice, or the caller's `message` is returned; the dialog uses this for stock
// with "Geçersiz stok".
QString checkQuickCreateNumber(const QString& text, const QString& message) {
  if (text.trimmed().isEmpty()) return {};
  const std::optional<double> value = parseDecimalInput(text);
  return value && limits::isPrice(*value) ? QString() : message;
}

// Parse failures collapse onto two messages: the too-many-decimals error from parsePriceInput
// becomes kPriceDecimalsMessage, and any other failure becomes the generic invalid-price message.
QString checkQuickCreatePrice(const QString& text) {
  if (text.trimmed().isEmpty()) return {};
  const AmountInput input = parsePriceInput(text);
  if (input.isValid()) return {};
  return input.error == kAmountDecimalsMessage ? kPriceDecimalsMessage : limits::kInvalidPriceMessage;
}

// Blank or unparsable numbers become 0 through value_or, and a service ignores the stock text
// entirely. For example, a good with price "" and stock "5" gets price 0 and stock 5; the same
// texts for a service give price 0 and stock 0.
NewProduct quickCreateProduct(const QuickCreateForm& form, bool services) {
  NewProduct p;
  p.name = form.name.trimmed();
  p.price = parseDecimalInput(form.price).value_or(0.0);
  p.stock = services ? 0.0 : parseDecimalInput(form.stock).value_or(0.0);
  p.unit = form.unit;
  const QString category = form.category.trimmed();
  // A category that is blank after trimming is not assigned, so p.category keeps NewProduct's
  // default.
  if (!category.isEmpty()) p.category = category;
  p.isService = services;
  return p;
}

namespace {

// The quick-create dialog over the sheet's content; a successful add closes the sheet with
// the new product.
void showQuickCreateDialog(QWidget* content, ProductProviders& providers, bool services,
                           const MessengerKey& messenger) {
  auto* body = new FormDialogBody(services ? QStringLiteral("Yeni Hizmet") : QStringLiteral("Yeni Ürün"));
  body->setObjectName(QStringLiteral("catalogQuickCreate"));
  body->addLineField(services ? QStringLiteral("Hizmet Adı *") : QStringLiteral("Ürün Adı *"), {},
                     checkQuickCreateName);
  body->beginRow();
  addAmountEcho(body->addLineField(
      services ? QStringLiteral("Fiyat (₺, opsiyonel)") : QStringLiteral("Fiyat (₺)"), {},
      checkQuickCreatePrice));
  // The stock field exists only for goods, which changes the number of fields; the submit callback
  // below must skip the same slot.
  if (!services)
    addAmountEcho(body->addLineField(QStringLiteral("Stok (opsiyonel)"), {},
                                     [](const QString& t) { return checkQuickCreateNumber(t, QStringLiteral("Geçersiz stok")); }),
                  EchoKind::quantity);
  body->endRow();
  body->addChoiceField(QStringLiteral("Birim"), quickCreateUnits());
  body->addLineField(QStringLiteral("Kategori (opsiyonel)"), {});

  // The QPointer turns null if the sheet is destroyed while the dialog or the background add is
  // still pending, and both callbacks check it before touching the sheet.
  QPointer<QWidget> sheet(content);
  openFormDialog(content, body, QStringLiteral("İptal"), QStringLiteral("Oluştur"), false,
                 [sheet, &providers, services, messenger](const std::optional<QStringList>& texts) {
                   if (!texts || !sheet) return;
                   QuickCreateForm form;
                   // The texts arrive in the order the fields were added: name, price, stock
                   // (goods only), unit, category. The index walks that same order and skips stock
                   // for a service, so unit and category stay aligned.
                   int i = 0;
                   form.name = texts->value(i++);
                   form.price = texts->value(i++);
                   if (!services) form.stock = texts->value(i++);
                   form.unit = texts->value(i++);
                   form.category = texts->value(i++);
                   const NewProduct input = quickCreateProduct(form, services);
                   // The background job writes the new id into this shared string, and the success
                   // callback reads the same string to fill created.id.
                   auto id = std::make_shared<QString>();
                   BackgroundCallbacks callbacks;
                   callbacks.onSuccess = [sheet, input, id] {
                     if (!sheet) return;
                     Product created;
                     created.id = *id;
                     created.name = input.name;
                     created.price = input.price;
                     created.stock = input.stock;
                     created.unit = input.unit;
                     created.category = input.category;
                     created.isService = input.isService;
                     // The product handed back is assembled from the typed input and the returned
                     // id, not read back from the repository. It travels as a shared_ptr<Product>
                     // inside the QVariant that closes the sheet.
                     closeSheet(sheet, QVariant::fromValue(std::make_shared<Product>(created)));
                   };
                   // Only onSuccess is set here. A failed add reaches the messenger through
                   // runInBackground with this title, and the sheet stays open.
                   runInBackground(
                       messenger,
                       [&providers, input, id] { *id = providers.productRepositoryProvider().addProduct(input); },
                       QStringLiteral("Ürün oluşturulamadı"), std::move(callbacks));
                 });
}

}  // namespace

ModalSheet* showCatalogItemPickerSheet(QWidget* context, ProductProviders& providers, bool services,
                                       const MessengerKey& messenger,
                                       std::function<void(std::optional<Product>)> done) {
  ProductPickerSetup setup;
  setup.objectName = QStringLiteral("catalogPicker");
  setup.title = services ? QStringLiteral("Hizmet Seç") : QStringLiteral("Ürün Seç");
  setup.searchHint = services ? QStringLiteral("Hizmet ara") : QStringLiteral("Ürün ara");
  setup.emptyText = services ? QStringLiteral("Henüz hizmet eklenmedi") : QStringLiteral("Henüz ürün eklenmedi");
  setup.noMatchText = QStringLiteral("Sonuç bulunamadı");
  setup.services = services;
  setup.createLabel = services ? QStringLiteral("+ Yeni Hizmet Oluştur") : QStringLiteral("+ Yeni Ürün Oluştur");
  // `providers` is captured by reference and `messenger` by value; the create button calls this
  // with the sheet's content as the dialog's parent.
  setup.create = [&providers, services, messenger](QWidget* content) {
    showQuickCreateDialog(content, providers, services, messenger);
  };
  // The sheet opens at 75 % of the window's height and can grow to at most 92 %.
  setup.heightFraction = 0.75;
  setup.maxHeightFraction = 0.92;
  return openProductPickerSheet(context, providers, std::move(setup), std::move(done));
}

}  // namespace zentrova
