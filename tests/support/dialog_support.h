#pragma once

#include <QAbstractScrollArea>
#include <QRect>
#include <QString>
#include <QWidget>

#include "core/kit/kit_buttons.h"
#include "core/overlays/overlay_dialog.h"
#include "core/overlays/overlay_route.h"
#include "test_support.h"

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

// The action of the dialog on top of `window` that the keyboard is on once its card shows (what
// Return presses); empty when none is.
inline QString keyboardDialogAction(const QWidget* window) {
  QString label;
  waitUntil([&] {
    OverlayDialog* dialog = topDialogOf(window);
    if (!dialog || !dialog->card()->isVisible()) return false;
    auto* focused = qobject_cast<KitButton*>(window->window()->focusWidget());
    if (focused && dialog->isAncestorOf(focused)) label = focused->text();
    return !label.isEmpty();
  });
  return label;
}

// Whether `w` shows whole inside `dialog`'s card: cut neither by the card's edge nor by a
// scrolled area around it.
inline bool wholeInCard(OverlayDialog* dialog, QWidget* w) {
  const QRect r(w->mapTo(dialog->card(), QPoint(0, 0)), w->size());
  for (QWidget* p = w->parentWidget(); p && p != dialog->card(); p = p->parentWidget())
    if (auto* area = qobject_cast<QAbstractScrollArea*>(p)) {
      const QRect view(area->viewport()->mapTo(dialog->card(), QPoint(0, 0)), area->viewport()->size());
      if (!view.contains(r)) return false;
    }
  return dialog->card()->rect().contains(r);
}

}  // namespace zentrova::testing
