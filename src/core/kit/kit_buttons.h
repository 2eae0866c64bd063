#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QRectF>
#include <functional>
#include <optional>

#include "core/kit/icons.h"

class QPainter;

namespace zentrova {

// The kit's painted buttons: compact, in the Material 3 look, independent of the application
// stylesheet so that sheets and panels look the same wherever they open.
class KitButton : public QAbstractButton {
  Q_OBJECT

 public:
  enum class Variant { Filled, Outlined, Text };

  KitButton(const QString& text, Variant variant, QWidget* parent = nullptr);

  // Filled: the fill (the scheme's primary otherwise); the label stays white on it.
  void setFillColor(const QColor& color);
  void setGlyph(std::optional<Glyph> glyph);
  std::optional<Glyph> glyph() const { return glyph_; }
  // Runs on every click; screens pass their operation here.
  void setOnClick(std::function<void()> onClick) { onClick_ = std::move(onClick); }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  // The second press of a double click counts only when the first was this button's: a double
  // click whose first press opened this button's page (a save that opens a preview) must not
  // press what now lies under the pointer.
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  bool ownsDoubleClick(const QMouseEvent* event) const;

  std::optional<quint64> pressedAt_;  // event time of the last press
  Variant variant_;
  std::optional<QColor> fill_;
  std::optional<Glyph> glyph_;
  std::function<void()> onClick_;
  bool keyboardFocus_ = false;
};

// A round icon button with a tooltip: 40 px, or 32 px when compact.
class KitIconButton : public QAbstractButton {
  Q_OBJECT

 public:
  KitIconButton(Glyph glyph, const QString& toolTip, bool compact = false, QWidget* parent = nullptr);

  void setGlyph(Glyph glyph);
  Glyph glyph() const { return glyph_; }
  // The icon colour (the palette's muted text otherwise).
  void setColor(const QColor& color);
  void setIconPixelSize(int px);
  void setOnClick(std::function<void()> onClick) { onClick_ = std::move(onClick); }

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  Glyph glyph_;
  bool compact_;
  int iconPx_;
  std::optional<QColor> color_;
  std::function<void()> onClick_;
  bool keyboardFocus_ = false;
};

// The ground of a round bar button that paints its own picture: a faint disc while it is
// hovered or focused. Gives the centred box of a 22-pixel icon.
QRectF paintRoundHover(QPainter& p, const QWidget* button);
// The ring a control that draws its own focus shows while the keyboard brought the focus to it:
// a two-pixel line just inside `r`.
void paintFocusRing(QPainter& p, const QRectF& r, qreal radius, const QColor& color);

}  // namespace zentrova
