#pragma once

#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include "core/overlays/overlay_route.h"
#include "core/shell/nav_item.h"

namespace zentrova::shell {

class NavTile;
class ShellIconButton;

// The narrow layout's navigation drawer: it slides in from the left over a dimming barrier
// with the brand, one entry per visible branch and, for staff, the member and sign-out.
class ShellDrawer : public OverlayRoute {
 public:
  static constexpr int kWidth = 304;
  static constexpr int kEnterMs = 250;
  static constexpr int kExitMs = 200;

  struct Content {
    std::vector<VisibleNavItem> items;
    int currentBranch = -1;
    std::optional<QString> staffName;  // staff mode
  };

  // Choosing an entry closes the drawer, then calls `onSelect`; sign-out likewise.
  ShellDrawer(QWidget* window, const Content& content, std::function<void(int branch)> onSelect,
              std::function<void()> onSignOut);

  void open();
  std::vector<NavTile*> tiles() const { return tiles_; }
  // Staff mode only.
  ShellIconButton* signOutButton() const { return signOut_; }
  QWidget* surface() const;

 protected:
  void layoutSurface(qreal progress) override;
  QRect surfaceRect() const override;
  void paintBelowSurface(QPainter& painter) override;

 private:
  class Surface;
  int panelWidth() const;

  Surface* surface_;
  std::vector<NavTile*> tiles_;
  ShellIconButton* signOut_ = nullptr;
};

}  // namespace zentrova::shell
