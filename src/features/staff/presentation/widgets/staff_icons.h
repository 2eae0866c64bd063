#pragma once

#include <QColor>
#include <QIcon>
#include <QRectF>

class QPainter;

namespace zentrova {

// The line icons of the staff screens, drawn in a 24-unit box.
enum class StaffIcon {
  Storefront,
  Badge,
  Phone,
  Lock,
  Eye,
  EyeOff,
  Copy,
  Edit,
  Pause,
  Play,
  Delete,
  MoreVert,
  VolumeUp,
  VolumeOff,
  Logout,
  AddCard,
  Payments,
  Cart,
  Scanner,
  PersonAdd,
  Check,
  ArrowBack,
  Group,
};

void paintStaffIcon(QPainter& painter, StaffIcon icon, const QRectF& box, const QColor& color);
QIcon staffIcon(StaffIcon icon, const QColor& color, int size = 20);

}  // namespace zentrova
