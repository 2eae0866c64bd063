#pragma once

#include <QWidget>

#include "features/auth/presentation/auth_screen_services.h"

class QLineEdit;

namespace zentrova {

class AuthAppBar;
class BusyButton;
class ToneLabel;

// Signs in with the six-digit code of a phone verification, at "/otp". Every failure shows
// under the code field; after a success the screen stays busy and the router moves on.
class OtpVerificationScreen : public QWidget {
 public:
  OtpVerificationScreen(AuthScreenServices services, const QString& phoneNumber, QWidget* parent = nullptr);
  ~OtpVerificationScreen() override;

  bool isBusy() const { return busy_; }
  // "" when there is none.
  QString errorText() const;
  QString instructionText() const;

  QLineEdit* codeField() const { return code_; }
  BusyButton* verifyButton() const { return verify_; }

  // "Doğrula".
  void verifyCode();

 private:
  void setBusy(bool busy);
  void setError(const QString& error);

  AuthScreenServices services_;
  bool busy_ = false;
  AuthAppBar* appBar_ = nullptr;
  ToneLabel* instruction_ = nullptr;
  QLineEdit* code_ = nullptr;
  ToneLabel* error_ = nullptr;
  BusyButton* verify_ = nullptr;
};

}  // namespace zentrova
