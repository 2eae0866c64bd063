#pragma once

#include <QColor>
#include <QStringList>
#include <QWidget>

#include "core/router/router.h"

namespace zentrova::router {

// A plain frame for a shell: a dark list of the branch labels beside the branch content.
// Clicking the current branch again takes it back to its first page.
QWidget* buildBranchListShell(NavigationShell& shell, const QStringList& labels, const QColor& accent);

}  // namespace zentrova::router
