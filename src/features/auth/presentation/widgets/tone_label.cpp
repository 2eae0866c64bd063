/*
 * Keeps a label's text colour equal to one palette role. It copies that role into WindowText for
 * the active, inactive and disabled groups, and does so again on every palette change.
 */
#include "features/auth/presentation/widgets/tone_label.h"

#include <QEvent>

namespace zentrova {

ToneLabel::ToneLabel(const QString& text, QPalette::ColorRole role, QWidget* parent)
    : QLabel(text, parent), role_(role) {
  setTextFormat(Qt::PlainText);
  applyTone();
}

void ToneLabel::changeEvent(QEvent* event) {
  QLabel::changeEvent(event);
  if (event->type() == QEvent::PaletteChange && !applying_) applyTone();
}

void ToneLabel::applyTone() {
  // setPalette raises its own PaletteChange event; the flag keeps changeEvent from calling back
  // into this method.
  applying_ = true;
  QPalette p = palette();
  for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
    p.setColor(group, QPalette::WindowText, p.color(group, role_));
  setPalette(p);
  applying_ = false;
}

}  // namespace zentrova
