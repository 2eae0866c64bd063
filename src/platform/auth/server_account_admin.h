#pragma once

#include <QDateTime>
#include <QString>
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

 private:
  struct Link;
  QString uidOf(const QString& email);
  std::unique_ptr<Link> link_;
};

}  // namespace zentrova::auth
