/*
 * Runs the owner's e-mail form for both sign-up and sign-in, switching between them in place.
 * setSignUp shows or hides the name fields, the repeat field and the forgot link, and relabels the
 * title and buttons. submit validates the visible fields, marks the screen busy and calls the auth
 * repository. For sign-up it first stores the typed names in the shared pendingSignupInfo, and
 * every failure path clears them again. On success the screen stays busy, since the router leaves
 * these pages.
 */
#include "features/auth/presentation/email_auth_screen.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include "core/kit/word_capitals.h"
#include "core/data/error_text.h"
#include "core/kit/keyboard_focus.h"
#include "features/auth/presentation/auth_form_rules.h"
#include "features/auth/presentation/password_reset.h"
#include "features/auth/presentation/widgets/auth_app_bar.h"
#include "features/auth/presentation/widgets/auth_text_field.h"
#include "features/auth/presentation/widgets/busy_button.h"

namespace zentrova {

namespace {
// Fields stretch across the form; the form itself stays readable on a wide window.
constexpr int kEmailFormMaxWidth = 480;
}  // namespace

// build must run before setPasswordsHidden and setSignUp, which touch its widgets; the focus
// request waits until the screen is shown.
EmailAuthScreen::EmailAuthScreen(AuthScreenServices services, bool signUp, const QString& initialEmail,
                                 QWidget* parent)
    : QWidget(parent), services_(std::move(services)), signUp_(signUp) {
  setObjectName(QStringLiteral("emailAuthScreen"));
  setAutoFillBackground(true);
  build(initialEmail);
  setPasswordsHidden(true);
  setSignUp(signUp);
  focusFirstFieldWhenShown(this);
}

EmailAuthScreen::~EmailAuthScreen() = default;

void EmailAuthScreen::build(const QString& initialEmail) {
  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(0, 0, 0, 0);
  root->setSpacing(0);
  // The app bar's back action is the navigator's pop hook, which may be empty.
  appBar_ = new AuthAppBar(QString(), services_.navigator.pop, this);
  root->addWidget(appBar_);

  auto* scroll = new QScrollArea(this);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  root->addWidget(scroll, 1);
  auto* page = new QWidget(scroll);
  auto* pageRow = new QHBoxLayout(page);
  pageRow->setContentsMargins(24, 16, 24, 32);
  scroll->setWidget(page);

  auto* form = new QWidget(page);
  // Caps the form at 480 px; the empty stretches on either side take the width the capped form
  // cannot.
  form->setMaximumWidth(kEmailFormMaxWidth);
  auto* column = new QVBoxLayout(form);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(14);
  pageRow->addStretch(0);
  pageRow->addWidget(form, 1, Qt::AlignTop);
  pageRow->addStretch(0);

  fullName_ = new AuthTextField(QStringLiteral("Ad Soyad"), AuthIcon::Person, form);
  businessName_ = new AuthTextField(QStringLiteral("İşletme Adı"), AuthIcon::Store, form);
  // Only the two name fields capitalise words as they are typed.
  capitalizeWordsAsTyped(fullName_->input());
  capitalizeWordsAsTyped(businessName_->input());
  email_ = new AuthTextField(QStringLiteral("E-posta"), AuthIcon::Mail, form);
  email_->setText(initialEmail);
  email_->input()->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase);
  password_ = new AuthTextField(QStringLiteral("Şifre"), AuthIcon::Lock, form);
  // A single reveal button shows or hides both password fields together.
  password_->addRevealButton([this] { setPasswordsHidden(!passwordsHidden_); });
  repeat_ = new AuthTextField(QStringLiteral("Şifre (Tekrar)"), AuthIcon::Lock, form);
  for (AuthTextField* f : {password_, repeat_})
    f->input()->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
  for (AuthTextField* f : {fullName_, businessName_, email_, password_, repeat_}) column->addWidget(f);

  forgot_ = new QPushButton(QStringLiteral("Şifremi Unuttum"), form);
  forgot_->setProperty("variant", QStringLiteral("text"));
  forgot_->setCursor(Qt::PointingHandCursor);
  forgot_->setAutoDefault(false);
  column->addWidget(forgot_, 0, Qt::AlignRight);
  column->addSpacing(6);

  submit_ = new BusyButton(QString(), form);
  column->addWidget(submit_);
  modeSwitch_ = new QPushButton(form);
  modeSwitch_->setProperty("variant", QStringLiteral("text"));
  modeSwitch_->setCursor(Qt::PointingHandCursor);
  modeSwitch_->setAutoDefault(false);
  column->addWidget(modeSwitch_, 0, Qt::AlignHCenter);
  column->addStretch(1);

  // Enter moves down the form: name, then business name, then e-mail, then password.
  auto focusOnEnter = [this](AuthTextField* from, AuthTextField* to) {
    QObject::connect(from->input(), &QLineEdit::returnPressed, this, [to] { to->input()->setFocus(); });
  };
  focusOnEnter(fullName_, businessName_);
  focusOnEnter(businessName_, email_);
  focusOnEnter(email_, password_);
  // In sign-up mode Enter moves on to the repeat field; in sign-in mode that field is hidden, so
  // Enter submits.
  QObject::connect(password_->input(), &QLineEdit::returnPressed, this, [this] {
    if (signUp_)
      repeat_->input()->setFocus();
    else
      submit();
  });
  QObject::connect(repeat_->input(), &QLineEdit::returnPressed, this, [this] { submit(); });
  QObject::connect(submit_, &QPushButton::clicked, this, [this] { submit(); });
  // Ignored while a request runs; setBusy also disables the button.
  QObject::connect(modeSwitch_, &QPushButton::clicked, this, [this] {
    if (!busy_) setSignUp(!signUp_);
  });
  QObject::connect(forgot_, &QPushButton::clicked, this, [this] { openForgotPassword(); });
}

