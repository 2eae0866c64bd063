#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>

#include "core/kit/kit_buttons.h"
#include "core/theme/app_theme.h"
#include "test_support.h"

namespace zentrova::testing {
namespace {

struct Picture {
  QColor fill;   // the button's middle, left of the label
  QColor label;  // the pixel of the label farthest from the fill
};

// The button painted on a window of the theme.
Picture paint(KitButton& button, const theme::ThemeData& theme) {
  QWidget window;
  window.setPalette(theme.palette);
  window.setAutoFillBackground(true);
  button.setParent(&window);
  button.resize(180, 40);
  const QImage image = window.grab(QRect(0, 0, 180, 40)).toImage();
  button.setParent(nullptr);
  Picture p;
  p.fill = image.pixelColor(4, 20);
  int best = -1;
  for (int y = 10; y < 30; ++y)
    for (int x = 20; x < 160; ++x) {
      const QColor c = image.pixelColor(x, y);
      const int d = std::abs(c.red() - p.fill.red()) + std::abs(c.green() - p.fill.green()) +
                    std::abs(c.blue() - p.fill.blue());
      if (d > best) best = d, p.label = c;
    }
  return p;
}

bool reddish(const QColor& c) { return c.red() > 140 && c.red() - c.green() > 50 && c.red() - c.blue() > 50; }

qreal luminance(const QColor& c) {
  auto linear = [](qreal v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
  return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
}

qreal contrast(const QColor& a, const QColor& b) {
  const qreal la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// "Hesabı Sil", "Kaldır", "Medyayı Sil" read red; a filled "Sil" is red with a legible label; a
// caller's pale fill (the dark theme's primary) still shows its label.
TEST(KitButtonColoursTest, DangerIsRedAndEveryLabelReadsInBothThemes) {
  for (const theme::ThemeData& theme : {theme::AppTheme::light(), theme::AppTheme::dark()}) {
    SCOPED_TRACE(theme.brightness == theme::Brightness::Dark ? "dark" : "light");
    KitButton outlined("Hesabı Sil", KitButton::Variant::Outlined);
    outlined.setProperty("danger", true);
    const Picture o = paint(outlined, theme);
    EXPECT_TRUE(reddish(o.label)) << o.label.name().toStdString();
    EXPECT_GE(contrast(o.label, o.fill), 4.5);

    KitButton filled("Sil", KitButton::Variant::Filled);
    filled.setProperty("danger", true);
    const Picture f = paint(filled, theme);
    EXPECT_GT(f.fill.red(), f.fill.green() + 60) << f.fill.name().toStdString();
    EXPECT_GE(contrast(f.label, f.fill), 4.5);

    KitButton own("Çıkış Yap", KitButton::Variant::Filled);
    own.setFillColor(theme.palette.color(QPalette::Highlight));
    const Picture w = paint(own, theme);
    EXPECT_GE(contrast(w.label, w.fill), 3.0) << w.label.name().toStdString() << " on " << w.fill.name().toStdString();
  }
}

}  // namespace
}  // namespace zentrova::testing
