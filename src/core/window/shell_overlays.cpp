/*
 * Tears down a shell's overlays in one pass, asking each kind's own controller to close or reset
 * it.
 */
#include "core/window/shell_overlays.h"

#include "core/overlays/overlay_route.h"
#include "core/overlays/popups.h"
#include "core/overlays/sheet_visibility.h"
#include "core/window/detail_pane.h"

namespace zentrova {

void closeShellOverlays(QWidget* window) {
  closeMenusAndDialogs();
  closeWindowOverlays(window);
  sheetVisibilityController().reset();
  detailPaneController().close();
}

}  // namespace zentrova
