/*
 * Fixed navigation tables. Owner items are listed by branch, and staff items are the first eight
 * of them. Owner branches map to module keys through a fixed switch. Staff branches map by index
 * into staffModules(), so staff branch numbers follow that list's order.
 */
#include "core/shell/nav_item.h"

#include "core/application/active_staff_profile.h"

namespace zentrova::shell {

const std::vector<NavItem>& ownerNavItems() {
  // Built once on first use. The order sets the branch numbers (0 "Ana Sayfa" … 9 "Ayarlar"),
  // which ownerModuleKey and ownerAddAction switch over, so reordering means updating both.
  static const std::vector<NavItem> items = {
      {NavIcon::Home, QStringLiteral("Ana Sayfa")},          {NavIcon::PeopleAlt, QStringLiteral("Müşteriler")},
      {NavIcon::ReceiptLong, QStringLiteral("Veresiyeler")}, {NavIcon::Inventory2, QStringLiteral("Ürünler")},
      {NavIcon::ShoppingCart, QStringLiteral("Satışlar")},   {NavIcon::Payments, QStringLiteral("Tahsilatlar")},
      {NavIcon::BarChart, QStringLiteral("Raporlar")},       {NavIcon::RequestQuote, QStringLiteral("Teklifler")},
      {NavIcon::Receipt, QStringLiteral("Giderler")},        {NavIcon::Settings, QStringLiteral("Ayarlar")},
  };
  return items;
}

const std::vector<NavItem>& staffNavItems() {
  // Copies items 0 to 7, which leaves out "Giderler" and "Ayarlar".
  static const std::vector<NavItem> items(ownerNavItems().begin(), ownerNavItems().begin() + 8);
  return items;
}

QString ownerModuleKey(int branch) {
  switch (branch) {
    case 2:
      return QStringLiteral("veresiye");
    case 3:
      return QStringLiteral("urunler");
    case 4:
      return QStringLiteral("satis");
    case 5:
      return QStringLiteral("tahsilat");
    case 6:
      return QStringLiteral("raporlar");
    case 7:
      return QStringLiteral("teklifler");
    case 8:
      return QStringLiteral("gider");
    // Branches 0, 1 and 9, and any number outside 0–9, give the empty key.
    default:
      return {};
  }
}

QString staffModuleKey(int branch) {
  const auto& modules = staffModules();
  // Negative and past-the-end branches give the empty key, not an out-of-bounds read.
  if (branch < 0 || branch >= static_cast<int>(modules.size())) return {};
  return modules[static_cast<std::size_t>(branch)].key;
}

}  // namespace zentrova::shell
