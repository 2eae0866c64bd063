#pragma once

#include <QString>
#include <cstdint>
#include <optional>

#include "features/settings/presentation/settings_screen_services.h"
#include "features/settings/presentation/widgets/settings_page.h"
#include "platform/state/async_value.h"
#include "platform/state/live.h"

class QRadioButton;
class QVBoxLayout;

namespace zentrova {

class KitButton;

// The day count typed in the custom dialog: ASCII digits only, 1 to 365; none otherwise.
std::optional<std::int64_t> parseRetentionDaysInput(const QString& text);

// "Çöp Kutusu Ayarları": how many days trashed records wait before they are purged.
class TrashRetentionScreen : public SettingsPage {
 public:
  static constexpr std::int64_t kPresets[] = {3, 7, 14, 30};

  explicit TrashRetentionScreen(SettingsScreenServices services, QWidget* parent = nullptr);

  // The preset row for `days`, or the custom row (none while the value is a preset).
  QRadioButton* presetRow(std::int64_t days) const;
  QRadioButton* customRow() const;
  // Opens the custom dialog, as the button does.
  void openCustomDialog();

 private:
  void render();
  void setDays(std::int64_t days);

  SettingsScreenServices services_;
  state::LivePtr<state::AsyncValue<std::int64_t>> days_;
  state::Subscription sub_;
  std::vector<std::pair<std::int64_t, QRadioButton*>> presets_;
  QRadioButton* custom_ = nullptr;
  QWidget* customDivider_ = nullptr;
  KitButton* customButton_ = nullptr;
};

}  // namespace zentrova
