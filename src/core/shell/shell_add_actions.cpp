/*
 * Maps a branch to its add action and gives that action's title and route. Owner branches map by
 * fixed number; staff branches map by module key, so the order of staff modules does not matter.
 * runAddAction first uses a handler the features registered. It falls back to pushing a route only
 * when no handler is registered, and only NewQuote has a route.
 */
#include "core/shell/shell_add_actions.h"

#include <QLabel>
#include <QVBoxLayout>

#include "core/overlays/modal_sheet.h"
#include "core/overlays/sheet_header.h"
#include "core/shell/nav_item.h"

namespace zentrova::shell {

AddAction ownerAddAction(int branch) {
  switch (branch) {
    // Home, "Veresiyeler", "Tahsilatlar", "Raporlar" and "Ayarlar" open the quick actions instead
    // of one form.
    case 0:
    case 2:
    case 5:
    case 6:
    case 9:
      return AddAction::QuickActions;
    case 1:
      return AddAction::AddCustomer;
    case 3:
      return AddAction::AddProduct;
    case 4:
      return AddAction::AddSale;
    case 7:
      return AddAction::NewQuote;
    case 8:
      return AddAction::AddExpense;
    default:
      return AddAction::None;
  }
}

AddAction staffAddAction(int branch) {
  const QString key = staffModuleKey(branch);
  if (key == QLatin1String("customers")) return AddAction::AddCustomer;
  if (key == QLatin1String("sales")) return AddAction::AddSale;
  if (key == QLatin1String("products")) return AddAction::AddProduct;
  if (key == QLatin1String("quotes")) return AddAction::NewQuote;
  // Every other key, including the empty key of an out-of-range branch, gives no action.
  return AddAction::None;
}

AddAction addActionFor(bool staffMode, int branch) {
  return staffMode ? staffAddAction(branch) : ownerAddAction(branch);
}

AddAction addActionFor(bool staffMode, int branch, const QList<int>& visibleBranches) {
  // In staff mode a branch missing from the visible list gets no action: staff on branch 3 with
  // visible {0, 1, 2} get None. Owner mode ignores the list.
  if (staffMode && !visibleBranches.contains(branch)) return AddAction::None;
  return addActionFor(staffMode, branch);
}

QString addActionTitle(AddAction action) {
  switch (action) {
    case AddAction::QuickActions:
      return QStringLiteral("Hızlı İşlemler");
    case AddAction::AddCustomer:
      return QStringLiteral("Yeni Müşteri");
    case AddAction::AddProduct:
      return QStringLiteral("Yeni Ürün");
    case AddAction::AddSale:
      return QStringLiteral("Satış Ekle");
    case AddAction::NewQuote:
      return QStringLiteral("Teklif Oluştur");
    case AddAction::AddExpense:
      return QStringLiteral("Yeni Gider");
    case AddAction::None:
      break;
  }
  return {};
}

QString addActionRoute(AddAction action, bool staffMode) {
  // Only NewQuote has a route: "/staff-quotes/new" in staff mode, otherwise "/quotes/new".
  if (action != AddAction::NewQuote) return {};
  return staffMode ? QStringLiteral("/staff-quotes/new") : QStringLiteral("/quotes/new");
}

void runAddAction(AddAction action, bool staffMode, QWidget* context, const AddActionHandlers& handlers,
                  const std::function<void(const QString& location)>& pushRoute) {
  if (action == AddAction::None) return;
  // A registered but empty handler counts as missing and falls through to the route.
  if (auto it = handlers.find(action); it != handlers.end() && it->second) {
    it->second(context);
    return;
  }
  if (const QString route = addActionRoute(action, staffMode); !route.isEmpty() && pushRoute) pushRoute(route);
}

}  // namespace zentrova::shell
