#pragma once

#include "core/theme/app_theme.h"

class QWidget;

namespace zentrova::shell {

// The theme of the application's current brightness in the staff colours.
theme::ThemeData staffThemeForApplication();

// Recolours `frame` and everything in it with the staff theme, or gives it back the
// application's theme.
void applyStaffTheme(QWidget* frame, bool staff);
// Whether `widget` sits in a frame recoloured for staff.
bool hasStaffTheme(const QWidget* widget);

// Sheets and panels float over the whole window, outside the frame they were opened from:
// this gives `overlay` the staff colours when `context` has them.
void adoptShellTheme(QWidget* overlay, const QWidget* context);

}  // namespace zentrova::shell
