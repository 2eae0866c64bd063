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

// Marks the part of a page where its keyboard starts when the page comes on screen with nothing
// focused (a shell's first page after a sign-in): its first control, not the title bar's.
void markKeyboardStart(QWidget* area);
bool isKeyboardStart(const QWidget* widget);

// The first one-line text field that shows in `root` and takes typing, in the order the page
// stands; none when no such field shows.
QWidget* firstTextField(const QWidget* root);
// A page that opens for typing: whenever it comes on screen (and on `focusFirstFieldOf`), its
// first text field takes the keyboard a turn later, once the page is laid out, unless a text
// field already has it. Typing never lands on the page's back button.
void focusFirstFieldWhenShown(QWidget* page);
// `fromControls`: the keyboard leaves a control of the page too (the form changed under it).
void focusFirstFieldOf(QWidget* page, bool fromControls = true);

// Gives the keyboard back to `control` (the one that led to a page, pane or layer now gone) when
// it still shows and can take it; false when it cannot. The ring shows while keys are in use.
bool returnKeyboardTo(QWidget* control);

}  // namespace zentrova
