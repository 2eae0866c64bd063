#pragma once

#include <QByteArray>
#include <QString>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/auth/auth_types.h"
#include "platform/clock/clock.h"
#include "platform/sqlite/sqlite_db.h"

namespace zentrova::auth {

// The account tables (auth_*) in the data directory's zentrova.db, on a connection of
// their own. Used by AuthService and AccountAdmin; not part of the public interface.
// Secrets never leave this class in the clear except the freshly drawn tokens it returns.
class AccountStore {
 public:
  enum class Open { CreateIfMissing, ExistingOnly };

  // Throws AuthException ("unavailable") naming the file when it cannot be opened.
  AccountStore(const QString& dataDir, AuthOptions options, std::shared_ptr<const Clock> clock, Open mode);
  ~AccountStore();
  AccountStore(const AccountStore&) = delete;
  AccountStore& operator=(const AccountStore&) = delete;

  static QString databaseFile(const QString& dataDir);

  sqlite::Database& db() { return *db_; }
  std::int64_t nowMicros() const { return clock_->nowMicros(); }

  // Passwords (argon2id). hashPassword throws "internal-error" when libsodium cannot. These
  // two may run on a worker thread while the store lives: they touch no table.
  QByteArray hashPassword(const QString& password) const;
  // How many argon2 computations (hashes and verifications) this store has run.
  std::uint64_t passwordWork() const { return passwordWork_.load(); }
  bool verifyPassword(const QByteArray& hash, const QString& password) const;
  // Costs what a verification costs, for addresses that have no account.
  void spendVerification(const QString& password);
  // What spendVerification checks against; empty until the first miss made it.
  const QByteArray& decoyHash() const { return decoyHash_; }
  void setDecoyHash(const QByteArray& hash) { decoyHash_ = hash; }

  struct User {
    QString uid;
    QString email;
    QByteArray passwordHash;
    bool disabled = false;
    std::int64_t createdAt = 0;
    std::optional<std::int64_t> lastSignInAt;
  };
  std::optional<User> findUserByEmail(const QString& normalizedEmail);
  std::optional<User> findUserByUid(const QString& uid);
  std::vector<User> allUsers();
  // Throws "email-already-in-use" when the address is taken.
  User insertUser(const QString& normalizedEmail, const QByteArray& passwordHash);
  void setLastSignIn(const QString& uid, std::int64_t at);
  void setPasswordHash(const QString& uid, const QByteArray& hash);
  void setDisabled(const QString& uid, bool disabled);
  // Removes the account; its sessions go with it.
  void deleteUser(const QString& uid);

  struct NewSession {
    std::int64_t id = 0;
    QString idToken;
    QString sessionToken;  // empty unless persistent
  };
  NewSession openSession(const QString& uid, bool persistent);
  void closeSession(std::int64_t id);
  // The session still exists and its account is enabled.
  bool sessionStands(std::int64_t id);
  int closeSessionsOf(const QString& uid);
  struct Resumed {
    std::int64_t id = 0;
    User user;
    QString idToken;
  };
  // The persistent session whose token this is, with a fresh identity token; none when the
  // token is unknown or the account is disabled (that session is then closed).
  std::optional<Resumed> resumeSession(const QString& sessionToken);
  std::optional<QString> uidForIdToken(const QString& idToken);
  // Sessions of named instances that a crash left behind.
  void purgeStaleTransientSessions();

  // Failed sign-ins per address. checkThrottle throws "too-many-requests" during a lockout.
  void checkThrottle(const QString& normalizedEmail);
  void recordFailure(const QString& normalizedEmail);
  void clearFailures(const QString& normalizedEmail);

 private:
  void createSchema();

  AuthOptions options_;
  std::shared_ptr<const Clock> clock_;
  std::unique_ptr<sqlite::Database> db_;
  QByteArray decoyHash_;
  mutable std::atomic<std::uint64_t> passwordWork_ = 0;
};

// Runs `f`, turning a storage failure into AuthException ("unavailable").
template <class F>
auto guardStorage(F&& f) -> decltype(f()) {
  try {
    return f();
  } catch (const sqlite::SqliteError& e) {
    throw AuthException(AuthErrorCode::Unavailable,
                        QStringLiteral("Hesap veritabanına erişilemedi: %1").arg(e.message()));
  }
}

}  // namespace zentrova::auth
