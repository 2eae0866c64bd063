#include "core/utils/error_text.h"

#include "core/data/record_error.h"
#include "platform/auth/auth_types.h"
#include "platform/config/app_config.h"
#include "platform/docstore/error.h"

namespace zentrova {

QString errorText(const std::exception_ptr& error) {
  if (!error) return {};
  try {
    std::rethrow_exception(error);
  } catch (const auth::AuthException& e) {
    return e.message();
  } catch (const docstore::DatabaseException& e) {
    return e.message();
  } catch (const RecordFormatError& e) {
    return e.message();
  } catch (const AppConfigError& e) {
    return e.message();
  } catch (const std::exception& e) {
    return QString::fromUtf8(e.what());
  } catch (...) {
    return QStringLiteral("Bilinmeyen hata");
  }
}

}  // namespace zentrova
