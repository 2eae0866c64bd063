#pragma once

#include "core/kit/kit_buttons.h"

namespace zentrova {

// The leading control of a narrow app bar ("Menü"): opens the shell's drawer when the narrow
// shell is on screen, and does nothing otherwise.
class AppMenuButton : public KitIconButton {
 public:
  explicit AppMenuButton(QWidget* parent = nullptr);
};

}  // namespace zentrova
