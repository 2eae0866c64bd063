#pragma once

#include <QObject>

namespace zentrova {

// One rule for the whole application: the mouse wheel changes a drop-down or a spin box only
// while it has the keyboard focus; otherwise the wheel goes on to what holds the field, so a
// form scrolls under the pointer instead of changing the value it passes. Install it on the
// application.
class WheelGuard : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace zentrova
