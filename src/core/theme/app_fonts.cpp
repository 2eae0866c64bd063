/*
 * Registers the Noto Sans files in `dir` with Qt and sets the application font from the first
 * family that loads.
 */
#include "core/theme/app_fonts.h"

#include <QDir>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>

namespace zentrova::theme {

QString applyAppFont(const QString& dir) {
  QString family;
  for (const char* file :
       {"NotoSans-Regular.ttf", "NotoSans-Bold.ttf", "NotoSans-Italic.ttf", "NotoSans-BoldItalic.ttf"}) {
    const int id = QFontDatabase::addApplicationFont(QDir(dir).filePath(QLatin1String(file)));
    // A file that is missing or fails to load is skipped, and the others still register.
    if (id < 0) continue;
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    // Only the first family found is kept; later files register but do not change it.
    if (family.isEmpty() && !families.isEmpty()) family = families.first();
  }
  if (family.isEmpty()) return {};
  QFont font(family);
  font.setPixelSize(14);
  font.setHintingPreference(QFont::PreferVerticalHinting);
  QGuiApplication::setFont(font);
  return family;
}

}  // namespace zentrova::theme
