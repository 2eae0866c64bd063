#pragma once

#include <QAbstractButton>
#include <QWidget>
#include <vector>

namespace zentrova {

// The keyboard of a row of choices (payment method chips), as every list has it: the row is one
// Tab stop, on the choice made; the arrow keys (and Home / End) move along it and choose; a
// letter or digit typed there goes on into `typing`, the field that follows, rather than being
// lost. A click still chooses and focuses a choice as before.
void installChoiceKeys(const std::vector<QAbstractButton*>& choices, int current, QWidget* typing);

}  // namespace zentrova
