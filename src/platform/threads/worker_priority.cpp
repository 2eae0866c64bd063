#include "platform/threads/worker_priority.h"

#include <QCoreApplication>
#include <QThread>
#include <QThreadPool>
#include <algorithm>

#ifdef Q_OS_LINUX
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace zentrova {

namespace {
thread_local bool lowered = false;

bool onGuiThread() {
  const QCoreApplication* app = QCoreApplication::instance();
  return app && QThread::currentThread() == app->thread();
}
}  // namespace

void lowerThisThreadPriority(const char* name) {
  if (lowered || onGuiThread()) return;
  lowered = true;
#ifdef Q_OS_LINUX
  ::prctl(PR_SET_NAME, name, 0, 0, 0);
  // Per thread on Linux: PRIO_PROCESS with a thread id names that thread alone; the process's
  // id names its main thread, whose nice is the process's (a thread started by a lowered one
  // is lowered already and stays so).
  errno = 0;
  const int process = ::getpriority(PRIO_PROCESS, static_cast<id_t>(::getpid()));
  if (process == -1 && errno != 0) return;
  const int target = std::min(19, process + kBackgroundNiceSteps);
  if (thisThreadNice() < target) ::setpriority(PRIO_PROCESS, static_cast<id_t>(::syscall(SYS_gettid)), target);
#endif
}

int thisThreadNice() {
#ifdef Q_OS_LINUX
  errno = 0;
  const int now = ::getpriority(PRIO_PROCESS, static_cast<id_t>(::syscall(SYS_gettid)));
  return now == -1 && errno != 0 ? 0 : now;
#else
  return 0;
#endif
}

QThreadPool& backgroundPool() {
  // Never freed (a job may start one more at exit); its jobs are done before the application
  // is gone, as the global pool's are.
  static QThreadPool* pool = [] {
    auto* p = new QThreadPool;
    p->setObjectName(QStringLiteral("background"));
    p->setMaxThreadCount(std::max(2, QThread::idealThreadCount()));
    qAddPostRoutine([] { backgroundPool().waitForDone(); });
    return p;
  }();
  return *pool;
}

void runOnBackgroundPool(std::function<void()> job) {
  backgroundPool().start([job = std::move(job)] {
    lowerThisThreadPriority("zentrova-bg");
    job();
  });
}

}  // namespace zentrova
