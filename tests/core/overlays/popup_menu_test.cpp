#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QWidget>

#include "core/overlays/popups.h"
#include "core/theme/app_theme.h"
#include "test_support.h"

namespace zentrova::testing {
namespace {

// How many pixels of the entry's row are red: the error colour and its antialiased edges, in
// either theme, where black, white and grey text have none.
int redPixels(const QImage& image, const QRect& row) {
  int count = 0;
  for (int y = row.top(); y <= row.bottom(); ++y)
    for (int x = row.left(); x <= row.right(); ++x) {
      const QColor c = image.pixelColor(x, y);
      if (c.red() - c.green() > 40 && c.red() - c.blue() > 40) ++count;
    }
  return count;
}

// A destructive entry reads in the theme's error colour, in both themes; the others do not.
TEST(PopupMenuTest, ADestructiveEntryIsDrawnInTheErrorColour) {
  const QPalette before = QApplication::palette();
  const QString beforeSheet = qApp->styleSheet();
  for (const theme::Brightness b : {theme::Brightness::Light, theme::Brightness::Dark}) {
    SCOPED_TRACE(b == theme::Brightness::Dark ? "dark" : "light");
    const theme::ThemeData theme = theme::AppTheme::forBrightness(b);
    QApplication::setPalette(theme.palette);
    qApp->setStyleSheet(theme.styleSheet);
    QWidget window;
    window.resize(400, 300);
    window.show();
    QMenu* menu = newPopupMenu(&window);
    QAction* edit = menu->addAction(QStringLiteral("Düzenle"));
    QAction* remove = menu->addAction(QStringLiteral("Sil"));
    markDestructive(remove);
    EXPECT_TRUE(isDestructive(remove));
    EXPECT_FALSE(isDestructive(edit));
    menu->popup(window.mapToGlobal(QPoint(10, 10)));
    ASSERT_TRUE(waitUntil([&] { return menu->isVisible(); }));
    const QImage image = menu->grab().toImage();
    EXPECT_GT(redPixels(image, menu->actionGeometry(remove)), 20);
    EXPECT_EQ(redPixels(image, menu->actionGeometry(edit)), 0);
    menu->close();
  }
  QApplication::setPalette(before);
  qApp->setStyleSheet(beforeSheet);
}

}  // namespace
}  // namespace zentrova::testing
