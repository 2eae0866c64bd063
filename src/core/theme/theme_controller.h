#pragma once

#include <QPointer>
#include <QWidget>
#include <memory>

#include "core/theme/app_theme.h"
#include "core/services/theme_mode.h"

namespace zentrova::theme {

// Once a new palette and style sheet are both in place: every widget hears a palette change
// again, so those that work their colours out from the palette (hidden ones too, which saw
// only the half-applied theme) read the finished one.
void rereadThemeColours();

// Keeps the application's palette and stylesheet equal to the theme of the current mode.
// The platform's brightness is read once, before any theme is applied (Qt 6.4 reports no
// later change), and stands for "system".
class ThemeController {
 public:
  ThemeController(ThemeModeNotifier& modes, Brightness platformBrightness);
  ~ThemeController();
  ThemeController(const ThemeController&) = delete;
  ThemeController& operator=(const ThemeController&) = delete;

  Brightness brightness() const { return current_.brightness; }
  const ThemeData& current() const { return current_; }

  // A theme change then cross-fades this window from the old look to the new.
  void setTransitionTarget(QWidget* window) { target_ = window; }

 private:
  void apply(ThemeMode mode, bool animate);

  Brightness platform_;
  ThemeData current_;
  QPointer<QWidget> target_;
  std::unique_ptr<QObject> menuPolisher_;
  state::Subscription subscription_;
};

}  // namespace zentrova::theme
