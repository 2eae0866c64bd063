#pragma once

#include <QCoreApplication>
#include <QMetaObject>
#include <QThreadPool>
#include <QtDebug>
#include <exception>
#include <functional>
#include <utility>

#include "platform/docstore/background_loads.h"

namespace zentrova::state {

// Runs `work`; what it throws is logged ("<what> threw: …") and makes the answer false.
inline bool runLogged(const std::function<void()>& work, const char* what) {
  try {
    work();
    return true;
  } catch (const std::exception& e) {
    qWarning("%s threw: %s", what, e.what());
  } catch (...) {
    qWarning("%s threw", what);
  }
  return false;
}

// Runs `work` on a pool thread, then `back(ok)` on the GUI thread (`ok`: the work did not
// throw). It counts as background work (`docstore::backgroundLoadsInFlight`) until `back` has
// run; once the application is closing nothing comes back.
inline void runOnPool(std::function<void()> work, std::function<void(bool ok)> back, const char* what) {
  docstore::addBackgroundLoads(1);
  QThreadPool::globalInstance()->start([work = std::move(work), back = std::move(back), what]() mutable {
    const bool ok = runLogged(work, what);
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return;  // the application is closing
    QMetaObject::invokeMethod(
        app,
        [back = std::move(back), ok] {
          docstore::addBackgroundLoads(-1);
          back(ok);
        },
        Qt::QueuedConnection);
  });
}

}  // namespace zentrova::state
