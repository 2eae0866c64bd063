#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <functional>
#include <memory>

class QSemaphore;
class QThreadPool;

namespace zentrova::testing {

// Runs the Qt event loop until `done` holds or `timeoutMs` passes; returns whether it held. The
// default is long on purpose: a wait for a state costs nothing when the state comes, and a loaded
// machine may take seconds to bring it.
inline constexpr int kStateWaitMs = 20000;
bool waitUntil(const std::function<bool()>& done, int timeoutMs = kStateWaitMs);

// Lets every event already queued (and those they queue) run.
void drainEvents();

// The process's local time zone set to `zone` (an IANA name such as "America/New_York") for
// the life of the object, then put back.
class ScopedLocalZone {
 public:
  explicit ScopedLocalZone(const QByteArray& zone);
  ~ScopedLocalZone();
  ScopedLocalZone(const ScopedLocalZone&) = delete;
  ScopedLocalZone& operator=(const ScopedLocalZone&) = delete;

 private:
  QByteArray previous_;
  bool hadPrevious_;
};

// Keeps the only thread of `pool` busy until opened: work queued behind it cannot finish
// while the test looks at the waiting screen, however loaded the machine is. Qt paints with
// the global pool's threads too: held, it wants the widgets unshown until opened.
class WorkerGate {
 public:
  explicit WorkerGate(QThreadPool& pool);
  ~WorkerGate();
  WorkerGate(const WorkerGate&) = delete;
  WorkerGate& operator=(const WorkerGate&) = delete;
  void open();

 private:
  QThreadPool& pool_;
  std::shared_ptr<QSemaphore> release_;
  int previousMax_;
  bool opened_ = false;
};

// A temporary directory that exists for the life of the fixture.
class TempDir {
 public:
  TempDir();
  QString path() const { return dir_.path(); }
  QString file(const QString& name) const { return dir_.filePath(name); }

 private:
  QTemporaryDir dir_;
};

}  // namespace zentrova::testing
