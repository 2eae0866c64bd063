/*
 * Tests the owner's PIN unlock screen with the PIN "2468" set and the controller locked. It covers
 * the keyboard-only path, the reveal eye, a lockout countdown driven by the manual clock, the
 * forced replacement of an overdue PIN, the business card with the footer links, and the narrow
 * layout. A right PIN first marks the screen as succeeded. The controller opens only once the
 * LockTransitionOverlay covers the window, and the overlay is removed afterwards, so the tests
 * wait for those three in that order.
 */
#include "features/auth/presentation/owner_login_screen.h"

#include <QAction>
#include <QBuffer>
#include <QLabel>
#include <QPixmap>
#include <QLineEdit>

#include "core/lock/lock_transition_overlay.h"
#include "core/window/keyboard_support.h"
#include "features/auth/presentation/widgets/auth_check_box.h"
#include "features/auth/presentation/widgets/auth_text_field.h"
#include "features/auth/presentation/widgets/busy_button.h"
#include "owner_lock_screen_fixture.h"

namespace zentrova::testing {
namespace {

class OwnerLoginScreenTest : public OwnerLockScreenFixture {
 protected:
  // Every test starts from a locked controller with a known PIN.
  void SetUp() override {
    setPin("2468");
    auth.lock();
  }
  bool noOverlay() const {
    // findChildren is recursive, so an overlay anywhere below the window counts.
    for (QWidget* w : window->findChildren<QWidget*>())
      if (dynamic_cast<LockTransitionOverlay*>(w)) return false;
    return true;
  }
  OwnerLoginScreen* open() { return show(new OwnerLoginScreen(services)); }
  void typeAndEnter(OwnerLoginScreen* screen, const QString& pin) {
    screen->pinField()->input()->setText(pin);
    // Return goes to the input itself, the same way a user submits from the field.
    pressKey(screen->pinField()->input(), Qt::Key_Return);
  }
};

// Keyboard only: the field has the focus, Enter checks, a wrong PIN shakes and is recorded,
// typing clears the error, Tab reaches "Beni Hatırla" and Space ticks it, the right PIN
// opens the lock under the transition.
TEST_F(OwnerLoginScreenTest, TheKeyboardAloneUnlocks) {
  OwnerLoginScreen* screen = open();
  EXPECT_TRUE(screen->pinField()->input()->hasFocus());
  EXPECT_EQ(screen->signInButton()->leadingGlyph(), Glyph::Login);
  EXPECT_FALSE(screen->signInButton()->icon().isNull());
  // An empty submit is refused on the screen and is not recorded as a failed attempt.
  pressKey(screen->pinField()->input(), Qt::Key_Return);
  EXPECT_EQ(screen->pinField()->errorText(), "Şifre gerekli");
  EXPECT_EQ(auth.failedStreak(), 0);

  typeAndEnter(screen, "1357");
  EXPECT_TRUE(screen->isBusy());
  EXPECT_FALSE(screen->signInButton()->isEnabled()) << "no second check while one runs";
  ASSERT_TRUE(waitUntil([&] { return !screen->isBusy(); }));
  EXPECT_TRUE(screen->wrongPin());
  EXPECT_TRUE(screen->isShaking());
  EXPECT_EQ(screen->pinField()->errorText(), "Şifre yanlış");
  EXPECT_EQ(screen->pinField()->text(), "1357") << "the digits stay";
  EXPECT_EQ(auth.failedStreak(), 1);
  EXPECT_TRUE(screen->pinField()->leadingIconTinted()) << "the lock icon turns red";
  // The focus is set again because the wrong-PIN shake may have moved it. End then Backspace
  // deletes the last digit, and that edit alone clears the wrong state.
  screen->pinField()->input()->setFocus();
  pressKey(screen->pinField()->input(), Qt::Key_End);
  pressKey(screen->pinField()->input(), Qt::Key_Backspace);
  EXPECT_FALSE(screen->wrongPin());
  EXPECT_FALSE(screen->pinField()->leadingIconTinted());

  screen->pinField()->input()->setText("2468");
  // Tab order runs from the PIN field to "Beni Hatırla".
  pressKey(screen->pinField()->input(), Qt::Key_Tab);
  EXPECT_TRUE(screen->rememberBox()->hasFocus());
  pressKey(screen->rememberBox(), Qt::Key_Space);
  EXPECT_TRUE(screen->rememberBox()->isChecked());
  // Return is sent to the field directly, so the check box keeps its tick while the PIN is
  // submitted.
  pressKey(screen->pinField()->input(), Qt::Key_Return);
  ASSERT_TRUE(waitUntil([&] { return screen->succeeded(); }));
  EXPECT_EQ(screen->signInButton()->leadingGlyph(), Glyph::Check);
  // Between success and the covered window the controller is still locked.
  EXPECT_FALSE(auth.isOpen()) << "not before the window is covered";
  ASSERT_TRUE(waitUntil([&] { return auth.isOpen(); }));
  // A ticked box is stored on success, and a right PIN resets the failure streak.
  EXPECT_TRUE(prefs.getBool("owner_remember_me"));
  EXPECT_EQ(auth.failedStreak(), 0);
  ASSERT_TRUE(waitUntil([&] { return noOverlay(); }));
}

// Return on "Beni Hatırla" unlocks, as it does in the field, and leaves the tick as it was;
// only Space (or a click) toggles it.
TEST_F(OwnerLoginScreenTest, ReturnOnRememberMeUnlocksWithoutTogglingIt) {
  KeyboardSupport keys;
  OwnerLoginScreen* screen = open();
  screen->pinField()->input()->setText("2468");
  pressKey(screen->pinField()->input(), Qt::Key_Tab);
  ASSERT_TRUE(screen->rememberBox()->hasFocus());
  ASSERT_FALSE(screen->rememberBox()->isChecked());
  // Return on the focused check box submits the form and leaves the box unticked, so nothing is
  // stored for "owner_remember_me".
  pressKey(screen->rememberBox(), Qt::Key_Return);
  EXPECT_FALSE(screen->rememberBox()->isChecked());
  EXPECT_TRUE(screen->isBusy()) << "the PIN is being checked";
  ASSERT_TRUE(waitUntil([&] { return auth.isOpen(); }));
  EXPECT_FALSE(prefs.getBool("owner_remember_me"));
  ASSERT_TRUE(waitUntil([&] { return noOverlay(); }));
}

// The eye shows the state of the digits: crossed out while they are hidden.
TEST_F(OwnerLoginScreenTest, TheEyeShowsWhetherTheDigitsAreHidden) {
  OwnerLoginScreen* screen = open();
  AuthTextField* field = screen->pinField();
  ASSERT_NE(field->revealAction(), nullptr);
  // The eye starts crossed with the digits hidden, and each trigger flips both together: hidden,
  // shown, hidden.
  for (const bool hidden : {true, false, true}) {
    EXPECT_EQ(field->isObscured(), hidden);
    EXPECT_EQ(field->revealCrossed(), hidden);
    field->revealAction()->trigger();
  }
}

TEST_F(OwnerLoginScreenTest, ALockoutAtStartDisablesTheFormUntilItRunsOut) {
  ASSERT_TRUE(auth.setMaxFailedAttempts(3));
  // The third failure reaches the limit of 3 and starts the lockout.
  for (int i = 0; i < 3; ++i) auth.recordFailedAttempt();
  clock->advanceSecs(-5);  // started a moment ago: 65 s left
  OwnerLoginScreen* screen = open();
  // 65 s left is shown as "1 dk 5 sn". The field and button are disabled and a submit does not
  // start a check.
  EXPECT_EQ(screen->lockoutText(), "Çok fazla hatalı deneme. 1 dk 5 sn sonra tekrar dene.");
  EXPECT_FALSE(screen->pinField()->isEnabled());
  EXPECT_FALSE(screen->signInButton()->isEnabled());
  typeAndEnter(screen, "2468");
  EXPECT_FALSE(screen->isBusy());

  clock->advanceSecs(6);
  // The manual clock fires no timers, so the countdown is advanced by hand. After 6 more seconds
  // 59 s remain, shown without minutes.
  screen->tickCountdown();
  EXPECT_EQ(screen->lockoutText(), "Çok fazla hatalı deneme. 59 sn sonra tekrar dene.");
  clock->advanceSecs(60);
  // 5 s past the end the text is empty and the form is usable again.
  screen->tickCountdown();
  EXPECT_EQ(screen->lockoutText(), "");
  EXPECT_TRUE(screen->pinField()->isEnabled());
  EXPECT_TRUE(screen->signInButton()->isEnabled());

  // The streak still stands: the next wrong PIN locks for two minutes.
  typeAndEnter(screen, "1111");
  ASSERT_TRUE(waitUntil([&] { return screen->lockedUntil().has_value(); }));
  // The fourth failure in the same streak locks for 120 s, shown as "2 dk 0 sn".
  EXPECT_EQ(screen->lockoutText(), "Çok fazla hatalı deneme. 2 dk 0 sn sonra tekrar dene.");
}

TEST_F(OwnerLoginScreenTest, ADuePinMustBeReplacedBeforeTheLockOpens) {
  ASSERT_TRUE(auth.setPasswordChangeReminderDays(30));
  // 30 × 86400 = 2,592,000 s puts the clock exactly 30 days on, and the test expects that to make
  // the change due.
  clock->advanceSecs(30 * 86400);
  OwnerLoginScreen* screen = open();
  screen->pinField()->input()->setText("2468");
  screen->signInButton()->click();
  ASSERT_TRUE(waitUntil([&] { return screen->forcedChangeDialog() != nullptr; }));
  // The dialog cannot be dismissed by clicking outside it.
  EXPECT_FALSE(screen->forcedChangeDialog()->barrierDismissible());
  // "Vazgeç" closes it without unlocking and gives the button back. The next right PIN asks again.
  ASSERT_TRUE(clickDialogAction("Vazgeç"));
  drainEvents();
  EXPECT_FALSE(auth.isOpen());
  EXPECT_TRUE(screen->signInButton()->isEnabled());

  screen->signInButton()->click();
  ASSERT_TRUE(waitUntil([&] { return screen->forcedChangeDialog() != nullptr; })) << "asked again";
  // The dialog holds the new PIN and its repeat, in that order.
  auto fields = screen->forcedChangeDialog()->findChildren<QLineEdit*>();
  ASSERT_EQ(fields.size(), 2);
  fields[0]->setText("123");
  fields[1]->setText("123");
  ASSERT_TRUE(clickDialogAction("Kaydet"));
  // "123" is too short and a differing repeat is refused; both keep the dialog open.
  EXPECT_TRUE(screen->forcedChangeDialog()) << "too short";
  fields[0]->setText("9753");
  fields[1]->setText("9751");
  ASSERT_TRUE(clickDialogAction("Kaydet"));
  EXPECT_TRUE(screen->forcedChangeDialog()) << "not the same";
  fields[1]->setText("9753");
  ASSERT_TRUE(clickDialogAction("Kaydet"));
  ASSERT_TRUE(waitUntil([&] { return auth.isOpen(); }));
  bool newPinWorks = false;
  // The new PIN verifies, and the reminder no longer counts as due after the change.
  auth.verifyPasswordOnly("9753", nullptr, [&](bool ok) { newPinWorks = ok; });
  ASSERT_TRUE(waitUntil([&] { return newPinWorks; }));
  EXPECT_FALSE(auth.isPasswordChangeDue());
}

TEST_F(OwnerLoginScreenTest, TheBusinessNameShowsWhenThereIsOneAndTheFooterLinksLeadOn) {
  // Starts with an empty name and logo URL, so the name label is hidden and no logo is asked for.
  auto business = state::Live<state::AsyncValue<shell::BusinessCard>>::create(
      state::AsyncValue<shell::BusinessCard>::data({QString(), QString()}));
  services.business = business;
  int help = 0;
  int feedback = 0;
  services.openHelpCenter = [&help] { ++help; };
  services.openFeedback = [&feedback] { ++feedback; };
  QStringList asked;
  // Records every requested URL. A URL ending in "bozuk.png" gets bytes that are not an image, and
  // any other gets an 8×8 red PNG encoded through a QBuffer.
  services.loadLogo = [&asked](const QString& url, QObject*, std::function<void(const QByteArray&)> done) {
    asked << url;
    if (url.endsWith("bozuk.png")) {
      done("not an image");
      return;
    }
    QPixmap picture(8, 8);
    picture.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    done(bytes);
  };
  OwnerLoginScreen* screen = open();
  EXPECT_FALSE(screen->businessNameLabel()->isVisible());
  EXPECT_FALSE(screen->showsBusinessLogo());
  business->set(state::AsyncValue<shell::BusinessCard>::data(
      {QStringLiteral("Yılmaz Hırdavat"), QStringLiteral("https://dosya.example/bozuk.png")}));
  ASSERT_TRUE(waitUntil([&] { return screen->businessNameLabel()->isVisible(); }));
  EXPECT_EQ(screen->businessNameLabel()->text(), "Yılmaz Hırdavat");
  EXPECT_FALSE(screen->showsBusinessLogo()) << "an unreadable logo leaves the application's";
  business->set(state::AsyncValue<shell::BusinessCard>::data(
      {QStringLiteral("Yılmaz Hırdavat"), QStringLiteral("https://dosya.example/logo.png")}));
  ASSERT_TRUE(waitUntil([&] { return screen->showsBusinessLogo(); }));
  // Two requests, one for each non-empty URL. The empty one asked for nothing.
  EXPECT_EQ(asked.size(), 2);
  screen->helpButton()->click();
  screen->contactButton()->click();
  EXPECT_EQ(help, 1);
  EXPECT_EQ(feedback, 1);

  // show() set the geometry only once, so both the window and the screen are resized by hand.
  window->resize(420, 860);
  screen->resize(420, 860);
  drainEvents();
  EXPECT_FALSE(screen->brandPanel()->isVisible());
  window->resize(1280, 800);
  screen->resize(1280, 800);
  drainEvents();
  EXPECT_TRUE(screen->brandPanel()->isVisible());
}

}  // namespace
}  // namespace zentrova::testing
