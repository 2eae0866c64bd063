#pragma once

#include <QWidget>

namespace zentrova {

// Shown while the sign-in state loads: the logo and a progress ring, centred on a plain
// page. No controls, no texts; the router's redirect alone moves on from it.
class SplashScreen : public QWidget {
 public:
  explicit SplashScreen(QWidget* parent = nullptr);
};

}  // namespace zentrova
