/*
 * Paints the kit's text buttons and round icon buttons by hand in the theme's colours, and draws a
 * focus ring only when the keyboard brought the focus. KitButton picks fill, label and outline
 * colours by variant, then layers the hover or press tint, the outline, the ring, an optional
 * glyph and the elided label. KitIconButton draws a round tint, the ring and a centred glyph. Both
 * pass their clicks to the stored callback through kit::invokeSafely, and KitButton ignores a
 * double-click that did not begin with a press of its own.
 */
#include "core/kit/kit_buttons.h"
#include "core/kit/keyboard_focus.h"

#include <QFocusEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QStyleHints>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "core/kit/kit_style.h"

namespace zentrova {

namespace {

// Serves as the height in sizeHint and as both sides of minimumSizeHint.
constexpr int kButtonHeight = 40;
constexpr qreal kButtonRadius = 12;

bool isKeyboardReason(Qt::FocusReason reason) {
  return isKeyboardFocus(reason);
}

// White, or near-black on a light fill (a pale theme colour), where white would barely show.
QColor readableOn(const QColor& fill) {
  // Converts sRGB channels to linear light and weighs them into relative luminance. Pure white
  // gives 1.0, above 0.4, so it gets near-black. Pure black gives 0, so it gets white.
  auto linear = [](qreal c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
  const qreal luminance =
      0.2126 * linear(fill.redF()) + 0.7152 * linear(fill.greenF()) + 0.0722 * linear(fill.blueF());
  return luminance > 0.4 ? QColor(0x1B, 0x1B, 0x1F) : QColor(Qt::white);
}

}  // namespace

// The 2-unit pen is centred on the path, so insetting by 1 keeps the whole stroke inside `r`.
void paintFocusRing(QPainter& p, const QRectF& r, qreal radius, const QColor& color) {
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(color, 2));
  p.drawRoundedRect(r.adjusted(1, 1, -1, -1), radius, radius);
}

KitButton::KitButton(const QString& text, Variant variant, QWidget* parent) : QAbstractButton(parent), variant_(variant) {
  setText(text);
  setCursor(Qt::PointingHandCursor);
  setAttribute(Qt::WA_Hover);
  setFocusPolicy(Qt::StrongFocus);
  setProperty("ownFocusRing", true);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  QObject::connect(this, &QAbstractButton::clicked, this, [this] { kit::invokeSafely(onClick_, "button"); });
}

void KitButton::setFillColor(const QColor& color) {
  fill_ = color;
  update();
}

void KitButton::setGlyph(std::optional<Glyph> glyph) {
  glyph_ = glyph;
  updateGeometry();
  update();
}

// Example: a 60 px label of 14 px semibold with a glyph on a Filled button is 60 + 26 + 2 × 24 =
// 134 wide and 40 tall. The 26 is the 18 px glyph plus an 8 px gap.
QSize KitButton::sizeHint() const {
  const QFont f = kit::fontPx(font(), 14, 600);
  const int textW = QFontMetrics(f).horizontalAdvance(text());
  const int pad = variant_ == Variant::Text ? 12 : 24;
  const int iconW = glyph_ ? 18 + 8 : 0;
  return {textW + iconW + 2 * pad, kButtonHeight};
}

QSize KitButton::minimumSizeHint() const { return {kButtonHeight, kButtonHeight}; }

void KitButton::focusInEvent(QFocusEvent* event) {
  // The ring is shown only when isKeyboardFocus accepts the reason. Focusing the button with the
  // mouse leaves the flag false, and losing focus clears it.
  keyboardFocus_ = isKeyboardReason(event->reason());
  QAbstractButton::focusInEvent(event);
}

void KitButton::focusOutEvent(QFocusEvent* event) {
  keyboardFocus_ = false;
  QAbstractButton::focusOutEvent(event);
}

// True only when this button recorded a press and the event comes within the system double-click
// interval of it. The >= test keeps the unsigned subtraction from wrapping. Example: a 400 ms
// interval, a press at 1000 and an event at 1300 give 300 ≤ 400, so the double-click is this
// button's.
bool KitButton::ownsDoubleClick(const QMouseEvent* event) const {
  const auto interval = static_cast<quint64>(QGuiApplication::styleHints()->mouseDoubleClickInterval());
  return pressedAt_ && event->timestamp() >= *pressedAt_ && event->timestamp() - *pressedAt_ <= interval;
}

void KitButton::mousePressEvent(QMouseEvent* event) {
  // A press that Qt made from a double-click is swallowed unless its first press was this button's
  // recent one, so it cannot click the button.
  if (event->flags().testFlag(Qt::MouseEventCreatedDoubleClick) && !ownsDoubleClick(event)) {
    event->accept();
    return;
  }
  // Stored before the base handling, so a following double-click can be matched to it.
  pressedAt_ = event->timestamp();
  QAbstractButton::mousePressEvent(event);
}

void KitButton::mouseDoubleClickEvent(QMouseEvent* event) {
  if (!ownsDoubleClick(event)) {
    event->accept();
    return;
  }
  QAbstractButton::mouseDoubleClickEvent(event);
}

void KitButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const kit::KitColors c = kit::colorsOf(this);
  const auto& s = *c.scheme;
  const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  const bool enabled = isEnabled();

