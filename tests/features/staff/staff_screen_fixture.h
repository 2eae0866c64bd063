#pragma once

#include "dialog_support.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <memory>

#include "core/application/session_context.h"
#include "core/business_fixture.h"
#include "core/overlays/messenger.h"
#include "features/staff/presentation/staff_screen_services.h"

namespace zentrova::testing {

// A real session over a temporary store, a window hosting the screen under test, the root
// messenger, and a navigator that records where it was sent.
class StaffScreenTest : public BusinessFixture {
 protected:
  void SetUp() override {
    host.resize(1280, 800);
    new QVBoxLayout(&host);
    host.layout()->setContentsMargins(0, 0, 0, 0);
    messenger = new Messenger(&host);
    messengerKey.attach(messenger);
    session = std::make_unique<SessionContext>(*app);
  }

  void TearDown() override {
    for (QWidget* w : host.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
      if (w != messenger) delete w;
    drainEvents();
  }

  StaffScreenServices services() {
    StaffNavigator nav;
    nav.go = [this](const QString& l) { gone.push_back(l); };
    nav.push = [this](const QString& l) { pushed.push_back(l); };
    nav.pop = [this] { ++pops; };
    StaffScreenServices s{*app, *session, messengerKey, nav, {}, scanSound, {}};
    s.setScanSound = [this](bool on) { scanSound->set(on); };
    return s;
  }

  template <typename Screen>
  Screen* show(Screen* screen) {
    host.layout()->addWidget(screen);
    host.show();
    drainEvents();
    return screen;
  }

  // The owner of business 123456 ("Deneme Dükkanı"), signed in, with the session following.
  void signInOwner() {
    ownerUid = signUp("sahip@example.com");
    seedOwnerBusiness("123456", ownerUid);
    ASSERT_TRUE(waitUntil(
        [&] {
          const auto& id = session->staffBusinessId()->get();
          return id.hasData() && id.value() == "123456" && session->staffAccessList()->get().hasData();
        }));
  }

  QString addStaff(const QString& name, const PermissionMap& permissions, const QString& phone,
                   const QString& password = "parola1") {
    return session->staffRepository().addStaffAccount("123456", name, password, permissions, phone);
  }

  // Answers the dialog the last step opened over the window with its action `label`.
  void answerDialog(const QString& label) {
    EXPECT_TRUE(waitUntil([&] { return clickTopDialogAction(&host, label); })) << label.toStdString();
  }

  QString snackBar() const { return messenger->currentText(); }

  QWidget host;
  Messenger* messenger = nullptr;
  MessengerKey messengerKey;
  std::unique_ptr<SessionContext> session;
  state::LivePtr<bool> scanSound = state::Live<bool>::create(false);
  QString ownerUid;
  std::vector<QString> gone;
  std::vector<QString> pushed;
  int pops = 0;
};

}  // namespace zentrova::testing
