/*
 * Implements the helpers declared in test_support.h: polling the Qt event loop until a condition
 * holds, a failure report for widgets that never appear, and guards that change the time zone, the
 * C locale or a pool's thread count and restore them when destroyed.
 */
#include "test_support.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>
#include <gtest/gtest.h>
#include <clocale>
#include <ctime>
#include <stdexcept>
#include <string>
#include <utility>

#include "platform/config/process_locale.h"
#include "platform/docstore/background_loads.h"
#include "platform/state/deferred.h"

namespace zentrova::testing {

bool waitUntil(const std::function<bool()>& done, int timeoutMs) {
  QElapsedTimer timer;
  timer.start();
  // The condition is checked before any events run, so one that already holds returns at once;
  // each round runs events for up to 10 ms.
  while (!done()) {
    if (timer.elapsed() > timeoutMs) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QCoreApplication::sendPostedEvents();
    // Leaves the cores to the workers the state may be waiting on.
    QThread::msleep(1);
  }
  return true;
}

void missingWidget(const QObject* root, const char* what, const QString& name) {
  const QString under = !root                         ? QStringLiteral("the screen")
                        : root->objectName().isEmpty() ? QString::fromLatin1(root->metaObject()->className())
                                                       : root->objectName();
  // With the default wait of 20000 ms this reads, for example, "no QPushButton "save" under the
  // screen after 20 s of waiting".
  const std::string message = std::string("no ") + what + (name.isEmpty() ? "" : " \"" + name.toStdString() + "\"") +
                              " under " + under.toStdString() + " after " + std::to_string(kStateWaitMs / 1000) +
                              " s of waiting";
  // The failure is recorded in the test before throwing, so the test still fails if a caller
  // catches the exception.
  ADD_FAILURE() << message;
  throw MissingWidget(message);
}

void drainEvents() {
  // Collections load (and large figures are worked out) on workers, and a long drain of deferred
  // work goes on over several turns: the rounds go on until all of it has been delivered.
  QElapsedTimer timer;
  timer.start();
  for (int i = 0; i < 5; ++i) {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    if ((docstore::backgroundLoadsInFlight() > 0 || state::hasDeferredWork()) && timer.elapsed() < 60'000) {
      QThread::msleep(1);
      // Resetting `i` restarts the count: once loads and deferred work are done, five quiet rounds
      // still run, and after 60 s no reset happens, so the loop always ends.
      i = -1;
    }
  }
}

ScopedLocalZone::ScopedLocalZone(const QByteArray& zone)
    : previous_(qgetenv("TZ")), hadPrevious_(qEnvironmentVariableIsSet("TZ")) {
  qputenv("TZ", zone);
  tzset();
}

ScopedLocalZone::~ScopedLocalZone() {
  if (hadPrevious_) qputenv("TZ", previous_);
  else qunsetenv("TZ");
  tzset();
}

ScopedCLocale::ScopedCLocale(const char* name, Start start)
    : previous_(std::setlocale(LC_ALL, nullptr)), available_(std::setlocale(LC_ALL, name) != nullptr) {
  if (available_ && start == Start::pinned) pinProcessLocale();
}

ScopedCLocale::~ScopedCLocale() { std::setlocale(LC_ALL, previous_.c_str()); }

WorkerGate::WorkerGate(QThreadPool& pool)
    : pool_(pool), release_(std::make_shared<QSemaphore>()), previousMax_(pool.maxThreadCount()) {
  pool_.setMaxThreadCount(1);
  // With one thread and this task blocked on the semaphore, queued work waits; the task holds its
  // own shared_ptr, so the semaphore outlives the gate.
  pool_.start([release = release_] { release->acquire(); });
}

WorkerGate::~WorkerGate() {
  open();
  pool_.setMaxThreadCount(previousMax_);
}

void WorkerGate::open() {
  // Only the first call releases, so calling open() and then destroying the gate adds no second
  // permit.
  if (std::exchange(opened_, true)) return;
  release_->release();
}

TempDir::TempDir() {
  if (!dir_.isValid()) throw std::runtime_error("cannot create a temporary directory");
}

}  // namespace zentrova::testing
