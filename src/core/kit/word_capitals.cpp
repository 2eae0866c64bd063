/*
 * Capitalizes words the Turkish way after each user edit; setText emits no textEdited, so the
 * rewrite does not loop, and the cursor moves by the change in length.
 */
#include "core/kit/word_capitals.h"

#include <QLineEdit>

#include "core/text/text_fold.h"

namespace zentrova {

void capitalizeWordsAsTyped(QLineEdit* field) {
  if (!field) return;
  QObject::connect(field, &QLineEdit::textEdited, field, [field](const QString& typed) {
    const QString capitalized = capitalizeWordsTurkish(typed);
    if (capitalized == typed) return;
    const int cursor = field->cursorPosition();
    field->setText(capitalized);
    field->setCursorPosition(cursor + int(capitalized.size() - typed.size()));
  });
}

}  // namespace zentrova
