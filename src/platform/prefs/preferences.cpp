#include "platform/prefs/preferences.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSettings>
#include <array>
#include <utility>
#include <vector>

namespace zentrova {

namespace {

// One section per type: the INI format itself keeps no types.
const QString kStringSection = QStringLiteral("string");
const QString kBoolSection = QStringLiteral("bool");
const QString kIntSection = QStringLiteral("int");
const QString kListSection = QStringLiteral("stringList");

const std::array<const QString*, 4> kSections = {&kStringSection, &kBoolSection, &kIntSection,
                                                 &kListSection};

QString fullKey(const QString& section, const QString& key) {
  return section + QLatin1Char('/') + key;
}

}  // namespace

Preferences::Preferences(QString filePath) : filePath_(std::move(filePath)) {}

namespace {

// The file holds the PIN's digest: only its owner may read it. A missing file is made empty
// with that mode first, since the settings writer keeps the mode of the file it replaces.
void makePrivate(const QString& path) {
  const QByteArray native = QFile::encodeName(path);
  const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600);
  if (fd < 0) return;
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 077) != 0) ::fchmod(fd, st.st_mode & 0700);
  ::close(fd);
}

}  // namespace

QString Preferences::read(const QString& section, const QString& key, bool* found) const {
  // A fresh QSettings per call: its status is sticky, and the file may have been
  // changed by another Preferences on the same path.
  const QSettings settings(filePath_, QSettings::IniFormat);
  const QVariant value = settings.value(fullKey(section, key));
  *found = value.isValid() && value.typeId() == QMetaType::QString;
  return *found ? value.toString() : QString();
}

QString Preferences::getString(const QString& key, const QString& fallback) const {
  bool found = false;
  QString value = read(kStringSection, key, &found);
  return found ? value : fallback;
}

bool Preferences::getBool(const QString& key, bool fallback) const {
  bool found = false;
  const QString value = read(kBoolSection, key, &found);
  if (found && value == QLatin1String("true")) return true;
  if (found && value == QLatin1String("false")) return false;
  return fallback;
}

std::int64_t Preferences::getInt(const QString& key, std::int64_t fallback) const {
  bool found = false;
  const QString value = read(kIntSection, key, &found);
  if (!found) return fallback;
  bool ok = false;
  const qlonglong number = value.toLongLong(&ok, 10);
  return ok ? number : fallback;
}

QStringList Preferences::getStringList(const QString& key, const QStringList& fallback) const {
  bool found = false;
  const QString value = read(kListSection, key, &found);
  if (!found) return fallback;
  QJsonParseError error{};
  const QJsonDocument doc = QJsonDocument::fromJson(value.toUtf8(), &error);
  if (error.error != QJsonParseError::NoError || !doc.isArray()) return fallback;
  QStringList list;
  const QJsonArray array = doc.array();
  list.reserve(array.size());
  for (const QJsonValue& item : array) {
    if (!item.isString()) return fallback;
    list.append(item.toString());
  }
  return list;
}

bool Preferences::contains(const QString& key) const {
  const QSettings settings(filePath_, QSettings::IniFormat);
  for (const QString* section : kSections)
    if (settings.contains(fullKey(*section, key))) return true;
  return false;
}

bool Preferences::write(const QString& key, const QString* section, const QString& encoded) {
  makePrivate(filePath_);
  QSettings settings(filePath_, QSettings::IniFormat);
  // Never overwrite a file we could not read in full: its other keys would be lost.
  if (settings.status() != QSettings::NoError) return false;

  std::vector<std::pair<QString, QVariant>> previous;
  for (const QString* s : kSections) {
    const QString full = fullKey(*s, key);
    if (settings.contains(full)) previous.emplace_back(full, settings.value(full));
  }
  if (!section && previous.empty()) return true;

  for (const QString* s : kSections) settings.remove(fullKey(*s, key));
  if (section) settings.setValue(fullKey(*section, key), encoded);
  settings.sync();
  if (settings.status() == QSettings::NoError) {
    makePrivate(filePath_);  // in case the replacement was made with the usual mode
    return true;
  }

  // Undo the change in memory too, so later reads in this process still match the file.
  for (const QString* s : kSections) settings.remove(fullKey(*s, key));
  for (const auto& [full, value] : previous) settings.setValue(full, value);
  return false;
}

bool Preferences::setString(const QString& key, const QString& value) {
  return write(key, &kStringSection, value);
}

bool Preferences::setBool(const QString& key, bool value) {
  return write(key, &kBoolSection, value ? QStringLiteral("true") : QStringLiteral("false"));
}

bool Preferences::setInt(const QString& key, std::int64_t value) {
  return write(key, &kIntSection, QString::number(static_cast<qlonglong>(value)));
}

bool Preferences::setStringList(const QString& key, const QStringList& value) {
  const QJsonDocument doc(QJsonArray::fromStringList(value));
  return write(key, &kListSection, QString::fromUtf8(doc.toJson(QJsonDocument::Compact)));
}

bool Preferences::remove(const QString& key) { return write(key, nullptr, QString()); }

}  // namespace zentrova
