#include "core/kit/invisible_characters.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>
#include <QKeyEvent>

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

}  // namespace
}  // namespace zentrova
