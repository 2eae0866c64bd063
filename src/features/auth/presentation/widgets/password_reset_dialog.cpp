/*
 * A dialog with one e-mail field, filled in from the caller. Cancel rejects the dialog. Send
 * validates the address and accepts only when it passes; otherwise the error stays on the field.
 * After the dialog is accepted, the caller reads the address through email().
 */
#include "features/auth/presentation/widgets/password_reset_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "features/auth/presentation/auth_form_rules.h"
#include "features/auth/presentation/widgets/auth_text_field.h"

namespace zentrova {

PasswordResetDialog::PasswordResetDialog(const QString& email, QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Şifremi Unuttum"));
  setObjectName(QStringLiteral("passwordResetDialog"));
  setMinimumWidth(400);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(24, 24, 24, 20);
  layout->setSpacing(16);

  auto* title = new QLabel(QStringLiteral("Şifremi Unuttum"), this);
  QFont titleFont = title->font();
  titleFont.setPixelSize(22);
  titleFont.setWeight(QFont::DemiBold);
  title->setFont(titleFont);
  layout->addWidget(title);

  email_ = new AuthTextField(QStringLiteral("E-posta"), AuthIcon::Mail, this);
  email_->input()->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase);
  email_->setText(email);
  layout->addWidget(email_);

  auto* actions = new QHBoxLayout;
  actions->setSpacing(8);
  actions->addStretch(1);
  cancel_ = new QPushButton(QStringLiteral("İptal"), this);
  cancel_->setProperty("variant", QStringLiteral("text"));
  // Cancel never takes Enter, so Enter inside the field presses the default Send button and runs
  // the same validation.
  cancel_->setAutoDefault(false);
  cancel_->setCursor(Qt::PointingHandCursor);
  send_ = new QPushButton(QStringLiteral("Gönder"), this);
  send_->setProperty("variant", QStringLiteral("text"));
  send_->setDefault(true);
  send_->setCursor(Qt::PointingHandCursor);
  actions->addWidget(cancel_);
  actions->addWidget(send_);
  layout->addLayout(actions);

  QObject::connect(cancel_, &QPushButton::clicked, this, [this] { reject(); });
  QObject::connect(send_, &QPushButton::clicked, this, [this] {
    const auto error = auth_form::validateEmail(email_->text());
    // The result is set on every press, so a message left from an earlier failed attempt is
    // cleared once the address passes.
    email_->setError(error);
    if (!error) accept();
  });
  email_->input()->setFocus();
}

// Trimming happens here only; the text the field shows stays as typed.
QString PasswordResetDialog::email() const { return email_->text().trimmed(); }

}  // namespace zentrova
