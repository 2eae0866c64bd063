/*
 * Decides where the main window opens and keeps where it was, storing four integers and a flag in
 * the preferences. placeWindow keeps the stored placement only where restorablePlacement finds a
 * screen for it, else fits the window's own screen or the primary one. placementOf and
 * storePlacement go the other way, keeping the normal geometry of a maximized window so it has a
 * size to return to.
 */
#include "core/window/window_placement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include "platform/prefs/preferences.h"

namespace zentrova::window {

namespace {
const QString kX = QStringLiteral("window_x");
const QString kY = QStringLiteral("window_y");
const QString kWidth = QStringLiteral("window_width");
const QString kHeight = QStringLiteral("window_height");
const QString kMaximized = QStringLiteral("window_maximized");
}  // namespace

Placement fittedPlacement(const QRect& available) {
  return {available.marginsRemoved(kFrameAllowance), true};
}

std::optional<Placement> restorablePlacement(const Placement& saved, const QList<QRect>& screens) {
  // A zero or negative size counts as nothing to restore, so the window is fitted instead.
  if (saved.geometry.width() <= 0 || saved.geometry.height() <= 0) return std::nullopt;
  // Grown by the frame allowance: geometry (100,100) 800x600 becomes (92,64) 816x644, which must
  // lie wholly inside one screen's free area.
  const QRect framed = saved.geometry.marginsAdded(kFrameAllowance);
  // Screens are tried in order; the first that takes the placement wins.
  for (const QRect& screen : screens) {
    if (screen.contains(framed)) return saved;
    if (saved.maximized && screen.contains(saved.geometry.center())) {
      // Maximized there again; its normal size shrunk to that screen if it has to.
      const QRect usable = screen.marginsRemoved(kFrameAllowance);
      const QRect normal = saved.geometry.intersected(usable);
      // An empty overlap falls back to the whole usable area, so the restored normal size is never
      // empty.
      return Placement{normal.isEmpty() ? usable : normal, true};
    }
  }
  return std::nullopt;
}

std::optional<Placement> storedPlacement(const Preferences& preferences) {
  // Any missing coordinate or size means no stored placement at all.
  for (const QString& key : {kX, kY, kWidth, kHeight})
    if (!preferences.contains(key)) return std::nullopt;
  const QRect r(int(preferences.getInt(kX)), int(preferences.getInt(kY)), int(preferences.getInt(kWidth)),
                int(preferences.getInt(kHeight)));
  return Placement{r, preferences.getBool(kMaximized)};
}

void storePlacement(Preferences& preferences, const Placement& placement) {
  // A placement that cannot be written is only forgotten: the next start fits the screen again.
  const QRect& r = placement.geometry;
  (void)(preferences.setInt(kX, r.x()) && preferences.setInt(kY, r.y()) && preferences.setInt(kWidth, r.width()) &&
         preferences.setInt(kHeight, r.height()) && preferences.setBool(kMaximized, placement.maximized));
}

Placement placementOf(const QWidget* window) {
  const bool maximized = window->isMaximized() || window->isFullScreen();
  return {maximized ? window->normalGeometry() : window->geometry(), maximized};
}

void placeWindow(QWidget* window, const Preferences& preferences) {
  QList<QRect> screens;
  for (const QScreen* s : QGuiApplication::screens()) screens << s->availableGeometry();
  std::optional<Placement> placement;
  if (const auto saved = storedPlacement(preferences)) placement = restorablePlacement(*saved, screens);
  if (!placement) {
    const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    placement = fittedPlacement(screen->availableGeometry());
  }
  window->setGeometry(placement->geometry);
  window->setWindowState(placement->maximized ? Qt::WindowMaximized : Qt::WindowNoState);
}

}  // namespace zentrova::window
