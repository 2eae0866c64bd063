/*
 * Checks that installToolkitTranslations loads Turkish texts for Qt's own dialogs. It must return
 * true twice. Each listed source text must translate to a non-empty text that differs from the
 * English. A standard Save button must show the same text that the QPlatformTheme lookup gives.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QPushButton>

#include "core/window/toolkit_translations.h"

namespace zentrova::testing {
namespace {

// The toolkit's own dialogs speak Turkish: file and print dialogs and the standard buttons.
TEST(ToolkitTranslations, StandardDialogTextsAreTurkish) {
  ASSERT_TRUE(installToolkitTranslations());
  EXPECT_TRUE(installToolkitTranslations()) << "a second call is harmless";
  struct Text {
    const char* context;
    const char* english;
  };
  const Text texts[] = {
      {"QFileDialog", "Look in:"}, {"QFileDialog", "File &name:"}, {"QFileDialog", "Files of type:"},
      {"QPrintDialog", "Print"},   {"QPlatformTheme", "Save"},      {"QPlatformTheme", "Cancel"},
  };
  for (const Text& t : texts) {
    SCOPED_TRACE(t.english);
    // translate() returns the source text when no translation is loaded, so a differing result
    // shows that one was found.
    const QString shown = QCoreApplication::translate(t.context, t.english);
    EXPECT_FALSE(shown.isEmpty());
    EXPECT_NE(shown, QString::fromUtf8(t.english));
  }
  QDialogButtonBox box(QDialogButtonBox::Save | QDialogButtonBox::Cancel);
  // The button box takes its labels from the platform theme, so its Save text must equal that
  // context's translation.
  EXPECT_EQ(box.button(QDialogButtonBox::Save)->text(), QCoreApplication::translate("QPlatformTheme", "Save"));
}

}  // namespace
}  // namespace zentrova::testing
