#include <gtest/gtest.h>

#include "core/kit/kit_style.h"
#include "features/settings/presentation/widgets/settings_page.h"
#include "test_support.h"

namespace zentrova::testing {
namespace {

// A bank's name set in a larger bold font after its text is cut for that font: the line it
// shows fits its width and ends with "…", and the whole name is in its tooltip; a name that
// fits shows whole, without one.
TEST(ElidedLabel, CutsForTheFontItIsDrawnInAndTellsTheWholeText) {
  const QString bank = QStringLiteral("Türkiye Vakıflar Bankası T.A.O.");
  ElidedLabel label(bank);
  label.resize(160, 30);
  label.show();
  drainEvents();
  label.setFont(kit::fontPx(label.font(), 16, QFont::Bold));
  drainEvents();
  EXPECT_LE(label.fontMetrics().horizontalAdvance(label.text()), label.width());
  EXPECT_TRUE(label.text().endsWith(QChar(0x2026))) << label.text().toStdString();
  EXPECT_EQ(label.toolTip(), bank);
  label.resize(label.fontMetrics().horizontalAdvance(bank) + 20, 30);
  drainEvents();
  EXPECT_EQ(label.text(), bank);
  EXPECT_EQ(label.toolTip(), QString());
}

}  // namespace
}  // namespace zentrova::testing
