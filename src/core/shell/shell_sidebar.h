#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QImage>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <vector>

#include "core/shell/nav_item.h"

class QVariantAnimation;
class QVBoxLayout;

namespace zentrova::shell {

class ShellIconButton;
class Sidebar;

// One entry of the sidebar.
class SidebarEntry : public QAbstractButton {
 public:
  SidebarEntry(const VisibleNavItem& entry, Sidebar* sidebar, QWidget* parent);

  int branch() const { return entry_.branch; }
  QString label() const { return entry_.item.label; }
  bool isSelected() const { return selected_; }
  void setSelected(bool selected);

  QSize sizeHint() const override { return {200, 44}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  VisibleNavItem entry_;
  Sidebar* sidebar_;
  bool selected_ = false;
};

// The wide layout's dark, collapsible navigation column: brand and toggle, the entries, and
// a footer with the business (owner) or the staff member and sign-out (staff).
class Sidebar : public QWidget {
 public:
  static constexpr int kExpandedWidth = 240;
  static constexpr int kCollapsedWidth = 76;
  static constexpr int kAnimationMs = 200;
  static constexpr QRgb kBackground = 0xFF14171F;

  explicit Sidebar(QWidget* parent = nullptr);

  void setItems(const std::vector<VisibleNavItem>& items);
  void setCurrent(int branch);
  // Animated over 200 ms unless `animate` is false.
  void setCollapsed(bool collapsed, bool animate);
  bool isCollapsed() const { return collapsed_; }
  // The fill of the selected entry and of the staff avatar, and what is drawn on it.
  void setAccent(const QColor& accent, const QColor& onAccent = Qt::white);
  QColor accent() const { return accent_; }
  QColor onAccent() const { return onAccent_; }

  // Owner footer: the business's name. Staff footer: the member's name and sign-out.
  void setOwnerFooter(const QString& businessName);
  // The business logo in the owner's avatar circle; a null image shows the store icon.
  void setOwnerLogo(const QImage& logo);
  bool hasOwnerLogo() const;
  void setStaffFooter(const QString& staffName);

  void setOnSelect(std::function<void(int branch)> onSelect) { onSelect_ = std::move(onSelect); }
  void setOnToggle(std::function<void()> onToggle);
  void setOnSignOut(std::function<void()> onSignOut);

  std::vector<SidebarEntry*> entries() const { return entries_; }
  ShellIconButton* toggleButton() const { return toggle_; }
  // None in the owner's footer.
  ShellIconButton* signOutButton() const;
  QString footerTitle() const;
  QString footerCaption() const;

  void select(int branch);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  class Header;
  class Footer;
  void applyCollapsedLook();

  Header* header_;
  Footer* footer_;
  ShellIconButton* toggle_;
  QWidget* list_;
  QVBoxLayout* listLayout_;
  std::vector<SidebarEntry*> entries_;
  int current_ = -1;
  bool collapsed_ = false;
  QColor accent_;
  QColor onAccent_{Qt::white};
  QVariantAnimation* widthAnimation_ = nullptr;
  std::function<void(int)> onSelect_;
};

}  // namespace zentrova::shell
