/*
 * Converts theme modes to and from their stored names and keeps a live mode that starts from the
 * `theme_mode` preference and is written back on each change.
 */
#include "core/services/theme_mode.h"

namespace zentrova::theme {

QString themeModeName(ThemeMode mode) {
  switch (mode) {
    case ThemeMode::Dark:
      return QStringLiteral("dark");
    case ThemeMode::System:
      return QStringLiteral("system");
    case ThemeMode::Light:
      break;
  }
  return QStringLiteral("light");
}

ThemeMode parseThemeMode(const QString& stored) {
  if (stored == QLatin1String("dark")) return ThemeMode::Dark;
  if (stored == QLatin1String("system")) return ThemeMode::System;
  return ThemeMode::Light;
}

ThemeModeNotifier::ThemeModeNotifier(Preferences& preferences)
    : preferences_(preferences),
      state_(state::Live<ThemeMode>::create(parseThemeMode(preferences.getString(kPreferenceKey)))) {}

void ThemeModeNotifier::setThemeMode(ThemeMode mode) {
  // The live state is set before the write and the write's result is dropped, so listeners see the
  // new mode even when storing it fails.
  state_->set(mode);
  (void)preferences_.setString(kPreferenceKey, themeModeName(mode));
}

}  // namespace zentrova::theme
