/*
 * Paints a rounded card with a downward shadow inside its own margins when elevated, and paints
 * nothing when flat, so children sit on a transparent background. setElevated sets the layout's
 * margins so the content lands inside the painted box; it only has an effect once a layout is
 * installed. Also holds a one-pixel rule filled with the palette's Mid colour.
 */
#include "features/auth/presentation/widgets/auth_card.h"

#include <QLayout>
#include <QPainter>
#include <QPainterPath>

namespace zentrova {

AuthCard::AuthCard(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_TranslucentBackground); }

void AuthCard::setElevated(bool elevated, int padding) {
  elevated_ = elevated;
  if (QLayout* l = layout()) {
    // The margins mirror the box painted below: 24 on the sides, 12 on top and 36 below, each plus
    // padding. With the default 32 that gives 56, 44 and 68.
    const int m = elevated ? kShadowMargin + padding : 0;
    l->setContentsMargins(m, elevated ? kShadowMargin / 2 + padding : 0, m,
                          elevated ? kShadowMargin * 3 / 2 + padding : 0);
  }
  update();
}

void AuthCard::paintEvent(QPaintEvent*) {
  if (!elevated_) return;
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF box = QRectF(rect()).adjusted(kShadowMargin, kShadowMargin / 2.0, -kShadowMargin, -kShadowMargin * 1.5);
  // A soft shadow from stacked, ever wider and fainter outlines, offset downwards.
  const bool dark = palette().color(QPalette::Window).lightness() < 128;
  // Layers are drawn from the widest and faintest inwards. In light mode layer 18 spreads 19.8 px
  // at alpha 0.011 × 1/18 ≈ 0.0006, and layer 1 spreads 1.1 px at the full 0.011 (0.030 on dark
  // windows). Every layer is shifted 6 px down.
  const int layers = 18;
  for (int i = layers; i >= 1; --i) {
    const double spread = i * 1.1;
    QColor shade(0, 0, 0);
    shade.setAlphaF(static_cast<float>((dark ? 0.030 : 0.011) * (1.0 - double(i - 1) / layers)));
    p.setPen(Qt::NoPen);
    p.setBrush(shade);
    p.drawRoundedRect(box.adjusted(-spread, -spread + 6, spread, spread + 6), kRadius + spread, kRadius + spread);
  }
  // The card face is drawn last, so it covers the inner part of the shadow; its outline is Mid at
  // 60% opacity.
  p.setBrush(palette().color(QPalette::Base));
  QColor edge = palette().color(QPalette::Mid);
  edge.setAlphaF(0.6f);
  p.setPen(QPen(edge, 1));
  p.drawRoundedRect(box, kRadius, kRadius);
}

HorizontalRule::HorizontalRule(QWidget* parent) : QWidget(parent) {
  setFixedHeight(1);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void HorizontalRule::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), palette().color(QPalette::Mid));
}

}  // namespace zentrova
