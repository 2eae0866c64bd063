#pragma once

#include <QWidget>

#include "features/auth/presentation/auth_screen_services.h"

class QPushButton;

namespace zentrova {

class AuthAppBar;
class AuthTextField;
class BusyButton;
class PasswordResetDialog;

// The owner's account creation (full name, business name, e-mail, password twice), which can
// switch to a plain e-mail sign-in. The names are handed to the business creation before
// the account is created. After a success the screen stays busy: the sign-in state changes
// and the router takes the user on.
class EmailAuthScreen : public QWidget {
 public:
  EmailAuthScreen(AuthScreenServices services, bool signUp, const QString& initialEmail, QWidget* parent = nullptr);
  ~EmailAuthScreen() override;

  bool isSignUp() const { return signUp_; }
  bool isBusy() const { return busy_; }

  AuthAppBar* appBar() const { return appBar_; }
  AuthTextField* fullNameField() const { return fullName_; }
  AuthTextField* businessNameField() const { return businessName_; }
  AuthTextField* emailField() const { return email_; }
  AuthTextField* passwordField() const { return password_; }
  AuthTextField* passwordRepeatField() const { return repeat_; }
  QPushButton* forgotPasswordButton() const { return forgot_; }
  BusyButton* submitButton() const { return submit_; }
  QPushButton* modeSwitchButton() const { return modeSwitch_; }

  // Switches between sign-up and sign-in, keeping everything typed.
  void setSignUp(bool signUp);
  // The main button: validates the form and, when it passes, creates the account or signs in
  // on the next turn.
  void submit();
  // "Şifremi Unuttum" (sign-in mode): the reset dialog, filled in with the e-mail typed here.
  PasswordResetDialog* openForgotPassword();

 private:
  void build(const QString& initialEmail);
  bool validate();
  void setBusy(bool busy);
  void setPasswordsHidden(bool hidden);
  void fail(const QString& message);

  AuthScreenServices services_;
  bool signUp_;
  bool busy_ = false;
  bool passwordsHidden_ = true;

  AuthAppBar* appBar_ = nullptr;
  AuthTextField* fullName_ = nullptr;
  AuthTextField* businessName_ = nullptr;
  AuthTextField* email_ = nullptr;
  AuthTextField* password_ = nullptr;
  AuthTextField* repeat_ = nullptr;
  QPushButton* forgot_ = nullptr;
  BusyButton* submit_ = nullptr;
  QPushButton* modeSwitch_ = nullptr;
};

}  // namespace zentrova
