/*
 * Draws each staff-screen icon as a QPainterPath in 24-unit coordinates and paints it, either
 * straight into a caller's painter or into a pixmap wrapped as a QIcon. `outline` builds the path
 * for one StaffIcon and reports through its `filled` out-parameter whether the shape is to be
 * filled rather than stroked. `paintStaffIcon` passes that path and flag to the kit's
 * `paintPath24`. `staffIcon` renders through `paintStaffIcon` at twice the pixel density. A few
 * shapes are shared: the eye and speaker pairs differ only in an added stroke, and both person
 * icons reuse one head-and-shoulders helper.
 */
#include "features/staff/presentation/widgets/staff_icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include "core/kit/icons.h"

namespace zentrova {

namespace {

// Adds a head and shoulders scaled by `s` around (cx, cy): a circle of radius 3.2·s centred 3.5·s
// above the point, and one cubic arc from cx−6.5·s to cx+6.5·s at cy+7·s that bulges up to
// cy+1.5·s. For example, person(p, 9, 11, 1.0) puts the head at (9, 7.5) and the shoulders from
// (2.5, 18) to (15.5, 18).
void person(QPainterPath& p, qreal cx, qreal cy, qreal s) {
  p.addEllipse(QPointF(cx, cy - 3.5 * s), 3.2 * s, 3.2 * s);
  p.moveTo(cx - 6.5 * s, cy + 7 * s);
  p.cubicTo(cx - 6.5 * s, cy + 1.5 * s, cx + 6.5 * s, cy + 1.5 * s, cx + 6.5 * s, cy + 7 * s);
}

// Every enumerator has a case, and `filled` is reset to false first, so a stroked outline is the
// default. Only Pause, Play and MoreVert set it to true.
QPainterPath outline(StaffIcon icon, bool& filled) {
  QPainterPath p;
  filled = false;
  switch (icon) {
    case StaffIcon::Storefront:
      // The storefront comes ready-made from the kit's icons and is returned before `p` is used,
      // with `filled` left false.
      return storefrontLinePath();
    case StaffIcon::Badge:
      p.addRoundedRect(3, 6, 18, 14, 2, 2);
      p.addRect(10, 3, 4, 5);
      p.addEllipse(QPointF(9, 12.5), 2, 2);
      p.moveTo(5.5, 17.5);
      p.cubicTo(6, 14.5, 12, 14.5, 12.5, 17.5);
      p.moveTo(14.5, 12);
      p.lineTo(18.5, 12);
      p.moveTo(14.5, 15);
      p.lineTo(17.5, 15);
      break;
    case StaffIcon::Phone:
      p.addRoundedRect(7, 2.5, 10, 19, 2, 2);
      p.moveTo(10.5, 18.5);
      p.lineTo(13.5, 18.5);
      break;
    case StaffIcon::Lock:
      p.addRoundedRect(5, 10, 14, 11, 2, 2);
      p.moveTo(8, 10);
      p.lineTo(8, 7);
      p.cubicTo(8, 2, 16, 2, 16, 7);
      p.lineTo(16, 10);
      break;
    case StaffIcon::Eye:
    case StaffIcon::EyeOff:
      // The eye's almond shape is two cubic curves meeting at (2, 12) and (22, 12), with the pupil
      // as a separate circle.
      p.moveTo(2, 12);
      p.cubicTo(6, 5, 18, 5, 22, 12);
      p.cubicTo(18, 19, 6, 19, 2, 12);
      p.addEllipse(QPointF(12, 12), 3, 3);
      if (icon == StaffIcon::EyeOff) {
        // The crossed eye differs only by this diagonal slash from (4, 4) to (20, 20).
        p.moveTo(4, 4);
        p.lineTo(20, 20);
      }
      break;
    case StaffIcon::Copy:
      p.addRoundedRect(8, 8, 12, 13, 1.5, 1.5);
      // The back sheet of the copy icon is an open polyline that ends at the front rectangle's
      // edge rather than running behind it.
      p.moveTo(5, 16);
      p.lineTo(4, 16);
      p.lineTo(4, 3);
      p.lineTo(15, 3);
      p.lineTo(15, 5);
      break;
    case StaffIcon::Edit:
      p.moveTo(4, 20);
      p.lineTo(4.5, 16);
      p.lineTo(15.5, 5);
      p.lineTo(19, 8.5);
      p.lineTo(8, 19.5);
      // Closing the subpath joins (8, 19.5) back to the pencil tip at (4, 20). The separate stroke
      // that follows marks the band below the pencil's end.
      p.closeSubpath();
      p.moveTo(13.5, 7);
      p.lineTo(17, 10.5);
      break;
    case StaffIcon::Pause:
      // Two 3-unit-wide bars, filled, since `filled` is set below.
      p.addRect(7, 5, 3, 14);
      p.addRect(14, 5, 3, 14);
      filled = true;
      break;
    case StaffIcon::Play:
      p.moveTo(8, 5);
      p.lineTo(19, 12);
      p.lineTo(8, 19);
      p.closeSubpath();
      filled = true;
      break;
    case StaffIcon::Delete:
      p.moveTo(4, 6.5);
      p.lineTo(20, 6.5);
      p.moveTo(9, 6.5);
      p.lineTo(9, 3.5);
      p.lineTo(15, 3.5);
      p.lineTo(15, 6.5);
      p.moveTo(6, 6.5);
      p.lineTo(7, 20.5);
      p.lineTo(17, 20.5);
      p.lineTo(18, 6.5);
      p.moveTo(10, 10);
      p.lineTo(10, 17);
      p.moveTo(14, 10);
      p.lineTo(14, 17);
      break;
    case StaffIcon::MoreVert:
      p.addEllipse(QPointF(12, 5.5), 1.8, 1.8);
      p.addEllipse(QPointF(12, 12), 1.8, 1.8);
      p.addEllipse(QPointF(12, 18.5), 1.8, 1.8);
      filled = true;
      break;
    case StaffIcon::VolumeUp:
    case StaffIcon::VolumeOff:
      // The speaker body is shared by both volume icons; only what follows it differs.
      p.moveTo(3, 9);
      p.lineTo(7, 9);
      p.lineTo(12, 4.5);
      p.lineTo(12, 19.5);
      p.lineTo(7, 15);
      p.lineTo(3, 15);
      p.closeSubpath();
      if (icon == StaffIcon::VolumeUp) {
        // Two arcs of growing radius stand for sound waves when the volume is up; the other branch
        // draws an X in the same area instead.
        p.moveTo(15, 9);
        p.cubicTo(16.5, 10.5, 16.5, 13.5, 15, 15);
        p.moveTo(17.5, 6);
        p.cubicTo(21, 9.5, 21, 14.5, 17.5, 18);
      } else {
        p.moveTo(15.5, 9);
        p.lineTo(21.5, 15);
        p.moveTo(21.5, 9);
        p.lineTo(15.5, 15);
      }
      break;
    case StaffIcon::Logout:
      p.moveTo(10, 4);
      p.lineTo(4, 4);
      p.lineTo(4, 20);
      p.lineTo(10, 20);
      p.moveTo(9, 12);
      p.lineTo(20, 12);
      p.moveTo(16, 8);
      p.lineTo(20, 12);
      p.lineTo(16, 16);
      break;
    case StaffIcon::AddCard:
      p.addRoundedRect(2.5, 5, 15, 11, 1.5, 1.5);
      p.moveTo(2.5, 8.5);
      p.lineTo(17.5, 8.5);
      p.moveTo(19.5, 14);
      p.lineTo(19.5, 21);
      p.moveTo(16, 17.5);
      p.lineTo(23, 17.5);
      break;
    case StaffIcon::Payments:
      p.addRoundedRect(2.5, 6, 19, 12, 1.5, 1.5);
      p.addEllipse(QPointF(12, 12), 2.8, 2.8);
      // Each 0.1-unit segment is a near-zero-length stroke that marks a corner of the note.
      p.moveTo(5.5, 9);
      p.lineTo(5.5, 9.1);
      p.moveTo(18.5, 15);
      p.lineTo(18.5, 15.1);
      break;
    case StaffIcon::Cart:
      p.moveTo(2, 3.5);
      p.lineTo(5, 3.5);
      p.lineTo(7.5, 15);
      p.lineTo(18.5, 15);
      p.lineTo(21, 7);
      p.lineTo(6, 7);
      p.addEllipse(QPointF(9, 19.5), 1.6, 1.6);
      p.addEllipse(QPointF(17, 19.5), 1.6, 1.6);
      break;
    case StaffIcon::Scanner:
      p.moveTo(3, 8);
      p.lineTo(3, 3);
      p.lineTo(8, 3);
      p.moveTo(16, 3);
      p.lineTo(21, 3);
      p.lineTo(21, 8);
      p.moveTo(21, 16);
      p.lineTo(21, 21);
      p.lineTo(16, 21);
      p.moveTo(8, 21);
      p.lineTo(3, 21);
      p.lineTo(3, 16);
      // Five vertical strokes of uneven spacing between the four corner brackets.
      for (qreal x : {7.0, 9.5, 11.0, 13.5, 16.5}) {
        p.moveTo(x, 7.5);
        p.lineTo(x, 16.5);
      }
      break;
    case StaffIcon::PersonAdd:
      // The person is drawn at full scale, with a plus sign to its right centred on (19, 10).
      person(p, 9, 11, 1.0);
      p.moveTo(19, 7);
      p.lineTo(19, 13);
      p.moveTo(16, 10);
      p.lineTo(22, 10);
      break;
    case StaffIcon::Check:
      p.moveTo(4.5, 12.5);
      p.lineTo(9.5, 17.5);
      p.lineTo(19.5, 6.5);
      break;
    case StaffIcon::ArrowBack:
      p.moveTo(20, 12);
      p.lineTo(4.5, 12);
      p.moveTo(11, 5.5);
      p.lineTo(4.5, 12);
      p.lineTo(11, 18.5);
      break;
    case StaffIcon::Group:
      // The front figure is scaled to 0.95, and a second, smaller head at (17, 7.5) with a single
      // shoulder arc sits behind it to the right.
      person(p, 9, 11, 0.95);
      p.addEllipse(QPointF(17, 7.5), 2.5, 2.5);
      p.moveTo(17, 12.5);
      p.cubicTo(20, 12.5, 22, 14.5, 22, 17.5);
      break;
  }
  return p;
}

}  // namespace

// Outlines are stroked 1.8 wide; filled shapes get a zero stroke width and the fill flag instead.
void paintStaffIcon(QPainter& painter, StaffIcon icon, const QRectF& box, const QColor& color) {
  bool filled = false;
  const QPainterPath path = outline(icon, filled);
  paintPath24(painter, path, box, color, filled ? 0.0 : 1.8, filled);
}

QIcon staffIcon(StaffIcon icon, const QColor& color, int size) {
  // The pixmap is twice `size` in each direction with a device pixel ratio of 2.0, so its logical
  // size is still `size`. For example, size 20 gives 40×40 pixels drawn into a 20×20 logical box.
  QPixmap pixmap(size * 2, size * 2);
  // A new QPixmap's contents are undefined, so it is cleared to transparent before painting.
  pixmap.fill(Qt::transparent);
  pixmap.setDevicePixelRatio(2.0);
  QPainter painter(&pixmap);
  paintStaffIcon(painter, icon, QRectF(0, 0, size, size), color);
  // The painter is ended before the pixmap is copied into the icon, so the painting is complete.
  painter.end();
  return QIcon(pixmap);
}

}  // namespace zentrova
