#pragma once

#include <QWidget>

#include "features/staff/presentation/staff_screen_services.h"

class QPushButton;
class QLabel;
class QStackedWidget;

namespace zentrova {

class StaffBusyButton;
class StaffTextField;

// "/staff-login": the business number first, then the phone number and password of a staff
// member, handed to the device's staff sign-in.
class StaffLoginScreen : public QWidget {
 public:
  explicit StaffLoginScreen(StaffScreenServices services, QWidget* parent = nullptr);

  // Checks the number and looks the business up (on the next turn).
  void confirmBusinessId();
  // Back to the first step; phone and password are emptied.
  void changeBusinessId();
  // Checks the second step and starts the staff sign-in.
  void signIn();

  bool onCredentialsStep() const;
  bool isBusy() const { return busy_; }
  QString confirmedBusinessId() const { return confirmedId_; }
  QString businessName() const { return businessName_; }
  StaffTextField* businessField() const { return businessField_; }
  StaffTextField* phoneField() const { return phoneField_; }
  StaffTextField* passwordField() const { return passwordField_; }
  StaffBusyButton* continueButton() const { return continue_; }
  StaffBusyButton* signInButton() const { return signIn_; }
  QPushButton* changeButton() const { return change_; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  QWidget* buildBusinessStep();
  QWidget* buildCredentialsStep();
  void setBusy(bool busy);
  void showStep();
  void goBack();
  void focusStep();

  StaffScreenServices services_;
  QStackedWidget* steps_;
  StaffTextField* businessField_ = nullptr;
  StaffTextField* phoneField_ = nullptr;
  StaffTextField* passwordField_ = nullptr;
  StaffBusyButton* continue_ = nullptr;
  StaffBusyButton* signIn_ = nullptr;
  QPushButton* change_ = nullptr;
  QLabel* nameLabel_ = nullptr;
  bool busy_ = false;
  QString confirmedId_;
  QString businessName_;
};

}  // namespace zentrova
