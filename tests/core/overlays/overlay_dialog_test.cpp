#include "core/overlays/overlay_dialog.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QWidget>

#include "core/theme/app_theme.h"
#include "test_support.h"

namespace zentrova::testing {
namespace {

// The card is one surface: the content in it paints no ground of its own, in either theme.
TEST(OverlayDialogTest, TheCardIsOneSurfaceUnderItsContent) {
  for (const theme::ThemeData& theme : {theme::AppTheme::light(), theme::AppTheme::dark()}) {
    SCOPED_TRACE(theme.brightness == theme::Brightness::Dark ? "dark" : "light");
    QWidget window;
    window.setPalette(theme.palette);
    window.resize(800, 600);
    window.show();
    auto* body = new DialogBody(QStringLiteral("Personeli Kaldır"), QStringLiteral("Erişimi kaldırılsın mı?"));
    body->addAction(QStringLiteral("İptal"), false);
    QPointer<OverlayDialog> dialog = new OverlayDialog(&window, body);
    dialog->open();
    ASSERT_TRUE(waitUntil([&] { return dialog && !dialog->isAnimating() && dialog->card()->isVisible(); }));
    const QImage card = dialog->card()->grab().toImage();
    const QColor margin = card.pixelColor(12, card.height() / 2);
    // Right of the title's text, inside the content.
    const QPoint inside = body->mapTo(dialog->card(), QPoint(body->width() - 8, body->titleLabel()->y() + 4));
    EXPECT_EQ(card.pixelColor(inside), margin);
    dialog->dismissNow();
  }
}

}  // namespace
}  // namespace zentrova::testing
