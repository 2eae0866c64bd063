#include "core/shell/shell_theme.h"

#include <QApplication>
#include <QWidget>

namespace zentrova::shell {

namespace {
const char* const kStaffThemeProperty = "zentrovaStaffTheme";

const QWidget* staffFrameOf(const QWidget* widget) {
  for (const QWidget* w = widget; w; w = w->parentWidget())
    if (w->property(kStaffThemeProperty).toBool()) return w;
  return nullptr;
}
}  // namespace

theme::ThemeData staffThemeForApplication() {
  const theme::Brightness brightness = theme::brightnessOfPalette(QApplication::palette());
  return theme::AppTheme::withColorScheme(brightness, theme::AppTheme::staffColorScheme(brightness));
}

void applyStaffTheme(QWidget* frame, bool staff) {
  if (!frame) return;
  if (!staff) {
    if (!frame->property(kStaffThemeProperty).toBool()) return;
    frame->setProperty(kStaffThemeProperty, false);
    frame->setStyleSheet(QString());
    frame->setPalette(QPalette());
    return;
  }
  const theme::ThemeData data = staffThemeForApplication();
  frame->setProperty(kStaffThemeProperty, true);
  // Stylesheet first: replacing it gives back the palette saved with the old one.
  frame->setStyleSheet(data.styleSheet);
  frame->setPalette(data.palette);
}

bool hasStaffTheme(const QWidget* widget) { return staffFrameOf(widget) != nullptr; }

void adoptShellTheme(QWidget* overlay, const QWidget* context) {
  if (!overlay) return;
  const QWidget* frame = staffFrameOf(context);
  if (!frame) return;
  overlay->setStyleSheet(frame->styleSheet());
  overlay->setPalette(frame->palette());
}

}  // namespace zentrova::shell
