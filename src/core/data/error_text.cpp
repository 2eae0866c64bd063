/*
 * Turns a captured exception into the text a screen shows by rethrowing it and catching the known
 * types in turn. An auth failure with an empty message, or a record failure whose text exposes
 * internals, is logged with qWarning and replaced by a generic Turkish message.
 */
#include "core/data/error_text.h"

#include <QDebug>

#include "core/data/record_error.h"
#include "platform/auth/auth_types.h"
#include "platform/config/app_config.h"
#include "platform/docstore/user_text.h"

namespace zentrova {

QString errorText(const std::exception_ptr& error) {
  // A null pointer means there was no failure, so the screen gets an empty text.
  if (!error) return {};
  try {
    std::rethrow_exception(error);
  } catch (const auth::AuthException& e) {
    if (!e.message().isEmpty()) return e.message();
    // A bare code is for the log, not for the user.
    qWarning().noquote() << "auth failure:" << e.code();
    return QStringLiteral("Beklenmeyen bir hata oluştu");
  } catch (const docstore::DatabaseException& e) {
    return docstore::userText(e);
  } catch (const RecordFormatError& e) {
    // Its message names the record's path.
    if (!docstore::namesInternals(e.message())) return e.message();
    qWarning().noquote() << "record failure:" << e.message();
    return QStringLiteral("Kayıt okunamadı");
  } catch (const AppConfigError& e) {
    return e.message();
  } catch (const std::exception& e) {
    return docstore::userText(e);
  } catch (...) {
    return QStringLiteral("Bilinmeyen hata");
  }
}

}  // namespace zentrova
