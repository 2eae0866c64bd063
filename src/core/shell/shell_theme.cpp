/*
 * Puts the whole application in the staff theme while any StaffThemeScope lives, with nested
 * scopes counted in one shared record. The first scope saves the application's palette and style
 * sheet. Each scope applies the staff theme unless it is already on, and watches for palette
 * changes. When the theme switches underneath, check() saves the new look as the one to restore
 * and applies the staff colours again. The last scope to go restores the saved look.
 */
#include "core/shell/shell_theme.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>

#include "core/kit/kit_style.h"
#include "core/theme/theme_controller.h"

namespace zentrova::shell {

namespace {

// Shared by all scopes: how many are alive, and the look to bring back.
struct Saved {
  int depth = 0;
  QPalette palette;
  QString styleSheet;
};

Saved& saved() {
  static Saved s;
  return s;
}

bool wearsStaffTheme(const theme::ThemeData& staff) {
  // Only the active highlight colour and the style sheet are compared; matching both counts as
  // wearing the staff theme.
  return QApplication::palette().color(QPalette::Active, QPalette::Highlight) ==
             staff.palette.color(QPalette::Active, QPalette::Highlight) &&
         qApp->styleSheet() == staff.styleSheet;
}

void apply(const theme::ThemeData& data) {
  QApplication::setPalette(data.palette);
  qApp->setStyleSheet(data.styleSheet);
  theme::rereadThemeColours();
}

}  // namespace

theme::ThemeData staffThemeForApplication() {
  const theme::Brightness brightness = theme::brightnessOfPalette(QApplication::palette());
  return theme::AppTheme::withColorScheme(brightness, theme::AppTheme::staffColorScheme(brightness));
}

StaffThemeScope::StaffThemeScope(std::function<void()> onApplied) : onApplied_(std::move(onApplied)) {
  Saved& s = saved();
  // Only the outermost scope saves, so a nested one never records the staff look as the one to
  // restore.
  if (s.depth++ == 0) {
    s.palette = QApplication::palette();
    s.styleSheet = qApp->styleSheet();
  }
  const theme::ThemeData staff = staffThemeForApplication();
  if (!wearsStaffTheme(staff)) apply(staff);
  qApp->installEventFilter(this);
}

StaffThemeScope::~StaffThemeScope() {
  if (qApp) qApp->removeEventFilter(this);
  Saved& s = saved();
  // Inner scopes only decrement; once the QApplication is gone there is nothing to restore.
  if (--s.depth > 0 || !qApp) return;
  QApplication::setPalette(s.palette);
  qApp->setStyleSheet(s.styleSheet);
  theme::rereadThemeColours();
}

bool StaffThemeScope::isActive() {
  return saved().depth > 0;
}

bool StaffThemeScope::eventFilter(QObject* watched, QEvent* event) {
  // The theme switched (palette, then style sheet, in one go): look again once it is done.
  if (watched == qApp && event->type() == QEvent::ApplicationPaletteChange && !checkPending_) {
    // The flag folds a burst of palette change events into one deferred check.
    checkPending_ = true;
    // A zero-delay timer runs after control returns to the event loop, once the style sheet that
    // follows the palette has also been set.
    QTimer::singleShot(0, this, [this] {
      checkPending_ = false;
      kit::invokeSafely([this] { check(); }, "staff theme");
    });
  }
  return false;
}

void StaffThemeScope::check() {
  const theme::ThemeData staff = staffThemeForApplication();
  // apply() itself raises a palette change, and this test turns the check that follows into a
  // no-op.
  if (wearsStaffTheme(staff)) return;
  // What was put in place is the owner's look of the new brightness: it is what comes back.
  Saved& s = saved();
  s.palette = QApplication::palette();
  s.styleSheet = qApp->styleSheet();
  apply(staff);
  if (onApplied_) onApplied_();
}

}  // namespace zentrova::shell
