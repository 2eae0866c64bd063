/*
 * Fixture for the settings screen tests. SetUp builds the application context on a temporary
 * directory and a manual clock, and points the file service at a local HTTP server. It then builds
 * the session and the feature providers, which get factories for the settings and device-settings
 * providers, and prepares a host window with a vertical layout and a messenger. Tests call
 * signInOwner first, then show() a screen built from services(). They drive its overlay dialogs
 * through topDialog, topForm, press and fill, which find dialogs and buttons by their visible
 * labels.
 */
#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLineEdit>
#include <QVBoxLayout>
#include <memory>

#include "core/application/app_context.h"
#include "core/application/device_settings_providers.h"
#include "core/application/feature_providers.h"
#include "core/application/session_context.h"
#include "core/application/settings_providers.h"
#include "core/overlays/form_dialog.h"
#include "core/kit/kit_buttons.h"
#include "core/overlays/messenger.h"
#include "core/overlays/overlay_dialog.h"
#include "core/business_fixture.h"
#include "dialog_support.h"
#include "features/settings/presentation/settings_screen_services.h"
#include "local_http_server.h"
#include "test_support.h"

namespace zentrova::testing {

// A signed-in owner of business 123456 with the application's providers, a window hosting the
// screen under test, the root messenger, and a local HTTP server as the file service.
class SettingsScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // appTestOptions takes the fixture's directory and clock. Only the file service URL is
    // overridden, so uploads reach the local server.
    AppContext::Options o = appTestOptions(dir, clock);
    o.config.fileServiceBaseUrl = server.baseUrl();
    app = std::make_unique<AppContext>(std::move(o));
    // The order is fixed: the session is built on the app, and the providers on both.
    session = std::make_unique<SessionContext>(*app);
    providers = std::make_unique<FeatureProviders>(*app, *session);
    // Each factory runs per FeatureScope, so the settings providers get the scope's app and
    // business id.
    providers->add<SettingsProviders>([](const FeatureScope& s) { return std::make_unique<SettingsProviders>(s.app, s.businessId); });
    // The lambda captures this, so the provider reads `players` when it is built. A test that
    // assigns its own player factory before signInOwner gets that factory.
    providers->add<DeviceSettingsProviders>([this](const FeatureScope& s) {
      return std::make_unique<DeviceSettingsProviders>(s.app.preferences(), players);
    });
    host.resize(1280, 800);
    // The layout, parented to host, becomes its layout. show() adds each screen to it.
    new QVBoxLayout(&host);
    host.layout()->setContentsMargins(0, 0, 0, 0);
    messenger = new Messenger(&host);
    // The key hands this messenger to the screens through services(), and snackBar() reads its
    // current text.
    messengerKey.attach(messenger);
  }

  void TearDown() override {
    // Each direct child except the messenger is deleted, which covers every screen added by
    // show(). The messenger is a child of host and goes with it.
    for (QWidget* w : host.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
      if (w != messenger) delete w;
    // Pending events are drained before the fixture's members start to be destroyed.
    drainEvents();
  }

  void signInOwner() {
    // A new email user is signed up. The member and membership documents then make that user an
    // active owner of business 123456.
    const QString uid = app->authRepository().signUpWithEmail("sahip@example.com", "gizli-123").user.uid();
    db().doc("businesses/123456/members/" + uid).set({{"role", "owner"}, {"status", "active"}, {"name", "Sahip"}});
    db().doc("userBusinesses/" + uid + "/memberships/123456").set({{"role", "owner"}});
    // A failed ASSERT in this void helper ends only the helper, not the calling test.
    ASSERT_TRUE(waitUntil([&] { return providers->businessId() == QString("123456"); }));
  }

  docstore::Database& db() { return app->database(); }

  SettingsScreenServices services() {
    SettingsScreenServices s;
    s.app = app.get();
    s.session = session.get();
    s.providers = providers.get();
    s.messenger = messengerKey;
    // Each pick is counted, and the call returns pickedFile. An empty string acts as a cancelled
    // picker in the logo test.
    s.pickImageFile = [this](QWidget*) { ++picks; return pickedFile; };
    return s;
  }

  // The screen joins host's layout. Several screens shown in one test stack in the same layout.
  template <typename Screen>
  Screen* show(Screen* screen) {
    host.layout()->addWidget(screen);
    host.show();
    drainEvents();
    return screen;
  }

  // The dialog on top of the window, if any.
  OverlayDialog* topDialog() const {
    OverlayDialog* top = nullptr;
    for (OverlayRoute* r : OverlayRoute::presentRoutes(const_cast<QWidget*>(&host)))
      if (auto* d = dynamic_cast<OverlayDialog*>(r)) top = d;
    return top;
  }
  FormDialogBody* topForm() const {
    OverlayDialog* d = topDialog();
    return d ? dynamic_cast<FormDialogBody*>(d->content()) : nullptr;
  }
  // Presses the action labelled `label` of the top dialog.
  bool press(const QString& label) {
    OverlayDialog* d = topDialog();
    if (!d) return false;
    for (auto* b : d->findChildren<QAbstractButton*>())
      if (dynamic_cast<KitButton*>(b) && b->text() == label) {
        b->click();
        drainEvents();
        return true;
      }
    return false;
  }
  // Fills the top form's fields in order and presses `label`.
  bool fill(const QStringList& texts, const QString& label = QStringLiteral("Kaydet")) {
    FormDialogBody* form = topForm();
    if (!form) return false;
    int i = 0;
    for (QWidget* f : form->fields()) {
      if (i >= texts.size()) break;
      if (auto* line = qobject_cast<QLineEdit*>(f)) line->setText(texts[i]);
      if (auto* area = qobject_cast<QPlainTextEdit*>(f)) area->setPlainText(texts[i]);
      ++i;
    }
    return press(label);
  }

  QString snackBar() const { return messenger->currentText(); }

  TempDir dir;
  // The same fixed clock the data fixture uses, so both groups see the same "now".
  std::shared_ptr<ManualClock> clock =
      std::make_shared<ManualClock>(QDateTime(QDate(2026, 12, 14), QTime(9, 0), Qt::UTC));
  LocalHttpServer server;
  std::unique_ptr<AppContext> app;
  std::unique_ptr<SessionContext> session;
  std::unique_ptr<FeatureProviders> providers;
  // By default a factory returns an empty player pointer. The barcode test swaps in a counting
  // one.
  SoundPlayerFactory players = [] { return std::unique_ptr<SoundPlayer>(); };
  // Members are destroyed in reverse order, so host and its screens go before the providers,
  // session and app they were built from.
  QWidget host;
  Messenger* messenger = nullptr;
  MessengerKey messengerKey;
  QString pickedFile;
  int picks = 0;
};

}  // namespace zentrova::testing
