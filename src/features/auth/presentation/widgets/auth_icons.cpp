/*
 * Draws the sign-in icons with QPainter on a 24-unit grid scaled to the requested size, then wraps
 * them as pixmaps or icons. authIconPixmap renders at size × devicePixelRatio device pixels and
 * records that ratio, so the pixmap still measures size logical pixels. authIconSet bundles a 1×
 * and a 2× rendering. The colour is baked into the pixels, which is why the widgets here rebuild
 * their icons on palette changes.
 */
#include "features/auth/presentation/widgets/auth_icons.h"

#include <QPainter>
#include <QPainterPath>

namespace zentrova {

namespace {

// Everything is drawn on a 24 × 24 grid and scaled.
void drawIcon(QPainter& p, AuthIcon icon, const QColor& color) {
  // Every outline uses a 1.8-unit pen with round caps; at size 20 that is 1.5 logical pixels.
  QPen pen(color, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  p.setPen(pen);
  p.setBrush(Qt::NoBrush);
  switch (icon) {
    case AuthIcon::Mail: {
      p.drawRoundedRect(QRectF(3, 5, 18, 14), 2.2, 2.2);
      const QPointF flap[] = {{3.8, 6.6}, {12, 12.8}, {20.2, 6.6}};
      p.drawPolyline(flap, 3);
      break;
    }
    case AuthIcon::Lock: {
      p.drawRoundedRect(QRectF(5, 10.5, 14, 10.5), 2.2, 2.2);
      QPainterPath shackle;
      shackle.moveTo(8.2, 10.5);
      shackle.lineTo(8.2, 7.3);
      // Starting at 180° with a negative sweep runs clockwise on screen, tracing the top half of
      // the circle from the left leg at (8.2, 7.3) to the right one at (15.8, 7.3).
      shackle.arcTo(QRectF(8.2, 3.5, 7.6, 7.6), 180, -180);
      shackle.lineTo(15.8, 10.5);
      p.drawPath(shackle);
      p.setPen(Qt::NoPen);
      p.setBrush(color);
      // The keyhole is a filled dot, so the pen is dropped and the brush set for this shape only.
      p.drawEllipse(QPointF(12, 15.7), 1.4, 1.4);
      break;
    }
    case AuthIcon::Person: {
      p.drawEllipse(QPointF(12, 8), 3.8, 3.8);
      QPainterPath body;
      body.moveTo(5, 20.5);
      // The same upper-half arc forms the shoulders: the rectangle's vertical centre is 20.5, so
      // the arc runs from (5, 20.5) to (19, 20.5).
      body.arcTo(QRectF(5, 14, 14, 13), 180, -180);
      p.drawPath(body);
      break;
    }
    case AuthIcon::Store: {
      QPainterPath awning;
      awning.moveTo(3.5, 9.5);
      awning.lineTo(5.2, 4);
      awning.lineTo(18.8, 4);
      awning.lineTo(20.5, 9.5);
      awning.closeSubpath();
      p.drawPath(awning);
      p.drawLine(QPointF(5, 9.5), QPointF(5, 20.5));
      p.drawLine(QPointF(19, 9.5), QPointF(19, 20.5));
      p.drawLine(QPointF(5, 20.5), QPointF(19, 20.5));
      p.drawRect(QRectF(10, 14.5, 4, 6));
      break;
    }
    case AuthIcon::Eye:
    // One drawing serves both icons: a closed almond built from two quadratic curves, plus a
    // pupil. EyeOff adds a corner-to-corner slash.
    case AuthIcon::EyeOff: {
      QPainterPath eye;
      eye.moveTo(2.5, 12);
      eye.quadTo(12, 2.8, 21.5, 12);
      eye.quadTo(12, 21.2, 2.5, 12);
      p.drawPath(eye);
      p.drawEllipse(QPointF(12, 12), 3, 3);
      if (icon == AuthIcon::EyeOff) p.drawLine(QPointF(4, 4), QPointF(20, 20));
      break;
    }
    case AuthIcon::Shield: {
      QPainterPath shield;
      shield.moveTo(12, 2.8);
      shield.lineTo(19.5, 5.6);
      shield.lineTo(19.5, 11);
      shield.cubicTo(19.5, 16, 16.2, 19.6, 12, 21.3);
      shield.cubicTo(7.8, 19.6, 4.5, 16, 4.5, 11);
      shield.lineTo(4.5, 5.6);
      shield.closeSubpath();
      p.drawPath(shield);
      const QPointF check[] = {{8.6, 12}, {11, 14.4}, {15.6, 9.6}};
      p.drawPolyline(check, 3);
      break;
    }
    case AuthIcon::Cloud: {
      QPainterPath a, b, c, base;
      a.addEllipse(QPointF(8, 14.5), 4.3, 4.3);
      b.addEllipse(QPointF(12.8, 10.5), 5.3, 5.3);
      c.addEllipse(QPointF(17.3, 14.8), 3.9, 3.9);
      base.addRect(QRectF(8, 14.5, 9.3, 4.2));
      // The three circles and the base rectangle are merged into one outline, so no strokes are
      // drawn where they overlap; simplified drops leftover inner edges.
      p.drawPath(a.united(b).united(c).united(base).simplified());
      break;
    }
    case AuthIcon::Computer: {
      p.drawRoundedRect(QRectF(3, 4.5, 18, 12), 1.8, 1.8);
      p.drawLine(QPointF(12, 16.5), QPointF(12, 20));
      p.drawLine(QPointF(8, 20), QPointF(16, 20));
      break;
    }
    case AuthIcon::Bolt: {
      const QPointF bolt[] = {{13.6, 2.5}, {5, 13.6}, {11.2, 13.6}, {10.2, 21.5}, {19, 10.2}, {12.8, 10.2}};
      // This is the only filled icon; the brush uses the stroke colour so the fill and the edge
      // match.
      p.setBrush(color);
      p.drawPolygon(bolt, 6);
      break;
    }
    case AuthIcon::ArrowForward:
    // ArrowBack is ArrowForward mirrored. Translating by 24 and then scaling x by −1 maps x to 24
    // − x, so the tip at x 19 lands at x 5.
    case AuthIcon::ArrowBack: {
      if (icon == AuthIcon::ArrowBack) {
        p.translate(24, 0);
        p.scale(-1, 1);
      }
      // Only the arrows get the thicker 2.1-unit stroke; pen is a local copy, so the change goes
      // no further than this call.
      pen.setWidthF(2.1);
      p.setPen(pen);
      p.drawLine(QPointF(4.5, 12), QPointF(19, 12));
      const QPointF head[] = {{13, 6}, {19, 12}, {13, 18}};
      p.drawPolyline(head, 3);
      break;
    }
  }
}

}  // namespace

QPixmap authIconPixmap(AuthIcon icon, const QColor& color, int size, qreal devicePixelRatio) {
  // The device size is rounded and kept at least 1. For example, size 20 at ratio 2.0 gives a
  // 40-pixel pixmap drawn with a scale of 40/24.
  const int device = qMax(1, qRound(size * devicePixelRatio));
  QPixmap pixmap(device, device);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.scale(device / 24.0, device / 24.0);
  drawIcon(painter, icon, color);
  painter.end();
  // The ratio is set after painting, so the drawing uses raw device pixels while Qt treats the 40
  // pixels as 20 logical ones.
  pixmap.setDevicePixelRatio(devicePixelRatio);
  return pixmap;
}

QIcon authIconSet(AuthIcon icon, const QColor& color, int size) {
  QIcon set;
  set.addPixmap(authIconPixmap(icon, color, size, 1.0));
  // The same icon at 1× and 2×, so QIcon can pick the rendering that suits each screen's pixel
  // ratio.
  set.addPixmap(authIconPixmap(icon, color, size, 2.0));
  return set;
}

}  // namespace zentrova
