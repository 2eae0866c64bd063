/*
 * Exercises the e-mail screen in sign-up and sign-in modes through the shared fixture. open()
 * builds a fresh screen for a mode. fill() sets all five fields directly, and errors() reads their
 * messages in a fixed order so one comparison covers the whole form. Tests cover per-field
 * validation, Turkish capitalisation as typed, switching modes, and the pending sign-up names that
 * must be set before sign-in is reported. They also cover failure handling, Enter navigation,
 * ignored duplicate submits, the shared password eye, the reset dialog's lifetime and the back
 * button.
 */
#include <QCoreApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>

#include "auth_screen_fixture.h"
#include "features/auth/presentation/email_auth_screen.h"
#include "features/auth/presentation/widgets/auth_app_bar.h"
#include "features/auth/presentation/widgets/auth_text_field.h"
#include "features/auth/presentation/widgets/busy_button.h"
#include "features/auth/presentation/widgets/password_reset_dialog.h"

namespace zentrova::testing {
namespace {

struct SignUpForm {
  // Fields in the same order errors() returns them.
  QString fullName, businessName, email, password, repeat;
};

class EmailAuthScreenTest : public AuthScreenTest {
 protected:
  EmailAuthScreen& open(bool signUp, const QString& email = {}) {
    // The new screen is built first and the old one destroyed on assignment, so only one screen is
    // alive afterwards.
    screen_ = std::make_unique<EmailAuthScreen>(services(), signUp, email);
    screen_->resize(800, 900);
    screen_->show();
    return *screen_;
  }

  void fill(const SignUpForm& f) {
    screen_->fullNameField()->setText(f.fullName);
    screen_->businessNameField()->setText(f.businessName);
    screen_->emailField()->setText(f.email);
    screen_->passwordField()->setText(f.password);
    screen_->passwordRepeatField()->setText(f.repeat);
  }

  // Order: name, business, e-mail, password, repeat. Fields hidden in sign-in mode report "".
  std::vector<QString> errors() const {
    std::vector<QString> out;
    for (AuthTextField* f : {screen_->fullNameField(), screen_->businessNameField(), screen_->emailField(),
                             screen_->passwordField(), screen_->passwordRepeatField()})
      out.push_back(f->errorText());
    return out;
  }

