#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "platform/docstore/postgres_backend.h"

namespace zentrova::auth {

// The SQL of the shared store's accounts and access rules (roles, tables, row policies and
// the SECURITY DEFINER functions accounts are managed through).
const char* serverAccessSql();

// Installs the accounts and access rules into a store's database (whose tables must exist),
// connecting with `admin`, a login that may create roles. False when they are already there.
// Throws docstore's unavailable (in Turkish) when that cannot be done.
bool installServerAccess(const docstore::ServerOptions& admin);

// What only a superuser can close in the store's database (a login filling the server-wide lock
// table with advisory locks or the disk with large objects and temporary files): the SQL still
// to run there as the superuser (`sql`, one statement a line; empty when it was run) and the
// database's name, quoted for SQL. `settings` names the stored defaults of the shop's logins
// the set-up could not clear ("login: name=value"); `limits` names the logins whose connection
// limit and timeouts it could not set (one the administrator may not alter); `sql` mends both.
struct SuperuserHardening {
  QString database;
  QString sql;
  QStringList settings;
  QStringList limits;
};
SuperuserHardening superuserHardening(const docstore::ServerOptions& admin);

// Lets devices connect before a sign-in as "zentrova_device" with `password`; the server gets
// only its SCRAM verifier.
void setDeviceLoginPassword(const docstore::ServerOptions& admin, const QByteArray& password);

// The SCRAM-SHA-256 verifier of `password`, made here, so the clear password never reaches
// the server's statements or logs.
QByteArray scramVerifier(pg_conn* conn, const QByteArray& password);

// What a device shows to be told the login name of `email` (see zentrova_login_name): made
// from the password with argon2id (salted by the address), so the server keeps only a digest
// of something the password alone gives. Hex; throws docstore's unavailable when it cannot.
QByteArray loginProof(const QString& email, const QByteArray& password);

}  // namespace zentrova::auth
