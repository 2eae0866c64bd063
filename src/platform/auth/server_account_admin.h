#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

#include "platform/docstore/postgres_backend.h"

namespace zentrova::auth {

// One account of the shop's server, as its administrator sees it.
struct ServerAccountInfo {
  QString email;
  QString uid;
  QString staffBusiness;  // empty for owners
  bool disabled = false;
  bool locked = false;  // failed sign-ins lock it from some computer now
  QDateTime createdAt;
  QDateTime lastSignIn;  // invalid: never
  QString ownedBusiness;  // an owner's business id; empty before the first sign-in made one
};

// The administrator's commands over the server's accounts (connecting with the
// administrator's options): what the operator's tool runs. Failures throw AuthException:
// user-not-found, weak-password, or unavailable when the server cannot be used.
class ServerAccountAdmin {
 public:
  explicit ServerAccountAdmin(const docstore::ServerOptions& admin);
  ~ServerAccountAdmin();
  ServerAccountAdmin(const ServerAccountAdmin&) = delete;
  ServerAccountAdmin& operator=(const ServerAccountAdmin&) = delete;

  std::vector<ServerAccountInfo> accounts();
  // Lifts the failed-sign-in locks of an address, from every computer; how many there were.
  int unlock(const QString& email);
  // A new password (its SCRAM verifier only reaches the server) and the end of the account's
  // connections; how many were ended.
  int resetPassword(const QString& email, const QString& password);
  // Closes (true) or opens the account's login; closing ends its connections, how many.
  int setDisabled(const QString& email, bool disabled);
  // What removing an account takes with it: the businesses it owns, their documents and
  // staff accounts, and the documents in its own folder.
  struct AccountData {
    QStringList businesses;
    int documents = 0;
    int staff = 0;
    bool empty() const { return businesses.isEmpty() && documents == 0; }
  };
  AccountData dataOf(const QString& email);
  // Removes the account and its login, its connections ended first. An account that owns data
  // is refused (failed-precondition, nothing changes) unless `withData`: then its businesses,
  // their documents and staff accounts go too. What went.
  AccountData deleteAccount(const QString& email, bool withData);

 private:
  struct Link;
  QString uidOf(const QString& email);
  std::unique_ptr<Link> link_;
};

}  // namespace zentrova::auth
