#pragma once

#include <functional>
#include <vector>

#include "core/shell/nav_item.h"

class QWidget;

namespace zentrova {
class ModalSheet;
}

namespace zentrova::shell {

// The narrow layout's "Diğer" sheet: a tracked bottom sheet listing the branches that do not
// fit on the bottom bar. Choosing one closes the sheet, then calls `onSelect`.
ModalSheet* openMoreSheet(QWidget* origin, const std::vector<VisibleNavItem>& entries, int currentBranch,
                          std::function<void(int branch)> onSelect);

}  // namespace zentrova::shell
