#pragma once

#include <QList>
#include <QUrl>
#include <stdexcept>

#include "platform/launcher/launcher.h"

namespace zentrova::testing {

// Records the links it is asked to open; answers `result`, or throws when `fail` is set.
class RecordingLauncher final : public Launcher {
 public:
  bool openUrl(const QUrl& url) override {
    opened.append(url);
    if (fail) throw std::runtime_error("launcher failed");
    return result;
  }

  QList<QUrl> opened;
  bool result = true;
  bool fail = false;
};

}  // namespace zentrova::testing
