#pragma once

#include <QList>
#include <QMargins>
#include <QRect>
#include <QSize>
#include <optional>

class QWidget;

namespace zentrova {

class Preferences;

namespace window {

// Where a main window stands: its client area when not maximized, and whether it is maximized.
struct Placement {
  QRect geometry;
  bool maximized = false;
  bool operator==(const Placement&) const = default;
};

// The window's size before it is placed on a screen (tests that show it unplaced keep it).
inline constexpr QSize kPreferredSize{1280, 800};
// Room kept for a window manager's title bar and borders, which are outside the client area.
inline const QMargins kFrameAllowance{8, 36, 8, 8};

// The window on a screen whose free area (less task bars) is `available`, where nothing was
// left before: maximized over the free area, its normal size that area less a frame, so that a
// large screen is used and the window still fits where nothing maximizes it.
Placement fittedPlacement(const QRect& available);

// `saved` when it still fits, frame included, inside the free area of one of `screens`; a
// maximized one needs only its middle on one of them.
std::optional<Placement> restorablePlacement(const Placement& saved, const QList<QRect>& screens);

// The placement this device remembers, if a whole one is stored.
std::optional<Placement> storedPlacement(const Preferences& preferences);
void storePlacement(Preferences& preferences, const Placement& placement);

// The window's placement now.
Placement placementOf(const QWidget* window);

// Gives a window that is not shown yet the remembered placement where it fits the screens
// present now, else the fitted one on its own screen.
void placeWindow(QWidget* window, const Preferences& preferences);

}  // namespace window
}  // namespace zentrova