  std::unique_ptr<EmailAuthScreen> screen_;
};

// The blanks around the names and the address exercise trimming; the stored names are expected
// trimmed.
const SignUpForm kValid{"  Ayşe Yılmaz ", " Çiçek Kırtasiye ", "  yeni@example.com ", "gizli-123", "gizli-123"};

TEST_F(EmailAuthScreenTest, SignUpValidationShowsEachFieldsMessage) {
  open(true);
  struct Case {
    SignUpForm form;
    std::vector<QString> errors;  // name, business, e-mail, password, repeat
  };
  // The repeat field only reports a mismatch, so it stays quiet whenever the two texts are equal,
  // even if both are too short.
  const Case cases[] = {
      {{"", "", "", "", ""},
       {"Ad Soyad gerekli", "İşletme adı gerekli", "E-posta gerekli", "Şifre en az 6 karakter olmalı", ""}},
      {{"  ", "\t", "sahip@dukkan", "12345", "12345"},
       {"Ad Soyad gerekli", "İşletme adı gerekli", "Geçerli bir e-posta gir", "Şifre en az 6 karakter olmalı", ""}},
      // Six blanks are a password; the repeat must match it exactly.
      {{"Ayşe", "Dükkan", "sahip@dukkan", "      ", "      "}, {"", "", "Geçerli bir e-posta gir", "", ""}},
      {{"Ayşe", "Dükkan", "sahip@dukkan.com", "      ", "     "}, {"", "", "", "", "Şifreler eşleşmiyor"}},
      {{"Ayşe", "Dükkan", "sahip@dukkan.com", "gizli-123", "Gizli-123"}, {"", "", "", "", "Şifreler eşleşmiyor"}},
      // Staff sign-in owns the addresses of its domain: no owner account is made there.
      {{"Ayşe", "Dükkan", " 123456_5551234567@Staff.Zentrova.Local ", "gizli-123", "gizli-123"},
       {"", "", "Bu adres personel girişine ayrılmış; başka bir e-posta adresi kullan", "", ""}},
  };
  for (const Case& c : cases) {
    fill(c.form);
    screen_->submit();
    EXPECT_EQ(errors(), c.errors) << c.form.email.toStdString();
    EXPECT_FALSE(screen_->isBusy());
  }
  // Every row failed validation, so nothing reached the service: no pending names, no snack bar
  // and no sign-in.
  settle();
  EXPECT_FALSE(pending_->get());
  EXPECT_EQ(snackBar(), "");
  EXPECT_FALSE(signedInEmail());
}

// The full and business names get their capitals as typed, the Turkish way; the e-mail does not.
TEST_F(EmailAuthScreenTest, NamesAreCapitalisedTheTurkishWayAsTyped) {
  open(true);
  // Each character goes in as its own key press with text and no key code, so capitalisation
  // applies as the text is typed.
  const auto type = [](AuthTextField* field, const QString& text) {
    for (const QChar ch : text) {
      QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
      QCoreApplication::sendEvent(field->input(), &press);
    }
  };
  type(screen_->fullNameField(), "ismail ışık");
  type(screen_->businessNameField(), "istanbul kırtasiye");
  type(screen_->emailField(), "ismail@example.com");
  // The Turkish pairs apply: i becomes İ and ı becomes I.
  EXPECT_EQ(screen_->fullNameField()->text(), "İsmail Işık");
  EXPECT_EQ(screen_->businessNameField()->text(), "İstanbul Kırtasiye");
  EXPECT_EQ(screen_->emailField()->text(), "ismail@example.com");
}

TEST_F(EmailAuthScreenTest, SwitchingModesKeepsWhatWasTypedAndValidatesOnlyTheShownFields) {
  open(true, "sahip@example.com");
  EXPECT_EQ(screen_->appBar()->title(), "Hesap Oluştur");
  EXPECT_EQ(screen_->submitButton()->text(), "Hesap Oluştur");
  EXPECT_FALSE(screen_->forgotPasswordButton()->isVisibleTo(screen_.get()));
  // Values chosen to fail in sign-up, so the later checks show which fields sign-in mode
  // validates.
  fill({"Ayşe", "Dükkan", "sahip@example.com", "12345", "xyz"});

  screen_->modeSwitchButton()->click();
  EXPECT_FALSE(screen_->isSignUp());
  EXPECT_EQ(screen_->appBar()->title(), "Giriş Yap");
  EXPECT_EQ(screen_->submitButton()->text(), "Giriş Yap");
  EXPECT_EQ(screen_->modeSwitchButton()->text(), "Hesabın yok mu? Kayıt Ol");
  EXPECT_TRUE(screen_->forgotPasswordButton()->isVisibleTo(screen_.get()));
  for (AuthTextField* hidden : {screen_->fullNameField(), screen_->businessNameField(), screen_->passwordRepeatField()})
    EXPECT_FALSE(hidden->isVisibleTo(screen_.get()));

  screen_->submit();
  // In sign-in mode this screen keeps the six-character rule, so "12345" fails. The hidden fields
  // report nothing.
  EXPECT_EQ(errors(), (std::vector<QString>{"", "", "", "Şifre en az 6 karakter olmalı", ""}));

  screen_->modeSwitchButton()->click();
  EXPECT_TRUE(screen_->isSignUp());
  EXPECT_EQ(screen_->modeSwitchButton()->text(), "Zaten hesabın var mı? Giriş Yap");
  // Switching back restores what was typed in the hidden fields.
  EXPECT_EQ(screen_->fullNameField()->text(), "Ayşe");
  EXPECT_EQ(screen_->businessNameField()->text(), "Dükkan");
  EXPECT_EQ(screen_->passwordRepeatField()->text(), "xyz");
}

TEST_F(EmailAuthScreenTest, SignUpHandsOverTheNamesBeforeTheAccountIsSignedIn) {
  open(true);
  // What the business creation would read at the moment the new account is signed in.
  std::optional<std::optional<PendingSignupInfo>> seenAtSignIn;
  // Records pending_ at the first signed-in state, which shows the names were stored before
  // sign-in was reported.
  auto subscription = app().authRepository().authStateChanges([&](const auth::AuthState& state) {
    // seenAtSignIn is set only once, so later state changes do not overwrite it.
    if (state && !seenAtSignIn) seenAtSignIn = pending_->get();
  });
  fill(kValid);
  screen_->submitButton()->click();
  EXPECT_TRUE(screen_->isBusy());
  EXPECT_FALSE(screen_->submitButton()->isEnabled());
  EXPECT_FALSE(screen_->modeSwitchButton()->isEnabled());
  EXPECT_FALSE(screen_->forgotPasswordButton()->isEnabled());

  ASSERT_TRUE(waitUntil([&] { return signedInEmail() == QString("yeni@example.com"); }));
  ASSERT_TRUE(seenAtSignIn.has_value());
  // The names are stored trimmed.
  const PendingSignupInfo expected{"Ayşe Yılmaz", "Çiçek Kırtasiye"};
  EXPECT_EQ(*seenAtSignIn, expected);
  EXPECT_EQ(pending_->get(), expected);
  // Success leaves the screen busy.
  EXPECT_TRUE(screen_->isBusy()) << "stays busy; the router takes over";
  EXPECT_EQ(snackBar(), "");
}

TEST_F(EmailAuthScreenTest, AFailedRequestClearsTheNamesAndReenablesTheForm) {
  createAccount("yeni@example.com", "gizli-123");
  struct Case {
    bool signUp;
    SignUpForm form;
    QString message;
  };
  // Sign-up fails on the existing account, and sign-in fails on the wrong password.
  const Case cases[] = {
      {true, kValid, "Bu e-posta adresiyle zaten bir hesap var. Giriş yapmayı dene."},
      {false, {"", "", "yeni@example.com", "yanlis-123", ""}, "E-posta veya şifre hatalı."},
  };
  for (const Case& c : cases) {
    messenger_->clearSnackBars();
    open(c.signUp);
    // Stale names are set before each failing request; failure in either mode must clear them.
    pending_->set(PendingSignupInfo{"eski", "eski"});  // cleared in either mode
    fill(c.form);
    screen_->submit();
    ASSERT_TRUE(screen_->isBusy());
    ASSERT_TRUE(waitUntil([&] { return !screen_->isBusy(); }));
    EXPECT_EQ(snackBar(), c.message);
    EXPECT_FALSE(pending_->get());
    EXPECT_TRUE(screen_->submitButton()->isEnabled());
    EXPECT_TRUE(screen_->modeSwitchButton()->isEnabled());
    EXPECT_EQ(screen_->emailField()->text(), c.form.email) << "the form stays as typed";
    EXPECT_FALSE(signedInEmail());
  }
}

TEST_F(EmailAuthScreenTest, EnterMovesThroughTheFieldsAndSubmitsFromTheLastOfTheMode) {
  open(true);
  fill(kValid);
  // Enter moves to the next field of the mode. Only the mode's last field submits: the repeat in
  // sign-up, the password in sign-in.
  const std::pair<AuthTextField*, AuthTextField*> steps[] = {
      {screen_->fullNameField(), screen_->businessNameField()},
      {screen_->businessNameField(), screen_->emailField()},
      {screen_->emailField(), screen_->passwordField()},
      {screen_->passwordField(), screen_->passwordRepeatField()},
  };
  for (const auto& [from, to] : steps) {
    pressEnter(from->input());
    EXPECT_EQ(screen_->focusWidget(), to->input()) << from->label().toStdString();
    EXPECT_FALSE(screen_->isBusy());
  }
  pressEnter(screen_->passwordRepeatField()->input());
  EXPECT_TRUE(screen_->isBusy());
  ASSERT_TRUE(waitUntil([&] { return signedInEmail().has_value(); }));

  // Signs out and reopens in sign-in mode to check the other mode's last field.
  app().authRepository().signOut();
  ASSERT_TRUE(waitUntil([&] { return !signedInEmail(); }));
  open(false, "yeni@example.com");
  screen_->passwordField()->setText("gizli-123");
  pressEnter(screen_->passwordField()->input());
  EXPECT_TRUE(screen_->isBusy()) << "in sign-in mode the password field submits";
  ASSERT_TRUE(waitUntil([&] { return signedInEmail() == QString("yeni@example.com"); }));
}

TEST_F(EmailAuthScreenTest, WhileBusyASecondSubmitAndTheModeSwitchDoNothing) {
  open(true);
  fill(kValid);
  // The second Enter, the click and the mode switch all come while the first request is still
  // busy, and are ignored.
  pressEnter(screen_->passwordRepeatField()->input());
  pressEnter(screen_->passwordRepeatField()->input());
  screen_->submitButton()->click();
  screen_->modeSwitchButton()->click();
  ASSERT_TRUE(waitUntil([&] { return signedInEmail().has_value(); }));
  // Running the queue gives a second request time to fail and show its message.
  settle();
  // A duplicate request would have failed with "email-already-in-use" and taken the names
  // away from the business creation.
  EXPECT_EQ(snackBar(), "");
  EXPECT_EQ(pending_->get(), (PendingSignupInfo{"Ayşe Yılmaz", "Çiçek Kırtasiye"}));
  EXPECT_TRUE(screen_->isSignUp());
}

TEST_F(EmailAuthScreenTest, TheEyeShowsAndHidesBothPasswords) {
  open(true);
  EXPECT_TRUE(screen_->passwordField()->isObscured());
  EXPECT_TRUE(screen_->passwordRepeatField()->isObscured());
  // One reveal action, on the first field, controls both fields.
  EXPECT_EQ(screen_->passwordRepeatField()->revealAction(), nullptr) << "one eye, on the first field";
  screen_->passwordField()->revealAction()->trigger();
  EXPECT_FALSE(screen_->passwordField()->isObscured());
  EXPECT_FALSE(screen_->passwordRepeatField()->isObscured());
  screen_->passwordField()->revealAction()->trigger();
  EXPECT_TRUE(screen_->passwordField()->isObscured());
  EXPECT_TRUE(screen_->passwordRepeatField()->isObscured());
}

TEST_F(EmailAuthScreenTest, PasswordResetShowsTheServiceRefusalOnlyWhileTheScreenIsShown) {
  const QString refusal = serviceResetRefusal();
  open(false, "sahip@example.com");
  screen_->emailField()->setText(" sahip@example.com  ");
  // The dialog copies the screen's address, trimmed.
  QPointer<PasswordResetDialog> dialog = screen_->openForgotPassword();
  ASSERT_TRUE(dialog);
  EXPECT_EQ(dialog->emailField()->text(), "sahip@example.com");
  dialog->sendButton()->click();
  settle();
  EXPECT_EQ(snackBar(), refusal);
  EXPECT_FALSE(screen_->isBusy()) << "the reset uses no busy state";

  // Closed together with its screen: nothing is sent and nothing shows.
  messenger_->clearSnackBars();
  dialog = screen_->openForgotPassword();
  // Destroying the screen takes the open dialog with it, as the null QPointer shows.
  screen_.reset();
  settle();
  EXPECT_FALSE(dialog);
  EXPECT_EQ(snackBar(), "");
}

TEST_F(EmailAuthScreenTest, BackGoesThroughTheNavigator) {
  open(true);
  ASSERT_TRUE(screen_->appBar()->backButton()->isVisibleTo(screen_.get()));
  // Back calls the navigator's pop, which the fixture counts in pops_.
  screen_->appBar()->backButton()->click();
  EXPECT_EQ(pops_, 1);
}

}  // namespace
}  // namespace zentrova::testing
