/*
 * Builds the phone-code sign-in page: an app bar, an instruction naming the number, a
 * six-character code field, a hidden error label and a busy button, centred in a form at most 420
 * px wide. The button and Return both go through verifyCode. verifyCode checks the stored
 * verification id and the code length, then calls the auth repository on the next event-loop turn.
 * A failure clears busy and shows its message under the field; a success leaves the screen busy.
 */
#include "features/auth/presentation/otp_verification_screen.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include "core/kit/keyboard_focus.h"
#include "core/data/error_text.h"
#include "features/auth/presentation/widgets/auth_app_bar.h"
#include "features/auth/presentation/widgets/busy_button.h"
#include "features/auth/presentation/widgets/tone_label.h"

namespace zentrova {

namespace {
constexpr int kCodeLength = 6;
constexpr int kOtpFormMaxWidth = 420;
}  // namespace

OtpVerificationScreen::OtpVerificationScreen(AuthScreenServices services, const QString& phoneNumber,
                                             QWidget* parent)
    : QWidget(parent), services_(std::move(services)) {
  setObjectName(QStringLiteral("otpVerificationScreen"));
  setAutoFillBackground(true);
  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(0, 0, 0, 0);
  root->setSpacing(0);
  appBar_ = new AuthAppBar(QStringLiteral("Kod Doğrulama"), services_.navigator.pop, this);
  root->addWidget(appBar_);

  auto* body = new QWidget(this);
  auto* bodyLayout = new QVBoxLayout(body);
  bodyLayout->setContentsMargins(24, 24, 24, 24);
  root->addWidget(body, 1);

  auto* form = new QWidget(body);
  form->setMaximumWidth(kOtpFormMaxWidth);
  auto* column = new QVBoxLayout(form);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(12);
  auto* formRow = new QHBoxLayout;
  formRow->addStretch(0);
  formRow->addWidget(form, 1);
  formRow->addStretch(0);
  // Equal stretches above and below centre the form vertically in the body.
  bodyLayout->addStretch(1);
  bodyLayout->addLayout(formRow);
  bodyLayout->addStretch(1);

  instruction_ = new ToneLabel(phoneNumber + QStringLiteral(" numarasına gönderilen 6 haneli kodu gir"),
                               QPalette::WindowText, form);
  instruction_->setWordWrap(true);
  instruction_->setAlignment(Qt::AlignHCenter);
  QFont instructionFont = instruction_->font();
  instructionFont.setPixelSize(15);
  instruction_->setFont(instructionFont);
  column->addWidget(instruction_);
  column->addSpacing(8);

  code_ = new QLineEdit(form);
  code_->setAccessibleName(QStringLiteral("Doğrulama kodu"));
  code_->setMaxLength(kCodeLength);
  code_->setPlaceholderText(QStringLiteral("------"));
  code_->setAlignment(Qt::AlignCenter);
  // A hint for the keyboard only: other characters are not refused.
  code_->setInputMethodHints(Qt::ImhDigitsOnly);
  QFont codeFont = code_->font();
  codeFont.setPixelSize(28);
  codeFont.setWeight(QFont::DemiBold);
  codeFont.setLetterSpacing(QFont::AbsoluteSpacing, 12);
  code_->setFont(codeFont);
  column->addWidget(code_);

  error_ = new ToneLabel(QString(), QPalette::BrightText, form);
  error_->setWordWrap(true);
  error_->setAlignment(Qt::AlignHCenter);
  error_->hide();
  column->addWidget(error_);
  column->addSpacing(8);

  verify_ = new BusyButton(QStringLiteral("Doğrula"), form);
  column->addWidget(verify_);

  QObject::connect(verify_, &QPushButton::clicked, this, [this] { verifyCode(); });
  // Return in the code field verifies, as "Doğrula" does.
  QObject::connect(code_, &QLineEdit::returnPressed, this, [this] { verifyCode(); });
  focusFirstFieldWhenShown(this);
}

OtpVerificationScreen::~OtpVerificationScreen() = default;

// Reads the label's visibility instead of its text, because setError hides the label whenever it
// clears the message.
QString OtpVerificationScreen::errorText() const { return error_->isHidden() ? QString() : error_->text(); }
QString OtpVerificationScreen::instructionText() const { return instruction_->text(); }

void OtpVerificationScreen::setBusy(bool busy) {
  busy_ = busy;
  verify_->setBusy(busy);
}

void OtpVerificationScreen::setError(const QString& error) {
  error_->setText(error);
  // Passing an empty message hides the label and removes the field's error mark in one step, which
  // is how a new attempt clears the previous failure.
  error_->setVisible(!error.isEmpty());
  markFieldError(code_, !error.isEmpty());
}

void OtpVerificationScreen::verifyCode() {
  // Ignores a second click or Return while a verification is still pending.
  if (busy_) return;
  // Without a stored verification id there is nothing to check the code against, so the screen
  // asks the user to start again instead of calling the repository.
  const std::optional<QString> verificationId = services_.app.verificationId()->get();
  if (!verificationId) {
    setError(QStringLiteral("Doğrulama oturumu bulunamadı, tekrar dene."));
    return;
  }
  const QString code = code_->text().trimmed();
  // The field holds at most 6 characters, so only a full 6-character code gets past this check.
  // For example, " 12345" trims to 5 characters and is refused, while letters are not refused here
  // because digits-only is just a keyboard hint.
  if (code.size() < kCodeLength) {
    setError(QStringLiteral("6 haneli kodu tam gir"));
    return;
  }
  setBusy(true);
  setError(QString());
  // The zero-delay timer lets the busy state show before the repository call runs. The code and
  // the id are captured by value, and `this` as the context means the call is dropped if the
  // screen is destroyed first.
  QTimer::singleShot(0, this, [this, code, id = *verificationId] {
    try {
      services_.app.authRepository().verifyOtp(code, id);
      // Success: stay busy; the router leaves this page.
    } catch (const auth::AuthException& e) {
      setBusy(false);
      // An auth error without a message falls back to a generic text.
      setError(e.message().isEmpty() ? QStringLiteral("Kod doğrulanamadı") : e.message());
    } catch (...) {
      setBusy(false);
      // Any other exception is shown with a prefix and its text from errorText.
      setError(QStringLiteral("Bir hata oluştu: ") + zentrova::errorText(std::current_exception()));
    }
  });
}

}  // namespace zentrova
