/*
 * Opens a modal sheet whose content a factory builds: a "Diğer" header, then one NavTile per
 * entry, with the tile of the current branch marked selected. A tap on a tile closes the sheet
 * through that tile, then passes the branch to `onSelect`.
 */
#include "core/shell/more_sheet.h"

#include <QPointer>
#include <QVBoxLayout>

#include "core/kit/kit_style.h"
#include "core/overlays/modal_sheet.h"
#include "core/overlays/sheet_header.h"
#include "core/shell/nav_tile.h"

namespace zentrova::shell {

ModalSheet* openMoreSheet(QWidget* origin, const std::vector<VisibleNavItem>& entries, int currentBranch,
                          std::function<void(int branch)> onSelect) {
  SheetOptions options;
  options.padding = QMargins(16, 4, 16, 20);
  ModalSheet* sheet = openSheet(
      origin,
      [entries, currentBranch, onSelect = std::move(onSelect)]() -> QWidget* {
        auto* content = new QWidget;
        content->setObjectName(QStringLiteral("moreSheet"));
        auto* column = new QVBoxLayout(content);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(2);
        auto* header =
            new SheetHeader(QStringLiteral("Diğer"), nullptr, content, kit::fontPx(content->font(), 18, 700));
        header->setContentsMargins(8, 0, 0, 0);
        column->addWidget(header);
        column->addSpacing(8);
        for (const VisibleNavItem& entry : entries) {
          // Built without a tap callback, because the callback needs a guard on the tile itself,
          // which exists only after construction.
          auto* tile = new NavTile(entry, entry.branch == currentBranch, nullptr, content);
          // If the tile is already destroyed, the close is skipped, but `onSelect` still runs with
          // the branch.
          QPointer<NavTile> guard(tile);
          tile->setOnTap([guard, onSelect](int branch) {
            if (guard) closeSheet(guard);
            if (onSelect) onSelect(branch);
          });
          column->addWidget(tile);
        }
        return content;
      },
      {}, options);
  return sheet;
}

}  // namespace zentrova::shell
