/*
 * Builds a stat card: a wrapped title beside an accent-tinted icon, a large figure and a wrapped
 * caption. The figure shrinks its bold font one pixel at a time, from 22 to 15 px, until the text
 * fits, refitting on resize, new text or a font reset. setPending() shows an ellipsis in the hint
 * colour and set() a real value; the pending flag picks the figure's colour in restyle() and hides
 * the ellipsis from value(). Below 170 px of width the icon and margins switch to a compact size.
 */
#include "core/kit/figure_card.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <utility>

#include "core/kit/kit_style.h"

namespace zentrova {

namespace {

void setTextColor(QLabel* label, const QColor& color) {
  QPalette p = label->palette();
  p.setColor(QPalette::WindowText, color);
  label->setPalette(p);
}

// The figure: 22 px bold while the card holds it, smaller (down to 15 px) when a row of cards
// narrows, so a number is never cut and never holds the page wider than its window.
class FittingValue : public QLabel {
 public:
  static constexpr qreal kLargest = 22;
  static constexpr qreal kSmallest = 15;

  // base_ keeps the parent's font, so every size is built from it rather than from the label's own
  // font, which fit() keeps changing.
  explicit FittingValue(QWidget* parent) : QLabel(parent), base_(parent->font()) {
    setTextFormat(Qt::PlainText);
    setFont(kit::fontPx(base_, kLargest, QFont::Bold));
  }
  void setValue(const QString& text) {
    setText(text);
    updateGeometry();
    fit();
  }
  // The label asks for the width at 22 px but accepts the width at 15 px, so a narrowing row can
  // squeeze the figure before the label stops shrinking.
  QSize sizeHint() const override { return {widthAt(kLargest), QLabel::sizeHint().height()}; }
  QSize minimumSizeHint() const override { return {widthAt(kSmallest), QLabel::minimumSizeHint().height()}; }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    QLabel::resizeEvent(event);
    fit();
  }
  // A new style sheet (a theme switch) gives the label back the font it had when first
  // polished, the largest: size it again.
  void changeEvent(QEvent* event) override {
    QLabel::changeEvent(event);
    // fitting_ skips the FontChange that fit()'s own setFont sends. px_ = 0 makes fit() set a font
    // even when the size it finds equals the last one.
    if (event->type() != QEvent::FontChange || fitting_) return;
    px_ = 0;
    fit();
  }

 private:
  int widthAt(qreal px) const {
    return QFontMetrics(kit::fontPx(base_, px, QFont::Bold)).horizontalAdvance(text()) + 2;
  }
  void fit() {
    qreal px = kLargest;
    while (px > kSmallest && widthAt(px) > width()) px -= 1;
    if (px == px_) return;
    px_ = px;
    fitting_ = true;
    setFont(kit::fontPx(base_, px, QFont::Bold));
    fitting_ = false;
  }

  QFont base_;
  qreal px_ = kLargest;
  bool fitting_ = false;
};

}  // namespace

FigureCard::FigureCard(const QString& title, Glyph glyph, const QColor& accent, const QString& name, QWidget* parent)
    : QFrame(parent) {
  setObjectName(name);
  setProperty("card", true);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(16, 14, 16, 14);
  column->setSpacing(4);
  auto* top = new QHBoxLayout;
  title_ = new QLabel(title, this);
  title_->setFont(kit::fontPx(font(), 13));
  title_->setWordWrap(true);
  title_->setObjectName(QStringLiteral("title"));
  glyph_ = glyph;
  accent_ = accent;
  icon_ = new QLabel(this);
  icon_->setObjectName(QStringLiteral("icon"));
  icon_->setAlignment(Qt::AlignCenter);
  sizeIcon();
  top->addWidget(title_, 1, Qt::AlignTop);
  top->addWidget(icon_, 0, Qt::AlignTop);
  column->addLayout(top);
  value_ = new FittingValue(this);
  value_->setObjectName(QStringLiteral("value"));
  column->addWidget(value_);
  caption_ = new QLabel(this);
  caption_->setObjectName(QStringLiteral("caption"));
  caption_->setFont(kit::fontPx(font(), 12));
  caption_->setWordWrap(true);
  column->addWidget(caption_);
  restyle();
}

void FigureCard::set(const QString& value, const QString& caption) {
  // Leaving pending recolours the figure from hint to strong before the value replaces the
  // ellipsis. exchange clears the flag and restyles only on that change, as setPending does the
  // other way.
  if (std::exchange(pending_, false)) restyle();
  static_cast<FittingValue*>(value_)->setValue(value);
  caption_->setText(caption);
}

void FigureCard::setPending() {
  if (!std::exchange(pending_, true)) restyle();
  static_cast<FittingValue*>(value_)->setValue(QStringLiteral("…"));
  caption_->setText(QString());
}

// While pending, the label holds an ellipsis, so value() reports empty instead.
QString FigureCard::value() const { return pending_ ? QString() : value_->text(); }
QString FigureCard::caption() const { return caption_->text(); }

void FigureCard::changeEvent(QEvent* event) {
  QFrame::changeEvent(event);
  if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) restyle();
}

void FigureCard::resizeEvent(QResizeEvent* event) {
  QFrame::resizeEvent(event);
  // Below this a full-size icon would leave the title a word's width or less: the icon
  // shrinks and the margins narrow, the icon and its accent stay.
  constexpr int kCompactBelow = 170;
  const bool compact = width() < kCompactBelow;
  // Only crossing the 170 px line rebuilds the icon and margins, not every resize.
  if (compact == compact_) return;
  compact_ = compact;
  sizeIcon();
  layout()->setContentsMargins(compact ? 12 : 16, 14, compact ? 12 : 16, 14);
}

void FigureCard::sizeIcon() {
  const int box = compact_ ? 28 : 36;
  const int glyph = compact_ ? 16 : 20;
  icon_->setFixedSize(box, box);
  icon_->setPixmap(glyphIcon(glyph_, accent_).pixmap(glyph, glyph));
  // An alpha of 31 out of 255 tints the box with about 12% of the accent; the corner radius
  // follows the compact size.
  icon_->setStyleSheet(QStringLiteral("background: rgba(%1,%2,%3,31); border-radius: %4px;")
                           .arg(accent_.red())
                           .arg(accent_.green())
                           .arg(accent_.blue())
                           .arg(compact_ ? 8 : 10));
}

void FigureCard::restyle() {
  const kit::KitColors c = kit::colorsOf(this);
  setTextColor(title_, c.neutralText);
  setTextColor(caption_, c.neutralText);
  setTextColor(value_, pending_ ? c.hintText : c.strongText);
}

}  // namespace zentrova
