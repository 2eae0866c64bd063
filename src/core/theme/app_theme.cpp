/*
 * Builds a theme from a colour scheme: a QPalette and a Qt stylesheet, both drawn from the same
 * scheme and the same per-brightness surfaces. surfacesFor picks the colours that differ between
 * light and dark. paletteFor maps those and the scheme onto palette roles. styleSheetFor fills a
 * template whose @name tokens are replaced by CSS colour texts. AppTheme::withColorScheme packs
 * both into ThemeData, after registering the resources that the stylesheet's image URLs point to.
 * resolveBrightness and brightnessOfPalette turn a theme mode or a palette into a brightness.
 */
#include "core/theme/app_theme.h"

#include <QColor>
#include <QHash>
#include <QRegularExpression>

#include "core/services/app_resources.h"

namespace zentrova::theme {

namespace {

// QColor::fromRgba reads the top byte as alpha, so a constant needs FF there to be opaque
// (0xFFFFFFFF is opaque white).
QColor rgba(QRgb argb) {
  return QColor::fromRgba(argb);
}

// Keeps the colour's channels and replaces only its alpha, for example 0.38 for muted text and
// 0.12 for disabled fills.
QColor withAlpha(QRgb argb, double alpha) {
  QColor c = rgba(argb);
  c.setAlphaF(static_cast<float>(alpha));
  return c;
}

// `over` laid on `base` at `opacity`: Material's state layers, flattened to one colour.
QColor blend(QRgb base, QRgb over, double opacity) {
  const QColor b = rgba(base);
  const QColor o = rgba(over);
  // Each channel moves toward `over` by `opacity` and is rounded to the nearest integer. Black
  // over white at 0.08 gives 255 − 20.4 + 0.5 = 235.1, so 235. Both alphas are ignored and the
  // result is opaque.
  auto mix = [opacity](int x, int y) { return static_cast<int>(x + (y - x) * opacity + 0.5); };
  return QColor(mix(b.red(), o.red()), mix(b.green(), o.green()), mix(b.blue(), o.blue()));
}

QString css(const QColor& c) {
  // Opaque colours are written as "#rrggbb". Others become "rgba(r, g, b, a)", with `a` the 0–255
  // integer that QColor::alpha returns.
  if (c.alpha() == 255) return c.name(QColor::HexRgb);
  return QStringLiteral("rgba(%1, %2, %3, %4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
}
// Overload for raw ARGB constants taken from the scheme.
QString css(QRgb argb) {
  return css(rgba(argb));
}

// The colours that differ between the two themes beyond the scheme itself.
struct Surfaces {
  // Background of main windows and dialogs, and the palette's Window role.
  QRgb window;
  // The palette's Base role, the background of views and editors.
  QRgb base;
  // Fill of text fields, spin boxes and combo boxes; both themes take it from inputFillFor.
  QRgb inputFill;
  // Edge of those fields in their normal state. In the stylesheet, focus and error replace it with
  // a 2 px border.
  QRgb inputBorder;
  // Background of frames marked card="true".
  QRgb card;
  // A whole CSS border declaration rather than a colour, so it goes into the stylesheet as it is.
  QString cardBorder;
  // Background of menus and of combo-box popups; a hovered menu item blends it with onSurface at
  // 8%.
  QRgb menu;
};

// In the light theme the page, views and menus are plain white and the card takes kLightInputFill;
// the scheme supplies only the outline colours there.
Surfaces surfacesFor(Brightness brightness, const ColorScheme& s) {
  // A field's edge is the scheme's outline, 3:1 or more against the page, a card and its own
  // fill in both themes; a card, which is no control, keeps the lighter variant.
  if (brightness == Brightness::Light)
    return {0xFFFFFFFF, 0xFFFFFFFF,      inputFillFor(brightness, s),
            s.outline,  kLightInputFill, QStringLiteral("1px solid ") + css(s.outlineVariant),
            0xFFFFFFFF};
  // The aggregate is filled by position: window, base, inputFill, inputBorder, card, cardBorder,
  // menu. Reordering the struct's fields would silently reassign these values.
  return {s.surface,
          s.surfaceContainer,
          inputFillFor(brightness, s),
          s.outline,
          s.surfaceContainerLow,
          QStringLiteral("1px solid ") + css(s.outlineVariant),
          s.surfaceContainerHigh};
}

QPalette paletteFor(Brightness brightness, const ColorScheme& s) {
  const Surfaces m = surfacesFor(brightness, s);
  QPalette p;
  // Inactive copies Active, so a window without focus looks the same; Disabled gets its own
  // colour.
  auto set = [&p](QPalette::ColorRole role, const QColor& active, const QColor& disabled) {
    p.setColor(QPalette::Active, role, active);
    p.setColor(QPalette::Inactive, role, active);
    p.setColor(QPalette::Disabled, role, disabled);
  };
  // Text of disabled controls: onSurface at 38% alpha, shared by most roles' disabled entry.
  const QColor muted = withAlpha(s.onSurface, 0.38);
  set(QPalette::Window, rgba(m.window), rgba(m.window));
  set(QPalette::WindowText, rgba(s.onSurface), muted);
  set(QPalette::Base, rgba(m.base), rgba(m.base));
  set(QPalette::AlternateBase, rgba(s.surfaceContainerLow), rgba(s.surfaceContainerLow));
  set(QPalette::Text, rgba(s.onSurface), muted);
  set(QPalette::PlaceholderText, rgba(s.onSurfaceVariant), muted);
  set(QPalette::Button, rgba(s.surfaceContainerLow), withAlpha(s.onSurface, 0.12));
  set(QPalette::ButtonText, rgba(s.primary), muted);
  set(QPalette::BrightText, rgba(s.error), rgba(s.error));
  set(QPalette::Highlight, rgba(s.primary), withAlpha(s.onSurface, 0.12));
  set(QPalette::HighlightedText, rgba(s.onPrimary), muted);
  set(QPalette::Link, rgba(s.primary), muted);
  set(QPalette::LinkVisited, rgba(s.tertiary), muted);
  set(QPalette::ToolTipBase, rgba(s.inverseSurface), rgba(s.inverseSurface));
  set(QPalette::ToolTipText, rgba(s.inverseOnSurface), rgba(s.inverseOnSurface));
  set(QPalette::Light, rgba(s.surfaceContainerLowest), rgba(s.surfaceContainerLowest));
  set(QPalette::Midlight, rgba(s.surfaceContainerHigh), rgba(s.surfaceContainerHigh));
  set(QPalette::Mid, rgba(s.outlineVariant), rgba(s.outlineVariant));
  set(QPalette::Dark, rgba(s.outline), rgba(s.outline));
  set(QPalette::Shadow, rgba(s.shadow), rgba(s.shadow));
  return p;
}

// The same surfaces feed this stylesheet, so widgets drawn from the palette and widgets drawn by
// the stylesheet share one set of colours.
QString styleSheetFor(Brightness brightness, const ColorScheme& s) {
  const Surfaces m = surfacesFor(brightness, s);
  // Focused and error fields trade the 1 px border for 2 px and drop the padding by 1 px (13/15 →
  // 12/14), so their content does not shift.
  const QString qss = QStringLiteral(R"(
QMainWindow, QDialog { background: @window; }
QToolTip { background: @inverseSurface; color: @inverseOnSurface; border: none; border-radius: 6px; padding: 6px 8px; }

QLineEdit, QPlainTextEdit, QTextEdit, QAbstractSpinBox, QComboBox {
  background: @inputFill; color: @onSurface; border: 1px solid @inputBorder; border-radius: 14px;
  padding: 13px 15px; selection-background-color: @primary; selection-color: @onPrimary;
}
QLineEdit:focus, QPlainTextEdit:focus, QTextEdit:focus, QAbstractSpinBox:focus, QComboBox:focus {
  border: 2px solid @primary; padding: 12px 14px;
}
QLineEdit:disabled, QPlainTextEdit:disabled, QTextEdit:disabled, QAbstractSpinBox:disabled, QComboBox:disabled {
  color: @muted; background: @disabledFill;
}
QLineEdit[error="true"], QPlainTextEdit[error="true"], QTextEdit[error="true"], QComboBox[error="true"] {
  border: 2px solid @error; padding: 12px 14px;
}
/* A painted field's hint (a sheet's date row), in the colour the fields draw placeholders in. */
QLabel[placeholder="true"] { color: @placeholder; }
/* A plain list, not a menu: its rows take the item padding below and it is as tall as they are. */
QComboBox { combobox-popup: 0; }
QComboBox::drop-down { border: none; width: 36px; }
QComboBox::down-arrow { image: url(:/images/chevron_down_@glyph.svg); width: 16px; height: 16px; }
QAbstractSpinBox::up-button, QAbstractSpinBox::down-button { border: none; width: 28px; background: transparent; }
QAbstractSpinBox::up-arrow { image: url(:/images/chevron_up_@glyph.svg); width: 14px; height: 14px; }
QAbstractSpinBox::down-arrow { image: url(:/images/chevron_down_@glyph.svg); width: 14px; height: 14px; }
QComboBox QAbstractItemView {
  background: @menu; color: @onSurface; border: 1px solid @outlineVariant; outline: 0;
  selection-background-color: @secondaryContainer; selection-color: @onSecondaryContainer;
}
QComboBox QAbstractItemView::item { padding: 6px 10px; }

QPushButton {
  background: @surfaceContainerLow; color: @primary; border: 1px solid @outline; border-radius: 14px;
  padding: 15px 24px; font-size: 16px; font-weight: 600; outline: none;
}
QPushButton:hover { background: @raisedHover; }
QPushButton:pressed { background: @raisedPressed; }
QPushButton:disabled { background: @disabledFill; color: @muted; border-color: transparent; }
QPushButton[variant="filled"] { background: @primary; color: @onPrimary; border: none; padding: 16px 24px; }
QPushButton[variant="filled"]:hover { background: @filledHover; }
QPushButton[variant="filled"]:pressed { background: @filledPressed; }
QPushButton[variant="tonal"] { background: @secondaryContainer; color: @onSecondaryContainer; border: none; padding: 16px 24px; }
QPushButton[variant="tonal"]:hover { background: @tonalHover; }
QPushButton[variant="outlined"] { background: transparent; color: @primary; border: 1px solid @outline; }
QPushButton[variant="outlined"]:hover, QPushButton[variant="text"]:hover { background: @primaryHover; }
QPushButton[variant="text"] { background: transparent; color: @primary; border: none; padding: 8px 12px; font-size: 14px; }
QPushButton[variant="text"][danger="true"] { color: @error; }
QPushButton[variant="danger"] { background: @dangerFill; color: @onDanger; border: none; padding: 16px 24px; }
QPushButton[variant="filled"]:disabled, QPushButton[variant="tonal"]:disabled, QPushButton[variant="danger"]:disabled {
  background: @disabledFill; color: @muted;
}
QPushButton[variant="text"]:disabled, QPushButton[variant="outlined"]:disabled { background: transparent; color: @muted; }

QFrame[card="true"] { background: @card; border: @cardBorder; border-radius: 16px; }

QMenu { background: @menu; color: @onSurface; border: 1px solid @outlineVariant; border-radius: 16px; padding: 8px 0px; }
QMenu::item { padding: 10px 24px; background: transparent; }
QMenu::item:selected { background: @menuHover; }
QMenu::item:disabled { color: @muted; }
QMenu::item:default { color: @error; font-weight: normal; }
QMenu::separator { height: 1px; background: @outlineVariant; margin: 6px 0px; }

QScrollBar:vertical { background: transparent; width: 12px; margin: 2px; }
QScrollBar:horizontal { background: transparent; height: 12px; margin: 2px; }
QScrollBar::handle:vertical { background: @scrollHandle; border-radius: 4px; min-height: 32px; margin: 0px 2px; }
QScrollBar::handle:horizontal { background: @scrollHandle; border-radius: 4px; min-width: 32px; margin: 2px 0px; }
QScrollBar::handle:hover { background: @outline; }
QScrollBar::add-line, QScrollBar::sub-line { width: 0px; height: 0px; }
QScrollBar::add-page, QScrollBar::sub-page { background: none; }

QProgressBar { background: @surfaceContainerHighest; border: none; border-radius: 2px; max-height: 4px; text-align: center; }
QProgressBar::chunk { background: @primary; border-radius: 2px; }
QCheckBox, QRadioButton { spacing: 8px; color: @onSurface; }
QRadioButton::indicator { width: 16px; height: 16px; border-radius: 10px; border: 2px solid @onSurfaceVariant; background: transparent; }
QRadioButton::indicator:checked {
  border: 2px solid @primary;
  background: qradialgradient(cx: 0.5, cy: 0.5, radius: 0.5, fx: 0.5, fy: 0.5, stop: 0 @primary, stop: 0.55 @primary, stop: 0.6 transparent, stop: 1 transparent);
}
QRadioButton::indicator:disabled { border-color: @muted; }

/* Tabs as the kit draws them: the label in the variant colour, the chosen one in the primary
   colour over a 2 px line, no frame around the page. */
QTabWidget::pane { border: none; border-top: 1px solid @outlineVariant; top: -1px; }
QTabBar { qproperty-drawBase: 0; }
QTabBar::tab {
  background: transparent; color: @onSurfaceVariant; border: none; border-bottom: 2px solid transparent;
  padding: 10px 16px; margin: 0px; font-weight: 600;
}
QTabBar::tab:selected { color: @primary; border-bottom: 2px solid @primary; }
QTabBar::tab:hover:!selected { background: @primaryHover; }
QTabBar::tab:disabled { color: @muted; }

QFrame#snackBar { background: @inverseSurface; border: none; border-radius: 8px; }
QFrame#snackBar QLabel { color: @inverseOnSurface; background: transparent; font-size: 14px; }
QFrame#snackBar QPushButton {
  background: transparent; color: @inversePrimary; border: none; border-radius: 8px; padding: 8px 12px;
  font-size: 14px; font-weight: 600;
}
QFrame#snackBar QPushButton:hover { background: @inversePrimaryHover; }
)");
  // Keys are the token names used in the template. Hover and pressed colours are worked out here
  // with blend or withAlpha, because the stylesheet cannot compute them.
  const QHash<QString, QString> values = {
      {QStringLiteral("window"), css(m.window)},
      {QStringLiteral("glyph"),
       brightness == Brightness::Dark ? QStringLiteral("on_dark") : QStringLiteral("on_light")},
      {QStringLiteral("inputFill"), css(m.inputFill)},
      {QStringLiteral("inputBorder"), css(m.inputBorder)},
      {QStringLiteral("cardBorder"), m.cardBorder},
      {QStringLiteral("card"), css(m.card)},
      {QStringLiteral("menuHover"), css(blend(m.menu, s.onSurface, 0.08))},
      {QStringLiteral("menu"), css(m.menu)},
      {QStringLiteral("muted"), css(withAlpha(s.onSurface, 0.38))},
      // What Qt gives a field's placeholder when the stylesheet sets its colour: half of it.
      {QStringLiteral("placeholder"), css(withAlpha(s.onSurface, 0.5))},
      {QStringLiteral("disabledFill"), css(withAlpha(s.onSurface, 0.12))},
      {QStringLiteral("raisedHover"), css(blend(s.surfaceContainerLow, s.primary, 0.08))},
      {QStringLiteral("raisedPressed"), css(blend(s.surfaceContainerLow, s.primary, 0.12))},
      {QStringLiteral("filledHover"), css(blend(s.primary, s.onPrimary, 0.08))},
      {QStringLiteral("filledPressed"), css(blend(s.primary, s.onPrimary, 0.12))},
      {QStringLiteral("tonalHover"), css(blend(s.secondaryContainer, s.onSecondaryContainer, 0.08))},
      {QStringLiteral("primaryHover"), css(withAlpha(s.primary, 0.08))},
      {QStringLiteral("scrollHandle"), css(withAlpha(s.outline, 0.5))},
      {QStringLiteral("inverseSurface"), css(s.inverseSurface)},
      {QStringLiteral("inverseOnSurface"), css(s.inverseOnSurface)},
      {QStringLiteral("inversePrimary"), css(s.inversePrimary)},
      {QStringLiteral("inversePrimaryHover"), css(withAlpha(s.inversePrimary, 0.12))},
      {QStringLiteral("surfaceContainerHighest"), css(s.surfaceContainerHighest)},
      {QStringLiteral("surfaceContainerLow"), css(s.surfaceContainerLow)},
      {QStringLiteral("secondaryContainer"), css(s.secondaryContainer)},
      {QStringLiteral("onSecondaryContainer"), css(s.onSecondaryContainer)},
      {QStringLiteral("outlineVariant"), css(s.outlineVariant)},
      {QStringLiteral("outline"), css(s.outline)},
      {QStringLiteral("onSurface"), css(s.onSurface)},
      {QStringLiteral("onPrimary"), css(s.onPrimary)},
      {QStringLiteral("primary"), css(s.primary)},
      {QStringLiteral("onError"), css(s.onError)},
      {QStringLiteral("error"), css(s.error)},
      // Red on both grounds: the dark scheme's error is a pale pink meant for text.
      {QStringLiteral("dangerFill"), css(brightness == Brightness::Dark ? s.errorContainer : s.error)},
      {QStringLiteral("onDanger"), css(brightness == Brightness::Dark ? s.onErrorContainer : s.onError)},
      {QStringLiteral("onSurfaceVariant"), css(s.onSurfaceVariant)},
  };
  QString out;
  qsizetype last = 0;
  // `\w+` takes the longest run of word characters, so "@menuHover" is never read as "@menu" plus
  // text. "@glyph.svg" stops at the dot, giving "chevron_down_on_dark.svg" in the dark theme. The
  // expression is compiled once.
  static const QRegularExpression token(QStringLiteral("@(\\w+)"));
  for (auto it = token.globalMatch(qss); it.hasNext();) {
    const auto match = it.next();
    // Copies the template text between the previous token and this one.
    out += QStringView(qss).mid(last, match.capturedStart() - last);
    // A token missing from the table becomes an empty string, since QHash::value returns a default
    // QString.
    out += values.value(match.captured(1));
    last = match.capturedEnd();
  }
  // Appends the text after the last token.
  out += QStringView(qss).mid(last);
  return out;
}

}  // namespace

// The palette and stylesheet are rebuilt on every call; nothing is cached here.
ThemeData AppTheme::withColorScheme(Brightness brightness, const ColorScheme& scheme) {
  ensureAppResources();  // the stylesheet names icons among them
  ThemeData t;
  t.brightness = brightness;
  t.scheme = scheme;
  t.palette = paletteFor(brightness, scheme);
  t.styleSheet = styleSheetFor(brightness, scheme);
  return t;
}

ThemeData AppTheme::light() {
  return withColorScheme(Brightness::Light, ownerLightScheme());
}
ThemeData AppTheme::dark() {
  return withColorScheme(Brightness::Dark, ownerDarkScheme());
}
// Any value other than Dark yields the light theme.
ThemeData AppTheme::forBrightness(Brightness brightness) {
  return brightness == Brightness::Dark ? dark() : light();
}

// Returns only the scheme; no palette or stylesheet is built for it here.
const ColorScheme& AppTheme::staffColorScheme(Brightness brightness) {
  return brightness == Brightness::Dark ? staffDarkScheme() : staffLightScheme();
}

// Light fields use the fixed kLightInputFill; dark fields use the scheme's highest container.
QRgb inputFillFor(Brightness brightness, const ColorScheme& scheme) {
  return brightness == Brightness::Light ? kLightInputFill : scheme.surfaceContainerHighest;
}

// Light, and any value outside the three modes, leaves the switch and returns Brightness::Light.
Brightness resolveBrightness(ThemeMode mode, Brightness platform) {
  switch (mode) {
    case ThemeMode::Dark:
      return Brightness::Dark;
    case ThemeMode::System:
      return platform;
    case ThemeMode::Light:
      break;
  }
  return Brightness::Light;
}

// A palette whose window is darker than its text counts as dark, and equal lightness counts as
// light. White text on a black window gives Dark.
Brightness brightnessOfPalette(const QPalette& palette) {
  return palette.color(QPalette::Window).lightness() < palette.color(QPalette::WindowText).lightness()
             ? Brightness::Dark
             : Brightness::Light;
}

}  // namespace zentrova::theme
