#include "core/kit/invisible_characters.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QVBoxLayout>
#include <QKeyEvent>
#include <QKeySequence>
#include <functional>

#include "core/text/plain_text.h"
#include "core/widget_test_helpers.h"

namespace zentrova {
namespace {

using testing::makeWindow;

// A word joiner, a zero-width space, a byte-order mark, a soft hyphen and direction marks, as
// a phone copied from a spreadsheet or a web page brings them.
const QString kDirty = QStringLiteral("\u2060053\u200B2 12\uFEFF3 45\u00AD67\u200E\u202B");

void type(QWidget* field, const QString& text) {
  for (const QChar c : text) {
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
    QCoreApplication::sendEvent(field, &press);
  }
}

void press(QWidget* field, QKeySequence::StandardKey key) {
  const QKeyCombination keys = QKeySequence::keyBindings(key).value(0)[0];
  QKeyEvent press(QEvent::KeyPress, keys.key(), keys.keyboardModifiers());
  QCoreApplication::sendEvent(field, &press);
  QKeyEvent release(QEvent::KeyRelease, keys.key(), keys.keyboardModifiers());
  QCoreApplication::sendEvent(field, &release);
}

void giveFocus(QWidget* field) {
  QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
  QCoreApplication::sendEvent(field, &in);
}

bool anyInvisible(const QString& text) { return withoutInvisibleFormat(text) != text; }

// A kind of text input, as the tests below drive it: what has the focus and hears the keys, its
// text, and where its cursor is.
struct Input {
  const char* name;
  std::function<QWidget*(QWidget*)> make;
  std::function<QString(QWidget*)> text;
  std::function<void(QWidget*, const QString&, int, int)> start;  // text, selection start, length
  std::function<int(QWidget*)> cursor;
};

template <class Edit>
Input documentInput(const char* name) {
  return {name, [](QWidget* parent) { return new Edit(parent); },
          [](QWidget* w) { return static_cast<Edit*>(w)->toPlainText(); },
          [](QWidget* w, const QString& text, int from, int length) {
            auto* edit = static_cast<Edit*>(w);
            edit->setPlainText(text);
            QTextCursor c = edit->textCursor();
            c.setPosition(from);
            c.setPosition(from + length, QTextCursor::KeepAnchor);
            edit->setTextCursor(c);
          },
          [](QWidget* w) { return static_cast<Edit*>(w)->textCursor().position(); }};
}

QLineEdit* lineOf(QWidget* w) {
  auto* combo = qobject_cast<QComboBox*>(w);
  return combo ? combo->lineEdit() : static_cast<QLineEdit*>(w);
}

// A window holding one input of the kind, taken in by its first focus.
struct Shown {
  std::unique_ptr<QWidget> window;
  QWidget* field;
};

Shown showFocused(const Input& input) {
  Shown shown{makeWindow(400, 200), nullptr};
  auto* layout = new QVBoxLayout(shown.window.get());
  shown.field = input.make(shown.window.get());
  layout->addWidget(shown.field);
  shown.field->show();
  giveFocus(shown.field);
  return shown;
}

std::vector<Input> inputs() {
  auto lineText = [](QWidget* w) { return lineOf(w)->text(); };
  auto lineStart = [](QWidget* w, const QString& text, int from, int length) {
    lineOf(w)->setText(text);
    lineOf(w)->setSelection(from, length);
  };
  auto lineCursor = [](QWidget* w) { return lineOf(w)->cursorPosition(); };
  return {{"line", [](QWidget* parent) { return new QLineEdit(parent); }, lineText, lineStart, lineCursor},
          {"drop-down",
           [](QWidget* parent) {
             auto* combo = new QComboBox(parent);
             combo->setEditable(true);
             combo->setInsertPolicy(QComboBox::NoInsert);
             return combo;
           },
           lineText, lineStart, lineCursor},
          documentInput<QPlainTextEdit>("plain text"), documentInput<QTextEdit>("rich text")};
}

TEST(InvisibleCharactersTest, OneFunctionDropsEveryInvisibleFormatCharacterAndKeepsJoiners) {
  EXPECT_EQ(withoutInvisibleFormat(kDirty), "0532 123 4567");
  // Emoji sequences and some scripts need the joiners.
  EXPECT_EQ(withoutInvisibleFormat(QStringLiteral("👩\u200D💻 می\u200Cخواهم")), QStringLiteral("👩\u200D💻 می\u200Cخواهم"));
  EXPECT_EQ(plainSingleLine(kDirty, 100), "0532 123 4567");
}

TEST(InvisibleCharactersTest, FieldsTakenInOnFocusDropThemFromWhatIsTypedOrPasted) {
  auto window = makeWindow(400, 300);
  auto* layout = new QVBoxLayout(window.get());
  auto* line = new QLineEdit(window.get());
  auto* note = new QPlainTextEdit(window.get());
  layout->addWidget(line);
  layout->addWidget(note);
  window->show();
  const InvisibleCharacterGuard guard;
  QStringList edits;
  QObject::connect(line, &QLineEdit::textEdited, line, [&](const QString& t) { edits << t; });
  for (QWidget* field : {static_cast<QWidget*>(line), static_cast<QWidget*>(note)}) {
    QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
    QCoreApplication::sendEvent(field, &in);
  }
  type(line, QStringLiteral("05\u2060"));
  EXPECT_EQ(line->text(), "05");
  QApplication::clipboard()->setText(kDirty);
  line->clear();
  line->paste();
  EXPECT_EQ(line->text(), "0532 123 4567");
  EXPECT_EQ(line->cursorPosition(), 13);
  ASSERT_FALSE(edits.isEmpty());
  EXPECT_EQ(edits.back(), "0532 123 4567");  // the field's listeners hear the clean text last
  note->insertPlainText(QStringLiteral("Not:\n") + kDirty);
  EXPECT_EQ(note->toPlainText(), "Not:\n0532 123 4567");
  // A field that never had the focus is left as it is.
  auto* other = new QLineEdit(window.get());
  other->insert(kDirty);
  EXPECT_EQ(other->text(), kDirty);
}

// Typing and pasting into every kind of input: the characters never land, and undo and redo
// walk the input's history as if they had never been on the clipboard (no step brings one back).
TEST(InvisibleCharactersTest, UndoTakesBackAPasteWholeAndRedoMakesItAgain) {
  const InvisibleCharacterGuard guard;
  for (const Input& input : inputs()) {
    SCOPED_TRACE(input.name);
    const Shown shown = showFocused(input);
    QWidget* field = shown.field;
    type(field, QStringLiteral("ab"));
    QApplication::clipboard()->setText(QStringLiteral("c\u200Bd"));
    press(field, QKeySequence::Paste);
    EXPECT_EQ(input.text(field), "abcd");
    EXPECT_EQ(input.cursor(field), 4);
    press(field, QKeySequence::Undo);
    EXPECT_EQ(input.text(field), "ab") << "one undo takes the paste back";
    press(field, QKeySequence::Undo);
    EXPECT_EQ(input.text(field), "");
    press(field, QKeySequence::Redo);
    EXPECT_EQ(input.text(field), "ab");
    press(field, QKeySequence::Redo);
    EXPECT_EQ(input.text(field), "abcd");
    press(field, QKeySequence::Undo);
    EXPECT_EQ(input.text(field), "ab");
    // An invisible character typed on its own is dropped as it comes, the typing around it kept.
    type(field, QStringLiteral("x\u2060y"));
    EXPECT_EQ(input.text(field), "abxy");
    EXPECT_EQ(input.cursor(field), 4);
  }
}

// Where the cursor was, and what a paste over a selection leaves, for every kind of input.
TEST(InvisibleCharactersTest, APasteInTheMiddleKeepsTheCursorAfterWhatLanded) {
  struct Case {
    const char* what;
    QString text;
    int from, length;
    QString pasted;
    QString expected;
    int cursor;
  };
  const Case cases[] = {
      {"in the middle", "0532 4567", 5, 0, QStringLiteral("\u2060123\u200B "), "0532 123 4567", 9},
      {"over a selection", "abXYcd", 2, 2, QStringLiteral("\u200Bz\uFEFF"), "abzcd", 3},
      {"nothing but invisibles", "ab", 1, 0, QStringLiteral("\u200B\u200E"), "ab", 1},
  };
  const InvisibleCharacterGuard guard;
  for (const Input& input : inputs()) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(input.name) + ", " + c.what);
      const Shown shown = showFocused(input);
      QWidget* field = shown.field;
      input.start(field, c.text, c.from, c.length);
      QApplication::clipboard()->setText(c.pasted);
      press(field, QKeySequence::Paste);
      EXPECT_EQ(input.text(field), c.expected);
      EXPECT_EQ(input.cursor(field), c.cursor);
      press(field, QKeySequence::Undo);
      EXPECT_EQ(input.text(field), c.text);
      press(field, QKeySequence::Redo);
      EXPECT_EQ(input.text(field), c.expected);
      EXPECT_FALSE(anyInvisible(input.text(field)));
    }
  }
}

// A field with no history to take the edit back through (a password's undo empties it; a
// listener before the guard set the text) still loses every invisible character it holds.
TEST(InvisibleCharactersTest, FieldsWithoutAHistoryLoseThemInPlace) {
  const InvisibleCharacterGuard guard;
  struct Case {
    const char* what;
    std::function<void(QLineEdit*)> setUp;
    QString expected;
  };
  const Case cases[] = {
      {"password", [](QLineEdit* f) { f->setEchoMode(QLineEdit::Password); }, "abcd"},
      {"set by a listener",
       [](QLineEdit* f) {
         QObject::connect(f, &QLineEdit::textEdited, f, [f](const QString& t) { f->setText(t.toUpper()); });
       },
       "ABCD"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto window = makeWindow(400, 200);
    auto* field = new QLineEdit(window.get());
    field->show();
    c.setUp(field);
    giveFocus(field);
    type(field, QStringLiteral("ab"));
    QApplication::clipboard()->setText(QStringLiteral("c\u200Bd"));
    press(field, QKeySequence::Paste);
    EXPECT_EQ(field->text(), c.expected);
    EXPECT_EQ(field->cursorPosition(), 4);
  }
}

}  // namespace
}  // namespace zentrova