// Hidden fields keep their text and any error shown; validate clears the errors of hidden fields
// on the next submit.
void EmailAuthScreen::setSignUp(bool signUp) {
  signUp_ = signUp;
  appBar_->setTitle(signUp ? QStringLiteral("Hesap Oluştur") : QStringLiteral("Giriş Yap"));
  fullName_->setVisible(signUp);
  businessName_->setVisible(signUp);
  repeat_->setVisible(signUp);
  forgot_->setVisible(!signUp);
  submit_->setLabel(signUp ? QStringLiteral("Hesap Oluştur") : QStringLiteral("Giriş Yap"));
  modeSwitch_->setText(signUp ? QStringLiteral("Zaten hesabın var mı? Giriş Yap")
                              : QStringLiteral("Hesabın yok mu? Kayıt Ol"));
  // The form changed above the switch: typing starts again at its top.
  if (isVisible()) focusFirstFieldOf(this);
}

// Keeps both fields in step and records the state that the reveal toggle flips.
void EmailAuthScreen::setPasswordsHidden(bool hidden) {
  passwordsHidden_ = hidden;
  password_->setObscured(hidden);
  repeat_->setObscured(hidden);
}

void EmailAuthScreen::setBusy(bool busy) {
  busy_ = busy;
  submit_->setBusy(busy);
  modeSwitch_->setEnabled(!busy);
  forgot_->setEnabled(!busy);
}

// Every field is checked even after a failure, so all errors appear together. Hidden fields get
// nullopt, which clears any error left over from the other mode. Example: a sign-up with passwords
// "secret1" and "secret2" passes the length rule but fails the repeat rule, so the result is
// false.
bool EmailAuthScreen::validate() {
  using namespace auth_form;
  bool ok = true;
  auto check = [&ok](AuthTextField* field, std::optional<QString> error) {
    field->setError(error);
    ok = ok && !error;
  };
  // Fields hidden in the current mode are not part of the form.
  check(fullName_, signUp_ ? validateRequired(fullName_->text(), QStringLiteral("Ad Soyad gerekli")) : std::nullopt);
  check(businessName_,
        signUp_ ? validateRequired(businessName_->text(), QStringLiteral("İşletme adı gerekli")) : std::nullopt);
  check(email_, signUp_ ? validateSignUpEmail(email_->text(), services_.app.config().staffEmailDomain)
                        : validateEmail(email_->text()));
  check(password_, validateNewPassword(password_->text()));
  check(repeat_, signUp_ ? validatePasswordRepeat(repeat_->text(), password_->text()) : std::nullopt);
  return ok;
}

void EmailAuthScreen::submit() {
  // A second Enter while a request runs must not start another one: a duplicate sign-up
  // would fail and clear the names the first one handed over.
  if (busy_) return;
  if (!validate()) return;
  setBusy(true);
  const QString email = email_->text().trimmed();
  const QString password = password_->text();
  const bool signUp = signUp_;
  // The names and the mode are copied now, so edits made while the request runs do not change what
  // is sent or how the answer is read.
  const PendingSignupInfo names = PendingSignupInfo::of(fullName_->text(), businessName_->text());
  // The password's hash is worked out on a worker while the ring turns.
  QPointer<EmailAuthScreen> self(this);
  // A copy of the shared pointer, so the answer can clear the names without going through the
  // screen.
  auto pending = services_.pendingSignupInfo;
  auto answer = [this, self, pending](std::optional<auth::UserCredential>, std::exception_ptr error) {
    // Success: stay busy; the router leaves these pages.
    if (!error) return;
    // Names handed over for a business that will not be created go, screen or not.
    if (pending) pending->set(std::nullopt);
    if (!self) return;
    try {
      std::rethrow_exception(error);
    } catch (const auth::AuthException& e) {
      fail(authErrorMessage(e));
    } catch (...) {
      fail(QStringLiteral("Bir hata oluştu: ") + errorText(std::current_exception()));
    }
  };
  if (signUp) {
    // Before the account exists: it is signed in the moment it is created, and the business
    // creation reads the names then.
    if (services_.pendingSignupInfo) services_.pendingSignupInfo->set(names);
    // No context object: the pending names must be cleared on failure even when the screen has
    // already closed.
    services_.app.authRepository().signUpWithEmail(email, password, nullptr, answer);
  } else {
    // Sign-in passes the screen as its context, unlike sign-up.
    services_.app.authRepository().signInWithEmail(email, password, this, answer);
  }
}

// Clears the pending names (the answer has already done so), ends busy and shows the message.
void EmailAuthScreen::fail(const QString& message) {
  if (services_.pendingSignupInfo) services_.pendingSignupInfo->set(std::nullopt);
  setBusy(false);
  showAuthSnackBar(services_.messenger, message);
}

// Returns nullptr while a request runs; otherwise it opens the reset dialog with the untrimmed
// e-mail.
PasswordResetDialog* EmailAuthScreen::openForgotPassword() {
  if (busy_) return nullptr;
  return startPasswordReset(this, services_.app.authRepository(), services_.messenger, email_->text());
}

}  // namespace zentrova
