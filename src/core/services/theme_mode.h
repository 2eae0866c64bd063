#pragma once

#include <QString>

#include "platform/prefs/preferences.h"
#include "platform/state/live.h"

namespace zentrova::theme {

enum class ThemeMode { Light, Dark, System };

// The stored names: "light", "dark", "system".
QString themeModeName(ThemeMode mode);
// "dark" and "system" as stored; anything else (missing, empty, "Dark") is light.
ThemeMode parseThemeMode(const QString& stored);

// The device's theme mode, kept in the preference `theme_mode`.
class ThemeModeNotifier {
 public:
  static inline const QString kPreferenceKey = QStringLiteral("theme_mode");

  // Reads the stored mode at once: the first frame already has the right theme.
  explicit ThemeModeNotifier(Preferences& preferences);

  ThemeMode mode() const { return state_->get(); }
  state::LivePtr<ThemeMode> state() const { return state_; }

  // Takes effect at once; a failed write keeps the new mode until the application closes.
  void setThemeMode(ThemeMode mode);

 private:
  Preferences& preferences_;
  state::LivePtr<ThemeMode> state_;
};

}  // namespace zentrova::theme
