/*
 * Checks how the theme mode is read and stored and how the themes look. parseThemeMode and
 * ThemeModeNotifier turn the stored preference into a mode and write changes back. AppTheme builds
 * a palette and style sheet for each brightness and colour scheme, and ThemeController applies
 * them to the whole application as the mode changes. The widget tests put a theme on the
 * application, show real widgets, and inspect their geometry or grabbed pixels. Each test that
 * changes the palette or style sheet restores the earlier ones, so later tests start from the same
 * state.
 */
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QScreen>
#include <QScrollBar>
#include <QFile>
#include <QLineEdit>
#include <QPainter>
#include <QStandardItemModel>
#include <QTableView>

#include "core/theme/app_style.h"
#include "core/theme/app_theme.h"
#include "core/theme/theme_controller.h"
#include "core/services/theme_mode.h"
#include "test_support.h"

using namespace zentrova;
using namespace zentrova::theme;
using zentrova::testing::TempDir;
using zentrova::testing::waitUntil;

namespace {

TEST(ThemeModeTest, OnlyTheExactNamesDarkAndSystemCountEverythingElseIsLight) {
  // Only the exact lower-case names are recognised. Any other text, including a capitalised name,
  // one with a leading blank or an empty string, falls back to light.
  const std::pair<const char*, ThemeMode> table[] = {
      {"dark", ThemeMode::Dark},    {"system", ThemeMode::System},  {"light", ThemeMode::Light},
      {"Dark", ThemeMode::Light},   {"", ThemeMode::Light},         {" dark", ThemeMode::Light},
      {"SYSTEM", ThemeMode::Light}, {"karanlık", ThemeMode::Light},
  };
  for (const auto& [stored, mode] : table) EXPECT_EQ(parseThemeMode(QString::fromUtf8(stored)), mode) << stored;
  // themeModeName and parseThemeMode must round-trip for every mode.
  for (ThemeMode mode : {ThemeMode::Light, ThemeMode::Dark, ThemeMode::System})
    EXPECT_EQ(parseThemeMode(themeModeName(mode)), mode);
}

TEST(ThemeModeTest, TheChosenModeTakesEffectAtOnceAndSurvivesARestart) {
  TempDir dir;
  Preferences prefs(dir.file("preferences.ini"));
  // Each temporary notifier reads the mode from the preferences when it is built, so it shows what
  // a fresh start would see.
  EXPECT_EQ(ThemeModeNotifier(prefs).mode(), ThemeMode::Light) << "nothing stored";
  ASSERT_TRUE(prefs.setString("theme_mode", "Dark"));
  // A stored "Dark" is not a known name, so it reads as light.
  EXPECT_EQ(ThemeModeNotifier(prefs).mode(), ThemeMode::Light);

  ThemeModeNotifier notifier(prefs);
  notifier.setThemeMode(ThemeMode::System);
  EXPECT_EQ(notifier.mode(), ThemeMode::System);
  // setThemeMode stores the exact lower-case name.
  EXPECT_EQ(prefs.getString("theme_mode"), "system");
  // A new Preferences on the same file reads back what was written to it.
  Preferences afterRestart(dir.file("preferences.ini"));
  EXPECT_EQ(ThemeModeNotifier(afterRestart).mode(), ThemeMode::System);
}

TEST(ThemeModeTest, AFailedWriteKeepsTheNewModeForThisRunOnly) {
  TempDir dir;
  // A plain file stands where the folder should be, so writing the preferences beneath it fails.
  QFile blocker(dir.file("not-a-folder"));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  Preferences prefs(dir.file("not-a-folder/preferences.ini"));
  ThemeModeNotifier notifier(prefs);
  // The notifier keeps the new mode in memory even though the write failed. A new notifier on the
  // same preferences finds nothing stored and reads light.
  notifier.setThemeMode(ThemeMode::Dark);
  EXPECT_EQ(notifier.mode(), ThemeMode::Dark);
  EXPECT_EQ(ThemeModeNotifier(prefs).mode(), ThemeMode::Light);
}

TEST(AppThemeTest, ThemesUseTheFixedSchemesAndFillEveryStyleToken) {
  // Colours are compared as ARGB integers, and the light window is pure white.
  const ThemeData light = AppTheme::light();
  EXPECT_EQ(light.palette.color(QPalette::Window), QColor(Qt::white));
  EXPECT_EQ(light.palette.color(QPalette::Highlight).rgba(), 0xFF006A63u);
  EXPECT_TRUE(light.styleSheet.contains("#ebedf0")) << "light input and card fill";
  EXPECT_TRUE(light.styleSheet.contains("1px solid #6f7977")) << "light control edge";
  EXPECT_TRUE(light.styleSheet.contains("1px solid #bec9c6")) << "light card edge";

  const ThemeData dark = AppTheme::dark();
  EXPECT_EQ(dark.palette.color(QPalette::Window).rgba(), ownerDarkScheme().surface);
  EXPECT_EQ(dark.palette.color(QPalette::Highlight).rgba(), 0xFF81D5CBu);
  EXPECT_EQ(brightnessOfPalette(dark.palette), Brightness::Dark);
  EXPECT_EQ(brightnessOfPalette(light.palette), Brightness::Light);

  // The staff scheme follows the brightness.
  EXPECT_EQ(AppTheme::staffColorScheme(Brightness::Light).primary, 0xFF5A5892u);
  EXPECT_EQ(AppTheme::staffColorScheme(Brightness::Dark).primary, 0xFFC3C0FFu);
  const ThemeData staffDark = AppTheme::withColorScheme(Brightness::Dark, AppTheme::staffColorScheme(Brightness::Dark));
  EXPECT_EQ(staffDark.palette.color(QPalette::Highlight).rgba(), 0xFFC3C0FFu);

  // A style sheet must have every @ token replaced and no property left empty. A stray @ would
  // mean a token that was given no value.
  for (const ThemeData& t : {light, dark, staffDark}) {
    EXPECT_FALSE(t.styleSheet.contains('@')) << "an unknown style token";
    EXPECT_FALSE(t.styleSheet.contains(": ;")) << "an empty value";
  }
}

TEST(AppThemeTest, ControllerFollowsTheModeAndSystemMeansThePlatform) {
  const QPalette before = QApplication::palette();
  const QString beforeSheet = qApp->styleSheet();
  {
    TempDir dir;
    Preferences prefs(dir.file("preferences.ini"));
    ASSERT_TRUE(prefs.setString("theme_mode", "system"));
    ThemeModeNotifier modes(prefs);
    // In System mode the controller takes the brightness passed in as the platform's, and applies
    // that theme to the application at once.
    ThemeController controller(modes, Brightness::Dark);
    EXPECT_EQ(controller.brightness(), Brightness::Dark);
    EXPECT_EQ(QApplication::palette().color(QPalette::Window).rgba(), ownerDarkScheme().surface);

    modes.setThemeMode(ThemeMode::Light);
    // The change after a new mode is waited for rather than checked at once.
    ASSERT_TRUE(waitUntil([&] { return controller.brightness() == Brightness::Light; }));
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), QColor(Qt::white));
    EXPECT_EQ(qApp->styleSheet(), AppTheme::light().styleSheet);

