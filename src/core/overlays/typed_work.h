#pragma once

#include <QVariant>
#include <functional>

class QWidget;

namespace zentrova {

class OverlayDialog;

// Whether a form holds work a close would lose: what it holds now against what it held just
// before the user's first key, click or wheel turn inside it. A form nobody touched holds none,
// whatever it loaded or filled in by itself meanwhile.
//
// What a form holds: its editable fields (text, switches, choices, number boxes) in the order of
// its widget tree; a widget given a state of its own (setWorkState) stands for everything inside it.
void watchTypedWork(QWidget* form);
// From now on the form counts as untouched again (its work was saved).
void resetTypedWork(QWidget* form);
bool holdsTypedWork(const QWidget* form);
// `widget` states what it holds by `state` (a cart: its lines), for what its fields do not show.
void setWorkState(QWidget* widget, std::function<QVariant()> state);
// What `form` holds now, as compared.
QVariantList workSnapshot(const QWidget* form);

// Asks before typed work is thrown away. "Düzenlemeye Dön" has the keyboard and keeps the work
// (as do Esc and a tap outside); "Vazgeç ve Kapat" runs `discard`.
OverlayDialog* askBeforeDiscarding(QWidget* from, std::function<void()> discard);

}  // namespace zentrova
