/*
 * Tests the owner lock's buttons and dialogs: the lock button, the privacy eye,
 * confirmWithOwnerPassword, makeOwnerLockButtons and playLockTransition. Each test drives them
 * through the fixture's services and reads the outcome from auth and privacy, from the top
 * dialog's title and labels, and from the messenger. With no PIN set, each entry point offers to
 * create one and opens the fixture's password screen, which the fixture counts. With a staff
 * profile signed in, confirming and creating a PIN are refused with a message instead.
 */
#include <QLineEdit>

#include "core/lock/app_lock_button.h"
#include "core/lock/lock_transition_overlay.h"
#include "core/lock/owner_password_confirm_dialog.h"
#include "core/lock/privacy_lock_button.h"
#include "owner_lock_fixture.h"

namespace zentrova::testing {
namespace {

using OwnerLockButtonsTest = OwnerLockFixture;

// Null when no dialog is open or its content is not an OwnerPinDialogBody, so callers can assert
// on the result.
OwnerPinDialogBody* pinBody(OverlayDialog* dialog) {
  return dialog ? dynamic_cast<OwnerPinDialogBody*>(dialog->content()) : nullptr;
}

// Sets the whole PIN at once and submits it with Return.
void typePin(OwnerPinDialogBody* body, const QString& pin) {
  body->field()->setText(pin);
  pressKey(body->field(), Qt::Key_Return);
}

TEST_F(OwnerLockButtonsTest, TheLockButtonWithoutAPinOffersOneAndWithOnePlaysTheTransition) {
  AppLockButton button(services, window.get());
  EXPECT_EQ(button.toolTip(), "Ekranı Kilitle");
  button.click();
  // Without a PIN the button opens an offer to create one instead of locking.
  EXPECT_EQ(topDialogTitle(), "Önce Şifre Oluştur");
  ASSERT_TRUE(clickDialogAction("Şifre Oluştur"));
  EXPECT_EQ(passwordScreensOpened, 1);
  EXPECT_TRUE(auth.isOpen()) << "nothing is locked";

  setPin("2468");
  // Drains events after the PIN is saved so queued updates are handled before the next click.
  drainEvents();
  button.click();
  // With a PIN the click plays the transition with its icon closed; auth locks only once the
  // reveal has reached 1.0, and the overlay then goes away.
  auto* overlay = findWidget<LockTransitionOverlay>(window.get());
  ASSERT_NE(overlay, nullptr);
  EXPECT_TRUE(overlay->iconClosed());
  EXPECT_TRUE(auth.isOpen()) << "not before the window is covered";
  ASSERT_TRUE(waitUntil([&] { return !auth.isOpen(); }));
  EXPECT_DOUBLE_EQ(overlay->reveal(), 1.0);
  ASSERT_TRUE(waitUntil([&] { return !findWidget<LockTransitionOverlay>(window.get()); }));
}

TEST_F(OwnerLockButtonsTest, TheEyeHidesAtOnceAndShowsOnlyForTheRightPin) {
  PrivacyLockButton eye(services, window.get());
  EXPECT_EQ(eye.toolTip(), "Tutarları Gizle");
  // Hiding needs no PIN and no dialog, and takes effect at once.
  eye.click();
  EXPECT_TRUE(privacy.isMasked());
  EXPECT_FALSE(topDialog()) << "no dialog to hide";
  EXPECT_EQ(eye.toolTip(), "Tutarları Göster");

  // Showing again needs the PIN; with none set, the offer appears, and cancelling it leaves the
  // amounts hidden.
  eye.click();
  EXPECT_EQ(topDialogTitle(), "Önce Şifre Oluştur") << "no PIN yet";
  ASSERT_TRUE(clickDialogAction("Vazgeç"));
  EXPECT_TRUE(privacy.isMasked());

  setPin("2468");
  drainEvents();
  eye.click();
  auto* body = pinBody(topDialog());
  ASSERT_NE(body, nullptr);
  EXPECT_EQ(body->titleLabel()->text(), "Tutarları Göster");
  EXPECT_EQ(body->confirmButton()->text(), "Aç");
  // A wrong PIN is reported through the messenger and leaves the typed digits in the field.
  typePin(body, "1111");
  ASSERT_TRUE(waitUntil([&] { return messenger->currentText() == "Şifre yanlış"; }));
  EXPECT_TRUE(privacy.isMasked());
  EXPECT_EQ(body->field()->text(), "1111") << "the digits stay";
  typePin(body, "2468");
  ASSERT_TRUE(waitUntil([&] { return !privacy.isMasked(); }));
  // Unmasking changes only the current masking, not the saved privacy state.
  EXPECT_FALSE(privacy.state()->get()) << "the saved default is untouched";
  EXPECT_EQ(auth.failedStreak(), 0) << "the right PIN ends the streak";
}

TEST_F(OwnerLockButtonsTest, ConfirmationAnswersTrueOnlyForTheRightPin) {
  std::optional<bool> answer;
  // Clears answer on every call so a later check sees only this call's result.
  auto ask = [&] {
    answer.reset();
    confirmWithOwnerPassword(window.get(), services, "\"Ahmet\" kalıcı olarak silinsin mi?",
                             [&answer](bool ok) { answer = ok; });
  };

  ask();
  EXPECT_EQ(topDialogTitle(), "Önce Şifre Oluştur");
  ASSERT_TRUE(clickDialogAction("Şifre Oluştur"));
  // Creating a PIN from the offer still answers false, so the caller must ask again.
  EXPECT_EQ(answer, false) << "false even after a PIN was offered";
  EXPECT_EQ(passwordScreensOpened, 1);

  setPin("2468");
  ask();
  auto* body = pinBody(topDialog());
  ASSERT_NE(body, nullptr);
  EXPECT_EQ(body->titleLabel()->text(), "Kalıcı Olarak Sil");
  EXPECT_EQ(body->textLabel()->text(), "\"Ahmet\" kalıcı olarak silinsin mi?");
  EXPECT_EQ(body->confirmButton()->text(), "Kalıcı Sil");
  // An empty PIN is refused inside the dialog with an error, without closing it.
  typePin(body, "");
  EXPECT_EQ(body->errorText(), "Şifre gerekli");
  // A click outside the dialog dismisses it, answering false.
  clickAt(window.get(), QPoint(5, 5));
  ASSERT_TRUE(waitUntil([&] { return answer.has_value(); }));
  EXPECT_EQ(answer, false) << "a tap outside is a no";

  ask();
  typePin(pinBody(topDialog()), "2468");
  ASSERT_TRUE(waitUntil([&] { return answer.has_value(); }));
  EXPECT_EQ(answer, true);

  ask();
  ASSERT_TRUE(clickDialogAction("İptal"));
  EXPECT_EQ(answer, false);
}

// Guessing in the dialog counts like guessing on the lock screen and stops during a lockout,
// which counts down in the dialog with its confirm action off.
TEST_F(OwnerLockButtonsTest, WrongPinsInTheConfirmationCountAndALockoutRefusesIt) {
  setPin("2468");
  ASSERT_TRUE(auth.setMaxFailedAttempts(3));
  std::optional<bool> answer;
  confirmWithOwnerPassword(window.get(), services, "Bu kayıt kalıcı olarak silinsin mi?",
                           [&answer](bool ok) { answer = ok; });
  auto* body = pinBody(topDialog());
  ASSERT_NE(body, nullptr);
  // Three wrong PINs, each awaited until the check ends and the streak counts it, reach the limit
  // of three and start a lockout.
  for (int i = 1; i <= 3; ++i) {
    typePin(body, "1111");
    ASSERT_TRUE(waitUntil([&] { return !body->isBusy() && auth.failedStreak() == i; })) << i;
  }
  ASSERT_TRUE(auth.checkLockStatus());
  // Right after the lockout starts, the message reads 1 minute 0 seconds.
  EXPECT_EQ(body->errorText(), "Çok fazla hatalı deneme. 1 dk 0 sn sonra tekrar dene.");
  EXPECT_FALSE(body->confirmButton()->isEnabled());
  EXPECT_EQ(auth.getFailedAttemptLog().size(), 3);

  // During the lockout a submitted PIN is not checked at all, so the streak stays 3 and no answer
  // comes.
  typePin(body, "2468");
  drainEvents();
  EXPECT_FALSE(body->isBusy()) << "nothing is checked during a lockout";
  EXPECT_FALSE(answer.has_value());
  EXPECT_EQ(auth.failedStreak(), 3);

  // The message counts down and typing does not clear it.
  clock->advanceSecs(1);
  // The countdown is ticked by hand after each clock move: 60 - 1 = 59 seconds, then 59 - 50 = 9.
  body->tickCountdown();
  EXPECT_EQ(body->errorText(), "Çok fazla hatalı deneme. 59 sn sonra tekrar dene.");
  // An edit to the field does not replace the lockout message.
  body->field()->setText("24");
  Q_EMIT body->field()->textEdited("24");
  clock->advanceSecs(50);
  body->tickCountdown();
  EXPECT_EQ(body->errorText(), "Çok fazla hatalı deneme. 9 sn sonra tekrar dene.");
  EXPECT_FALSE(body->confirmButton()->isEnabled());

  // A second dialog opened meanwhile shows the running lockout at once.
  confirmWithOwnerPassword(window.get(), services, "Bu kayıt kalıcı olarak silinsin mi?", [](bool) {});
  auto* second = pinBody(topDialog());
  ASSERT_NE(second, nullptr);
  ASSERT_NE(second, body);
  EXPECT_EQ(second->errorText(), "Çok fazla hatalı deneme. 9 sn sonra tekrar dene.");
  EXPECT_FALSE(second->confirmButton()->isEnabled());
  ASSERT_TRUE(clickDialogAction("İptal"));

  // The last 10 seconds end the lockout: the message clears, confirm is enabled again and
  // lockedUntil is empty.
  clock->advanceSecs(10);
  body->tickCountdown();
  EXPECT_EQ(body->errorText(), "") << "the end clears the message";
  EXPECT_TRUE(body->confirmButton()->isEnabled());
  EXPECT_FALSE(body->lockedUntil().has_value());
  typePin(body, "2468");
  ASSERT_TRUE(waitUntil([&] { return answer.has_value(); }));
  EXPECT_EQ(answer, true);
  EXPECT_EQ(auth.failedStreak(), 0);
}

TEST_F(OwnerLockButtonsTest, StaffCanNeitherConfirmNorCreateAPin) {
  signInStaff();
  // With or without a PIN, a staff session answers false at once and opens no dialog.
  for (bool withPin : {false, true}) {
    if (withPin) setPin("2468");
    std::optional<bool> answer;
    confirmWithOwnerPassword(window.get(), services, "Bu kayıt kalıcı olarak silinsin mi?",
                             [&answer](bool ok) { answer = ok; });
    EXPECT_EQ(answer, false);
    EXPECT_FALSE(topDialog());
    EXPECT_EQ(messenger->currentText(), "Kalıcı silme işlemlerini yalnızca işletme sahibi yapabilir.");
  }
}

TEST_F(OwnerLockButtonsTest, AStaffSessionGetsOnlyTheEyeAndIsNeverLedToThePinSettings) {
  // An owner session gets two buttons.
  EXPECT_EQ(makeOwnerLockButtons(services, window.get()).size(), 2);
  signInStaff();
  const QList<QWidget*> buttons = makeOwnerLockButtons(services, window.get());
  ASSERT_EQ(buttons.size(), 1);
  auto* eye = dynamic_cast<PrivacyLockButton*>(buttons.front());
  ASSERT_NE(eye, nullptr);
  eye->click();
  EXPECT_TRUE(privacy.isMasked());
  eye->click();
  // For staff, clicking the masked eye opens neither a dialog nor the password screen; amounts
  // stay hidden and the messenger explains why.
  EXPECT_FALSE(topDialog()) << "no offer to create the owner's PIN";
  EXPECT_EQ(messenger->currentText(), "İşletme Şifresi'ni yalnızca işletme sahibi oluşturabilir.");
  EXPECT_EQ(passwordScreensOpened, 0);
  EXPECT_TRUE(privacy.isMasked());
}

// At progress 1.0 the radius equals half the window's diagonal, e.g. hypot(640, 400), about 754.7,
// for 1280 by 800; just before the end it is smaller, so the corners are covered only at the end.
TEST(LockTransitionTest, TheCircleReachesTheCornersOfAnyWindowExactlyAtTheEnd) {
  for (const QSizeF size : {QSizeF(1280, 800), QSizeF(2400, 300), QSizeF(420, 860)}) {
    const qreal corner = std::hypot(size.width() / 2, size.height() / 2);
    EXPECT_DOUBLE_EQ(LockTransitionOverlay::revealRadius(size.width(), size.height(), 1.0), corner);
    EXPECT_LT(LockTransitionOverlay::revealRadius(size.width(), size.height(), 0.99), corner);
  }
}

// The change happens under the full cover, once, and the cover holds until it is done.
TEST_F(OwnerLockButtonsTest, TheTransitionRunsTheChangeOnceUnderTheFullCover) {
  int covered = 0;
  std::function<void()> release;
  bool done = false;
  auto* overlay = playLockTransition(
      window.get(),
      [&](std::function<void()> r) {
        ++covered;
        release = std::move(r);
      },
      true, [&] { done = true; });
  ASSERT_NE(overlay, nullptr);
  EXPECT_FALSE(overlay->iconClosed());
  // The overlay lets mouse events pass through to the window beneath.
  EXPECT_TRUE(overlay->testAttribute(Qt::WA_TransparentForMouseEvents));
  ASSERT_TRUE(waitUntil([&] { return covered == 1; }));
  EXPECT_DOUBLE_EQ(overlay->reveal(), 1.0);
  // Waits 150 ms on a condition that never holds, so time passes with the change unreleased and
  // the fade must not have begun.
  waitUntil([] { return false; }, 150);
  EXPECT_EQ(overlay->fadeOut(), 0.0) << "held while the change runs";
  release();
  ASSERT_TRUE(waitUntil([&] { return done; }));
  // The change ran exactly once.
  EXPECT_EQ(covered, 1);
}

}  // namespace
}  // namespace zentrova::testing
