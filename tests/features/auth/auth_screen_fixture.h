#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QWidget>
#include <memory>
#include <vector>

#include "core/application/app_context.h"
#include "core/overlays/messenger.h"
#include "features/auth/presentation/auth_screen_services.h"
#include "app_test_options.h"
#include "recording_launcher.h"
#include "test_support.h"

namespace zentrova::testing {

// A real AppContext (store and accounts in a temporary directory, cheap password hashes), a
// root messenger, the pending sign-up slot and a navigator that records where it was sent.
class AuthScreenTest : public ::testing::Test {
 protected:
  AuthScreenTest() : context_(options(dir_)) {
    host_.resize(800, 600);
    messenger_ = new Messenger(&host_);
    messengerKey_.attach(messenger_);
    pending_ = state::Live<std::optional<PendingSignupInfo>>::create(std::nullopt);
  }

  void SetUp() override {
    ASSERT_TRUE(waitUntil([&] { return context_.authStateChanges()->get().hasData(); }));
  }

  AuthScreenServices services() {
    AuthNavigator nav;
    nav.push = [this](const QString& location) { pushed_.push_back(location); };
    nav.pushPage = [this](QWidget* page) { pages_.emplace_back(page); };
    nav.pop = [this] { ++pops_; };
    return AuthScreenServices{context_, messengerKey_, pending_, nav};
  }

  AppContext& app() { return context_; }
  std::optional<QString> signedInEmail() const {
    const auto& state = context_.authStateChanges()->get();
    if (!state.hasData() || !state.value()) return std::nullopt;
    return state.value()->email();
  }
  // Waits for the sign-in state to settle after the event queue has run.
  void settle() {
    drainEvents();
    drainEvents();
  }

  // An existing owner account; nobody is signed in afterwards.
  void createAccount(const QString& email, const QString& password) {
    context_.authRepository().signUpWithEmail(email, password);
    context_.authRepository().signOut();
    ASSERT_TRUE(waitUntil([&] { return !signedInEmail().has_value(); }));
  }

  // The snack bar showing now, "" when none.
  QString snackBar() const { return messenger_->currentText(); }

  static void pressEnter(QLineEdit* input) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(input, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(input, &release);
  }

  // The text the account service gives when asked for a reset e-mail.
  QString serviceResetRefusal() {
    try {
      context_.authRepository().sendPasswordResetEmail(QStringLiteral("kimse@example.com"));
    } catch (const auth::AuthException& e) {
      return authErrorMessage(e);
    }
    ADD_FAILURE() << "the service claims to have sent an e-mail";
    return {};
  }

  TempDir dir_;
  AppContext context_;
  QWidget host_;
  Messenger* messenger_ = nullptr;
  MessengerKey messengerKey_;
  state::LivePtr<std::optional<PendingSignupInfo>> pending_;
  std::vector<QString> pushed_;
  std::vector<std::unique_ptr<QWidget>> pages_;
  int pops_ = 0;

 private:
  static AppContext::Options options(const TempDir& dir) { return appTestOptions(dir); }
};

}  // namespace zentrova::testing
