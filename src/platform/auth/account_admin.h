#pragma once

#include <QDateTime>
#include <QString>
#include <memory>
#include <vector>

#include "platform/auth/auth_types.h"
#include "platform/clock/clock.h"

namespace zentrova::auth {

class AccountStore;

// What the machine's operator may do to the accounts of a data directory (the
// zentrova-accounts tool). Works beside a running application: both use SQLite's locking.
// Failures are AuthExceptions; an unknown address is "user-not-found".
class AccountAdmin {
 public:
  struct Account {
    QString uid;
    QString email;
    bool disabled = false;
    QDateTime createdAt;       // UTC
    QDateTime lastSignInTime;  // UTC; invalid when never signed in
  };

  // Opens the store of `dataDir`; refuses ("unavailable") when it holds no zentrova.db.
  explicit AccountAdmin(const QString& dataDir, AuthOptions options = {},
                        std::shared_ptr<const Clock> clock = std::make_shared<SystemClock>());
  ~AccountAdmin();
  AccountAdmin(const AccountAdmin&) = delete;
  AccountAdmin& operator=(const AccountAdmin&) = delete;

  // Sorted by e-mail address.
  std::vector<Account> accounts();
  // Sets a new password, lifts a sign-in lockout and ends every session of the account
  // (their identity tokens stop working; a saved sign-in is not resumed). Returns how many
  // sessions ended.
  int resetPassword(const QString& email, const QString& newPassword);
  // Disabling also ends every session of the account. Returns how many sessions ended.
  int setDisabled(const QString& email, bool disabled);

 private:
  std::unique_ptr<AccountStore> store_;
};

}  // namespace zentrova::auth
