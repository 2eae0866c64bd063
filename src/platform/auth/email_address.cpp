/*
 * Normalises e-mail addresses to one stored form and checks that a normalised address has a
 * plausible shape. Shape is checked in three parts: the overall length and a single "@", the local
 * part's characters and dots, then each dot-separated domain label.
 */
#include "platform/auth/email_address.h"

#include <QStringList>

namespace zentrova::auth {

namespace {
// Limits count QString code units, so an address of 254 such units passes and one of 255 fails.
constexpr qsizetype kMaxLength = 254;
constexpr qsizetype kMaxLocalLength = 64;
constexpr qsizetype kMaxLabelLength = 63;

bool isLocalChar(QChar c) {
  // Format characters such as zero-width joiners are refused with the controls, since they would
  // make two addresses look alike.
  if (c.isSpace() || c.category() == QChar::Other_Control || c.category() == QChar::Other_Format) return false;
  // Characters that only quoted local parts may hold; we accept no quoting.
  static const QString forbidden = QStringLiteral("@()<>[]\\,;:\"");
  return !forbidden.contains(c);
}

bool isLabelChar(QChar c) {
  return c.isLetterOrNumber() || c == u'-';
}
}  // namespace

QString normalizeEmail(const QString& email) {
  // Precomposed and decomposed letters look the same to a person: one address, one form.
  return email.trimmed().toLower().normalized(QString::NormalizationForm_C);
}

bool isPlausibleEmail(const QString& e) {
  if (e.isEmpty() || e.size() > kMaxLength) return false;
  const qsizetype at = e.indexOf(u'@');
  // at < 0 means no "@" and at == 0 an empty local part; differing first and last positions mean
  // more than one "@".
  if (at <= 0 || at != e.lastIndexOf(u'@')) return false;
  const QString local = e.left(at);
  const QString domain = e.mid(at + 1);
  if (local.size() > kMaxLocalLength) return false;
  for (QChar c : local)
    if (!isLocalChar(c)) return false;
  if (local.startsWith(u'.') || local.endsWith(u'.') || local.contains(QStringLiteral(".."))) return false;

  const QStringList labels = domain.split(u'.');
  // "a@b" yields one label and is refused; "a@b." yields two, but the empty last label fails
  // below.
  if (labels.size() < 2) return false;
  for (const QString& label : labels) {
    if (label.isEmpty() || label.size() > kMaxLabelLength) return false;
    if (label.startsWith(u'-') || label.endsWith(u'-')) return false;
    for (QChar c : label)
      if (!isLabelChar(c)) return false;
  }
  return true;
}

}  // namespace zentrova::auth
