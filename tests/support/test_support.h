#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <stdexcept>
#include <type_traits>
#include <string>

class QSemaphore;
class QThreadPool;

namespace zentrova::testing {

// Runs the Qt event loop until `done` holds or `timeoutMs` passes; returns whether it held. The
// default is long on purpose: a wait for a state costs nothing when the state comes, and a loaded
// machine may take seconds to bring it.
inline constexpr int kStateWaitMs = 20000;
bool waitUntil(const std::function<bool()>& done, int timeoutMs = kStateWaitMs);

// A widget a test goes on to use (clicks, types into, reads) is looked up by waiting for it: a
// screen may build it a turn or two after the state the test waited for, later still on a loaded
// machine. One that never comes fails the test with what was looked for, never a null pointer.
class MissingWidget : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};
[[noreturn]] void missingWidget(const QObject* root, const char* what, const QString& name);
// The first QObject::findChild<T*>(name, options) under `root`, once there is one.
template <typename T>
T* need(const QObject* root, const QString& name = {}, Qt::FindChildOptions options = Qt::FindChildrenRecursively) {
  T* found = root ? root->findChild<T*>(name, options) : nullptr;
  if (!found && root)
    waitUntil([&] { return (found = root->findChild<T*>(name, options)) != nullptr; });
  if (!found) missingWidget(root, T::staticMetaObject.className(), name);
  return found;
}
template <typename T, typename Owner>
T* need(const std::unique_ptr<Owner>& root, const QString& name = {},
        Qt::FindChildOptions options = Qt::FindChildrenRecursively) {
  return need<T>(root.get(), name, options);
}
// What `find` gives once it gives a widget: a file's own finder (a button by text or name),
// waited for as need() waits; `what` names it in the failure.
template <typename Find>
auto needFound(Find find, const char* what, const QString& name) -> decltype(find()) {
  auto found = find();
  if (!found) waitUntil([&] { return (found = find()) != nullptr; });
  if (!found) missingWidget(nullptr, what, name);
  return found;
}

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

// The C library's locale taken from `name` for the life of the object, then put back. Pinned, as
// the application's start leaves it when the desktop's locale is `name` (Q*Application takes all
// of it, then pinProcessLocale()); raw, all of it `name`: what a reader or writer of numbers must
// hold against by itself. available() is false where the machine lacks the locale
// (scripts/install-deps generates tr_TR.UTF-8).
class ScopedCLocale {
 public:
  enum class Start { pinned, raw };
  explicit ScopedCLocale(const char* name, Start start = Start::pinned);
  ~ScopedCLocale();
  ScopedCLocale(const ScopedCLocale&) = delete;
  ScopedCLocale& operator=(const ScopedCLocale&) = delete;
  bool available() const { return available_; }

 private:
  std::string previous_;
  bool available_;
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
