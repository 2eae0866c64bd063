/*
 * Gives each sales test a 1280×800 host window holding a Messenger, a session and feature
 * providers for settings, sales and products, with an owner signed up and business 123456 seeded
 * unless withBusiness is cleared before SetUp. services() hands screens a barcode scanner that
 * looks up each code in scanned through the given lookup and returns scannedProducts plus every
 * product found. The other helpers write and read products and sales under the business and find
 * overlays and buttons on the host. TearDown closes overlays and deletes every direct child of the
 * host except the messenger.
 */
#pragma once

#include <QAbstractButton>
#include <QPointer>
#include <QVBoxLayout>
#include <memory>
#include <vector>

#include "core/application/feature_providers.h"
#include "core/application/session_context.h"
#include "core/application/settings_providers.h"
#include "core/business_fixture.h"
#include "core/overlays/messenger.h"
#include "core/overlays/overlay_route.h"
#include "core/widget_test_helpers.h"
#include "core/window/shell_overlays.h"
#include "features/customers/application/customer_providers.h"
#include "features/products/application/product_providers.h"
#include "features/products/application/scan_lookup.h"
#include "features/sales/application/sale_providers.h"
#include "features/sales/presentation/sales_screen_services.h"

namespace zentrova::testing {

// A signed-in owner of business 123456 on a temporary store, the providers the sales screens
// use, a window with the root messenger, and a scanner that answers with set lines.
class SalesFixture : public BusinessFixture {
 protected:
  static inline const QString kBusiness = QStringLiteral("123456");

  void SetUp() override {
    host.resize(1280, 800);
    new QVBoxLayout(&host);
    host.layout()->setContentsMargins(0, 0, 0, 0);
    messenger = new Messenger(&host);
    messengerKey.attach(messenger);
    session = std::make_unique<SessionContext>(*app);
    providers = std::make_unique<FeatureProviders>(*app, *session);
    providers->add<SettingsProviders>(
        [](const FeatureScope& s) { return std::make_unique<SettingsProviders>(s.app, s.businessId); });
    providers->add<SaleProviders>(
        [](const FeatureScope& s) { return std::make_unique<SaleProviders>(s.database, s.businessId); });
    providers->add<ProductProviders>(
        [](const FeatureScope& s) { return std::make_unique<ProductProviders>(s.database, s.businessId); });
    if (withBusiness) {
      const QString owner = signUp("sahip@example.com");
      seedOwnerBusiness(kBusiness, owner);
      // SetUp returns here, before host.show(), if the providers never switch to the seeded
      // business.
      ASSERT_TRUE(waitUntil([&] { return providers->businessId() == kBusiness; }));
    }
    host.show();
  }