    modes.setThemeMode(ThemeMode::Dark);
    ASSERT_TRUE(waitUntil([&] { return controller.brightness() == Brightness::Dark; }));
  }
  // Restores the application-wide palette and style sheet that the controller replaced.
  QApplication::setPalette(before);
  qApp->setStyleSheet(beforeSheet);
}

// A drop-down opens with every option whole (the last one too), its rows padded, inside the screen.
TEST(AppThemeTest, ADropDownShowsEveryOptionWhole) {
  const QPalette before = QApplication::palette();
  const QString beforeSheet = qApp->styleSheet();
  // A short numeric list and a list of long texts, each checked under both brightnesses.
  const QStringList cases[] = {{"10", "25", "50", "100"},
                               {"Ürün ekle sayfasını aç", "Sadece uyarı göster", "Hiçbir şey yapma"}};
  for (const Brightness b : {Brightness::Light, Brightness::Dark}) {
    const ThemeData theme = AppTheme::forBrightness(b);
    QApplication::setPalette(theme.palette);
    qApp->setStyleSheet(theme.styleSheet);
    for (const QStringList& options : cases) {
      SCOPED_TRACE(options.join(", ").toStdString());
      QWidget window;
      window.resize(600, 400);
      auto* combo = new QComboBox(&window);
      combo->addItems(options);
      combo->setGeometry(20, 300, 240, 48);  // low in the window, as the page size is
      window.show();
      combo->showPopup();
      QAbstractItemView* view = combo->view();
      ASSERT_TRUE(waitUntil([&] { return view->isVisible(); }));
      // Lets pending layout and paint events run before any row is measured.
      zentrova::testing::drainEvents();
      // The last option is measured because it is the one a short popup would cut.
      const QRect last = view->visualRect(combo->model()->index(combo->count() - 1, 0));
      EXPECT_LE(last.bottom(), view->viewport()->height() - 1) << "the last option is cut";
      // Each row must be at least the font height plus 10 pixels, which shows the sheet's row
      // padding was kept.
      EXPECT_GE(last.height(), view->fontMetrics().height() + 10) << "the rows' padding is lost";
      EXPECT_FALSE(view->verticalScrollBar()->isVisible()) << "a few options need no scrolling";
      const QRect popup = view->window()->geometry();
      // The whole popup window must lie within the screen's available area, even though the combo
      // sits low in its window.
      EXPECT_TRUE(combo->screen()->availableGeometry().contains(popup));
      combo->hidePopup();
    }
  }
  QApplication::setPalette(before);
  qApp->setStyleSheet(beforeSheet);
}

}  // namespace

