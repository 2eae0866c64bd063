#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <array>
#include <optional>
#include <vector>

#include "core/data/staff_access.h"
#include "core/kit/window_width.h"
#include "core/shell/nav_item.h"

namespace zentrova::shell {

// Window widths from here up get the sidebar; narrower ones the drawer and bottom bar.
inline constexpr int kWideLayoutMinWidth = kWideWindowFrom;
inline bool isWideLayout(int width) {
  return width >= kWideLayoutMinWidth;
}

// Owner branches 0–9 in order, without those whose module key is disabled.
QList<int> ownerVisibleIndexes(const QSet<QString>& disabledModules);
// Staff branches 0–7 in order whose module key is granted (exactly true).
QList<int> staffVisibleIndexes(const PermissionMap& permissions);

// The owner branch of the bottom bar's third slot: the first of products, sales, credit
// feed, collections, quotes, reports, expenses that is not disabled; settings when none is.
int ownerMobileThirdPrimaryIndex(const QSet<QString>& disabledModules);
// The owner's "Diğer" entries: the visible branches but home, customers and the third slot.
QList<int> ownerMobileOverflowIndexes(const QSet<QString>& disabledModules);

// The staff bottom bar: the first three visible branches in the slots before and after the
// add button's gap (a missing one leaves its slot empty), the rest in the "Diğer" sheet.
struct StaffBarLayout {
  std::array<std::optional<int>, 3> slots;
  QList<int> overflow;
};
StaffBarLayout staffMobileBarLayout(const QList<int>& visibleIndexes);

// The visible entries paired with their items, in order.
std::vector<VisibleNavItem> visibleItems(const std::vector<NavItem>& items, const QList<int>& indexes);

// Where the shell moves when the current branch is hidden: the owner goes home only from a
// branch that a module can hide; staff go to the first visible branch. None to stay.
std::optional<int> hiddenBranchTarget(bool staffMode, int currentBranch, const QList<int>& visibleIndexes);

}  // namespace zentrova::shell