  void TearDown() override {
    closeWindowOverlays(&host);
    // The messenger is spared because host owns it and the fixture keeps a raw pointer to it.
    for (QWidget* w : host.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
      if (w != messenger) delete w;
    drainEvents();
  }

  SalesScreenServices services() {
    SalesScreenServices s{*app, *session, *providers, messengerKey, {}, {}};
    s.scanBarcodes = [this](QWidget* from, ScanLookup lookup, std::function<void(std::vector<ScannedCartItem>)> done) {
      // The codes are looked up one after another, as a scanner page does, and the lines go
      // back once the last answer has come.
      struct Run {
        ScanLookup lookup;
        std::vector<std::pair<QString, double>> codes;
        std::vector<ScannedCartItem> lines;
        std::function<void(std::vector<ScannedCartItem>)> done;
        QPointer<QWidget> from;
      };
      // scanned and scannedProducts are copied now, so later changes affect only later scans;
      // found products are appended after scannedProducts.
      auto run = std::make_shared<Run>(Run{std::move(lookup), scanned, scannedProducts, std::move(done), from});
      auto step = std::make_shared<std::function<void(std::size_t)>>();
      *step = [run, weakStep = std::weak_ptr<std::function<void(std::size_t)>>(step)](std::size_t i) {
        // With no codes, done runs before scanBarcodes returns, with scannedProducts alone.
        if (i == run->codes.size()) {
          run->done(run->lines);
          return;
        }
        run->lookup(run->codes[i].first, run->from, [run, weakStep, i](const ScanLookupAnswer& a) {
          // A code answered without a product adds no line.
          if (a.product) run->lines.push_back({*a.product, run->codes[i].second});
          // If a later scan has replaced pendingScan, the lock fails and this run ends without
          // calling done.
          if (auto next = weakStep.lock()) (*next)(i + 1);
        });
      };
      pendingScan = step;
      (*step)(0);
    };
    return s;
  }

  QString business() const { return "businesses/" + kBusiness; }
  docstore::DocumentReference productRef(const QString& id) { return db().doc(business() + "/products/" + id); }
  docstore::CollectionReference salesRef() { return db().collection(business() + "/sales"); }
  void putProduct(const QString& id, const QString& name, double price, double stock,
                  std::optional<double> vat = std::nullopt, const QString& barcode = {},
                  const QString& category = {}) {
    // vatRate, barcode and category are left out of the document unless given, rather than written
    // as zero or empty.
    docstore::MapValue data{{"name", name}, {"price", price}, {"stock", stock}, {"isService", false}, {"unit", "adet"}};
    if (vat) data.set(QStringLiteral("vatRate"), *vat);
    if (!barcode.isEmpty()) data.set(QStringLiteral("barcode"), barcode);
    if (!category.isEmpty()) data.set(QStringLiteral("category"), category);
    productRef(id).set(data);
  }
  double stock(const QString& id) { return productRef(id).get().getDouble("stock"); }
  const SaleRepository& sales() { return providers->get<SaleProviders>().saleRepositoryProvider(); }
  QString addSale(QList<TransactionItem> items, PaymentMethod method = PaymentMethod::cash,
                  const QString& cashier = QStringLiteral("İşletmem")) {
    return sales().addSale({.cashierName = cashier, .items = std::move(items), .note = {}, .paymentMethod = method});
  }
  static TransactionItem item(const QString& productId, double quantity, double unitPrice) {
    // Every line is priced with a 20 percent VAT rate.
    return TransactionItem{productId, QStringLiteral("Ürün ") + productId, quantity, QStringLiteral("adet"), unitPrice,
                           20.0};
  }
  std::optional<Sale> sale(const QString& id) { return sales().fetchSale(id); }

  // The newest sheet or dialog over the host, once its entrance has ended.
  OverlayRoute* topRoute() {
    OverlayRoute* route = nullptr;
    // route is set on each check, so if the wait ends unmet it holds whatever the last check saw,
    // possibly null or still animating.
    waitUntil([&] { return (route = OverlayRoute::topOf(&host)) && !route->isAnimating(); });
    return route;
  }
  static QAbstractButton* button(QWidget* root, const QString& textOrName) {
    // All descendants are searched, and the first match in findChildren order wins.
    for (auto* b : root->findChildren<QAbstractButton*>())
      if (b->text() == textOrName || b->objectName() == textOrName) return b;
    return nullptr;
  }
  // The same once it is there: for a button the test goes on to use.
  static QAbstractButton* needButton(QWidget* root, const QString& textOrName) {
    // A null root yields no button instead of being dereferenced.
    return needFound([&] { return root ? button(root, textOrName) : nullptr; }, "button", textOrName);
  }
  QString snackBar() const { return messenger->currentText(); }

  QWidget host;
  Messenger* messenger = nullptr;
  MessengerKey messengerKey;
  std::unique_ptr<SessionContext> session;
  std::unique_ptr<FeatureProviders> providers;
  std::vector<std::pair<QString, double>> scanned;  // what the scanner answers: (barcode, quantity)
  std::vector<ScannedCartItem> scannedProducts;      // answered as they are, before any code
  std::shared_ptr<std::function<void(std::size_t)>> pendingScan;  // keeps a scan's lookups going
  // Clear it before SetUp for a fixture without a signed-in owner or business.
  bool withBusiness = true;
};

}  // namespace zentrova::testing
