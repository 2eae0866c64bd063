/*
 * Turns a captured exception into text fit for the user; a null pointer gives an empty string.
 * Auth, record-format and config exceptions pass their own message straight through. Store errors
 * and other standard exceptions pass their message only when it names no internals. Otherwise the
 * real text is logged and replaced with a fixed Turkish sentence.
 */
#include "core/utils/error_text.h"

#include <QDebug>
#include <QRegularExpression>

#include "core/data/record_error.h"
#include "platform/auth/auth_types.h"
#include "platform/config/app_config.h"
#include "platform/docstore/error.h"

namespace zentrova {

namespace {

// A record path, a file path or the server's marker: text for the log, not for the user.
bool namesInternals(const QString& text) {
  // This matches any two runs of word characters, dots or dashes joined by "/", such as
  // "users/abc" or "logo.png/x", or the literal "(sunucu)". It is static, so it is compiled once.
  static const QRegularExpression internal(QStringLiteral(R"([\w.-]+/[\w.-]+|\(sunucu\))"));
  return text.contains(internal);
}

QString storeText(const docstore::DatabaseException& e) {
  // A readable message wins over the code. Only a rejected or empty message is logged, and then it
  // is mapped by code.
  if (!e.message().isEmpty() && !namesInternals(e.message())) return e.message();
  qWarning().noquote() << "store failure:" << e.code() << e.message();
  namespace code = docstore::ErrorCode;
  if (e.code() == code::NotFound) return QStringLiteral("Kayıt bulunamadı; silinmiş olabilir");
  if (e.code() == code::PermissionDenied) return QStringLiteral("Bu işlem için yetkin yok");
  if (e.code() == code::Unavailable) return QStringLiteral("Kayıtlara ulaşılamadı; biraz sonra tekrar dene");
  if (e.code() == code::Aborted) return QStringLiteral("Kayıt tamamlanamadı; tekrar dene");
  if (e.code() == code::DataLoss) return QStringLiteral("Kayıt verisi bozuk");
  // Any other code falls back to the generic sentence.
  return QStringLiteral("İşlem yapılamadı");
}

}  // namespace

QString errorText(const std::exception_ptr& error) {
  if (!error) return {};
  try {
    // The std::exception handler comes after the specific types, so any of them that derives from
    // it still gets its own handling.
    std::rethrow_exception(error);
  } catch (const auth::AuthException& e) {
    return e.message();
  } catch (const docstore::DatabaseException& e) {
    return storeText(e);
  } catch (const RecordFormatError& e) {
    return e.message();
  } catch (const AppConfigError& e) {
    return e.message();
  } catch (const std::exception& e) {
    const QString text = QString::fromUtf8(e.what());
    if (text.isEmpty() || namesInternals(text)) {
      qWarning().noquote() << "failure:" << text;
      return QStringLiteral("Beklenmeyen bir hata oluştu");
    }
    return text;
  } catch (...) {
    return QStringLiteral("Bilinmeyen hata");
  }
}

}  // namespace zentrova
