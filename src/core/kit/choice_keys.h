#pragma once

#include <QAbstractButton>
#include <QWidget>
#include <utility>
#include <vector>

namespace zentrova {

// The keyboard of a row of choices (payment methods, expense categories): the row is one
// Tab stop, on the choice made; the arrow keys (and Home / End) move along it and choose; a
// letter or digit typed there goes on into `typing`, the field that follows, rather than being
// lost. A click still chooses and focuses a choice as before.
void installChoiceKeys(const std::vector<QAbstractButton*>& choices, int current, QWidget* typing);

// The same for chips kept beside the value each stands for; the stop starts on `current`.
template <typename Value, typename Chip>
void installChoiceKeys(const std::vector<std::pair<Value, Chip*>>& chips, const Value& current, QWidget* typing) {
  std::vector<QAbstractButton*> choices;
  int at = 0;
  for (const auto& [value, chip] : chips) {
    if (value == current) at = int(choices.size());
    choices.push_back(chip);
  }
  installChoiceKeys(choices, at, typing);
}

}  // namespace zentrova
