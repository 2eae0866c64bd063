/*
 * Turns free text into a file name. It replaces reserved and control characters with "_", strips
 * edge dots and blanks, and caps the length. It prefixes device names and falls back when nothing
 * usable remains.
 */
#include "core/text/file_names.h"

#include <QRegularExpression>

namespace zentrova {

QString safeFileName(const QString& text, const QString& extension, const QString& fallback) {
  QString name;
  name.reserve(text.size());
  for (const QChar c : text.trimmed()) {
    const bool reserved = QStringLiteral("/\\:*?\"<>|").contains(c);
    const bool control = c.category() == QChar::Other_Control || c.category() == QChar::Other_Format ||
                         c.category() == QChar::Separator_Line || c.category() == QChar::Separator_Paragraph;
    name += reserved || control ? QLatin1Char('_') : c;
  }
  static const QRegularExpression kEdges(QStringLiteral("^[\\s.]+|[\\s.]+$"));
  // Runs after the replacements: " .report. " trims to ".report." and then loses its edge dots,
  // leaving "report".
  name.remove(kEdges);
  if (name.size() > 120) name = name.left(120).trimmed();
  static const QRegularExpression kDevice(QStringLiteral("^(CON|PRN|AUX|NUL|COM[0-9]|LPT[0-9])(\\..*)?$"),
                                          QRegularExpression::CaseInsensitiveOption);
  if (kDevice.match(name).hasMatch()) name.prepend(QLatin1Char('_'));
  if (name.isEmpty() || name.count(QLatin1Char('_')) == name.size()) name = fallback;
  if (!extension.isEmpty() && !name.endsWith(extension, Qt::CaseInsensitive)) name += extension;
  return name;
}

}  // namespace zentrova