namespace {

// Every state mark (a check box's border or fill, a radio's ring, a switch's outline) holds 3:1
// against each ground it is drawn on, in both themes and for the owner and the staff.
TEST(AppThemeTest, ControlsStandOutFromEveryGroundInBothThemes) {
  for (const Brightness b : {Brightness::Light, Brightness::Dark}) {
    const ColorScheme& owner = b == Brightness::Dark ? ownerDarkScheme() : ownerLightScheme();
    for (const ColorScheme* scheme : {&owner, &AppTheme::staffColorScheme(b)}) {
      const ThemeData theme = AppTheme::withColorScheme(b, *scheme);
      const QPalette& p = theme.palette;
      // checkBoxColors derives the box's border, fill and tick colours from the palette.
      const CheckBoxColors box = checkBoxColors(p);
      const QColor switchOutline = QColor::fromRgb(scheme->outline);
      // The card, menu and field grounds depend on brightness: dark uses the scheme's surface
      // containers, and light uses the fixed input fill or white.
      const std::pair<const char*, QColor> grounds[] = {
          {"window", p.color(QPalette::Window)},
          {"table", p.color(QPalette::Base)},
          {"alternate row", p.color(QPalette::AlternateBase)},
          {"card", QColor::fromRgb(b == Brightness::Dark ? scheme->surfaceContainerLow : kLightInputFill)},
          {"menu", QColor::fromRgb(b == Brightness::Dark ? scheme->surfaceContainerHigh : 0xFFFFFFFF)},
          {"field", QColor::fromRgb(b == Brightness::Dark ? scheme->surfaceContainerHighest : kLightInputFill)}};
      // A field's and a plain button's edge are that outline too.
      const auto rule = [&](const QString& selector) {
        // Finds a selector's rule by its exact text followed by " {" and returns it from the
        // opening brace up to, but not including, the closing brace. A selector that is missing
        // gives an empty string, so the contains checks below fail.
        const qsizetype at = theme.styleSheet.indexOf(selector + QStringLiteral(" {"));
        const qsizetype open = theme.styleSheet.indexOf(u'{', at);
        return at < 0 ? QString() : theme.styleSheet.mid(open, theme.styleSheet.indexOf(u'}', open) - open);
      };
      // QColor::name gives the lower-case #rrggbb form that the sheet is expected to contain.
      const QString edge = QStringLiteral("border: 1px solid ") + switchOutline.name();
      EXPECT_TRUE(rule(QStringLiteral("QAbstractSpinBox, QComboBox")).contains(edge)) << "field edge";
      EXPECT_TRUE(rule(QStringLiteral("QPushButton")).contains(edge)) << "button edge";
      for (const auto& [name, ground] : grounds) {
        SCOPED_TRACE(std::string(b == Brightness::Dark ? "dark " : "light ") + name + " " +
                     ground.name().toStdString());
        // Each mark must reach a contrast ratio of 3.0 against every ground listed above.
        EXPECT_GE(contrastRatio(box.border, ground), 3.0) << "unticked box " << box.border.name().toStdString();
        EXPECT_GE(contrastRatio(box.fill, ground), 3.0) << "ticked box " << box.fill.name().toStdString();
        EXPECT_GE(contrastRatio(switchOutline, ground), 3.0) << "switch";
      }
      // The tick is checked only against the fill it is drawn on.
      EXPECT_GE(contrastRatio(box.mark, box.fill), 3.0) << "the tick on its box";
      // The radio ring's colour, onSurfaceVariant, is checked against the window only.
      EXPECT_GE(contrastRatio(QColor::fromRgb(scheme->onSurfaceVariant), p.color(QPalette::Window)), 3.0) << "radio";
    }
  }
}

// The table's unticked box is drawn in those colours: a pixel of its border stands out from the
// dark table (the toolkit's own outline was a shade of the window, about 1.2:1).
TEST(AppThemeTest, AnUntickedTableBoxIsDrawnInItsBorderColour) {
  const QPalette before = QApplication::palette();
  const QString beforeSheet = qApp->styleSheet();
  // Installs the application's own style, so that it draws the table's check box.
  installAppStyle();
  for (const Brightness b : {Brightness::Light, Brightness::Dark}) {
    const ThemeData theme = AppTheme::forBrightness(b);
    QApplication::setPalette(theme.palette);
    qApp->setStyleSheet(theme.styleSheet);
    QStandardItemModel model(1, 1);
    auto* item = new QStandardItem(QStringLiteral("Ayşe Yılmaz"));
    item->setCheckable(true);
    item->setCheckState(Qt::Unchecked);
    model.setItem(0, 0, item);
    QTableView view;
    view.setModel(&model);
    view.resize(300, 120);
    view.show();
    zentrova::testing::drainEvents();
    const QImage image = view.viewport()->grab().toImage();
    const QColor ground = theme.palette.color(QPalette::Base);
    // Starts at 1, the ratio of a colour to itself, and keeps the highest contrast found in the
    // first 30 pixels of the row, where the box is drawn.
    double best = 1;
    const QRect row = view.visualRect(model.index(0, 0));
    for (int y = row.top(); y <= row.bottom(); ++y)
      for (int x = row.left(); x < row.left() + 30; ++x)
        best = std::max(best, contrastRatio(image.pixelColor(x, y), ground));
    // One pixel at 3:1 is enough; the test does not locate the border exactly.
    EXPECT_GE(best, 3.0) << (b == Brightness::Dark ? "dark" : "light");
  }
  QApplication::setPalette(before);
  qApp->setStyleSheet(beforeSheet);
}

// A field's clear button is the kit's own glyph, drawn in the palette's muted text: the base
// style read the desktop's icon themes for it, tens of milliseconds on the GUI thread.
TEST(AppThemeTest, TheClearButtonIsTheKitsOwnGlyphInMutedText) {
  AppStyle style;
  // AppStyle is built directly and asked for the icon; it is not installed on the application.
  const QIcon icon = style.standardIcon(QStyle::SP_LineEditClearButton);
  ASSERT_FALSE(icon.isNull());
  QImage image(24, 24, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  {
    QPainter p(&image);
    icon.paint(&p, image.rect());
  }
  // The muted colour is the application palette's placeholder text.
  const QColor muted = QApplication::palette().color(QPalette::PlaceholderText);
  int inked = 0, muteColoured = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      // The palette's muted text may itself be translucent: the glyph's solid inside is as opaque.
      if (c.alpha() < muted.alpha() - 4) continue;
      ++inked;
      // A pixel counts as muted when its red, green and blue together differ from the muted colour
      // by less than 12.
      if (std::abs(c.red() - muted.red()) + std::abs(c.green() - muted.green()) + std::abs(c.blue() - muted.blue()) < 12)
        ++muteColoured;
    }
  // More than 40 inked pixels out of 24 by 24 shows that a glyph was drawn at all.
  EXPECT_GT(inked, 40) << "a filled circle with a cross";
  // Every pixel opaque enough to count must be near the muted colour.
  EXPECT_EQ(muteColoured, inked);
  // Any other standard icon is still the base style's.
  EXPECT_FALSE(style.standardIcon(QStyle::SP_ArrowBack).isNull());
}

}  // namespace
