#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QTimer>

#include "core/application/app_context.h"
#include "core/kit/circular_progress_indicator.h"
#include "core/overlays/messenger.h"
#include "features/auth/presentation/auth_landing_screen.h"
#include "features/auth/presentation/email_auth_screen.h"
#include "features/auth/presentation/widgets/auth_text_field.h"
#include "features/auth/presentation/widgets/busy_button.h"
#include "app_test_options.h"
#include "test_support.h"

namespace zentrova::testing {
namespace {

// With a password cost that takes a noticeable time, the window keeps running while the
// password is checked: the busy ring shows and turns, a second submit is ignored, and the
// answer arrives afterwards.
class SlowSignInTest : public ::testing::Test {
 protected:
  static AppContext::Options slowOptions(const TempDir& dir) {
    AppContext::Options o = appTestOptions(dir);
    o.config.passwordHash = {4, std::uint64_t{64} * 1024 * 1024};
    return o;
  }

  SlowSignInTest() : context_(slowOptions(dir_)) {
    messenger_ = new Messenger(&host_);
    messengerKey_.attach(messenger_);
    pending_ = state::Live<std::optional<PendingSignupInfo>>::create(std::nullopt);
  }

  AuthScreenServices services() {
    return AuthScreenServices{context_, messengerKey_, pending_, AuthNavigator{}};
  }

  bool signedIn() const {
    const auto& state = context_.authStateChanges()->get();
    return state.hasData() && state.value().has_value();
  }

  // Runs the event loop until a 10 ms timer got through five times; the work held by `gate`
  // cannot end meanwhile, so this shows the window running while it waits for the answer.
  static void expectEventLoopRuns() {
    int ticks = 0;
    QTimer timer;
    timer.setInterval(10);
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start();
    EXPECT_TRUE(waitUntil([&] { return ticks >= 5; }, 20000)) << "the event loop kept running during the hash";
  }

  TempDir dir_;
  AppContext context_;
  QWidget host_;
  Messenger* messenger_ = nullptr;
  MessengerKey messengerKey_;
  state::LivePtr<std::optional<PendingSignupInfo>> pending_;
};

TEST_F(SlowSignInTest, SignUpAndSignInShowTheTurningRingAndIgnoreASecondSubmit) {
  EmailAuthScreen signUp(services(), true, "sahip@example.com");
  signUp.resize(500, 800);
  signUp.show();
  signUp.fullNameField()->setText("Ayşe Yılmaz");
  signUp.businessNameField()->setText("Yılmaz Hırdavat");
  signUp.passwordField()->setText("gizli-123");
  signUp.passwordRepeatField()->setText("gizli-123");
  const std::uint64_t signUpWorkBefore = context_.authService().passwordWork();
  {
    WorkerGate gate(context_.authService().passwordWorkers());
    signUp.submit();
    EXPECT_TRUE(signUp.submitButton()->isBusy());
    signUp.submit();  // ignored while busy: no second account attempt
    expectEventLoopRuns();
    EXPECT_FALSE(signedIn());
    EXPECT_EQ(context_.authService().passwordWork(), signUpWorkBefore) << "no hashing on the window's thread";
    EXPECT_TRUE(signUp.submitButton()->isBusy());
  }
  ASSERT_TRUE(waitUntil([&] { return signedIn(); }, 20000));
  drainEvents();
  EXPECT_EQ(context_.authService().passwordWork(), signUpWorkBefore + 1) << "one account attempt, not two";
  EXPECT_EQ(messenger_->currentText(), "") << "no 'already in use' from a second attempt";
  context_.authRepository().signOut();
  ASSERT_TRUE(waitUntil([&] { return !signedIn(); }));

  AuthLandingScreen landing(services());
  landing.resize(1000, 800);
  landing.show();
  landing.emailField()->setText("sahip@example.com");
  landing.passwordField()->setText("gizli-123");
  const std::uint64_t workBefore = context_.authService().passwordWork();
  landing.activateWindow();
  landing.signInButton()->setFocus();
  WorkerGate gate(context_.authService().passwordWorkers());
  landing.submit();
  ASSERT_TRUE(landing.isBusy());
  // The disabled button's focus is not handed to a link, where a second Enter would act.
  EXPECT_EQ(dynamic_cast<QAbstractButton*>(QApplication::focusWidget()), nullptr);
  CircularProgressIndicator* ring = nullptr;
  for (QWidget* w : landing.signInButton()->findChildren<QWidget*>())
    if (auto* r = dynamic_cast<CircularProgressIndicator*>(w)) ring = r;
  ASSERT_NE(ring, nullptr);
  drainEvents();
  EXPECT_TRUE(ring->isVisible()) << "the ring shows while the password is checked";
  landing.submit();
  expectEventLoopRuns();
  EXPECT_TRUE(ring->isVisible());
  EXPECT_FALSE(signedIn());
  EXPECT_EQ(context_.authService().passwordWork(), workBefore);
  gate.open();
  ASSERT_TRUE(waitUntil([&] { return signedIn() && !landing.isBusy(); }, 20000));
  EXPECT_EQ(context_.authService().passwordWork(), workBefore + 1) << "one check, not two";
}

}  // namespace
}  // namespace zentrova::testing
