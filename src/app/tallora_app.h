#pragma once

#include <QMainWindow>
#include <memory>

#include "core/overlays/messenger.h"
#include "core/router/app_router.h"
#include "core/theme/theme_controller.h"
#include "core/services/theme_mode.h"
#include "core/window/keyboard_support.h"
#include "core/window/wheel_guard.h"

namespace zentrova {

class AppContext;

// The root of the UI: the main window titled "Zentrova", driven by the router, themed by
// the device's theme mode, with the root messenger floating over it.
class TalloraApp : public QMainWindow {
 public:
  // `sources` feed the redirect; without them the account state alone drives it.
  TalloraApp(AppContext& context, const MessengerKey& rootMessengerKey, const router::AppScreens& screens,
             std::shared_ptr<router::RedirectSources> sources = nullptr, QWidget* parent = nullptr);
  ~TalloraApp() override;

  // Shows the window where it was left on this device when that fits the screens present now,
  // else fitted to the free area of its screen.
  void showPlaced();

  router::Router& router() { return *appRouter_->router(); }
  theme::ThemeModeNotifier& themeMode() { return themeMode_; }
  Messenger& messenger() { return *messenger_; }
  KeyboardSupport& keyboard() { return keyboard_; }

 protected:
  // Esc and Alt+Left with nothing focused reach the window: they go back too.
  void keyPressEvent(QKeyEvent* event) override;
  // Remembers where the window stood, for the next start.
  void closeEvent(QCloseEvent* event) override;
  // Alt+Left before the focused widget: buttons take Left as a focus move even with Alt held.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  AppContext& context_;
  theme::ThemeModeNotifier& themeMode_;
  std::unique_ptr<theme::ThemeController> theme_;
  std::unique_ptr<router::AppRouter> appRouter_;
  Messenger* messenger_;
  KeyboardSupport keyboard_;
  std::unique_ptr<WheelGuard> wheelGuard_ = std::make_unique<WheelGuard>();
};

}  // namespace zentrova
