/*
 * Looks up a barcode in two public product databases over HTTP. It turns the JSON reply into a
 * suggested name, a picture address and a source tag. lookup trims and checks the code. ask then
 * tries the first database and falls back to the second on a miss or an unusable host.
 * parseBarcodeProductReply bounds each text it keeps to one plain line. Early misses are also
 * answered on a later event-loop turn, and a reply that arrives after the service is destroyed is
 * dropped.
 */
#include "features/products/data/barcode_lookup_service.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>
#include <array>
#include <utility>

#include "core/text/plain_text.h"
#include "features/products/data/barcode_catalog_repository.h"
#include "platform/config/app_config.h"

namespace zentrova {

namespace {

// Thrown by textMember to abandon a reply whose member has the wrong type.
struct Failed {};

// A picture address longer than this is no picture address.
constexpr qsizetype kMaxImageUrlLength = 2048;

// A text member: absent or null gives none; another type fails the reply.
std::optional<QString> textMember(const QJsonObject& o, const char* key) {
  const QJsonValue v = o.value(QLatin1String(key));
  if (v.isUndefined() || v.isNull()) return std::nullopt;
  // A wrong type fails the whole reply, not just this field.
  if (!v.isString()) throw Failed{};
  return v.toString();
}

}  // namespace

BarcodeLookupHosts BarcodeLookupHosts::fromConfig(const AppConfig& config) {
  return {config.openFoodFactsBaseUrl, config.openProductsFactsBaseUrl};
}

QUrl barcodeProductUrl(const QString& baseUrl, const QString& code) {
  QString base = baseUrl.trimmed();
  while (base.endsWith(u'/')) base.chop(1);
  // The code is percent-encoded as one path segment. StrictMode leaves the URL invalid on bad
  // input, so ask can skip that host.
  QUrl url(base + QStringLiteral("/api/v2/product/") + QString::fromLatin1(QUrl::toPercentEncoding(code)) +
               QStringLiteral(".json"),
           QUrl::StrictMode);
  QUrlQuery query;
  // The fields parameter asks only for the members the parse reads.
  query.addQueryItem(QStringLiteral("fields"),
                     QStringLiteral("product_name,brands,quantity,image_front_url,image_url"));
  url.setQuery(query);
  return url;
}

QString suggestedProductName(const QString& productName, const std::optional<QString>& brands,
                             const std::optional<QString>& quantity) {
  QString name = productName;
  if (brands && !brands->isEmpty()) {
    // Only the first brand before a comma is used. It is prepended unless the name already holds
    // it in any case. Name Cola, brands "Fizz, Other" and quantity "330 ml" give "Fizz Cola (330
    // ml)".
    const QString brand = brands->section(u',', 0, 0).trimmed();
    if (!brand.isEmpty() && !name.toLower().contains(brand.toLower())) name = brand + u' ' + name;
  }
  if (quantity && !quantity->isEmpty() && !name.toLower().contains(quantity->toLower()))
    name = name + QStringLiteral(" (") + *quantity + u')';
  return name.trimmed();
}

std::optional<BarcodeProductInfo> parseBarcodeProductReply(const http::Response& reply, const QString& source) {
  // Any HTTP status other than 200 is a miss.
  if (reply.status != 200) return std::nullopt;
  try {
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(reply.body, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) return std::nullopt;
    const QJsonObject root = doc.object();
    const QJsonValue status = root.value(QLatin1String("status"));
    // A found product carries a numeric status of 1; any other status is a miss.
    if (!status.isDouble() || status.toDouble() != 1.0) return std::nullopt;
    const QJsonValue productValue = root.value(QLatin1String("product"));
    if (!productValue.isObject()) return std::nullopt;
    const QJsonObject product = productValue.toObject();
    // Whatever a public database says is bounded and made one plain line before it is
    // offered to the sheet or shared with other shops.
    auto plain = [](std::optional<QString> v) {
      return v ? std::optional<QString>(plainSingleLine(*v, kMaxOutsideNameLength)) : std::nullopt;
    };
    const QString productName = plain(textMember(product, "product_name")).value_or(QString());
    // Without a product name there is nothing to suggest.
    if (productName.isEmpty()) return std::nullopt;
    const auto brands = plain(textMember(product, "brands"));
    const auto quantity = plain(textMember(product, "quantity"));
    const auto address = [](std::optional<QString> v) -> std::optional<QString> {
      if (!v) return std::nullopt;
      // The address is cut at one past the limit. An over-long address then shows as too long and
      // is dropped, rather than being shortened into a different address.
      const QString url = plainSingleLine(*v, kMaxImageUrlLength + 1);
      // An address holding a space is refused.
      if (url.isEmpty() || url.size() > kMaxImageUrlLength || url.contains(u' ')) return std::nullopt;
      return url;
    };
    std::optional<QString> image = address(textMember(product, "image_front_url"));
    // The front picture is preferred; the generic picture is the fallback.
    if (!image) image = address(textMember(product, "image_url"));
    // The name is bounded again because the brand and quantity can lengthen it past the limit.
    const QString name = plainSingleLine(suggestedProductName(productName, brands, quantity), kMaxOutsideNameLength);
    return BarcodeProductInfo{name, image, source};
  } catch (const Failed&) {
    return std::nullopt;
  }
}

BarcodeLookupService::BarcodeLookupService(BarcodeLookupHosts hosts, int timeoutMs)
    : hosts_(std::move(hosts)), timeoutMs_(timeoutMs) {}

void BarcodeLookupService::lookup(const QString& barcode, QObject* context,
                                  std::function<void(const std::optional<BarcodeProductInfo>&)> done) {
  const QString code = barcode.trimmed();
  if (code.isEmpty() || !isLookupBarcode(code)) {
    // Answered on a later turn like every other lookup.
    QPointer<QObject> guard(context);
    const bool hasContext = context != nullptr;
    QTimer::singleShot(0, [guard, hasContext, done = std::move(done)] {
      if (!hasContext || guard) done(std::nullopt);
    });
    return;
  }
  ask(0, code, context, std::move(done));
}

void BarcodeLookupService::ask(int index, const QString& code, QObject* context,
                               std::function<void(const std::optional<BarcodeProductInfo>&)> done) {
  const std::array<std::pair<QString, QString>, 2> databases = {
      std::pair{hosts_.openFoodFacts, QStringLiteral("openfoodfacts")},
      std::pair{hosts_.openProductsFacts, QStringLiteral("openproductsfacts")}};
  // Index 0 is the food database and index 1 the general one. ask is only reached with 0, or with
  // index + 1 while that is below 2.
  const auto& [host, tag] = databases[static_cast<std::size_t>(index)];
  const QUrl url = barcodeProductUrl(host, code);
  if (!url.isValid()) {
    // A host that gives no valid URL is skipped in favour of the next database.
    if (index + 1 < static_cast<int>(databases.size())) return ask(index + 1, code, context, std::move(done));
    QTimer::singleShot(0, [done = std::move(done)] { done(std::nullopt); });
    return;
  }
  // The reply handler captures this. A weak copy of alive_ lets it see that the service has been
  // destroyed.
  std::weak_ptr<int> alive = alive_;
  // An answer is a few kilobytes; anything past the limit is no hit.
  http::GetLimits limits;
  limits.maxBodyBytes = kMaxReplyBytes;
  client_.get(
      url, {{QByteArrayLiteral("User-Agent"), kUserAgent}}, timeoutMs_, limits, context,
      [this, alive, index, code, context, tag = tag, done = std::move(done)](const http::Response& reply) mutable {
        // The service is gone, so neither done nor this may be touched.
        if (alive.expired()) return;
        auto info = parseBarcodeProductReply(reply, tag);
        // A hit, or a miss from the last database, ends the lookup; a miss from the first database
        // tries the second.
        if (info || index + 1 >= 2) return done(info);
        ask(index + 1, code, context, std::move(done));
      });
}

}  // namespace zentrova
