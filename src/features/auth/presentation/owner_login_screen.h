#pragma once

#include <QDateTime>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <optional>

#include "features/auth/presentation/owner_lock_screen_services.h"

class QLabel;
class QPushButton;
class QVariantAnimation;

namespace zentrova {

class AuthAppBar;
class AuthCard;
class AuthCheckBox;
class AuthTextField;
class BusyButton;
class OverlayDialog;

// "/owner-login": the device PIN opens the owner area. Wrong PINs shake the field and may
// start a lockout with a live countdown; a PIN due for renewal must be replaced first; a
// right PIN opens the lock under the lock transition, and the redirect leaves this screen.
class OwnerLoginScreen : public QWidget {
 public:
  static constexpr int kWideFrom = 900;
  static constexpr int kShakeMs = 380;
  static constexpr int kSuccessPauseMs = 220;
  static constexpr int kFadeInMs = 300;

  explicit OwnerLoginScreen(OwnerLockScreenServices services, QWidget* parent = nullptr);
  ~OwnerLoginScreen() override;

  AuthTextField* pinField() const { return pin_; }
  AuthCheckBox* rememberBox() const { return remember_; }
  BusyButton* signInButton() const { return signIn_; }
  QLabel* businessNameLabel() const { return businessName_; }
  // Whether the business logo shows (else the application logo).
  bool showsBusinessLogo() const;
  QWidget* brandPanel() const { return brand_; }
  QPushButton* helpButton() const { return help_; }
  QPushButton* contactButton() const { return contact_; }
  // The text of the red lockout box; "" when no lockout runs.
  QString lockoutText() const;
  std::optional<QDateTime> lockedUntil() const { return lockedUntil_; }
  bool isBusy() const { return busy_; }
  bool succeeded() const { return success_; }
  bool wrongPin() const { return wrongPin_; }
  bool isShaking() const;
  // The forced change of a due PIN, while it is open.
  OverlayDialog* forcedChangeDialog() const;

  // "Giriş Yap" and Enter in the field.
  void signIn();
  // Reads the running lockout again and (re)starts the countdown.
  void refreshLockStatus();
  // One second of the countdown (the timer calls it).
  void tickCountdown();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void build();
  void applyLayout();
  void setBusy(bool busy);
  void updateButton();
  void showLockout();
  void onWrongPin();
  void onRightPin(const QString& pin);
  void promptForcedChange(const QString& currentPin);
  void openLock(const QString& pin);
  void shake();
  void showBusiness();

  OwnerLockScreenServices services_;
  AuthAppBar* appBar_ = nullptr;
  QWidget* body_ = nullptr;
  class RoundLogo* logo_ = nullptr;
  QString logoUrl_;
  QWidget* brand_ = nullptr;
  QWidget* column_ = nullptr;
  AuthCard* card_ = nullptr;
  QLabel* businessName_ = nullptr;
  QWidget* lockoutBox_ = nullptr;
  QLabel* lockoutLabel_ = nullptr;
  QWidget* pinHolder_ = nullptr;
  AuthTextField* pin_ = nullptr;
  AuthCheckBox* remember_ = nullptr;
  BusyButton* signIn_ = nullptr;
  QPushButton* help_ = nullptr;
  QPushButton* contact_ = nullptr;
  QVariantAnimation* shakeAnimation_ = nullptr;
  QTimer countdown_;
  QPointer<QWidget> forcedChange_;
  state::Subscription businessSubscription_;

  std::optional<QDateTime> lockedUntil_;
  bool busy_ = false;
  bool success_ = false;
  bool wrongPin_ = false;
  bool pinHidden_ = true;
  bool fadedIn_ = false;
};

}  // namespace zentrova
