#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>

namespace zentrova {

// Per-device key-value preferences in one INI file (`<dataDir>/preferences.ini`).
//
// Every value keeps its type: strings, booleans, integers and string lists live in separate
// sections, so reading a key with the wrong getter gives the caller's fallback instead of a
// converted guess. Keys are plain names (no "/" or "\").
//
// Setters and remove() write through to disk at once and return false when the file could
// not be written (read-only file or folder, full disk…); the stored state is then left as it
// was before the call. A file that cannot be read makes every getter return its fallback.
class Preferences {
 public:
  explicit Preferences(QString filePath);

  const QString& filePath() const { return filePath_; }

  QString getString(const QString& key, const QString& fallback = {}) const;
  bool getBool(const QString& key, bool fallback = false) const;
  std::int64_t getInt(const QString& key, std::int64_t fallback = 0) const;
  QStringList getStringList(const QString& key, const QStringList& fallback = {}) const;

  // Whether the key holds a value of any type.
  bool contains(const QString& key) const;

  [[nodiscard]] bool setString(const QString& key, const QString& value);
  [[nodiscard]] bool setBool(const QString& key, bool value);
  [[nodiscard]] bool setInt(const QString& key, std::int64_t value);
  [[nodiscard]] bool setStringList(const QString& key, const QStringList& value);

  // Removing a key that does not exist succeeds.
  [[nodiscard]] bool remove(const QString& key);

 private:
  bool write(const QString& key, const QString* section, const QString& encoded);
  QString read(const QString& section, const QString& key, bool* found) const;

  QString filePath_;
};

}  // namespace zentrova
