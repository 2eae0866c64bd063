#pragma once

#include <QDateTime>
#include <QList>
#include <QWidget>
#include <optional>

#include "features/auth/presentation/lock_settings_screen.h"

class QComboBox;
class QGridLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace zentrova {

class AuthAppBar;
class AuthTextField;
class BusyButton;
class GlyphIcon;

// "İşletme Şifresi": sets, changes or removes the device's owner PIN, chooses the three
// lock options and shows the recent changes and wrong entries. Everything lives in the
// device preferences behind the OwnerAuthController; the screen keeps nothing.
class OwnerPasswordScreen : public LockSettingsScreen {
 public:
  static constexpr int kHistorySideBySideFrom = 700;

  explicit OwnerPasswordScreen(OwnerLockScreenServices services, QWidget* parent = nullptr);

  bool isSaving() const { return saving_; }
  AuthAppBar* appBar() const { return appBar_; }
  QLabel* statusTitle() const { return statusTitle_; }
  QPushButton* removeButton() const { return remove_; }
  QLabel* pinCardTitle() const { return pinTitle_; }
  AuthTextField* oldPinField() const { return oldPin_; }
  AuthTextField* newPinField() const { return newPin_; }
  AuthTextField* repeatPinField() const { return repeat_; }
  BusyButton* saveButton() const { return save_; }
  // The two requirement lines: at least 4 digits, and both new PINs the same.
  bool lengthRequirementMet() const { return lengthMet_; }
  bool matchRequirementMet() const { return matchMet_; }
  QComboBox* autoLockBox() const { return autoLock_; }
  QComboBox* attemptsBox() const { return attempts_; }
  QComboBox* reminderBox() const { return reminder_; }
  QLabel* optionsNote() const { return optionsNote_; }
  // The lines of the two history cards ("dd.MM.yyyy HH:mm"), or their empty texts.
  QStringList changeLines() const;
  QStringList failedLines() const;
  bool historyStacked() const;

  void savePassword();
  // "Kaldır": asks first.
  void removePassword();
  void reload();

 protected:
  void changeEvent(QEvent* event) override;
  void applyLayout() override;

 private:
  void build();
  void render();
  void updateRequirements();
  void setSaving(bool saving);
  void snack(const QString& text);
  void optionChosen(QComboBox* box);

  bool saving_ = false;
  bool newHidden_ = true;
  bool oldHidden_ = true;
  bool lengthMet_ = false;
  bool matchMet_ = false;
  QList<QDateTime> changes_;
  QList<QDateTime> failures_;

  GlyphIcon* statusIcon_ = nullptr;
  QLabel* statusTitle_ = nullptr;
  QLabel* statusLine_ = nullptr;
  QPushButton* remove_ = nullptr;
  QLabel* pinTitle_ = nullptr;
  AuthTextField* oldPin_ = nullptr;
  AuthTextField* newPin_ = nullptr;
  AuthTextField* repeat_ = nullptr;
  GlyphIcon* lengthIcon_ = nullptr;
  GlyphIcon* matchIcon_ = nullptr;
  BusyButton* save_ = nullptr;
  QComboBox* autoLock_ = nullptr;
  QComboBox* attempts_ = nullptr;
  QComboBox* reminder_ = nullptr;
  QLabel* optionsNote_ = nullptr;
  QGridLayout* historyGrid_ = nullptr;
  QWidget* changesCard_ = nullptr;
  QWidget* failuresCard_ = nullptr;
  QVBoxLayout* changesList_ = nullptr;
  QVBoxLayout* failuresList_ = nullptr;
};

}  // namespace zentrova