  QColor fill = Qt::transparent;
  QColor content;
  QColor border = Qt::transparent;
  switch (variant_) {
    case Variant::Filled:
      // The caller's fill replaces primary. Below, the "danger" property replaces both, and a
      // disabled state replaces everything.
      fill = fill_.value_or(QColor::fromRgba(s.primary));
      // A fill of the caller's: white on it, or near-black where the fill is light (the dark
      // theme's pale primary), so the label always reads.
      content = fill_ ? readableOn(*fill_) : QColor::fromRgba(s.onPrimary);
      if (property("danger").toBool()) {
        // The dark scheme's error is a pale pink meant for text: its container is the red there.
        fill = QColor::fromRgba(c.dark ? s.errorContainer : s.error);
        content = QColor::fromRgba(c.dark ? s.onErrorContainer : s.onError);
      }
      if (!enabled) {
        fill = kit::withAlpha(s.onSurface, 0.12);
        content = kit::withAlpha(s.onSurface, 0.38);
      }
      break;
    case Variant::Outlined:
      content = enabled ? c.strongText : kit::withAlpha(s.onSurface, 0.38);
      border = enabled ? QColor::fromRgba(s.outline) : kit::withAlpha(s.onSurface, 0.12);
      // A destructive action: the theme's error colour for text and outline.
      if (enabled && property("danger").toBool()) content = border = QColor::fromRgba(s.error);
      break;
    case Variant::Text:
      content = enabled ? QColor::fromRgba(s.primary) : kit::withAlpha(s.onSurface, 0.38);
      break;
  }

