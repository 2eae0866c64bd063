#pragma once

#include <QWidget>
#include <optional>

#include "features/auth/presentation/lock_settings_screen.h"

class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QPushButton;

namespace zentrova {

class GlyphIcon;
class KitButton;

// "Gizlilik Modu": whether amounts start masked at every start, masking or showing them
// now, the idle auto-hide, the notification setting and the (unsupported) screenshot
// protection; it leads to the owner PIN settings, since unmasking needs the PIN.
class PrivacyModeScreen : public LockSettingsScreen {
 public:
  static constexpr int kSideBySideFrom = 800;

  explicit PrivacyModeScreen(OwnerLockScreenServices services, QWidget* parent = nullptr);

  QCheckBox* defaultSwitch() const { return defaultSwitch_; }
  QLabel* defaultBadge() const { return badge_; }
  QLabel* lockLine() const { return lockLine_; }
  QComboBox* autoHideBox() const { return autoHide_; }
  QCheckBox* screenshotSwitch() const { return screenshot_; }
  QCheckBox* notificationSwitch() const { return notifications_; }
  KitButton* hideNowButton() const { return hideNow_; }
  KitButton* showNowButton() const { return showNow_; }
  KitButton* saveDefaultButton() const { return saveDefault_; }
  KitButton* resetDefaultButton() const { return resetDefault_; }
  // The five sample amounts of the preview.
  QStringList previewAmounts() const;
  bool sideBySide() const { return sideBySide_; }

  // The default switch and a tap on its card: asks for the opposite value.
  void toggleDefault(bool enable);
  void reload();

 protected:
  void changeEvent(QEvent* event) override;
  void applyLayout() override;

 private:
  void build();
  void render();
  void openOwnerPasswordSettings();

  bool sideBySide_ = false;
  state::Subscription enabledSubscription_;
  state::Subscription maskedSubscription_;

  GlyphIcon* defaultIcon_ = nullptr;
  QLabel* badge_ = nullptr;
  QCheckBox* defaultSwitch_ = nullptr;
  QLabel* lockLine_ = nullptr;
  QPushButton* manage_ = nullptr;
  QComboBox* autoHide_ = nullptr;
  QCheckBox* screenshot_ = nullptr;
  QCheckBox* notifications_ = nullptr;
  QList<QLabel*> previewValues_;
  KitButton* hideNow_ = nullptr;
  KitButton* showNow_ = nullptr;
  KitButton* saveDefault_ = nullptr;
  KitButton* resetDefault_ = nullptr;
  QGridLayout* optionsGrid_ = nullptr;
  QGridLayout* previewGrid_ = nullptr;
  QWidget* optionsCard_ = nullptr;
  QWidget* infoBox_ = nullptr;
  QWidget* previewCard_ = nullptr;
  QWidget* actionsCard_ = nullptr;
};

}  // namespace zentrova
