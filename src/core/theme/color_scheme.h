#pragma once

#include <QColor>

namespace zentrova::theme {

// The Material 3 role colours of one scheme (tonal spot, standard contrast), as ARGB.
struct ColorScheme {
  QRgb primary;
  QRgb onPrimary;
  QRgb primaryContainer;
  QRgb onPrimaryContainer;
  QRgb primaryFixed;
  QRgb primaryFixedDim;
  QRgb onPrimaryFixed;
  QRgb onPrimaryFixedVariant;
  QRgb secondary;
  QRgb onSecondary;
  QRgb secondaryContainer;
  QRgb onSecondaryContainer;
  QRgb tertiary;
  QRgb onTertiary;
  QRgb tertiaryContainer;
  QRgb onTertiaryContainer;
  QRgb error;
  QRgb onError;
  QRgb errorContainer;
  QRgb onErrorContainer;
  QRgb surface;
  QRgb onSurface;
  QRgb surfaceVariant;
  QRgb onSurfaceVariant;
  QRgb surfaceDim;
  QRgb surfaceBright;
  QRgb surfaceContainerLowest;
  QRgb surfaceContainerLow;
  QRgb surfaceContainer;
  QRgb surfaceContainerHigh;
  QRgb surfaceContainerHighest;
  QRgb outline;
  QRgb outlineVariant;
  QRgb inverseSurface;
  QRgb inverseOnSurface;
  QRgb inversePrimary;
  QRgb shadow;
  QRgb scrim;
  QRgb surfaceTint;
};

// Owner seed 0xFF0F766E and staff seed 0xFF4F46E5, computed once and kept as constants.
const ColorScheme& ownerLightScheme();
const ColorScheme& ownerDarkScheme();
const ColorScheme& staffLightScheme();
const ColorScheme& staffDarkScheme();

}  // namespace zentrova::theme
