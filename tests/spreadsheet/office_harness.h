#pragma once
// LibreOffice Calc, headless, for the tests that check our files in a real spreadsheet. Installing
// it is set-up (scripts/install-deps); a test only looks for it and skips, saying so, without it.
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

// The office, when this machine has it (scripts/install-deps installs it with the rest).
inline std::optional<Office> office(QString* why) {
  if (auto o = findOffice()) return o;
  *why = QStringLiteral("soffice or its Python bindings are missing: scripts/install-deps installs them "
                        "(libreoffice-calc-nogui, python3-uno)");
  return std::nullopt;
}

// Runs the fill script over `jobs` in one office; should the headless office abort in one of
// its own timers (its crash report names no code of ours), the jobs whose workbook is still
// missing run again in a new office, up to three offices in all.
inline bool runOfficeJobs(const Office& office, const QString& script, const QString& workDir,
                          const QStringList& jobs, const QStringList& outputs, QString* log) {
  for (int attempt = 1; attempt <= 3; ++attempt) {
    QStringList left;
    for (qsizetype i = 0; i < jobs.size(); ++i)
      if (!QFile::exists(outputs[i])) left << jobs[i];
    if (left.isEmpty()) return true;
    const QString tag = QStringLiteral("%1-%2").arg(::getpid()).arg(attempt);
    run(office.python,
        QStringList{script, office.soffice, workDir + QStringLiteral("/profile-") + tag, QStringLiteral("zentrova-") + tag} +
            left,
        600'000, log);
  }
  for (const QString& out : outputs)
    if (!QFile::exists(out)) return false;
  return true;
}

}  // namespace zentrova::testing
