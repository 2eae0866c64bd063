#pragma once

#include <QDialog>

class QPushButton;

namespace zentrova {

class AuthTextField;

// "Şifremi Unuttum": asks for the address to send the reset link to. "Gönder" closes the
// dialog as accepted only when the address is valid; otherwise the field shows why.
class PasswordResetDialog : public QDialog {
 public:
  explicit PasswordResetDialog(const QString& email, QWidget* parent = nullptr);

  AuthTextField* emailField() const { return email_; }
  QPushButton* sendButton() const { return send_; }
  QPushButton* cancelButton() const { return cancel_; }
  // The address as typed, trimmed.
  QString email() const;

 private:
  AuthTextField* email_;
  QPushButton* send_;
  QPushButton* cancel_;
};

}  // namespace zentrova
