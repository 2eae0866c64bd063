#include "features/auth/presentation/widgets/busy_button.h"

#include <QEvent>

#include "core/kit/circular_progress_indicator.h"

namespace zentrova {

BusyButton::BusyButton(const QString& text, QWidget* parent) : QPushButton(text, parent), label_(text) {
  setProperty("variant", QStringLiteral("filled"));
  setCursor(Qt::PointingHandCursor);
  setIconSize(QSize(18, 18));
  ring_ = new CircularProgressIndicator(20, 2.5, this);
  ring_->hide();
}

void BusyButton::setTrailingIcon(AuthIcon icon) {
  trailing_ = icon;
  // Right to left puts the icon after the label; the label itself stays left to right.
  setLayoutDirection(Qt::RightToLeft);
  refresh();
}

void BusyButton::setLeadingGlyph(std::optional<Glyph> glyph) {
  leading_ = glyph;
  refresh();
}

void BusyButton::setLabel(const QString& text) {
  label_ = text;
  refresh();
}

void BusyButton::setBusy(bool busy) {
  if (busy_ == busy) return;
  busy_ = busy;
  // Disabling a focused button would hand the focus to the next control (a back button, a
  // link) where a second Enter would act; the window holds it while the request runs.
  if (busy && hasFocus()) {
    refocusWhenDone_ = true;
    if (QWidget* w = window(); w && w != this) w->setFocus(Qt::OtherFocusReason);
  }
  setEnabled(!busy);
  if (!busy && refocusWhenDone_) {
    refocusWhenDone_ = false;
    if (isVisible()) setFocus(Qt::OtherFocusReason);
  }
  refresh();
}

void BusyButton::resizeEvent(QResizeEvent* event) {
  QPushButton::resizeEvent(event);
  ring_->move((width() - ring_->width()) / 2, (height() - ring_->height()) / 2);
}

void BusyButton::changeEvent(QEvent* event) {
  QPushButton::changeEvent(event);
  if (event->type() == QEvent::PaletteChange && !refreshing_) refresh();
}

void BusyButton::refresh() {
  refreshing_ = true;
  setText(busy_ ? QString() : label_);
  const QColor onPrimary = palette().color(QPalette::Active, QPalette::HighlightedText);
  if (busy_)
    setIcon(QIcon());
  else if (trailing_)
    setIcon(authIconSet(*trailing_, onPrimary, 18));
  else if (leading_)
    setIcon(glyphIcon(*leading_, onPrimary));
  else
    setIcon(QIcon());
  // A disabled filled button turns grey; while busy it keeps the primary colour so that the
  // white ring stays readable.
  if (busy_) {
    const QColor primary = palette().color(QPalette::Active, QPalette::Highlight);
    setStyleSheet(QStringLiteral("QPushButton:disabled { background: %1; color: %2; }")
                      .arg(primary.name(), onPrimary.name()));
  } else {
    setStyleSheet(QString());
  }
  // White on the light theme's primary; the dark theme's on-primary keeps the ring readable.
  ring_->setColor(onPrimary);
  ring_->setVisible(busy_);
  ring_->move((width() - ring_->width()) / 2, (height() - ring_->height()) / 2);
  refreshing_ = false;
}

}  // namespace zentrova
