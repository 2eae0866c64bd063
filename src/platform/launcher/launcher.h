#pragma once

#include <QUrl>

namespace zentrova {

// Opens a link in another application: a browser, WhatsApp, the phone dialler ("tel:").
class Launcher {
 public:
  virtual ~Launcher() = default;
  // Whether something was opened.
  virtual bool openUrl(const QUrl& url) = 0;
};

// The desktop's handler for each scheme (QDesktopServices).
class DesktopLauncher final : public Launcher {
 public:
  bool openUrl(const QUrl& url) override;
};

}  // namespace zentrova
