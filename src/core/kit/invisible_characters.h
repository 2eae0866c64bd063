#pragma once

#include <QObject>

class QLineEdit;
class QPlainTextEdit;
class QTextEdit;

namespace zentrova {

// What is typed or pasted into the field loses the invisible format characters
// (withoutInvisibleFormat: a word joiner or a zero-width space copied from a web page or a
// spreadsheet along with a phone); the cursor stays where it was. Dropping them is part of
// the edit that brought them: one undo takes the edit back whole, and redo makes it again.
void dropInvisibleCharactersAsTyped(QLineEdit* field);
void dropInvisibleCharactersAsTyped(QPlainTextEdit* field);
void dropInvisibleCharactersAsTyped(QTextEdit* field);

// Does the above for every text field of the application (an editable drop-down's too): each
// field is taken in the first time it gets the focus, before anything can be typed or pasted
// into it. One per application.
class InvisibleCharacterGuard : public QObject {
 public:
  explicit InvisibleCharacterGuard(QObject* parent = nullptr);
  ~InvisibleCharacterGuard() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace zentrova
