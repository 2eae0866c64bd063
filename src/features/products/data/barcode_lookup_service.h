#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "platform/http/http_client.h"

class QObject;

namespace zentrova {

struct AppConfig;

// A product suggestion of a public product database.
struct BarcodeProductInfo {
  QString name;
  std::optional<QString> imageUrl;
  QString source;  // "openfoodfacts" or "openproductsfacts"
  friend bool operator==(const BarcodeProductInfo&, const BarcodeProductInfo&) = default;
};

// The base addresses of the two public product databases (deployment configuration).
struct BarcodeLookupHosts {
  QString openFoodFacts = QStringLiteral("https://world.openfoodfacts.org");
  QString openProductsFacts = QStringLiteral("https://world.openproductsfacts.org");
  static BarcodeLookupHosts fromConfig(const AppConfig& config);
};

// Asks Open Food Facts and then Open Products Facts about a barcode the catalogue does not know.
// Never blocks and never fails: the answer (or none, for a miss and for any failure alike)
// arrives later on the event loop.
class BarcodeLookupService {
 public:
  static constexpr int kDefaultTimeoutMs = 6000;
  static constexpr qint64 kMaxReplyBytes = 1024 * 1024;
  static inline const QByteArray kUserAgent = QByteArrayLiteral("Zentrova-TalloraApp/1.0 (Desktop)");

  explicit BarcodeLookupService(BarcodeLookupHosts hosts = {}, int timeoutMs = kDefaultTimeoutMs);

  // `done` runs once with the first database's answer that is not none, or none; never inside
  // this call, and never once `context` is destroyed. The databases are asked one after the
  // other, each given `timeoutMs`.
  void lookup(const QString& barcode, QObject* context,
              std::function<void(const std::optional<BarcodeProductInfo>&)> done);

 private:
  void ask(int index, const QString& code, QObject* context,
           std::function<void(const std::optional<BarcodeProductInfo>&)> done);

  BarcodeLookupHosts hosts_;
  int timeoutMs_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);  // answers stop when the service goes
  http::Client client_;
};

// The request of one database: "/api/v2/product/" + the code (percent-encoded) + ".json" under
// `baseUrl`, asking only for the fields used.
QUrl barcodeProductUrl(const QString& baseUrl, const QString& code);
// The suggestion in one database's reply, tagged `source`; none for anything but a 200 with a
// product that has a name.
std::optional<BarcodeProductInfo> parseBarcodeProductReply(const http::Response& reply, const QString& source);
// The product name, with the first brand before it and the quantity after it unless the name
// already holds them (case-insensitive): "Süzme Peynir", "Yayla, Ova", "500 g" →
// "Yayla Süzme Peynir (500 g)".
QString suggestedProductName(const QString& productName, const std::optional<QString>& brands,
                             const std::optional<QString>& quantity);

}  // namespace zentrova
