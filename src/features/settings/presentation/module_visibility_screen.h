#pragma once

#include <QHash>
#include <QSet>

#include "core/shell/nav_item.h"
#include "features/settings/presentation/settings_screen_services.h"
#include "features/settings/presentation/widgets/settings_page.h"
#include "platform/state/async_value.h"
#include "platform/state/live.h"

namespace zentrova {

class KitSwitch;

// "Modüler Yapı": the seven optional modules of the business, each on or off.
class ModuleVisibilityScreen : public SettingsPage {
 public:
  explicit ModuleVisibilityScreen(SettingsScreenServices services, QWidget* parent = nullptr);

  // The switch of the module with `key` ("satis" …).
  KitSwitch* moduleSwitch(const QString& key) const;
  // The icon the module's row shows.
  std::optional<shell::NavIcon> moduleIcon(const QString& key) const;

 private:
  void render();
  SettingsScreenServices services_;
  state::LivePtr<state::AsyncValue<QSet<QString>>> disabled_;
  state::Subscription sub_;
  QWidget* rows_ = nullptr;
  QLabel* cardState_ = nullptr;
  QWidget* spinner_ = nullptr;
  std::vector<std::pair<QString, KitSwitch*>> switches_;
  QHash<QString, shell::NavIcon> icons_;
  // Switched here and not yet seen in the stream: key → on. A quick second switch must act on
  // what the user sees, not on the state before the first write arrived.
  QHash<QString, bool> pending_;
  // Writes of a key not yet stored: the stream may show an earlier one meanwhile.
  QHash<QString, int> writesInFlight_;
};

}  // namespace zentrova
