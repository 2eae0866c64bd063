#pragma once

#include <QPalette>
#include <QRgb>
#include <QString>

#include "core/theme/color_scheme.h"
#include "core/services/theme_mode.h"

namespace zentrova::theme {

enum class Brightness { Light, Dark };

inline constexpr QRgb kSeedColor = 0xFF0F766E;
inline constexpr QRgb kStaffSeedColor = 0xFF4F46E5;
inline constexpr QRgb kLightInputFill = 0xFFEBEDF0;  // also the light card colour
inline constexpr int kThemeChangeAnimationMs = 200;

// Everything a theme sets: the scheme, the palette built from it and the one stylesheet.
struct ThemeData {
  Brightness brightness = Brightness::Light;
  ColorScheme scheme{};
  QPalette palette;
  QString styleSheet;
};

// Button looks beyond the default raised one, chosen with the dynamic property "variant":
// "filled", "tonal", "outlined", "text", "danger". A QFrame with the property card=true is
// drawn as a card.
class AppTheme {
 public:
  static ThemeData light();
  static ThemeData dark();
  static ThemeData forBrightness(Brightness brightness);
  // The staff scheme of the given brightness (seed 0xFF4F46E5).
  static const ColorScheme& staffColorScheme(Brightness brightness);
  // The theme of `brightness` recoloured with `scheme`: what the staff shell applies to its frame.
  static ThemeData withColorScheme(Brightness brightness, const ColorScheme& scheme);
};

// The ground of a text field in the stylesheet: what a painted field (a date row) fills with.
QRgb inputFillFor(Brightness brightness, const ColorScheme& scheme);

// System follows the platform's brightness.
Brightness resolveBrightness(ThemeMode mode, Brightness platform);
// Dark when the window colour is darker than its text.
Brightness brightnessOfPalette(const QPalette& palette);

}  // namespace zentrova::theme
