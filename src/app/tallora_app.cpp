/*
 * Builds the main window: a theme controller bound to the device's theme mode, the router's widget
 * as central widget, the root messenger attached through the given key, and application-wide event
 * filters. Going back has two entrances: the application-wide filter catches Alt+Left before the
 * focused widget sees it, and keyPressEvent catches back keys that reach the window itself.
 * showPlaced restores the placement and closeEvent stores it, both through the context's
 * preferences.
 */
#include "app/tallora_app.h"

#include <QApplication>
#include <QGuiApplication>
#include <QCloseEvent>
#include <QKeyEvent>

#include "core/application/app_context.h"
#include "core/kit/app_logo.h"
#include "core/kit/invisible_characters.h"
#include "core/overlays/overlay_route.h"
#include "core/window/display_pacer.h"
#include "core/window/toolkit_translations.h"
#include "core/window/wheel_guard.h"
#include "core/window/window_placement.h"

namespace zentrova {

TalloraApp::TalloraApp(AppContext& context, const MessengerKey& rootMessengerKey, const router::AppScreens& screens,
                       std::shared_ptr<router::RedirectSources> sources, QWidget* parent)
    : QMainWindow(parent), context_(context), themeMode_(context.themeMode()) {
  // The platform's own brightness, read before our palette replaces it.
  const theme::Brightness platform = theme::brightnessOfPalette(QGuiApplication::palette());
  theme_ = std::make_unique<theme::ThemeController>(themeMode_, platform);
  theme_->setTransitionTarget(this);

  setWindowTitle(QStringLiteral("Zentrova"));
  setWindowIcon(appIcon());
  setMinimumSize(360, 560);
  resize(window::kPreferredSize);

  if (!sources) sources = std::make_shared<router::RedirectSources>(context);
  appRouter_ = std::make_unique<router::AppRouter>(std::move(sources), screens, this);
  setCentralWidget(appRouter_->router());

  messenger_ = new Messenger(this);
  MessengerKey key = rootMessengerKey;
  key.attach(messenger_);
  // Installed on qApp, this filter sees key presses for every widget of every window; the
  // destructor removes it and the wheel guard's filter again, but only while qApp still exists.
  qApp->installEventFilter(this);
  qApp->installEventFilter(wheelGuard_.get());
  installToolkitTranslations();
  // Both are parented to the window, so Qt deletes them with it.
  new DisplayPacer(this);
  new InvisibleCharacterGuard(this);
}

TalloraApp::~TalloraApp() {
  if (qApp) {
    qApp->removeEventFilter(this);
    qApp->removeEventFilter(wheelGuard_.get());
  }
}

bool TalloraApp::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress && watched->isWidgetType()) {
    const auto* key = static_cast<QKeyEvent*>(event);
    // The keypad modifier is masked out so Alt+Left on the numeric keypad still counts, while any
    // modifier besides Alt rules it out.
    const bool altLeft = key->key() == Qt::Key_Left && (key->modifiers() & ~Qt::KeypadModifier) == Qt::AltModifier;
    // An open sheet or dialog keeps its own keys; pages under it stay where they are.
    if (altLeft && static_cast<QWidget*>(watched)->window() == this && !OverlayRoute::topOf(this) &&
        router().goBack())
      return true;
  }
  return QMainWindow::eventFilter(watched, event);
}

void TalloraApp::showPlaced() {
  window::placeWindow(this, context_.preferences());
  show();
}

void TalloraApp::closeEvent(QCloseEvent* event) {
  window::storePlacement(context_.preferences(), window::placementOf(this));
  QMainWindow::closeEvent(event);
}

void TalloraApp::keyPressEvent(QKeyEvent* event) {
  // A held back key goes back once: its repeats would take away pages not aimed at.
  if (router::Router::isBackKey(event) && (event->isAutoRepeat() || router().goBack())) {
    event->accept();
    return;
  }
  QMainWindow::keyPressEvent(event);
}

}  // namespace zentrova
