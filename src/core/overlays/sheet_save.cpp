/*
 * Runs a sheet's save one event-loop turn later, so the busy state shows first, then either closes
 * the sheet or reports the failure on the root messenger. holdWhileSaving builds the usual busy
 * callback, which saveFromSheet calls with true before the write and with false only after a
 * failure.
 */
#include "core/overlays/sheet_save.h"

#include <QPointer>
#include <QTimer>
#include <exception>

#include "core/data/error_text.h"
#include "core/data/stale_record.h"
#include "core/kit/kit_style.h"
#include "core/overlays/overlay_route.h"

namespace zentrova {

std::function<void(bool busy)> holdWhileSaving(QWidget* owner, QWidget* button, bool* submitted) {
  return [owner = QPointer<QWidget>(owner), button = QPointer<QWidget>(button), submitted](bool busy) {
    if (button) button->setEnabled(!busy);
    // `submitted` points into owner, so it is written only while owner exists.
    if (owner && submitted) *submitted = busy;
  };
}

void saveFromSheet(QWidget* sheet, const MessengerKey& key, std::function<void()> write, SheetSave how) {
  if (how.busy) how.busy(true);
  QPointer<QWidget> guard(sheet);
  // Not tied to the sheet: a sheet dismissed before the next turn still has its save written.
  QTimer::singleShot(0, [guard, key, write = std::move(write), how = std::move(how)] {
    std::exception_ptr error;
    try {
      write();
    } catch (...) {
      error = std::current_exception();
    }
    if (!error) {
      // Busy until it has gone: a press while it closes saves nothing twice.
      if (guard) closeSheet(guard, how.result);
      if (how.onSuccess) kit::invokeSafely(how.onSuccess, "sheet save success");
      return;
    }
    // Busy is cleared only while the sheet exists, which lets the same save be tried again.
    if (guard && how.busy) kit::invokeSafely([&] { how.busy(false); }, "sheet save busy");
    const QString text = how.failureLabel + QStringLiteral(": ") + errorText(error);
    Messenger* messenger = key.currentState();
    // With no messenger present, the failure goes unreported.
    if (!messenger) return;
    // Offering a reload needs the sheet still present, a loadNewer handler and a stale-record
    // error. That snack bar lasts twice the default time, and its action checks again that the
    // sheet still exists.
    if (guard && how.loadNewer && isStaleRecord(error)) {
      const auto load = how.loadNewer;
      messenger->showSnackBar(SnackBar(text, SnackBar::kDefaultDurationMs * 2, kLoadNewerLabel, [guard, load] {
        if (guard) kit::invokeSafely(load, "sheet load newer");
      }));
      return;
    }
    messenger->showSnackBar(text);
  });
}

}  // namespace zentrova
