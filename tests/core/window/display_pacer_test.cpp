#include "core/window/display_pacer.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QWidget>
#include <chrono>
#include <csignal>
#include <utility>

#include "test_support.h"

namespace zentrova::testing {
namespace {

// Set in the copy of this test that runs under X11: the pid of its X server.
constexpr char kPacerServerPid[] = "ZENTROVA_PACER_SERVER_PID";

class PaintCountingWindow : public QWidget {
 public:
  int paints = 0;

 protected:
  void paintEvent(QPaintEvent*) override { ++paints; }
};

// Off X11 (the tests' offscreen platform) the pacer does nothing: every repaint goes through,
// and it goes with its window.
TEST(DisplayPacerTest, OffX11EveryRepaintGoesThrough) {
  if (QGuiApplication::platformName() == QStringLiteral("xcb")) GTEST_SKIP() << "this one runs off X11";
  auto* window = new PaintCountingWindow;
  window->resize(120, 80);
  QPointer<DisplayPacer> pacer = new DisplayPacer(window);
  EXPECT_FALSE(pacer->active());
  window->show();
  ASSERT_TRUE(waitUntil([&] { return window->paints > 0; }));
  for (int i = 0; i < 3; ++i) {
    const int before = window->paints;
    window->update();
    ASSERT_TRUE(waitUntil([&] { return window->paints > before; })) << i;
    EXPECT_FALSE(pacer->holding());
  }
  delete window;
  EXPECT_TRUE(pacer.isNull());
}

// Stops the X server for the life of the object (it reads and answers nothing meanwhile).
class StoppedServer {
 public:
  explicit StoppedServer(pid_t pid) : pid_(pid) { ::kill(pid_, SIGSTOP); }
  ~StoppedServer() { resume(); }
  StoppedServer(const StoppedServer&) = delete;
  StoppedServer& operator=(const StoppedServer&) = delete;
  void resume() {
    if (std::exchange(stopped_, false)) ::kill(pid_, SIGCONT);
  }

 private:
  pid_t pid_;
  bool stopped_ = true;
};

// Under X11, with the server's answer held back by stopping it: the repaints after a paint wait
// for the answer, then go through as one.
void expectRepaintsWaitForTheServer(pid_t server) {
  ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
  PaintCountingWindow window;
  window.resize(40, 40);
  // Never overdue here: only the server's answer lets a held repaint go.
  auto* pacer = new DisplayPacer(&window, std::chrono::hours(1));
  ASSERT_TRUE(pacer->active());
  window.show();
  ASSERT_TRUE(waitUntil([&] { return window.paints > 0 && !pacer->holding(); }));

  StoppedServer stopped(server);
  // The answer asked for after the next paint cannot come: the repaint after that is held.
  ASSERT_TRUE(waitUntil([&] {
    if (!pacer->holding()) window.update();
    return pacer->holding();
  }));
  const int painted = window.paints;
  for (int i = 0; i < 3; ++i) {
    window.update();
    QCoreApplication::processEvents();
  }
  EXPECT_TRUE(pacer->holding());
  EXPECT_EQ(window.paints, painted) << "no repaint before the server answers";

  stopped.resume();
  ASSERT_TRUE(waitUntil([&] { return window.paints > painted; }));
  EXPECT_EQ(window.paints, painted + 1) << "the held repaints go through as one";
  EXPECT_FALSE(pacer->holding());
}

// Runs itself again on an X server of its own (Xvfb), without the shared-memory path, whose
// paints would wait for the stopped server on the GUI thread.
TEST(DisplayPacerTest, UnderX11RepaintsWaitForTheServersAnswerThenOneGoesThrough) {
  if (const QByteArray pid = qgetenv(kPacerServerPid); !pid.isEmpty()) {
    expectRepaintsWaitForTheServer(static_cast<pid_t>(pid.toLongLong()));
    return;
  }
  const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
  if (xvfb.isEmpty()) GTEST_SKIP() << "no Xvfb (scripts/install-deps installs it)";
  QProcess server;
  server.start(xvfb, {"-displayfd", "1", "-screen", "0", "320x240x24", "-nolisten", "tcp", "-extension", "MIT-SHM"});
  ASSERT_TRUE(server.waitForStarted());
  // It writes its display number once it takes connections.
  ASSERT_TRUE(waitUntil([&] { return server.canReadLine() || server.state() == QProcess::NotRunning; }));
  const QByteArray display = server.readLine().trimmed();
  ASSERT_FALSE(display.isEmpty()) << server.readAllStandardError().toStdString();

  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("DISPLAY"), QStringLiteral(":") + QString::fromLatin1(display));
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
  env.insert(QStringLiteral("QT_XCB_NO_MITSHM"), QStringLiteral("1"));
  env.insert(QString::fromLatin1(kPacerServerPid), QString::number(server.processId()));
  QProcess child;
  child.setProcessEnvironment(env);
  child.setProcessChannelMode(QProcess::MergedChannels);
  const ::testing::TestInfo* self = ::testing::UnitTest::GetInstance()->current_test_info();
  child.start(QCoreApplication::applicationFilePath(),
              {QStringLiteral("--gtest_filter=%1.%2").arg(QString::fromLatin1(self->test_suite_name()),
                                                          QString::fromLatin1(self->name()))});
  ASSERT_TRUE(child.waitForFinished(300'000));
  const QString output = QString::fromUtf8(child.readAll());
  EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
  EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.toStdString();
  server.terminate();
  server.waitForFinished();
}

}  // namespace
}  // namespace zentrova::testing
