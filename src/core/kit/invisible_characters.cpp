#include "core/kit/invisible_characters.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <algorithm>
#include <memory>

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

// The stretch where `after` differs from `before`: where it starts, and its length in each.
struct Change {
  int at = 0;
  int removed = 0;
  int added = 0;
};

Change changeBetween(QStringView before, QStringView after) {
  const auto shorter = std::min(before.size(), after.size());
  qsizetype head = 0;
  while (head < shorter && before[head] == after[head]) ++head;
  qsizetype tail = 0;
  while (tail < shorter - head && before[before.size() - 1 - tail] == after[after.size() - 1 - tail]) ++tail;
  return {static_cast<int>(head), static_cast<int>(before.size() - head - tail),
          static_cast<int>(after.size() - head - tail)};
}

int invisibleCount(QStringView text) {
  return static_cast<int>(std::count_if(text.begin(), text.end(), [](QChar c) { return isInvisibleFormat(c.unicode()); }));
}

bool hasInvisible(QStringView text) { return invisibleCount(text) > 0; }

// What a change brings into the document loses them in the same step of its history, so one
// undo takes back the change whole. An undo or a redo brings back what the history holds
// (there is a step to redo after an undo) and is left alone, as is what cannot be typed into.
template <class Edit>
void dropFromDocument(Edit* field) {
  QTextDocument* doc = field->document();
  QObject::connect(doc, &QTextDocument::contentsChange, field, [field, doc](int position, int, int added) {
    if (added <= 0 || doc->isRedoAvailable() || field->isReadOnly()) return;
    QTextCursor cursor(doc);
    bool joined = false;
    // Back to front, so the positions before each removal stay right.
    for (int at = position + added - 1; at >= position; --at) {
      if (!isInvisibleFormat(doc->characterAt(at).unicode())) continue;
      if (!joined) cursor.joinPreviousEditBlock();
      joined = true;
      cursor.setPosition(at);
      cursor.setPosition(at + 1, QTextCursor::KeepAnchor);
      cursor.removeSelectedText();
    }
    if (joined) cursor.endEditBlock();
  });
}

}  // namespace

void dropInvisibleCharactersAsTyped(QLineEdit* field) {
  if (!field || !takeIn(field)) return;
  // The text before the edit, to tell what the edit brought in.
  auto before = std::make_shared<QString>(field->text());
  QObject::connect(field, &QLineEdit::textChanged, field, [field, before] { *before = field->text(); });
  // The field's text, not the signal's: a listener before this one may have changed it.
  QObject::connect(field, &QLineEdit::textEdited, field, [field, before](const QString&) {
    const QString typed = field->text();
    // After an undo there is a step to redo: the history's own text comes back as it was.
    if (!hasInvisible(typed) || field->isRedoAvailable() || !field->inputMask().isEmpty()) return;
    const int cursor = field->cursorPosition();
    // The edit is taken back and made again without them, so that it stays one step of the
    // field's history. A password field's undo empties it, and a field whose text was set
    // (by a listener before this one, say) has no history: there they go in place, all of them.
    Change redo;
    if (field->echoMode() == QLineEdit::Normal && field->isUndoAvailable()) {
      const Change change = changeBetween(*before, typed);
      if (!hasInvisible(QStringView(typed).mid(change.at, change.added))) return;
      {
        const QSignalBlocker quiet(field);
        field->undo();
      }
      redo = changeBetween(field->text(), typed);
    } else {
      const auto first = std::find_if(typed.begin(), typed.end(), [](QChar c) { return isInvisibleFormat(c.unicode()); });
      const auto last = std::find_if(typed.rbegin(), typed.rend(), [](QChar c) { return isInvisibleFormat(c.unicode()); });
      const auto at = static_cast<int>(first - typed.begin());
      const auto length = static_cast<int>(typed.rend() - last) - at;
      redo = {at, length, length};
    }
    const QStringView brought = QStringView(typed).mid(redo.at, redo.added);
    const int dropped = invisibleCount(brought.left(std::clamp(cursor - redo.at, 0, redo.added)));
    field->setSelection(redo.at, redo.removed);
    // An edit of the field, heard as one. Listeners after this one still hear the typed text
    // once more from the edit under way; what is stored is cleaned where it is written.
    field->insert(withoutInvisibleFormat(brought.toString()));
    field->setCursorPosition(cursor - dropped);
  });
}

void dropInvisibleCharactersAsTyped(QPlainTextEdit* field) {
  if (!field || !takeIn(field)) return;
  dropFromDocument(field);
}

void dropInvisibleCharactersAsTyped(QTextEdit* field) {
  if (!field || !takeIn(field)) return;
  dropFromDocument(field);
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
    else if (auto* rich = qobject_cast<QTextEdit*>(watched))
      dropInvisibleCharactersAsTyped(rich);
    // An editable drop-down's own field has the focus through it and never hears of it.
    else if (auto* combo = qobject_cast<QComboBox*>(watched); combo && combo->lineEdit())
      dropInvisibleCharactersAsTyped(combo->lineEdit());
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace zentrova
