/*
 * Keeps the whole application dressed in the theme of the current mode. The constructor installs
 * the app style and a menu event filter on the application, applies the starting mode at once
 * without animation, then subscribes so every later mode reapplies with animation. Each apply
 * resolves the brightness, may lay a fading snapshot over the target window, sets the application
 * palette and stylesheet, and then resends a palette change to every widget. The filter object
 * lives as long as the controller, which removes it from the application on destruction.
 */
#include "core/theme/theme_controller.h"

#include <QApplication>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPropertyAnimation>

#include "core/theme/app_style.h"

namespace zentrova::theme {

namespace {

// Rounded menus need a see-through window behind their corners.
class MenuPolisher : public QObject {
 public:
  // Installed on qApp, so it sees events for every object; it always returns false, so the event
  // goes on as normal. Checking the attribute first means each menu is changed only once, however
  // often it is polished.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Polish)
      if (auto* menu = qobject_cast<QMenu*>(watched); menu && !menu->testAttribute(Qt::WA_TranslucentBackground)) {
        menu->setAttribute(Qt::WA_TranslucentBackground);
        menu->setWindowFlag(Qt::NoDropShadowWindowHint);
      }
    return false;
  }
};

// Must run before the new palette is set, so the grab shows the old look. The label is a child of
// the window and ignores the mouse, so the restyled widgets under it stay usable during the fade.
// The effect and animation are children of the label, so all three go when it deletes itself at
// the end.
void crossFade(QWidget* window) {
  auto* snapshot = new QLabel(window);
  snapshot->setPixmap(window->grab());
  snapshot->setGeometry(window->rect());
  snapshot->setAttribute(Qt::WA_TransparentForMouseEvents);
  snapshot->show();
  snapshot->raise();
  auto* effect = new QGraphicsOpacityEffect(snapshot);
  snapshot->setGraphicsEffect(effect);
  auto* fade = new QPropertyAnimation(effect, "opacity", snapshot);
  fade->setDuration(kThemeChangeAnimationMs);
  fade->setStartValue(1.0);
  fade->setEndValue(0.0);
  fade->setEasingCurve(QEasingCurve::InOutQuad);
  QObject::connect(fade, &QPropertyAnimation::finished, snapshot, &QObject::deleteLater);
  fade->start();
}

}  // namespace

void rereadThemeColours() {
  QList<QPointer<QWidget>> widgets;
  // Widgets are copied into guarded pointers first because a palette handler may delete other
  // widgets; a deleted one then reads as null.
  for (QWidget* w : QApplication::allWidgets()) widgets.append(w);
  for (const QPointer<QWidget>& w : widgets) {
    if (!w) continue;  // a handler before it may have let it go
    QEvent change(QEvent::PaletteChange);
    QCoreApplication::sendEvent(w, &change);
  }
}

ThemeController::ThemeController(ThemeModeNotifier& modes, Brightness platformBrightness)
    : platform_(platformBrightness), menuPolisher_(std::make_unique<MenuPolisher>()) {
  installAppStyle();
  qApp->installEventFilter(menuPolisher_.get());
  // Not animated, so it applies even when the brightness matches current_'s default Light.
  apply(modes.mode(), false);
  subscription_ = modes.state()->subscribe([this](const ThemeMode& mode) { apply(mode, true); });
}

ThemeController::~ThemeController() {
  if (qApp) qApp->removeEventFilter(menuPolisher_.get());
}

void ThemeController::apply(ThemeMode mode, bool animate) {
  const Brightness brightness = resolveBrightness(mode, platform_);
  // Only an animated apply with unchanged brightness is skipped, for example switching from light
  // to system on a light platform.
  if (animate && brightness == current_.brightness) return;
  // target_ is a QPointer, so a destroyed window reads as null; a hidden window gets no fade.
  if (animate && target_ && target_->isVisible()) crossFade(target_);
  current_ = AppTheme::forBrightness(brightness);
  QApplication::setPalette(current_.palette);
  qApp->setStyleSheet(current_.styleSheet);
  rereadThemeColours();
}

}  // namespace zentrova::theme
