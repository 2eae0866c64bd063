/*
 * Builds a business fixture that hosts the product screens in one window. It holds a layout host
 * with a Messenger, a session, and feature providers for settings and products, with the products'
 * barcode lookups pointed at a local HTTP server under the /off and /opf prefixes. SetUp signs up
 * an owner, seeds the business and waits until the providers are bound to kBusiness before showing
 * the host, so every test starts on a live business. Tests open sheets through services(), which
 * records pushed pages and answers scan requests from nextScan. Helpers then find widgets by
 * object name or text and read products straight from the store.
 */
#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

#include "core/application/feature_providers.h"
#include "core/application/session_context.h"
#include "core/application/settings_providers.h"
#include "core/business_fixture.h"
#include "core/overlays/messenger.h"
#include "core/overlays/overlay_route.h"
#include "core/overlays/sheet_header.h"
#include "core/widget_test_helpers.h"
#include "features/products/application/product_providers.h"
#include "features/products/presentation/product_screen_services.h"
#include "features/products/presentation/widgets/add_edit_product_sheet.h"
#include "local_http_server.h"

namespace zentrova::testing {

// The product screens over a real store, with the public databases served on 127.0.0.1.
class ProductScreensFixture : public BusinessFixture {
 protected:
  // The business id seeded in SetUp; products() and every product path are built from it.
  static inline const QString kBusiness = QStringLiteral("123456");

  void SetUp() override {
    host.resize(1280, 800);
    // The layout is parented to host and is not a QWidget, so TearDown's child sweep leaves it
    // alone while deleting the pages pushPage added to it.
    new QVBoxLayout(&host);
    host.layout()->setContentsMargins(0, 0, 0, 0);
    // The messenger is a direct child of host, which is why TearDown skips it; messengerKey is the
    // handle the screen services receive.
    messenger = new Messenger(&host);
    messengerKey.attach(messenger);
    session = std::make_unique<SessionContext>(*app);
    providers = std::make_unique<FeatureProviders>(*app, *session);
    // Both product databases share the local server under distinct prefixes, so a test registers
    // answers with server.on("/off/...") and can check server.requests() to see whether the
    // network was asked at all.
    const BarcodeLookupHosts hosts{server.baseUrl() + "/off", server.baseUrl() + "/opf"};
    // Providers are registered as factories over a FeatureScope, so each is built from the scope's
    // app, database and business id rather than from the fixture directly.
    providers->add<SettingsProviders>(
        [](const FeatureScope& s) { return std::make_unique<SettingsProviders>(s.app, s.businessId); });
    providers->add<ProductProviders>([hosts](const FeatureScope& s) {
      return std::make_unique<ProductProviders>(s.database, s.businessId, ProductSalesSources{}, hosts);
    });
    const QString owner = signUp("sahip@example.com");
    seedOwnerBusiness(kBusiness, owner);
    // Binding the business is asynchronous; a failed wait here is a fatal failure in SetUp, so the
    // test body does not run.
    ASSERT_TRUE(waitUntil([&] { return providers->businessId() == kBusiness; }));
    host.show();
  }

