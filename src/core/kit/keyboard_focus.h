#pragma once

#include <Qt>

class QWidget;

namespace zentrova {

// Whether the last input was a key rather than a mouse press: one keyboard for every window.
// The window's keyboard support keeps it; controls that draw their own focus ring read it.
void setKeyboardInUse(bool inUse);

// Whether focus gained for `reason` is the keyboard's, to be shown: Tab, Shift+Tab and
// shortcuts, and the focus a closing sheet, picker or menu gives back while keys, not the
// mouse, are in use.
bool isKeyboardFocus(Qt::FocusReason reason);

// How far the window's focus ring reaches out of the control it marks: what sits right below
// a control keeps this much clear so the ring does not cover it.
inline constexpr int kFocusRingOutset = 5;

// Marks `field` in error (the stylesheet's "error" look, property "error") or clears the mark.
// Every form marks its fields through this after a check: on the next turn, unless the
// keyboard is already in a field in error, the first field in error of the form (in the order
// they stand, only those shown) takes the keyboard, so the fix is typed at once rather than
// Shift+Tab away from the button that was pressed.
void markFieldError(QWidget* field, bool error);

}  // namespace zentrova
