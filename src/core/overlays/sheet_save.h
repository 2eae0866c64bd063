#pragma once

#include <QString>
#include <QVariant>
#include <functional>

#include "core/overlays/messenger.h"

class QWidget;

namespace zentrova {

// How a sheet's save goes: what the snack bar names a failure with ("Müşteri kaydedilemedi"),
// the save button held off while the write runs, what the sheet closes with, what follows
// success, and how to load the stored record again when it changed since the sheet opened.
struct SheetSave {
  QString failureLabel;
  std::function<void(bool busy)> busy;
  QVariant result;
  std::function<void()> onSuccess;
  std::function<void()> loadNewer;
};

// The usual busy state: `button` held off while the write runs, and `submitted` (the sheet's guard
// against a second submit, a member of `owner`) set while it runs and cleared when it failed,
// so the save may be tried again. Safe after `owner` or `button` is gone.
std::function<void(bool busy)> holdWhileSaving(QWidget* owner, QWidget* button, bool* submitted);

// Saves from `sheet`: `write` runs on the next turn (the busy state shows first). Success
// closes the sheet, still busy. A failure keeps it open with everything typed, shows the failure label
// and the error on the root messenger, and, for a record that changed since the sheet opened
// (StaleRecordError), offers loadNewer with the message. Nothing thrown by `write` gets out.
void saveFromSheet(QWidget* sheet, const MessengerKey& key, std::function<void()> write, SheetSave how);

}  // namespace zentrova
