/*
 * Shows the CSV opening hint in a snack bar that stays until it is closed, and builds the info
 * button that shows it again on each click.
 */
#include "core/overlays/csv_open_hint.h"

#include "core/kit/kit_buttons.h"
#include "core/text/csv_writer.h"

namespace zentrova {

void showCsvOpenHint(const MessengerKey& messenger) {
  Messenger* m = messenger.currentState();
  // With no messenger nothing is shown. Repeated clicks while the hint is already up do not queue
  // a second copy.
  if (!m || m->currentText() == kCsvOpenHint) return;  // asked again while shown
  m->showSnackBar(SnackBar(kCsvOpenHint, SnackBar::kUntilClosed, QStringLiteral("Kapat")));
}

KitIconButton* makeCsvOpenHintButton(const MessengerKey& messenger, QWidget* parent) {
  const QString label = QStringLiteral("CSV dosyası nasıl açılır?");
  auto* button = new KitIconButton(Glyph::InfoOutline, label, true, parent);
  button->setObjectName(QStringLiteral("csvOpenHintButton"));
  button->setAccessibleName(label);
  button->setOnClick([messenger] { showCsvOpenHint(messenger); });
  return button;
}

}  // namespace zentrova
