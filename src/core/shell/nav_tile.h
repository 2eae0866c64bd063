#pragma once

#include <QAbstractButton>
#include <functional>

#include "core/shell/nav_item.h"

namespace zentrova::shell {

// One entry of the drawer and of the "Diğer" sheet: icon and label, in the theme's primary
// colour and semi-bold while its branch is current.
class NavTile : public QAbstractButton {
 public:
  static constexpr int kHeight = 52;

  NavTile(const VisibleNavItem& entry, bool selected, std::function<void(int branch)> onTap, QWidget* parent = nullptr);

  int branch() const { return entry_.branch; }
  bool isSelected() const { return selected_; }
  QString label() const { return entry_.item.label; }
  void setOnTap(std::function<void(int branch)> onTap) { onTap_ = std::move(onTap); }

  QSize sizeHint() const override { return {240, kHeight}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  VisibleNavItem entry_;
  bool selected_;
  std::function<void(int)> onTap_;
};

}  // namespace zentrova::shell
