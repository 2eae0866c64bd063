#pragma once
// LibreOffice Calc, headless, for the tests that check our files in a real spreadsheet: found,
// or installed when it is missing and this machine lets us (root with apt-get).
#include <unistd.h>

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <optional>

namespace zentrova::testing {

struct Office {
  QString soffice;
  QString python;  // one that imports the office's "uno" module
};

inline bool run(const QString& program, const QStringList& args, int timeoutMs, QString* output = nullptr) {
  QProcess p;
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(program, args);
  if (!p.waitForStarted()) return false;
  if (!p.waitForFinished(timeoutMs)) {
    p.kill();
    p.waitForFinished();
    return false;
  }
  if (output) *output = QString::fromUtf8(p.readAll());
  return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

inline std::optional<Office> findOffice() {
  const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
  if (soffice.isEmpty()) return std::nullopt;
  // The office's Python bindings belong to the system's Python, not to one found first on PATH.
  for (const QString& python : {QStringLiteral("/usr/bin/python3"), QStandardPaths::findExecutable("python3")}) {
    if (!python.isEmpty() && QFile::exists(python) && run(python, {"-c", "import uno"}, 60'000)) return Office{soffice, python};
  }
  return std::nullopt;
}

// The office, installed first when it is missing and this machine lets us (root with apt-get).
inline std::optional<Office> office(QString* why) {
  if (auto o = findOffice()) return o;
  const QString aptGet = QStandardPaths::findExecutable(QStringLiteral("apt-get"));
  if (geteuid() != 0 || aptGet.isEmpty()) {
    *why = QStringLiteral("it is not installed and cannot be installed here (needs root and apt-get)");
    return std::nullopt;
  }
  qputenv("DEBIAN_FRONTEND", "noninteractive");
  const QStringList install{"install", "-y", "-qq", "--no-install-recommends", "libreoffice-calc-nogui", "python3-uno"};
  QString log;
  if (!run(aptGet, install, 600'000, &log)) {
    run(aptGet, {"update", "-qq"}, 300'000);
    if (!run(aptGet, install, 600'000, &log)) {
      *why = QStringLiteral("apt-get could not install it: ") + log.right(400);
      return std::nullopt;
    }
  }
  if (auto o = findOffice()) return o;
  *why = QStringLiteral("it was installed but soffice or its Python bindings are still missing");
  return std::nullopt;
}

}  // namespace zentrova::testing
