/*
 * Carries out operator actions on an existing account database through one AccountStore opened in
 * ExistingOnly mode. Every public operation runs inside `guardStorage`. The two that write first
 * find the account with `existingUser`, then make all their changes in a single SQLite write
 * transaction, so they all commit together.
 */
#include "platform/auth/account_admin.h"

#include "platform/auth/account_store.h"
#include "platform/auth/email_address.h"

namespace zentrova::auth {

namespace {
constexpr int kMinPasswordLength = 6;

QDateTime fromMicros(std::int64_t micros) {
  // Stored times are microseconds, and integer division truncates to milliseconds: 1,500,999 µs
  // becomes 1,500 ms.
  return QDateTime::fromMSecsSinceEpoch(micros / 1000, Qt::UTC);
}

// The address is normalized and checked before lookup. A malformed address throws InvalidEmail,
// and an unknown one throws UserNotFound.
AccountStore::User existingUser(AccountStore& store, const QString& email) {
  const QString normalized = normalizeEmail(email);
  if (!isPlausibleEmail(normalized))
    throw AuthException(AuthErrorCode::InvalidEmail, QStringLiteral("Geçersiz e-posta adresi."));
  auto user = store.findUserByEmail(normalized);
  if (!user) throw AuthException(AuthErrorCode::UserNotFound, QStringLiteral("Bu e-posta adresiyle bir hesap yok."));
  return *user;
}
}  // namespace

AccountAdmin::AccountAdmin(const QString& dataDir, AuthOptions options, std::shared_ptr<const Clock> clock)
    : store_(std::make_unique<AccountStore>(dataDir, options, std::move(clock), AccountStore::Open::ExistingOnly)) {}

AccountAdmin::~AccountAdmin() = default;

std::vector<AccountAdmin::Account> AccountAdmin::accounts() {
  return guardStorage([&] {
    std::vector<Account> out;
    for (const auto& u : store_->allUsers())
      out.push_back(Account{u.uid, u.email, u.disabled, fromMicros(u.createdAt),
                            u.lastSignInAt ? fromMicros(*u.lastSignInAt) : QDateTime()});
    return out;
  });
}

int AccountAdmin::resetPassword(const QString& email, const QString& newPassword) {
  // The length is counted in code points via `toUcs4`, so a character outside the BMP counts once.
  // Five code points are rejected and six pass.
  if (newPassword.toUcs4().size() < kMinPasswordLength)
    throw AuthException(AuthErrorCode::WeakPassword, QStringLiteral("Şifre en az 6 karakter olmalı."));
  return guardStorage([&] {
    const auto user = existingUser(*store_, email);
    // The expensive hash is computed before the write transaction begins, so the database is not
    // locked while it runs.
    const QByteArray hash = store_->hashPassword(newPassword);
    sqlite::WriteTransaction tx(store_->db());
    store_->setPasswordHash(user.uid, hash);
    // The stored, already-normalized address is used, so the throttle row that is cleared matches
    // the one sign-ins record against.
    store_->clearFailures(user.email);
    const int ended = store_->closeSessionsOf(user.uid);
    tx.commit();
    return ended;
  });
}

int AccountAdmin::setDisabled(const QString& email, bool disabled) {
  return guardStorage([&] {
    const auto user = existingUser(*store_, email);
    sqlite::WriteTransaction tx(store_->db());
    store_->setDisabled(user.uid, disabled);
    // Re-enabling an account leaves its sessions alone and reports 0.
    const int ended = disabled ? store_->closeSessionsOf(user.uid) : 0;
    tx.commit();
    return ended;
  });
}

}  // namespace zentrova::auth
