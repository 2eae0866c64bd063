#pragma once

#include <QObject>

class QLineEdit;
class QPlainTextEdit;

namespace zentrova {

// What is typed or pasted into the field loses the invisible format characters
// (withoutInvisibleFormat: a word joiner or a zero-width space copied from a web page or a
// spreadsheet along with a phone); the cursor stays where it was.
void dropInvisibleCharactersAsTyped(QLineEdit* field);
void dropInvisibleCharactersAsTyped(QPlainTextEdit* field);

// Does the above for every text field of the application: each field is taken in the first
// time it gets the focus, before anything can be typed or pasted into it. One per application.
class InvisibleCharacterGuard : public QObject {
 public:
  explicit InvisibleCharacterGuard(QObject* parent = nullptr);
  ~InvisibleCharacterGuard() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace zentrova
