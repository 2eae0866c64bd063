#pragma once

class QWidget;

namespace zentrova {

// Everything a shell put over `window` goes: menus and dialog windows, sheets, filter panels, date pickers, the
// drawer, the detail pane, and the tracked-sheet count starts again from 0. Run when the
// router leaves a shell, on sign-out and when the business changes.
void closeShellOverlays(QWidget* window);

}  // namespace zentrova
