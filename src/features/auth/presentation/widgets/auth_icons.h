#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>

namespace zentrova {

enum class AuthIcon { Mail, Lock, Person, Store, Eye, EyeOff, Shield, Cloud, Computer, Bolt, ArrowForward, ArrowBack };

// The outlined icons of the sign-in screens, drawn in `color` at `size` logical pixels.
QPixmap authIconPixmap(AuthIcon icon, const QColor& color, int size, qreal devicePixelRatio = 2.0);
QIcon authIconSet(AuthIcon icon, const QColor& color, int size = 20);

}  // namespace zentrova
