#pragma once

#include <QWidget>
#include <vector>

#include "features/auth/presentation/auth_screen_services.h"
#include "features/auth/presentation/widgets/auth_icons.h"

class QCheckBox;
class QHBoxLayout;
class QPushButton;
class QScrollArea;

namespace zentrova {

class AuthCard;
class AuthTextField;
class BusyButton;
class PasswordResetDialog;

// A tile of the landing's feature strip.
struct LandingFeature {
  AuthIcon icon;
  QString title;
  QString description;
};

// The strip's tiles, true of this installation: the embedded store keeps the data on this
// computer (the owner takes the backups); a shop server (`serverConninfo`) shares it, and the
// connection is described as encrypted only as far as its TLS mode makes it so. What does
// leave this computer is named: barcode look-ups, and images when a file service is set.
std::vector<LandingFeature> landingFeatures(const QString& serverConninfo, bool fileService = false);

// The owner's sign-in at "/login": e-mail and password, the forgotten-password dialog, and
// the ways on to the sign-up form and the staff sign-in. A successful sign-in changes the
// sign-in state; the router then moves on, the screen itself navigates nowhere.
class AuthLandingScreen : public QWidget {
 public:
  // From this width up: the card with the feature strip and the decorations.
  static constexpr int kWideLayoutMinWidth = 700;

  explicit AuthLandingScreen(AuthScreenServices services, QWidget* parent = nullptr);
  ~AuthLandingScreen() override;

  bool isWideLayout() const { return wide_; }
  bool isBusy() const { return busy_; }
  // "Beni Hatırla": shown and togglable, but signing in works the same either way.
  bool rememberMe() const;

  AuthTextField* emailField() const { return email_; }
  AuthTextField* passwordField() const { return password_; }
  QCheckBox* rememberMeBox() const { return rememberMe_; }
  BusyButton* signInButton() const { return signIn_; }
  QPushButton* forgotPasswordButton() const { return forgot_; }
  QPushButton* signUpButton() const { return signUp_; }
  QPushButton* staffLoginButton() const { return staffLogin_; }
  QWidget* orDivider() const { return orDivider_; }
  QWidget* featureStrip() const { return featureStrip_; }

  // "Giriş Yap": validates both fields and, when they pass, signs in on the next turn.
  void submit();
  // "Şifremi Unuttum": opens the reset dialog filled in with the e-mail typed here.
  PasswordResetDialog* openForgotPassword();

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void build();
  void applyLayout(bool wide);
  void placeFeatureStrip();
  void setBusy(bool busy);
  void setObscured(bool obscured);
  void openSignUp();
  void openStaffLogin();

  AuthScreenServices services_;
  bool wide_ = false;
  bool busy_ = false;

  QScrollArea* scroll_ = nullptr;
  QWidget* page_ = nullptr;
  AuthCard* card_ = nullptr;
  AuthTextField* email_ = nullptr;
  AuthTextField* password_ = nullptr;
  QCheckBox* rememberMe_ = nullptr;
  BusyButton* signIn_ = nullptr;
  QPushButton* forgot_ = nullptr;
  QPushButton* signUp_ = nullptr;
  QPushButton* staffLogin_ = nullptr;
  QWidget* orDivider_ = nullptr;
  QWidget* featureStrip_ = nullptr;
  QWidget* stripTiles_ = nullptr;
  QHBoxLayout* cardRow_ = nullptr;
  bool stripBeside_ = false;
};

}  // namespace zentrova
