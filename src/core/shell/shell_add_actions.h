#pragma once

#include <QList>
#include <QString>
#include <functional>
#include <map>

class QWidget;

namespace zentrova::shell {

// What the narrow shell's add button starts on a branch.
enum class AddAction {
  None,
  QuickActions,
  AddCustomer,
  AddProduct,
  AddSale,
  NewQuote,
  AddExpense,
};

// By owner branch: quick actions on home, credit feed, collections, reports and settings.
AddAction ownerAddAction(int branch);
// By the staff module of the branch: customers, sales, products and quotes; none elsewhere.
AddAction staffAddAction(int branch);
AddAction addActionFor(bool staffMode, int branch);
// The same, but nothing for staff on a branch they are not (or no longer) permitted: a member
// left standing on a withdrawn module must not start adding to it.
AddAction addActionFor(bool staffMode, int branch, const QList<int>& visibleBranches);
// The button shows only where there is something to start.
inline bool isAddButtonShown(bool staffMode, int branch, const QList<int>& visibleBranches) {
  return addActionFor(staffMode, branch, visibleBranches) != AddAction::None;
}

// The title of the action's sheet ("Hızlı İşlemler", "Yeni Müşteri", …).
QString addActionTitle(AddAction action);
// The location an action opens as a page instead of a sheet ("/quotes/new" or
// "/staff-quotes/new"); empty for the sheet actions.
QString addActionRoute(AddAction action, bool staffMode);

// Opens an action's sheet from `context`. The features that own the sheets plug their
// show…Sheet functions in here.
using AddActionHandler = std::function<void(QWidget* context)>;
using AddActionHandlers = std::map<AddAction, AddActionHandler>;

// Runs the action: its handler when one is plugged in, else its route through `pushRoute`.
void runAddAction(AddAction action, bool staffMode, QWidget* context, const AddActionHandlers& handlers,
                  const std::function<void(const QString& location)>& pushRoute);

}  // namespace zentrova::shell
