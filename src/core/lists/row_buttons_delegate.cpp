/*
 * Dispatches left-click releases and tooltip requests in an item view to the buttons a subclass
 * reports for each row. The buttons are recomputed from the row's rect on every event, so they
 * must match what the subclass paints. A click in the row that misses every button goes to
 * clickedElsewhere.
 */
#include "core/lists/row_buttons_delegate.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QToolTip>

#include "core/kit/kit_style.h"

namespace zentrova {

bool RowButtonsDelegate::editorEvent(QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem& option,
                                     const QModelIndex& index) {
  // Only a left-button release is handled. Presses and all other events return false and keep the
  // view's default handling.
  if (event->type() != QEvent::MouseButtonRelease) return false;
  auto* mouse = static_cast<QMouseEvent*>(event);
  if (mouse->button() != Qt::LeftButton) return false;
  const QPoint pos = mouse->position().toPoint();
  // The first button in the list that contains the point wins, so list order settles overlaps.
  for (const Button& button : buttons(option.rect, index)) {
    if (!button.rect.contains(pos)) continue;
    const auto* view = qobject_cast<const QAbstractItemView*>(option.widget);
    // The point is mapped through the view's viewport; without a view it is a null point.
    const QPoint at = view ? view->viewport()->mapToGlobal(button.rect.bottomLeft()) : QPoint();
    if (button.run) kit::invokeSafely([&] { button.run(at); }, "row button");
    // The click is consumed even when the button has no run callback.
    return true;
  }
  return clickedElsewhere(option.rect, pos, index);
}

bool RowButtonsDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                   const QModelIndex& index) {
  if (event->type() == QEvent::ToolTip) {
    for (const Button& button : buttons(option.rect, index)) {
      // Buttons without a tip are skipped; if none match, the base class handles the event.
      if (button.tip.isEmpty() || !button.rect.contains(event->pos())) continue;
      QToolTip::showText(event->globalPos(), button.tip, view);
      return true;
    }
  }
  return QStyledItemDelegate::helpEvent(event, view, option, index);
}

// By default a click off the buttons is not taken.
bool RowButtonsDelegate::clickedElsewhere(const QRect&, const QPoint&, const QModelIndex&) { return false; }

}  // namespace zentrova
