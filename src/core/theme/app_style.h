#pragma once

#include <QColor>
#include <QPalette>
#include <QProxyStyle>

namespace zentrova::theme {

// The colours a check box is drawn in, from its palette: an unticked box's border, a ticked
// (or partly ticked) box's fill and the mark on it. Each holds 3:1 against the page, the
// table and the alternate rows of both themes.
struct CheckBoxColors {
  QColor border;
  QColor fill;
  QColor mark;
};
CheckBoxColors checkBoxColors(const QPalette& palette, QPalette::ColorGroup group = QPalette::Active);

// Draws a check box filling the square centred in `rect`, as AppStyle does.
void paintCheckBox(QPainter* painter, const QRect& rect, const QPalette& palette, Qt::CheckState state,
                   bool enabled = true);

// WCAG contrast ratio of two opaque colours (1 … 21).
double contrastRatio(const QColor& a, const QColor& b);

// Fusion with the application's own check boxes (in forms and in table rows): the base style
// outlines them in a shade of the window colour, which all but vanishes on the dark theme's
// tables. A search field's clear button is the kit's own glyph: the base style looks it up in
// the desktop's icon themes, which reads their index files on the GUI thread (tens of
// milliseconds the first time a field asks).
class AppStyle : public QProxyStyle {
 public:
  AppStyle();
  void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
  QIcon standardIcon(StandardPixmap icon, const QStyleOption* option = nullptr,
                     const QWidget* widget = nullptr) const override;
};

// Makes AppStyle the application's style, once.
void installAppStyle();

}  // namespace zentrova::theme
