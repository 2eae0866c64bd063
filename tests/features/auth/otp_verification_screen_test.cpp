/*
 * Tests the one-time-code step of the phone sign-in against the services of the shared
 * AuthScreenTest fixture. Whether the app holds a verification id decides whether anything is
 * sent. Codes shorter than six digits are refused on the screen, and a whole code goes to the auth
 * repository, whose refusal is shown under the field. Each test builds the screen through open(),
 * which replaces screen_, so a screen lives until the next open() or the end of the test.
 */
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

#include "auth_screen_fixture.h"
#include "features/auth/presentation/otp_verification_screen.h"
#include "features/auth/presentation/widgets/busy_button.h"

namespace zentrova::testing {
namespace {

// Sends only a key press, with no release, straight to the widget through QApplication::sendEvent,
// so the event arrives whether or not the widget has the focus.
void pressReturn(QWidget* target) {
  QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QApplication::sendEvent(target, &press);
}

class OtpVerificationScreenTest : public AuthScreenTest {
 protected:
  // The default number is the one the instruction test expects. A second call destroys the earlier
  // screen when the unique_ptr is reassigned.
  OtpVerificationScreen& open(const QString& phone = QStringLiteral("+90 555 111 22 33")) {
    screen_ = std::make_unique<OtpVerificationScreen>(services(), phone);
    screen_->resize(600, 700);
    screen_->show();
    return *screen_;
  }
  std::unique_ptr<OtpVerificationScreen> screen_;
};

TEST_F(OtpVerificationScreenTest, WithoutAVerificationSessionNothingIsSent) {
  open();
  // The precondition for the loop is that no session exists. Every code therefore stops at the
  // session check before its length is looked at, so "12" gets the session message, not the length
  // one.
  ASSERT_FALSE(app().verificationId()->get());
  for (const QString code : {"", "12", "123456"}) {
    screen_->codeField()->setText(code);
    screen_->verifyButton()->click();
    EXPECT_EQ(screen_->errorText(), "Doğrulama oturumu bulunamadı, tekrar dene.") << code.toStdString();
    EXPECT_FALSE(screen_->isBusy());
    // A refused attempt leaves the typed code as it was, including the empty one.
    EXPECT_EQ(screen_->codeField()->text(), code);
  }
}

// Return in the code field verifies as "Doğrula" does: a short code is told so, a whole one is sent.
TEST_F(OtpVerificationScreenTest, ReturnInTheCodeFieldVerifies) {
  app().verificationId()->set(QStringLiteral("oturum-1"));
  open();
  screen_->codeField()->setFocus();
  screen_->codeField()->setText("12345");
  // Same path as the button: with five digits the length message shows and nothing is sent.
  pressReturn(screen_->codeField());
  EXPECT_EQ(screen_->errorText(), "6 haneli kodu tam gir");
  screen_->codeField()->setText("123456");
  pressReturn(screen_->codeField());
  EXPECT_TRUE(screen_->isBusy()) << "sent";
  // Only some error is expected, because the service refuses a code it never issued.
  ASSERT_TRUE(waitUntil([&] { return !screen_->isBusy(); }));
  EXPECT_NE(screen_->errorText(), "") << "the service's answer to a made-up code";
}

TEST_F(OtpVerificationScreenTest, ShortCodesStopHereAndTheServiceRefusalShowsUnderTheField) {
  app().verificationId()->set(QStringLiteral("oturum-1"));
  open();
  // The spaces do not bring five digits up to six, so the length message shows and the screen does
  // not turn busy.
  screen_->codeField()->setText(" 12345 ");
  screen_->verifyCode();
  EXPECT_EQ(screen_->errorText(), "6 haneli kodu tam gir");
  EXPECT_FALSE(screen_->isBusy());

  screen_->codeField()->setText("1234567");
  // The field stops at six characters, so "123456" is what the later click sends.
  EXPECT_EQ(screen_->codeField()->text(), "123456") << "a seventh character cannot be typed";

  QString refusal;
  // Asks the repository directly for its refusal of the same code and session, so the expected
  // message is the service's own text, not one fixed in the test.
  try {
    app().authRepository().verifyOtp("123456", "oturum-1");
  } catch (const auth::AuthException& e) {
    refusal = e.message();
  }
  ASSERT_FALSE(refusal.isEmpty());

  screen_->verifyButton()->click();
  EXPECT_TRUE(screen_->isBusy());
  EXPECT_FALSE(screen_->verifyButton()->isEnabled());
  EXPECT_EQ(screen_->errorText(), "") << "cleared when the attempt starts";
  ASSERT_TRUE(waitUntil([&] { return !screen_->isBusy(); }));
  EXPECT_EQ(screen_->errorText(), refusal);
  EXPECT_TRUE(screen_->verifyButton()->isEnabled());
  EXPECT_EQ(screen_->codeField()->text(), "123456");
  // A failed check is reported under the field and never also as a snack bar.
  EXPECT_EQ(snackBar(), "") << "failures show under the field only";
}

TEST_F(OtpVerificationScreenTest, TheInstructionNamesThePhoneNumber) {
  EXPECT_EQ(open().instructionText(), "+90 555 111 22 33 numarasına gönderilen 6 haneli kodu gir");
  // The number is inserted as given, so an empty one leaves the leading space.
  EXPECT_EQ(open(QString()).instructionText(), " numarasına gönderilen 6 haneli kodu gir");
}

}  // namespace
}  // namespace zentrova::testing
