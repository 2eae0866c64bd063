/*
 * Closes every kind of shell overlay in one call: menus and dialogs, the window's overlays, sheet
 * visibility, and finally the detail pane.
 */
#include "core/widgets/shell_overlays.h"

#include "core/widgets/detail_pane.h"
#include "core/widgets/overlay_route.h"
#include "core/widgets/popups.h"
#include "core/widgets/sheet_visibility.h"

namespace zentrova {

void closeShellOverlays(QWidget* window) {
  closeMenusAndDialogs();
  closeWindowOverlays(window);
  sheetVisibilityController().reset();
  detailPaneController().close();
}

}  // namespace zentrova