  QPainterPath shape;
  shape.addRoundedRect(r, kButtonRadius, kButtonRadius);
  p.fillPath(shape, fill);
  // The state layer is 8% while hovered and 12% while pressed. It is tinted with the label colour
  // on a Filled button and with primary otherwise.
  if (enabled && (isDown() || underMouse()))
    p.fillPath(shape, kit::withAlpha(variant_ == Variant::Filled ? content : QColor::fromRgba(s.primary),
                                     isDown() ? 0.12 : 0.08));
  if (border.alpha() > 0) {
    p.setPen(QPen(border, 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(shape);
  }
  if (keyboardFocus_ && hasFocus()) paintFocusRing(p, r, kButtonRadius, QColor::fromRgba(s.secondary));

  const QFont f = kit::fontPx(font(), 14, 600);
  p.setFont(f);
  const QFontMetrics fm(f);
  const int textW = fm.horizontalAdvance(text());
  const int iconW = glyph_ ? 18 + 8 : 0;
  // Centres the glyph and label as one group. When the button is narrower than the label, the
  // label's left edge is held at 8 px, its width is capped at width() − 16, and the text is elided
  // to fit.
  const int startX = (width() - textW - iconW) / 2;
  if (glyph_) paintGlyph(p, *glyph_, QRectF(startX, (height() - 18) / 2.0, 18, 18), content);
  p.setPen(content);
  const QString shown = fm.elidedText(text(), Qt::ElideRight, width() - 16);
  p.drawText(QRect(std::max(8, startX + iconW), 0, std::min(textW, width() - 16), height()),
             Qt::AlignLeft | Qt::AlignVCenter, shown);
}

KitIconButton::KitIconButton(Glyph glyph, const QString& toolTip, bool compact, QWidget* parent)
    : QAbstractButton(parent), glyph_(glyph), compact_(compact), iconPx_(compact ? 20 : 24) {
  setToolTip(toolTip);
  setAccessibleName(toolTip);
  setCursor(Qt::PointingHandCursor);
  setAttribute(Qt::WA_Hover);
  setFocusPolicy(Qt::StrongFocus);
  setProperty("ownFocusRing", true);
  setFixedSize(sizeHint());
  QObject::connect(this, &QAbstractButton::clicked, this, [this] { kit::invokeSafely(onClick_, "icon button"); });
}

void KitIconButton::setGlyph(Glyph glyph) {
  glyph_ = glyph;
  update();
}

void KitIconButton::setColor(const QColor& color) {
  color_ = color;
  update();
}

void KitIconButton::setIconPixelSize(int px) {
  iconPx_ = px;
  update();
}

QSize KitIconButton::sizeHint() const { return compact_ ? QSize(32, 32) : QSize(40, 40); }

void KitIconButton::focusInEvent(QFocusEvent* event) {
  keyboardFocus_ = isKeyboardReason(event->reason());
  QAbstractButton::focusInEvent(event);
}

void KitIconButton::focusOutEvent(QFocusEvent* event) {
  keyboardFocus_ = false;
  QAbstractButton::focusOutEvent(event);
}

// Fills an 8% WindowText circle, inset 2 px, while the button is hovered or focused. Returns a 22
// × 22 box centred in the button for the caller to draw its icon in.
QRectF paintRoundHover(QPainter& p, const QWidget* button) {
  p.setRenderHint(QPainter::Antialiasing);
  const QRect r = button->rect();
  if (button->underMouse() || button->hasFocus()) {
    p.setPen(Qt::NoPen);
    p.setBrush(kit::withAlpha(button->palette().color(QPalette::WindowText), 0.08));
    p.drawEllipse(r.adjusted(2, 2, -2, -2));
  }
  const QRectF icon(QPointF(0, 0), QSizeF(22, 22));
  return icon.translated(r.center() - icon.center());
}

void KitIconButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const kit::KitColors c = kit::colorsOf(this);
  // The caller's colour replaces neutral text, and a disabled button always uses 38% onSurface.
  QColor color = color_.value_or(c.neutralText);
  if (!isEnabled()) color = kit::withAlpha(c.scheme->onSurface, 0.38);
  const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  if (isEnabled() && (isDown() || underMouse())) {
    p.setPen(Qt::NoPen);
    p.setBrush(kit::withAlpha(color, isDown() ? 0.12 : 0.08));
    p.drawEllipse(r);
  }
  if (keyboardFocus_ && hasFocus()) {
    p.setPen(QPen(QColor::fromRgba(c.scheme->secondary), 2));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(r.adjusted(1, 1, -1, -1));
  }
  // Centres a square glyph of iconPx_, which setIconPixelSize can change while the button keeps
  // its fixed size.
  const qreal x = (width() - iconPx_) / 2.0;
  const qreal y = (height() - iconPx_) / 2.0;
  paintGlyph(p, glyph_, QRectF(x, y, iconPx_, iconPx_), color);
}

}  // namespace zentrova
