#pragma once

#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>
#include <QTimer>
#include <exception>
#include <functional>
#include <optional>
#include <utility>

namespace zentrova {

// Runs `work` on a pooled worker thread and hands its result to `done` on the GUI thread on
// a later turn, unless `context` has gone by then. `work` must not touch widgets or other
// GUI-thread state; a throw reaches `done` as none.
template <typename R>
void runOffGuiThread(QObject* context, std::function<R()> work, std::function<void(std::optional<R>)> done) {
  QPointer<QObject> guard(context);
  QThreadPool::globalInstance()->start([guard = std::move(guard), work = std::move(work), done = std::move(done)]() mutable {
    std::optional<R> result;
    try {
      result = work();
    } catch (...) {
      result.reset();
    }
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [guard = std::move(guard), done = std::move(done), result = std::move(result)]() mutable {
          if (!guard) return;
          try {
            done(std::move(result));
          } catch (...) {
            qWarning("a background result's handler threw");
          }
        },
        Qt::QueuedConnection);
  });
}

// Runs `work` on the GUI thread once what is queued now has run, the window's repaint included,
// unless `context` has gone by then. A zero-delay timer, not a queued call: a queued call runs
// in the same pass of posted events as the work that queued it follows, so nothing would be
// painted in between.
inline void runAfterQueuedEvents(QObject* context, std::function<void()> work) {
  auto* timer = new QTimer(context);
  timer->setSingleShot(true);
  QObject::connect(timer, &QTimer::timeout, context, [timer, work = std::move(work)] {
    timer->deleteLater();
    work();
  });
  timer->start(0);
}

}  // namespace zentrova
