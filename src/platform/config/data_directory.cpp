/*
 * Finds the data folder and takes group and other permissions off the application's own files in
 * it.
 */
#include "platform/config/data_directory.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace zentrova {

QString dataDirectory() {
  const QString fromEnv = qEnvironmentVariable("ZENTROVA_DATA_DIR");
  // A relative value is resolved against the current working directory.
  if (!fromEnv.isEmpty()) return QDir(fromEnv).absolutePath();
  const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
  return QDir(base).filePath(QStringLiteral("Zentrova"));
}

void tightenDataFiles(const QString& dir) {
  static const char* const kOwnFiles[] = {"zentrova.db", "zentrova.db-wal", "zentrova.db-shm", "zentrova.db-journal",
                                          "zentrova.db.lock", "preferences.ini", "preferences.ini.lock"};
  for (const char* name : kOwnFiles) {
    const QByteArray path = QFile::encodeName(QDir(dir).filePath(QString::fromLatin1(name)));
    // Opened without following a link, so a link planted in the folder changes nothing else.
    const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) continue;
    struct stat st {};
    // Changes only regular files owned by the effective user that grant group or other bits. 0644
    // becomes 0600, and a 0600 file is left alone. fchmod acts on the file that was opened, not on
    // the path.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 077) != 0)
      ::fchmod(fd, st.st_mode & 0700);
    ::close(fd);
  }
}

}  // namespace zentrova
