#include "core/kit/invisible_characters.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <algorithm>

#include "core/text/plain_text.h"

namespace zentrova {

namespace {

const char* const kTakenIn = "zentrovaDropsInvisibles";

// Marks the field as taken in; false when it already was.
bool takeIn(QObject* field) {
  if (field->property(kTakenIn).toBool()) return false;
  field->setProperty(kTakenIn, true);
  return true;
}

}  // namespace

void dropInvisibleCharactersAsTyped(QLineEdit* field) {
  if (!field || !takeIn(field)) return;
  // The field's text, not the signal's: a listener before this one may have changed it.
  QObject::connect(field, &QLineEdit::textEdited, field, [field](const QString&) {
    const QString typed = field->text();
    const QString clean = withoutInvisibleFormat(typed);
    if (clean.size() == typed.size()) return;
    const int cursor = field->cursorPosition();
    const QString before = typed.left(cursor);
    const auto dropped = std::count_if(before.begin(), before.end(), [](QChar c) { return isInvisibleFormat(c.unicode()); });
    field->setText(clean);
    field->setCursorPosition(cursor - static_cast<int>(dropped));
    // setText does not count as an edit: the field's own listeners hear of the clean text too.
    Q_EMIT field->textEdited(clean);
  });
}

void dropInvisibleCharactersAsTyped(QPlainTextEdit* field) {
  if (!field || !takeIn(field)) return;
  QTextDocument* doc = field->document();
  QObject::connect(doc, &QTextDocument::contentsChange, field, [doc](int position, int, int added) {
    if (added <= 0) return;
    // Back to front, so the positions before each removal stay right; removing changes the
    // contents again, with nothing added that this would look at.
    for (int at = position + added - 1; at >= position; --at) {
      const QChar c = doc->characterAt(at);
      if (!isInvisibleFormat(c.unicode())) continue;
      QTextCursor cursor(doc);
      cursor.setPosition(at);
      cursor.setPosition(at + 1, QTextCursor::KeepAnchor);
      cursor.removeSelectedText();
    }
  });
}

InvisibleCharacterGuard::InvisibleCharacterGuard(QObject* parent) : QObject(parent) {
  if (QCoreApplication::instance()) QCoreApplication::instance()->installEventFilter(this);
}

InvisibleCharacterGuard::~InvisibleCharacterGuard() {
  if (QCoreApplication::instance()) QCoreApplication::instance()->removeEventFilter(this);
}

bool InvisibleCharacterGuard::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusIn) {
    if (auto* line = qobject_cast<QLineEdit*>(watched))
      dropInvisibleCharactersAsTyped(line);
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(watched))
      dropInvisibleCharactersAsTyped(plain);
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace zentrova
