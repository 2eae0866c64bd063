#pragma once

#include <QAbstractButton>
#include <functional>

#include "core/shell/nav_item.h"

class QVariantAnimation;

namespace zentrova::shell {

// The narrow shell's round add button in the bottom bar's notch. While tracked sheets are
// open it turns red with a close icon, and it turns half a turn per open sheet.
class ShellAddButton : public QAbstractButton {
 public:
  static constexpr int kDiameter = 56;
  static constexpr int kShadow = 10;  // room around the circle for its shadow
  static constexpr int kAnimationMs = 450;
  static constexpr QRgb kCloseColor = 0xFFE53935;

  explicit ShellAddButton(QWidget* parent = nullptr);

  void setOnTap(std::function<void()> onTap) { onTap_ = std::move(onTap); }
  // Tab from the button (a child of the window, not of the shell) goes on in the shell's order.
  void setOnTabAway(std::function<bool(bool next)> onTabAway) { onTabAway_ = std::move(onTabAway); }
  // The number of open tracked sheets; the look follows, animated unless `animate` is false.
  void setOpenSheets(int count, bool animate = true);
  int openSheets() const { return count_; }
  bool showsClose() const { return count_ > 0; }
  NavIcon icon() const { return showsClose() ? NavIcon::Close : NavIcon::Add; }
  // Where the turn is heading: half a turn per open sheet.
  qreal targetTurns() const { return count_ * 0.5; }
  bool isAnimating() const;

  // Places the button so the circle's centre is at `centre` (parent coordinates).
  void placeCentreAt(const QPoint& centre);

  QSize sizeHint() const override { return {kDiameter + 2 * kShadow, kDiameter + 2 * kShadow}; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool hitButton(const QPoint& pos) const override;
  bool focusNextPrevChild(bool next) override;

 private:
  std::function<void()> onTap_;
  std::function<bool(bool)> onTabAway_;
  int count_ = 0;
  // Animated values: 0 add … 1 close colour, the rotation, and the icon swap (1 = settled).
  qreal closeMix_ = 0;
  qreal turns_ = 0;
  qreal swap_ = 1;
  NavIcon previousIcon_ = NavIcon::Add;
  QVariantAnimation* animation_ = nullptr;
};

}  // namespace zentrova::shell