  void TearDown() override {
    // Overlays go first through their own close path; the loop then deletes whatever direct
    // children remain, pushed pages included.
    closeWindowOverlays(&host);
    for (QWidget* w : host.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
      if (w != messenger) delete w;
    // Lets deferred deletions and queued events run before the fixture's members are destroyed.
    drainEvents();
  }

  // Each call builds a fresh services value wired to this fixture's app, providers and messenger.
  ProductScreenServices services() {
    ProductScreenServices s;
    s.app = app.get();
    s.providers = providers.get();
    s.messenger = messengerKey;
    // The owner lock reads privacy mode, owner auth and the live staff profile, which starts
    // empty, so no staff member is signed in unless a test sets one.
    s.ownerLock.privacy = &app->privacyMode();
    s.ownerLock.ownerAuth = &app->ownerAuth();
    s.ownerLock.staffProfile = staffProfile;
    s.ownerLock.messenger = messengerKey;
    // Pushing only records the page in a QPointer and appends it to the layout; the pointer clears
    // itself if the page is deleted.
    s.pushPage = [this](QWidget* page) {
      pushed = page;
      host.layout()->addWidget(page);
    };
    // Scans answer at once with nextScan, which is unset by default, so an untouched test reports
    // no code.
    s.scanBarcode = [this](QWidget*, std::function<void(const std::optional<QString>&)> done) { done(nextScan); };
    return s;
  }

  docstore::CollectionReference products() { return db().collection("businesses/" + kBusiness + "/products"); }
  Product stored(const QString& id) { return Product::fromDocument(products().doc(id).get()); }
  // Every product gets price 10 and unit "adet"; the barcode key is written only when one is
  // given. The id is returned so calls can be nested.
  QString put(const QString& id, const QString& name, double stock, std::optional<QString> barcode = std::nullopt) {
    docstore::MapValue data{{"name", name}, {"price", 10.0}, {"stock", stock}, {"unit", "adet"}};
    if (barcode) data.set(QStringLiteral("barcode"), *barcode);
    products().doc(id).set(data);
    return id;
  }

  // Waits for the topmost route to stop animating; if the wait times out, the last value seen is
  // returned, which may be nullptr or a route still animating.
  OverlayRoute* topRoute() {
    OverlayRoute* route = nullptr;
    waitUntil([&] { return (route = OverlayRoute::topOf(&host)) && !route->isAnimating(); });
    return route;
  }
  // A given product opens the sheet in edit mode, and a given barcode pre-fills the add sheet and
  // starts its lookup.
  OverlayRoute* openSheet(std::optional<Product> existing = std::nullopt, std::optional<QString> barcode = std::nullopt) {
    showAddEditProductSheet(&host, services(), existing, barcode);
    return topRoute();
  }
  // Kit widgets have no meta-object of their own: they are found by name.
  static QString titleOf(QWidget* root) {
    // A null root or a missing header yields an empty title instead of a crash.
    auto* header = root ? root->findChild<QWidget*>("productSheetHeader") : nullptr;
    return header ? static_cast<SheetHeader*>(header)->title() : QString();
  }
  // Returns nullptr when no line edit has that name; callers that dereference it rely on the field
  // existing.
  static QLineEdit* field(QWidget* root, const char* name) { return root->findChild<QLineEdit*>(name); }
  // The first button in findChildren order whose text or object name matches wins; visibility is
  // not checked.
  static QAbstractButton* button(QWidget* root, const QString& textOrName) {
    for (auto* b : root->findChildren<QAbstractButton*>())
      if (b->text() == textOrName || b->objectName() == textOrName) return b;
    return nullptr;
  }
  // The same once it is there: for a button the test goes on to use.
  static QAbstractButton* needButton(QWidget* root, const QString& textOrName) {
    // A null root makes the lambda yield nullptr instead of dereferencing it.
    return needFound([&] { return root ? button(root, textOrName) : nullptr; }, "button", textOrName);
  }
  bool closed(OverlayRoute* route) {
    // The guard makes a route deleted during the wait count as closed, just as a hidden one does.
    QPointer<OverlayRoute> guard(route);
    return waitUntil([&] { return !guard || !guard->isVisible(); });
  }
  QStringList productNames() {
    QStringList names;
    // Lists every document in the collection in the store's order; tests compare the result with
    // exact lists.
    for (const auto& d : products().get()) names << Product::fromDocument(d).name;
    return names;
  }

  // Members are destroyed in reverse order, so the server outlives host and the providers built on
  // its URLs.
  LocalHttpServer server;
  QWidget host;
  Messenger* messenger = nullptr;
  MessengerKey messengerKey;
  std::unique_ptr<SessionContext> session;
  std::unique_ptr<FeatureProviders> providers;
  std::optional<QString> nextScan;
  // Starts with no active staff profile; the owner lock shares this live value through services().
  state::LivePtr<std::optional<ActiveStaffProfile>> staffProfile =
      state::Live<std::optional<ActiveStaffProfile>>::create(std::nullopt);
  QPointer<QWidget> pushed;
};

}  // namespace zentrova::testing
