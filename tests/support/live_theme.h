#pragma once

#include <QApplication>
#include <QPalette>
#include <QString>

#include "core/theme/app_theme.h"
#include "core/theme/theme_controller.h"
#include "test_support.h"

namespace zentrova::testing {

// Switches the running application's theme as the theme controller does (palette, style sheet,
// every widget told), for tests of a live switch; the theme it found comes back when it goes.
class LiveTheme {
 public:
  LiveTheme() : palette_(QApplication::palette()), sheet_(qApp->styleSheet()) {}
  ~LiveTheme() {
    QApplication::setPalette(palette_);
    qApp->setStyleSheet(sheet_);
  }
  LiveTheme(const LiveTheme&) = delete;
  LiveTheme& operator=(const LiveTheme&) = delete;

  void apply(theme::Brightness brightness) const {
    const theme::ThemeData t = theme::AppTheme::forBrightness(brightness);
    QApplication::setPalette(t.palette);
    qApp->setStyleSheet(t.styleSheet);
    theme::rereadThemeColours();
    drainEvents();
  }

 private:
  QPalette palette_;
  QString sheet_;
};

}  // namespace zentrova::testing
