/*
 * Sets up a signed-in owner's business, the providers the quotation screens read, and a host
 * window with a messenger for tests to build screens in. SetUp registers each provider factory
 * before seeding the business, then waits until the providers report that business. services()
 * bundles the app, the session, the providers and the messenger key, and its navigation callbacks
 * record pushes, pages and pops instead of moving anywhere. show() places a screen in the host's
 * layout, and TearDown closes overlays and deletes every direct child except the messenger.
 */
#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QVBoxLayout>

#include "core/application/feature_providers.h"
#include "core/application/session_context.h"
#include "core/application/settings_providers.h"
#include "core/business_fixture.h"
#include "core/overlays/messenger.h"
#include "core/overlays/overlay_dialog.h"
#include "core/overlays/overlay_route.h"
#include "core/widget_test_helpers.h"
#include "core/window/shell_overlays.h"
#include "dialog_support.h"
#include "features/customers/application/customer_providers.h"
#include "features/products/application/product_providers.h"
#include "features/quotes/application/quote_providers.h"
#include "features/quotes/presentation/quote_screen_services.h"
#include "features/sales/application/sale_providers.h"

namespace zentrova::testing {

// A signed-in owner's business "123456" with the providers the quotation screens use, a host
// window with a messenger, and a navigator that records where the screens go.
class QuoteScreenFixture : public BusinessFixture {
 protected:
  static inline const QString kBusiness = QStringLiteral("123456");

  void SetUp() override {
    host.resize(1280, 800);
    // show() adds screens to this layout through host.layout(), so it has to exist before any test
    // shows a screen.
    new QVBoxLayout(&host);
    host.layout()->setContentsMargins(0, 0, 0, 0);
    messenger = new Messenger(&host);
    // Attaching the key lets services() hand screens and owner-lock prompts a way to reach this
    // messenger.
    messengerKey.attach(messenger);
    session = std::make_unique<SessionContext>(*app);
    providers = std::make_unique<FeatureProviders>(*app, *session);
    providers->add<SettingsProviders>(
        [](const FeatureScope& s) { return std::make_unique<SettingsProviders>(s.app, s.businessId); });
    providers->add<CustomerProviders>([](const FeatureScope& s) {
      return std::make_unique<CustomerProviders>(s.database, s.businessId, s.clock);
    });
    providers->add<ProductProviders>(
        [](const FeatureScope& s) { return std::make_unique<ProductProviders>(s.database, s.businessId); });
    providers->add<SaleProviders>(
        [](const FeatureScope& s) { return std::make_unique<SaleProviders>(s.database, s.businessId); });
    providers->add<QuoteProviders>(
        [](const FeatureScope& s) { return std::make_unique<QuoteProviders>(s.database, s.businessId); });
    const QString owner = signUp("sahip@example.com");
    seedOwnerBusiness(kBusiness, owner);
    // Tests begin only once the providers report the seeded business, so screens created
    // afterwards read that business's data.
    ASSERT_TRUE(waitUntil([&] { return providers->businessId() == kBusiness; }));
    host.show();
  }

  void TearDown() override {
    closeWindowOverlays(&host);
    // Skips the messenger so it survives for the next test; pages reparented by pushPage are
    // deleted here along with the screens.
    for (QWidget* w : host.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
      if (w != messenger) delete w;
    drainEvents();
  }

  QuoteScreenServices services() {
    QuoteScreenServices s;
    s.app = app.get();
    s.session = session.get();
    s.providers = providers.get();
    s.messenger = messengerKey;
    s.nav.push = [this](const QString& location) { pushed << location; };
    // Reparenting a pushed page to host keeps it under the window and lets TearDown delete it.
    s.nav.pushPage = [this](QWidget* page) {
      pages << page;
      page->setParent(&host);
    };
    // Records the pop instead of closing anything; tests compare pops to see whether a screen
    // tried to close itself.
    s.nav.pop = [this] { ++pops; };
    s.ownerLock.ownerAuth = &app->ownerAuth();
    s.ownerLock.privacy = &app->privacyMode();
    s.ownerLock.staffProfile = session->activeStaffProfile();
    s.ownerLock.messenger = messengerKey;
    return s;
  }

  template <typename W>
  W* show(W* screen, int width = 1280, int height = 800) {
    host.resize(width, height);
    host.layout()->addWidget(screen);
    drainEvents();
    return screen;
  }

  docstore::CollectionReference quotes() { return db().collection("businesses/" + kBusiness + "/quotes"); }
  const QuoteRepository& repository() { return providers->get<QuoteProviders>().quoteRepositoryProvider(); }

  // Matches either the visible text or the objectName and returns the first button visible
  // relative to root. It returns nullptr when none matches, which tests use to check that a button
  // is absent.
  static QAbstractButton* button(QWidget* root, const QString& textOrName) {
    for (auto* b : root->findChildren<QAbstractButton*>())
      if ((b->text() == textOrName || b->objectName() == textOrName) && b->isVisibleTo(root)) return b;
    return nullptr;
  }
  // The same once it is there: for a button the test goes on to use.
  static QAbstractButton* needButton(QWidget* root, const QString& textOrName) {
    // A null root reaches needFound as a lookup that finds nothing.
    return needFound([&] { return root ? button(root, textOrName) : nullptr; }, "button", textOrName);
  }
  QString snackBar() const { return messenger->currentText(); }
  OverlayRoute* topRoute() {
    OverlayRoute* route = nullptr;
    // Waits for a route that has finished animating. If the wait gives up, it returns whatever
    // route was last seen, which may be null or still animating.
    waitUntil([&] { return (route = OverlayRoute::topOf(&host)) && !route->isAnimating(); });
    return route;
  }

  QWidget host;
  Messenger* messenger = nullptr;
  MessengerKey messengerKey;
  std::unique_ptr<SessionContext> session;
  std::unique_ptr<FeatureProviders> providers;
  QStringList pushed;
  QList<QWidget*> pages;
  int pops = 0;
};

}  // namespace zentrova::testing
