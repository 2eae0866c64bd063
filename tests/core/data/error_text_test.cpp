/*
 * Checks errorText, which turns a captured exception into the text a screen shows, choosing by the
 * exception's type and, for database errors, by their code and whether the message names a path or
 * file. A null exception pointer yields empty text.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "core/data/error_text.h"
#include "core/data/state_error.h"
#include "platform/auth/auth_types.h"
#include "platform/docstore/error.h"

namespace zentrova {
namespace {

// What a screen shows for a failure: our own Turkish messages as they are, and for a text that
// names a record path, a file or the server, a Turkish sentence of its kind instead.
TEST(ErrorText, ShowsOwnMessagesAndHidesPathsAndFiles) {
  using docstore::DatabaseException;
  namespace code = docstore::ErrorCode;
  struct Case {
    const char* name;
    std::exception_ptr error;
    QString shown;
  };
  // Each case pairs a thrown value with the exact text expected. A database message naming a path
  // or file is replaced by a sentence for its code, while one without is shown unchanged. A
  // runtime error is shown unchanged unless it names a path. A StateError gets a prefix. An
  // AuthException shows its message, or a generic sentence if the message is empty, and any other
  // thrown value gets the unknown-error text.
  const std::vector<Case> cases = {
      {"a repository's own text", std::make_exception_ptr(DatabaseException(code::InvalidArgument, "Tutar geçersiz")),
       "Tutar geçersiz"},
      {"an update of a record deleted meanwhile",
       std::make_exception_ptr(
           DatabaseException(code::NotFound, "Güncellenecek kayıt bulunamadı: businesses/123456/products/p6")),
       "Kayıt bulunamadı; silinmiş olabilir"},
      {"the server's refusal with its path",
       std::make_exception_ptr(DatabaseException(code::PermissionDenied, "izin yok: businesses/1/sales/s (sunucu)")),
       "Bu işlem için yetkin yok"},
      {"a file that cannot be opened",
       std::make_exception_ptr(DatabaseException(code::Unavailable, "Veritabanı hatası (/home/a/veri.db): disk I/O error")),
       "Kayıtlara ulaşılamadı; biraz sonra tekrar dene"},
      {"a transaction that kept losing",
       std::make_exception_ptr(DatabaseException(code::Aborted, "x: businesses/1/counters/c")),
       "Kayıt tamamlanamadı; tekrar dene"},
      {"a state refusal keeps its form", std::make_exception_ptr(StateError("Satış bulunamadı")),
       "Bad state: Satış bulunamadı"},
      {"a plain Turkish failure", std::make_exception_ptr(std::runtime_error("yazdırma kullanılamıyor")),
       "yazdırma kullanılamıyor"},
      {"a library's text with a path", std::make_exception_ptr(std::runtime_error("cannot open /tmp/x/y.pdf")),
       "Beklenmeyen bir hata oluştu"},
      {"a sign-in refusal with its message",
       std::make_exception_ptr(auth::AuthException("wrong-password", "Şifre hatalı")), "Şifre hatalı"},
      {"a sign-in refusal with only its code",
       std::make_exception_ptr(auth::AuthException("internal-error", "")), "Beklenmeyen bir hata oluştu"},
      {"anything else", std::make_exception_ptr(42), "Bilinmeyen hata"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(errorText(c.error), c.shown);
  }
  // A null exception pointer stands for no failure and is shown as empty text.
  EXPECT_TRUE(errorText(nullptr).isEmpty());
}

}  // namespace
}  // namespace zentrova
