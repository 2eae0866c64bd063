#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTextDocument>

#include "core/kit/text_area.h"
#include "core/theme/app_theme.h"
#include "test_support.h"

namespace zentrova::testing {
namespace {

// The style sheet's padding and border come after construction: the field takes its height
// from them once polished, in either theme, so two lines typed with a Return both show.
TEST(TextArea, HoldsItsLinesInsideTheThemesPadding) {
  const QString before = qApp->styleSheet();
  for (const theme::ThemeData& t : {theme::AppTheme::light(), theme::AppTheme::dark()}) {
    qApp->setStyleSheet(t.styleSheet);
    for (int lines : {2, 3, 5}) {
      SCOPED_TRACE(lines);
      TextArea field(lines);
      field.resize(320, field.height());
      field.show();
      field.setFocus();
      drainEvents();
      for (int i = 0; i < lines; ++i) {
        if (i > 0) {
          QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
          QApplication::sendEvent(&field, &press);
        }
        field.insertPlainText(QStringLiteral("Satır %1").arg(i + 1));
      }
      drainEvents();
      EXPECT_EQ(field.document()->blockCount(), lines);
      EXPECT_GE(field.viewport()->height(), lines * field.fontMetrics().lineSpacing());
      EXPECT_EQ(field.verticalScrollBar()->value(), 0) << "the first line scrolled away";
      EXPECT_LE(field.cursorRect().bottom(), field.viewport()->height());
    }
  }
  qApp->setStyleSheet(before);
}

// With more lines allowed it grows with its text up to them, then scrolls.
TEST(TextArea, GrowsUpToItsMostLines) {
  const QString before = qApp->styleSheet();
  qApp->setStyleSheet(theme::AppTheme::light().styleSheet);
  TextArea field(3);
  field.setMaxLines(6);
  field.resize(320, field.height());
  field.show();
  drainEvents();
  const int least = field.height();
  EXPECT_EQ(least, field.heightFor(3));
  field.setPlainText(QStringLiteral("1\n2\n3\n4\n5"));
  drainEvents();
  EXPECT_EQ(field.height(), field.heightFor(5));
  field.setPlainText(QStringLiteral("1\n2\n3\n4\n5\n6\n7\n8"));
  drainEvents();
  EXPECT_EQ(field.height(), field.heightFor(6));
  field.clear();
  drainEvents();
  EXPECT_EQ(field.height(), least);
  qApp->setStyleSheet(before);
}

}  // namespace
}  // namespace zentrova::testing
