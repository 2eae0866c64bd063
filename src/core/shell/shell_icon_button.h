#pragma once

#include <QAbstractButton>
#include <QColor>
#include <functional>

#include "core/shell/nav_item.h"

namespace zentrova::shell {

// A round icon button of the shell (its own icons), with a tooltip.
class ShellIconButton : public QAbstractButton {
 public:
  ShellIconButton(NavIcon icon, const QString& toolTip, QWidget* parent = nullptr, int size = 40, int iconPx = 22);

  void setIcon(NavIcon icon, const QString& toolTip);
  // The icon's colour; the palette's muted text when not set.
  void setColor(const QColor& color);
  void setOnClick(std::function<void()> onClick) { onClick_ = std::move(onClick); }

  QSize sizeHint() const override { return {size_, size_}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  NavIcon icon_;
  int size_;
  int iconPx_;
  QColor color_;
  std::function<void()> onClick_;
};

}  // namespace zentrova::shell
