/*
 * Painted pieces of the lock and settings screens, plus helpers that build their widgets. Each
 * painted widget reads its theme colours inside paintEvent, so a theme switch needs only a
 * repaint. NoteBox also pushes its tone colour into its icon and label whenever its own palette
 * changes. The two make* builders return widgets owned by the parent they are given.
 */
#include "features/auth/presentation/widgets/lock_screen_parts.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QEvent>
#include <QPainterPath>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "core/kit/app_logo.h"
#include "core/kit/kit_style.h"
#include "features/auth/presentation/widgets/auth_text_field.h"
#include "features/auth/presentation/widgets/glyph_icon.h"
#include "features/auth/presentation/widgets/tone_label.h"

namespace zentrova {

LockBackdrop::LockBackdrop(QWidget* parent) : QWidget(parent) {}

void LockBackdrop::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const bool dark = kit::isDark(this);
  const QRectF r = rect();
  QLinearGradient sky(r.topLeft(), r.bottomRight());
  sky.setColorAt(0, dark ? QColor(0xFF0B2A28) : QColor(0xFFDDF1EC));
  sky.setColorAt(1, dark ? QColor(0xFF12171F) : QColor(0xFFF4F7FB));
  p.fillRect(r, sky);
  // A few large soft discs in the brand colour.
  const QColor brand(kit::kBrandTeal);
  const struct {
    qreal x, y, radius, alpha;
  } discs[] = {{0.08, 0.15, 0.32, 0.16}, {0.92, 0.2, 0.22, 0.10}, {0.78, 0.92, 0.38, 0.14}, {0.3, 1.0, 0.2, 0.08}};
  p.setPen(Qt::NoPen);
  // Disc centres are fractions of the width and height, and radii are fractions of the longer
  // side. On 800×600 the first disc sits at (64, 90) with radius 256.
  const qreal unit = std::max(r.width(), r.height());
  for (const auto& d : discs) {
    p.setBrush(kit::withAlpha(brand, d.alpha));
    p.drawEllipse(QPointF(r.width() * d.x, r.height() * d.y), unit * d.radius, unit * d.radius);
  }
  // The half-opaque veil in the window colour goes on last, so it softens the gradient and the
  // discs alike.
  p.fillRect(r, kit::withAlpha(palette().color(QPalette::Window), 0.45));
}

RoundLogo::RoundLogo(int size, QWidget* parent) : QWidget(parent), size_(size) { setFixedSize(size, size); }

void RoundLogo::setPicture(const QPixmap& picture) {
  picture_ = picture;
  update();
}

void RoundLogo::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  p.setPen(Qt::NoPen);
  if (!picture_.isNull()) {
    QPainterPath circle;
    circle.addEllipse(QRectF(rect()));
    p.setClipPath(circle);
    // The picture is scaled in device pixels to cover the whole square, then centred and clipped
    // to the circle. A 300×200 picture in a 100-pixel widget at ratio 2 stays 300×200 device
    // pixels, which is 150×100 logical, drawn from x = −25.
    const QPixmap scaled = picture_.scaled(size() * devicePixelRatioF(), Qt::KeepAspectRatioByExpanding,
                                           Qt::SmoothTransformation);
    const QSizeF logical = QSizeF(scaled.size()) / devicePixelRatioF();
    p.drawPixmap(QRectF(QPointF((width() - logical.width()) / 2, (height() - logical.height()) / 2), logical), scaled,
                 QRectF(scaled.rect()));
    return;
  }
  p.setBrush(kit::withAlpha(kit::kBrandTeal, 0.10));
  p.drawEllipse(QRectF(rect()));
  // Without a picture, the application logo fills 62 % of the disc, rounded down. A 96-pixel
  // widget gets a 59-pixel image offset by 18.5.
  const int inner = size_ * 62 / 100;
  const qreal dpr = devicePixelRatioF();
  p.drawPixmap(QPointF((size_ - inner) / 2.0, (size_ - inner) / 2.0), appLogoPixmap(inner, dpr));
}

QColor toneColor(const QWidget* widget, NoteTone tone) {
  switch (tone) {
    case NoteTone::Brand:
      return kit::colorsOf(widget).brandText;
    case NoteTone::Error:
      return QColor::fromRgb(kit::schemeOf(widget).error);
    case NoteTone::Success:
      return kit::isDark(widget) ? QColor(0xFF81C784) : QColor(0xFF2E7D32);
  }
  // Only a value outside the enumeration reaches this line, and it gets an invalid colour.
  return {};
}

NoteBox::NoteBox(Glyph glyph, const QString& text, NoteTone tone, QWidget* parent) : QFrame(parent), tone_(tone) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(14, 12, 14, 12);
  row->setSpacing(10);
  icon_ = new GlyphIcon(glyph, 20, std::nullopt, this);
  row->addWidget(icon_, 0, Qt::AlignTop);
  label_ = new QLabel(text, this);
  label_->setTextFormat(Qt::PlainText);
  label_->setWordWrap(true);
  label_->setFont(kit::fontPx(font(), 13));
  row->addWidget(label_, 1);
  applyTone();
}

QColor NoteBox::ink() const { return toneColor(this, tone_); }

void NoteBox::applyTone() {
  // The flag stops a nested call while the icon and label colours are being set.
  if (applying_) return;
  applying_ = true;
  icon_->setColor(ink());
  QPalette pal = label_->palette();
  pal.setColor(QPalette::WindowText, ink());
  label_->setPalette(pal);
  applying_ = false;
  update();
}

void NoteBox::changeEvent(QEvent* event) {
  QFrame::changeEvent(event);
  if (event->type() == QEvent::PaletteChange) applyTone();
}

void NoteBox::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  // The background is the tone colour itself at 16 % opacity on the dark theme and 10 % on the
  // light one, so it tints rather than fills.
  p.setBrush(kit::withAlpha(ink(), kit::isDark(this) ? 0.16 : 0.10));
  p.drawRoundedRect(QRectF(rect()), 12, 12);
}

QFrame* makeSettingsCard(QWidget* parent, QVBoxLayout** column, int spacing) {
  auto* card = new QFrame(parent);
  card->setProperty("card", true);
  auto* layout = new QVBoxLayout(card);
  layout->setContentsMargins(20, 18, 20, 18);
  layout->setSpacing(spacing);
  // A null `column` is allowed; the caller can then reach the layout through the card's layout().
  if (column) *column = layout;
  return card;
}

QLabel* makeText(const QString& text, int px, int weight, bool muted, QWidget* parent) {
  // Muted text is a ToneLabel bound to PlaceholderText, so its grey follows theme changes; other
  // text keeps the label's own palette.
  QLabel* label = muted ? new ToneLabel(text, QPalette::PlaceholderText, parent) : new QLabel(text, parent);
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  label->setFont(kit::fontPx(label->font(), px, weight));
  label->setStyleSheet(QStringLiteral("background: transparent; border: none;"));
  return label;
}

void makePinInput(AuthTextField* field) {
  QLineEdit* input = field->input();
  // The validator accepts an empty field and any run of ASCII digits. It is parented to the input,
  // so it goes away with it.
  input->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), input));
  input->setInputMethodHints(Qt::ImhDigitsOnly | Qt::ImhHiddenText | Qt::ImhSensitiveData |
                             Qt::ImhNoPredictiveText);
  input->setEchoMode(QLineEdit::Password);
}

}  // namespace zentrova
