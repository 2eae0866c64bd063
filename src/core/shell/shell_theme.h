#pragma once

#include <QObject>
#include <QPalette>
#include <QString>
#include <functional>

#include "core/theme/app_theme.h"

namespace zentrova::shell {

// The theme of the application's current brightness in the staff colours.
theme::ThemeData staffThemeForApplication();

// While it lives, the whole application wears the staff colours of the current brightness,
// following theme switches; when the last one goes, the look from before comes back.
// Application-wide on purpose: sheets, panels and pages pushed over a shell float outside
// its frame, and with a style sheet in force a frame's palette does not reach its children.
class StaffThemeScope : public QObject {
 public:
  explicit StaffThemeScope(std::function<void()> onApplied = {});
  ~StaffThemeScope() override;

  static bool isActive();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void check();

  std::function<void()> onApplied_;
  bool checkPending_ = false;
};

}  // namespace zentrova::shell
