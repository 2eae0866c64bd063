#include "platform/config/data_directory.h"

#include <QDir>
#include <QStandardPaths>

namespace zentrova {

QString dataDirectory() {
  const QString fromEnv = qEnvironmentVariable("ZENTROVA_DATA_DIR");
  if (!fromEnv.isEmpty()) return QDir(fromEnv).absolutePath();
  const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
  return QDir(base).filePath(QStringLiteral("Zentrova"));
}

}  // namespace zentrova
