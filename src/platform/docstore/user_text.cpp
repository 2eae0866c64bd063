/*
 * Turns failures into text a user may see: a message passes through unless it is empty or matches
 * the internals pattern. A message that does not pass is logged with qWarning and replaced, for
 * store failures by a fixed Turkish text picked by error code, otherwise by a generic one.
 */
#include "platform/docstore/user_text.h"

#include <QDebug>
#include <QRegularExpression>

namespace zentrova::docstore {

bool namesInternals(const QString& text) {
  // Matches two runs of word characters, dots or dashes joined by a slash, such as "a/b" or
  // "x.y/z", or the literal parenthesized marker.
  static const QRegularExpression internal(QStringLiteral(R"([\w.-]+/[\w.-]+|\(sunucu\))"));
  return text.contains(internal);
}

QString userText(const DatabaseException& e) {
  if (!e.message().isEmpty() && !namesInternals(e.message())) return e.message();
  qWarning().noquote() << "store failure:" << e.code() << e.message();
  if (e.code() == ErrorCode::NotFound) return QStringLiteral("Kayıt bulunamadı; silinmiş olabilir");
  if (e.code() == ErrorCode::PermissionDenied) return QStringLiteral("Bu işlem için yetkin yok");
  if (e.code() == ErrorCode::Unavailable) return QStringLiteral("Kayıtlara ulaşılamadı; biraz sonra tekrar dene");
  if (e.code() == ErrorCode::Aborted) return QStringLiteral("Kayıt tamamlanamadı; tekrar dene");
  if (e.code() == ErrorCode::DataLoss) return QStringLiteral("Kayıt verisi bozuk");
  return QStringLiteral("İşlem yapılamadı");
}

QString userText(const std::exception& e) {
  // A store failure reached through a base reference still gets its code-based wording.
  if (const auto* store = dynamic_cast<const DatabaseException*>(&e)) return userText(*store);
  const QString text = QString::fromUtf8(e.what());
  if (text.isEmpty() || namesInternals(text)) {
    qWarning().noquote() << "failure:" << text;
    return QStringLiteral("Beklenmeyen bir hata oluştu");
  }
  return text;
}

}  // namespace zentrova::docstore
