#pragma once

#include <QString>
#include <vector>

namespace zentrova::shell {

// The shell's own icons (Material, rounded style).
enum class NavIcon {
  Home,
  PeopleAlt,
  ReceiptLong,
  Inventory2,
  ShoppingCart,
  Payments,
  BarChart,
  RequestQuote,
  Receipt,
  Settings,
  Store,
  MoreHoriz,
  Logout,
  Menu,
  MenuOpen,
  Badge,
  Add,
  Close,
};

// One navigation entry: an icon and its label.
struct NavItem {
  NavIcon icon;
  QString label;

  friend bool operator==(const NavItem&, const NavItem&) = default;
};

// A shown entry and the branch it opens; its place in a list may differ from the branch.
struct VisibleNavItem {
  int branch;
  NavItem item;

  friend bool operator==(const VisibleNavItem&, const VisibleNavItem&) = default;
};

// The owner shell's ten items, by branch: "Ana Sayfa" … "Ayarlar".
const std::vector<NavItem>& ownerNavItems();
// The staff shell's eight: the first eight owner items.
const std::vector<NavItem>& staffNavItems();

// The module key that can hide an owner branch ("veresiye", "urunler", …); empty for home,
// customers and settings, which are always shown.
QString ownerModuleKey(int branch);
// The staff module key of a staff branch ("dashboard", "customers", …); empty out of range.
QString staffModuleKey(int branch);

}  // namespace zentrova::shell
