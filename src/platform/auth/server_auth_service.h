#pragma once

#include <QByteArray>
#include <functional>
#include <map>
#include <memory>

#include "platform/auth/auth_service.h"
#include "platform/clock/clock.h"
#include "platform/docstore/docstore.h"
#include "platform/docstore/postgres_backend.h"

namespace zentrova::auth {

// Accounts on the shop's PostgreSQL server: every account is a login role with a SCRAM
// password, and signing in is connecting as it. Before a sign-in the service talks to the
// server as the device's login (the configuration's); it opens accounts, counts failed
// sign-ins and manages staff accounts only through the server's own functions, which check
// the caller. The password of the signed-in account stays in memory (the store reconnects
// with it) and is never written anywhere, so a sign-in does not outlive the process.
class ServerAuthService final : public AuthService {
 public:
  // Tells the store which login to use: the account's, or none (user empty: the device's).
  using LoginChanged = std::function<void(const QString& user, const QByteArray& password)>;
  // Called on the signing-in thread once the server took the password, before LoginChanged:
  // the store connects as the account there, so switching to it later waits for nothing.
  using PrepareLogin = std::function<void(const QString& user, const QByteArray& password)>;

  ServerAuthService(docstore::ServerOptions device, LoginChanged loginChanged, PrepareLogin prepareLogin = {});
  ~ServerAuthService() override;

  UserCredential signInWithEmailAndPassword(const QString& email, const QString& password) override;
  UserCredential createUserWithEmailAndPassword(const QString& email, const QString& password) override;
  void signInWithEmailAndPasswordAsync(const QString& email, const QString& password, QObject* context,
                                       CredentialDone done) override;
  void createUserWithEmailAndPasswordAsync(const QString& email, const QString& password, QObject* context,
                                           CredentialDone done) override;
  void signOut() override;
  // Asks the server whether this account may still sign in; a removed or suspended member
  // (whose connection the server ended) is signed out here. An unreachable server changes nothing.
  bool checkSession() override;
  // Asks on a worker over a connection of its own (closed after it); signs out here when
  // the answer is no and the same account is still signed in. One check at a time.
  void checkSessionAsync(QObject* context, std::function<void(bool)> done) override;
  // Only for an account a named instance opened (an undone staff creation).
  void deleteCurrentUser() override;
  void disableAccount(const QString& uid) override;
  QString reenableAccount(const QString& email, const QString& password) override;
  void reenableAccountAsync(const QString& email, const QString& password, QObject* context,
                            CredentialDone done) override;
  std::optional<QString> verifyIdToken(const QString& idToken) const override;
  std::optional<QString> accountEmail(const QString& uid) const override;
  std::uint64_t passwordWork() const override { return 0; }
  AuthService& instance(const QString& name) override;
  bool deleteInstance(const QString& name) override;

  // The login role of an address, told by the server only for the right password (what
  // sign-in connects as); empty for an unknown address or a wrong password.
  QString loginName(const QString& email, const QByteArray& password);

 private:
  struct Link;
  ServerAuthService(ServerAuthService* parent, QString name);
  // The connection server functions are called on: the signed-in account's, else the
  // parent's (for named instances), else the device's.
  Link& callLink();
  // Closes the account's link callLink made (here and the parent's): opened per call.
  void closeLinks();
  Link& deviceLink();
  // A new link as the device's login; throws when the server cannot be reached.
  static std::unique_ptr<Link> connectDevice(const docstore::ServerOptions& options);
  QString checkedSignInAddress(const QString& email);
  UserCredential finishSignIn(const QString& email, const QString& role, const QByteArray& password, pg_conn* conn);
  // A whole sign-in on any thread: the address checked, the password's proof, the account's
  // login, connecting as it; `device` is the device's link (made when null) and comes back.
  struct SignedIn;
  static SignedIn signInWith(std::unique_ptr<Link> device, const docstore::ServerOptions& options,
                             const QString& address, const QByteArray& secret, const PrepareLogin& prepare);
  // The usual way: the devices' login checks the address and tells the account's login.
  static SignedIn signInThroughDevice(std::unique_ptr<Link> device, const docstore::ServerOptions& options,
                                      const QString& address, const QByteArray& secret, const PrepareLogin& prepare);
  // Straight to `role` (known on this computer from an earlier sign-in); `out` is left as it
  // was unless that succeeds or the account itself refuses.
  static void signInDirectly(SignedIn& out, const docstore::ServerOptions& options, const QString& role,
                             const PrepareLogin& prepare);
  // The frame of both: the device's link made when needed, `steps` run with it, any failure
  // kept in the outcome for the caller's thread.
  static SignedIn attemptWithDevice(std::unique_ptr<Link> device, const docstore::ServerOptions& options,
                                    const QString& address, const QByteArray& secret,
                                    const std::function<void(Link&, SignedIn&)>& steps);
  // The account's connection `conn` becomes the session: the server records the sign-in, and
  // the store's connection as the account is made ahead.
  static void openSession(SignedIn& out, pg_conn* conn, const QByteArray& proof, const PrepareLogin& prepare);
  // Opening an account and signing in as it, on any thread, as signInWith.
  static SignedIn signUpWith(std::unique_ptr<Link> device, const docstore::ServerOptions& options,
                             const QString& address, const QByteArray& secret, const PrepareLogin& prepare);
  // Takes a sign-in made by signInWith as this service's session.
  UserCredential adoptSignIn(SignedIn& done);
  using SignInWork = SignedIn (*)(std::unique_ptr<Link>, const docstore::ServerOptions&, const QString&,
                                  const QByteArray&, const PrepareLogin&);
  // Runs `work` (signInWith or signUpWith) on a worker with the device's link; its outcome
  // becomes the session on this thread and answers `done`.
  void signInOnWorker(SignInWork work, const QString& address, const QString& password, QObject* context,
                      CredentialDone done);
  // Refuses a sign-in the server already counted (no login for that address and password).
  [[noreturn]] static void refuseUnknown();
  void refuseSignIn(const QString& email, pg_conn* conn);
  void dropSession();
  // Hands an answer computed now to `done` on a later turn, unless `context` has gone.
  void answerSoon(QObject* context, CredentialDone done, std::optional<UserCredential> credential,
                  std::exception_ptr error);

  ServerAuthService* parent_ = nullptr;
  docstore::ServerOptions device_;
  LoginChanged loginChanged_;
  PrepareLogin prepareLogin_;
  std::unique_ptr<Link> device_link_;
  std::unique_ptr<Link> session_;
  QByteArray password_;
  std::map<QString, std::unique_ptr<ServerAuthService>> instances_;
  // One session check at a time, on a worker.
  struct Watch;
  std::shared_ptr<Watch> watch_;
};

// A computer on the shop's server, made as the application makes one: its store connects in the
// background as the devices' login, and a sign-in moves it to the account, the connection made
// ahead on the sign-in's worker. `db` is declared first so `auth`, which calls it, goes first.
struct ServerDevice {
  std::unique_ptr<docstore::Database> db;
  std::unique_ptr<ServerAuthService> auth;
};
ServerDevice openServerDevice(const docstore::ServerOptions& options, std::shared_ptr<const Clock> clock);

}  // namespace zentrova::auth
