#pragma once

#include <QDateTime>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <stdexcept>

#include "platform/diagnostics/coded_error.h"

namespace zentrova::auth {

// The one failure type of the account service: a code from AuthErrorCode and a Turkish
// message ready to show.
class AuthException : public CodedError {
 public:
  using CodedError::CodedError;
};

namespace AuthErrorCode {
inline const QString InvalidEmail = QStringLiteral("invalid-email");
inline const QString EmailAlreadyInUse = QStringLiteral("email-already-in-use");
inline const QString WeakPassword = QStringLiteral("weak-password");
// Unknown address and wrong password alike, so accounts cannot be probed.
inline const QString InvalidCredential = QStringLiteral("invalid-credential");
inline const QString UserDisabled = QStringLiteral("user-disabled");
inline const QString TooManyRequests = QStringLiteral("too-many-requests");
// The login's (or the server's) connections are all in use: not a failed sign-in.
inline const QString TooManyConnections = QStringLiteral("too-many-connections");
inline const QString OperationNotSupported = QStringLiteral("operation-not-supported");
// Only the operator's tool and disabling an account name a missing account; sign-in never does.
inline const QString UserNotFound = QStringLiteral("user-not-found");
inline const QString InvalidArgument = QStringLiteral("invalid-argument");
// An operation that needs a signed-in user on this instance found none.
inline const QString NoCurrentUser = QStringLiteral("no-current-user");
inline const QString Unavailable = QStringLiteral("unavailable");
inline const QString Internal = QStringLiteral("internal-error");
}  // namespace AuthErrorCode

// Cost of the argon2id password hash. The defaults are libsodium's "interactive" limits
// (about 60 ms and 64 MiB per hash); the deployment configuration may raise them.
struct AuthOptions {
  std::uint64_t opsLimit = 2;
  std::size_t memLimit = std::size_t{64} * 1024 * 1024;

  // libsodium's minimum: fast, for tests only.
  static AuthOptions minimalForTests();
};

// A signed-in account as one service instance sees it.
class AuthUser {
 public:
  AuthUser() = default;
  AuthUser(QString uid, QString email, QDateTime lastSignInTime, QString idToken)
      : uid_(std::move(uid)),
        email_(std::move(email)),
        lastSignInTime_(std::move(lastSignInTime)),
        idToken_(std::move(idToken)) {}

  const QString& uid() const { return uid_; }
  // The normalised address: trimmed and lower-case.
  const QString& email() const { return email_; }
  // There is no anonymous sign-in here; kept because callers ask.
  bool isAnonymous() const { return false; }
  const QDateTime& lastSignInTime() const { return lastSignInTime_; }
  // Bearer token of this sign-in; valid until it ends. A secret: never log it.
  const QString& idToken() const { return idToken_; }

  friend bool operator==(const AuthUser&, const AuthUser&) = default;

 private:
  QString uid_;
  QString email_;
  QDateTime lastSignInTime_;
  QString idToken_;
};

struct UserCredential {
  AuthUser user;
};

}  // namespace zentrova::auth
