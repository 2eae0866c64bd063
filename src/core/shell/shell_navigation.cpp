/*
 * Works out which navigation branches show, from the owner's disabled modules or the staff
 * member's permissions. It then splits them between bottom-bar slots and an overflow list, pairs
 * them with their items and picks where to go when the current branch disappears. Each result is
 * built anew from its arguments and the nav item lists; nothing is kept between calls.
 */
#include "core/shell/shell_navigation.h"

namespace zentrova::shell {

QList<int> ownerVisibleIndexes(const QSet<QString>& disabledModules) {
  QList<int> out;
  for (int i = 0; i < static_cast<int>(ownerNavItems().size()); ++i) {
    const QString key = ownerModuleKey(i);
    // An empty key marks a branch that no module controls, so it is listed whatever is disabled.
    if (key.isEmpty() || !disabledModules.contains(key)) out << i;
  }
  return out;
}

QList<int> staffVisibleIndexes(const PermissionMap& permissions) {
  QList<int> out;
  for (int i = 0; i < static_cast<int>(staffNavItems().size()); ++i)
    if (isGranted(permissions, staffModuleKey(i))) out << i;
  return out;
}

int ownerMobileThirdPrimaryIndex(const QSet<QString>& disabledModules) {
  // Fixed preference order of branch indexes, and the first whose key is not disabled wins: with
  // branch 3's key disabled and branch 4's not, the result is 4.
  for (int candidate : {3, 4, 2, 5, 7, 6, 8})
    if (!disabledModules.contains(ownerModuleKey(candidate))) return candidate;
  // Reached only when all seven candidates are disabled.
  return 9;
}

QList<int> ownerMobileOverflowIndexes(const QSet<QString>& disabledModules) {
  const int third = ownerMobileThirdPrimaryIndex(disabledModules);
  QList<int> out;
  for (int i : ownerVisibleIndexes(disabledModules))
    if (i != 0 && i != 1 && i != third) out << i;
  return out;
}

StaffBarLayout staffMobileBarLayout(const QList<int>& visibleIndexes) {
  StaffBarLayout layout;
  for (qsizetype i = 0; i < visibleIndexes.size(); ++i) {
    // Positions 0–2 fill the slots in order; with two visible branches slot 2 stays empty and the
    // overflow is empty.
    if (i < 3)
      layout.slots[static_cast<std::size_t>(i)] = visibleIndexes[i];
    else
      layout.overflow << visibleIndexes[i];
  }
  return layout;
}

std::vector<VisibleNavItem> visibleItems(const std::vector<NavItem>& items, const QList<int>& indexes) {
  std::vector<VisibleNavItem> out;
  for (int i : indexes)
    if (i >= 0 && i < static_cast<int>(items.size())) out.push_back({i, items[static_cast<std::size_t>(i)]});
  return out;
}

std::optional<int> hiddenBranchTarget(bool staffMode, int currentBranch, const QList<int>& visibleIndexes) {
  // A negative branch means none is current, and a branch still visible needs no move.
  if (currentBranch < 0 || visibleIndexes.contains(currentBranch)) return std::nullopt;
  // An owner branch with an empty key cannot be hidden by a module, so the shell stays; any other
  // hidden owner branch leads to branch 0.
  if (!staffMode) return ownerModuleKey(currentBranch).isEmpty() ? std::nullopt : std::optional(0);
  // With nothing visible, staff have no target and stay.
  if (visibleIndexes.isEmpty()) return std::nullopt;
  return visibleIndexes.first();
}

}  // namespace zentrova::shell
