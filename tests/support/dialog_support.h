#pragma once

#include <QString>
#include <QWidget>

#include "core/kit/kit_buttons.h"
#include "core/overlays/overlay_dialog.h"
#include "core/overlays/overlay_route.h"

namespace zentrova::testing {

// The dialog on top of `window`, if the top overlay is one.
inline OverlayDialog* topDialogOf(const QWidget* window) {
  return dynamic_cast<OverlayDialog*>(OverlayRoute::topOf(window));
}

// Clicks the action labelled `label` of the dialog on top of `window`; whether it found one.
inline bool clickTopDialogAction(const QWidget* window, const QString& label) {
  OverlayDialog* dialog = topDialogOf(window);
  if (!dialog) return false;
  for (KitButton* b : dialog->findChildren<KitButton*>())
    if (b->text() == label) {
      b->click();
      return true;
    }
  return false;
}

}  // namespace zentrova::testing
