#pragma once

#include <QWidget>

#include "core/overlays/messenger.h"

namespace zentrova {

class KitIconButton;

// The options a spreadsheet needs to open our CSV files right (kCsvOpenHint), in a snack bar that
// stays until "Kapat" or the next message.
void showCsvOpenHint(const MessengerKey& messenger);

// A small "i" beside an export button that shows the same hint again, whenever asked.
KitIconButton* makeCsvOpenHintButton(const MessengerKey& messenger, QWidget* parent = nullptr);

}  // namespace zentrova
