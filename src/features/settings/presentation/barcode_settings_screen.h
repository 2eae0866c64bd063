#pragma once

#include "core/services/barcode_settings.h"
#include "features/settings/presentation/settings_screen_services.h"
#include "features/settings/presentation/widgets/settings_page.h"
#include "platform/state/live.h"

class QComboBox;

namespace zentrova {

class KitButton;
class KitSwitch;

// "Barkod Ayarları": this device's scanning preferences and the scan beep, each written at once.
class BarcodeSettingsScreen : public SettingsPage {
 public:
  explicit BarcodeSettingsScreen(SettingsScreenServices services, QWidget* parent = nullptr);

  // The switch titled `title` ("Okutunca Bip Sesi" …).
  KitSwitch* switchRow(const QString& title) const;
  // The drop-down labelled `label` ("Aynı Barkod Tekrar Okutulursa", "Barkod Bulunamazsa" …).
  QComboBox* dropDown(const QString& label) const;
  KitButton* resetButton() const { return reset_; }
  void confirmReset();

 private:
  void render();
  void update(const std::function<void(BarcodeSettings&)>& change);

  SettingsScreenServices services_;
  state::LivePtr<BarcodeSettings> settings_;
  state::LivePtr<bool> beep_;
  state::Subscription settingsSub_;
  state::Subscription beepSub_;
  std::vector<std::pair<QString, KitSwitch*>> switches_;
  std::vector<std::pair<QString, QComboBox*>> combos_;
  KitButton* reset_ = nullptr;
};

}  // namespace zentrova
