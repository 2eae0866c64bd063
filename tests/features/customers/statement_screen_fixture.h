/*
 * SetUp gives the host a zero-margin vertical layout, puts a Messenger on it and attaches it to
 * messengerKey, builds the session and feature providers over the base fixture's app, registers
 * settings, customer and product providers, signs up the owner and seeds the business, then waits
 * for the providers to bind to it. The helpers build document paths under that business, write
 * customers and products straight into the store, read balance and stock back, and find overlays
 * and buttons; services() hands screens the same app, session, providers and messenger.
 */
#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <memory>

#include "core/application/feature_providers.h"
#include "core/application/session_context.h"
#include "core/application/settings_providers.h"
#include "core/business_fixture.h"
#include "core/overlays/messenger.h"
#include "core/overlays/modal_sheet.h"
#include "core/overlays/overlay_route.h"
#include "features/customers/application/customer_providers.h"
#include "features/customers/presentation/customer_screen_services.h"
#include "features/products/application/product_providers.h"
#include "features/sales/application/sale_providers.h"

namespace zentrova::testing {

// A signed-in owner of business 123456 on a temporary store, the application's feature
// providers bound to it, and a window with the root messenger to host screens and sheets.
class StatementScreenFixture : public BusinessFixture {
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
    providers->add<SettingsProviders>([](const FeatureScope& s) { return std::make_unique<SettingsProviders>(s.app, s.businessId); });
    providers->add<CustomerProviders>(
        [](const FeatureScope& s) { return std::make_unique<CustomerProviders>(s.database, s.businessId, s.clock); });
    providers->add<ProductProviders>(
        [](const FeatureScope& s) { return std::make_unique<ProductProviders>(s.database, s.businessId); });
    ownerUid = signUp("sahip@example.com");
    seedOwnerBusiness(kBusiness, ownerUid);
    // The providers' business id can lag behind the seeding, so no test starts before they report
    // 123456.
    ASSERT_TRUE(waitUntil([&] { return providers->businessId() == kBusiness; }));
  }

  // Overlays are closed first, then every direct child of the host except the messenger is deleted
  // while the app and providers still exist; drainEvents runs the deletions and any events still
  // pending.
  void TearDown() override {
    closeWindowOverlays(&host);
    for (QWidget* w : host.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
      if (w != messenger) delete w;
    drainEvents();
  }

  CustomerScreenServices services() {
    // Only push is filled in and every other callback stays empty; each route pushed is recorded
    // in pushed for tests to check.
    CustomerScreenServices s{*app, *session, *providers, messengerKey, {}, {}, {}, {}, {}, {}, {}};
    s.push = [this](const QString& l) { pushed.push_back(l); };
    return s;
  }

  template <typename W>
  W* show(W* widget) {
    // The layout stacks every shown widget in the host; draining events lets the widget be laid
    // out and shown before the test acts on it.
    host.layout()->addWidget(widget);
    host.show();
    drainEvents();
    return widget;
  }

  QString business() const { return "businesses/" + kBusiness; }
  docstore::DocumentReference customerRef(const QString& id) { return db().doc(business() + "/customers/" + id); }
  docstore::DocumentReference productRef(const QString& id) { return db().doc(business() + "/products/" + id); }
  docstore::CollectionReference entries(const QString& customerId) {
    return db().collection(business() + "/customers/" + customerId + "/transactions");
  }
  docstore::CollectionReference trash(const QString& customerId) {
    return db().collection(business() + "/customers/" + customerId + "/trash");
  }
  void putCustomer(const QString& id, const QString& name, double balance, const QString& phone = {}) {
    // Every customer gets account code MST-00001; the balance is written as given, not derived
    // from entries, and the phone field is left absent when empty.
    docstore::MapValue data{{"name", name}, {"balance", balance}, {"accountCode", "MST-00001"}};
    if (!phone.isEmpty()) data.set(QStringLiteral("phone"), phone);
    customerRef(id).set(data);
  }
  void putProduct(const QString& id, const QString& name, double price, double stock,
                  std::optional<double> vat = std::nullopt) {
    docstore::MapValue data{{"name", name}, {"price", price}, {"stock", stock}, {"isService", false}, {"unit", "adet"}};
    // vatRate is left absent when not given, so a line for this product takes a default rate
    // instead.
    if (vat) data.set(QStringLiteral("vatRate"), *vat);
    productRef(id).set(data);
  }
  double balance(const QString& id) { return customerRef(id).get().getDouble("balance"); }
  double stock(const QString& id) { return productRef(id).get().getDouble("stock"); }

  // The newest sheet or dialog over the host, once its entrance has ended.
  OverlayRoute* topRoute() {
    // Returns null, or a route still animating, when the wait times out.
    OverlayRoute* route = nullptr;
    waitUntil([&] { return (route = OverlayRoute::topOf(&host)) && !route->isAnimating(); });
    return route;
  }
  // Matches either a button's text or its object name and returns the first found, or null.
  static QAbstractButton* button(QWidget* root, const QString& textOrName) {
    for (auto* b : root->findChildren<QAbstractButton*>())
      if (b->text() == textOrName || b->objectName() == textOrName) return b;
    return nullptr;
  }
  // The same once it is there: for a button the test goes on to use.
  static QAbstractButton* needButton(QWidget* root, const QString& textOrName) {
    // A null root counts as nothing found instead of being dereferenced.
    return needFound([&] { return root ? button(root, textOrName) : nullptr; }, "button", textOrName);
  }
  QString snackBar() const { return messenger->currentText(); }

  // Owned by the fixture; the messenger and every shown screen are its children.
  QWidget host;
  Messenger* messenger = nullptr;
  MessengerKey messengerKey;
  std::unique_ptr<SessionContext> session;
  std::unique_ptr<FeatureProviders> providers;
  QString ownerUid;
  std::vector<QString> pushed;
};

}  // namespace zentrova::testing
