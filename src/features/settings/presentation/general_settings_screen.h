/*
 * Declares the theme page: the constructor builds one radio per mode, render() checks the one
 * matching the stored mode, and the subscription held in modeSub_ reruns render() whenever that
 * mode changes.
 */
#pragma once

#include "core/services/theme_mode.h"
#include "features/settings/presentation/settings_screen_services.h"
#include "features/settings/presentation/widgets/settings_page.h"
#include "platform/state/live.h"

class QRadioButton;

namespace zentrova {

// "Tema": light, dark or the system's look for this device.
class GeneralSettingsScreen : public SettingsPage {
 public:
  explicit GeneralSettingsScreen(SettingsScreenServices services, QWidget* parent = nullptr);

  QRadioButton* option(theme::ThemeMode mode) const;

 private:
  void render();
  SettingsScreenServices services_;
  std::vector<std::pair<theme::ThemeMode, QRadioButton*>> options_;
  state::Subscription modeSub_;
};

}  // namespace zentrova
