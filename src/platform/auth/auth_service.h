#pragma once

#include <QString>
#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "platform/auth/auth_types.h"
#include "platform/clock/clock.h"

class QObject;
class QThreadPool;

namespace zentrova::auth {

class AccountStore;
struct AuthListenerRegistry;

using AuthState = std::optional<AuthUser>;
using AuthStateCallback = std::function<void(const AuthState&)>;

// Keeps a state listener alive; destroying it (or reset()) stops delivery at once, also of a
// change that happened but has not been delivered yet. May outlive the service.
class AuthStateSubscription {
 public:
  AuthStateSubscription() = default;
  ~AuthStateSubscription();
  AuthStateSubscription(AuthStateSubscription&& other) noexcept;
  AuthStateSubscription& operator=(AuthStateSubscription&& other) noexcept;
  AuthStateSubscription(const AuthStateSubscription&) = delete;
  AuthStateSubscription& operator=(const AuthStateSubscription&) = delete;

  void reset();

 private:
  friend class AuthService;
  AuthStateSubscription(std::weak_ptr<AuthListenerRegistry> registry, std::uint64_t id)
      : registry_(std::move(registry)), id_(id) {}

  std::weak_ptr<AuthListenerRegistry> registry_;
  std::uint64_t id_ = 0;
};

// Sign-in and accounts. This class keeps them on this computer (below); ServerAuthService
// keeps them on the shop's server, where each account is a login of its own.
//
// E-mail/password accounts kept on this computer, in the auth_* tables of the data
// directory's zentrova.db. The default instance keeps its sign-in across restarts through a
// session token in a file of the data directory (owner-only); named instances (see instance())
// never persist theirs. Every failure is an AuthException. Use from one thread (the GUI's).
class AuthService {
 public:
  // Opens (creating when needed) the account store in `dataDir` and resumes a saved sign-in.
  AuthService(const QString& dataDir, AuthOptions options, std::shared_ptr<const Clock> clock);
  virtual ~AuthService();
  AuthService(const AuthService&) = delete;
  AuthService& operator=(const AuthService&) = delete;

  // The file in the data directory that holds the default instance's session token.
  static QString sessionFileName() { return QStringLiteral("auth_session"); }

  // Empty for the default instance.
  const QString& name() const { return name_; }
  const AuthState& currentUser() const { return current_; }

  // Both trim and lower-case the address. Sign-in refuses an unknown address and a wrong
  // password alike with "invalid-credential".
  virtual UserCredential signInWithEmailAndPassword(const QString& email, const QString& password);
  // Creates the account and signs it in.
  virtual UserCredential createUserWithEmailAndPassword(const QString& email, const QString& password);

  // The same two with the password's argon2 work on a worker thread, so the caller's window
  // keeps painting. `done` hears the credential or the failure (an AuthException) on this
  // thread, always on a later turn, and not at all once `context` is gone; the sign-in itself
  // completes either way. Nothing about the account changes before the work is done.
  using CredentialDone = std::function<void(std::optional<UserCredential> credential, std::exception_ptr error)>;
  virtual void signInWithEmailAndPasswordAsync(const QString& email, const QString& password, QObject* context,
                                       CredentialDone done);
  virtual void createUserWithEmailAndPasswordAsync(const QString& email, const QString& password, QObject* context,
                                           CredentialDone done);
  virtual void signOut();
  // Whether this instance's sign-in still stands in the account store. When something else
  // ended it (the operator reset the password, disabled or removed the account), this
  // instance is signed out here too, listeners told, and the answer is false. A store that
  // cannot be read changes nothing.
  virtual bool checkSession();
  // The same check for a screen: `done` gets the answer on this thread, unless `context` went
  // first. The server's service asks on a worker; this one's store answers at once.
  virtual void checkSessionAsync(QObject* context, std::function<void(bool stands)> done);

  // Removes the account that is signed in on this instance, ending every session of it;
  // this instance is then signed out. "no-current-user" when nobody is signed in here.
  virtual void deleteCurrentUser();
  // Disables another account and ends all its sessions; it cannot sign in again until
  // re-enabled. Who may do this is the caller's decision: this only insists on a signed-in
  // user here ("no-current-user") who is not the account itself ("invalid-argument").
  // "user-not-found" for an unknown id.
  virtual void disableAccount(const QString& uid);
  // Gives a disabled account back its use with a new password and returns its id. The same
  // caller rules as disableAccount; "email-already-in-use" when the account is not disabled,
  // "user-not-found" when there is none.
  virtual QString reenableAccount(const QString& email, const QString& password);
  // The same with the password's argon2 work on a worker; the credential names the account
  // and opens no session.
  virtual void reenableAccountAsync(const QString& email, const QString& password, QObject* context, CredentialDone done);

  // There is no mail transport: always throws "operation-not-supported".
  void sendPasswordResetEmail(const QString& email);
  // There is no phone-verification provider: always throws "operation-not-supported".
  UserCredential signInWithPhoneCode(const QString& verificationId, const QString& smsCode);

  // The account of a live sign-in's identity token, of any instance; none otherwise.
  virtual std::optional<QString> verifyIdToken(const QString& idToken) const;
  // The stored (normalised) e-mail address of account `uid`; none for an unknown one.
  virtual std::optional<QString> accountEmail(const QString& uid) const;

  // `callback` gets the current state and then every sign-in and sign-out, each on a later
  // turn of the event loop, never inside the call that caused it.
  AuthStateSubscription addStateListener(AuthStateCallback callback);

  // How many password hashes and verifications the account store has computed: a refusal
  // must cost the same work whether or not the address has an account.
  virtual std::uint64_t passwordWork() const;
  // The threads the argon2 work runs on: this service's own, so that a hash never waits behind
  // (or holds up) the shared pool that painting and loading use.
  QThreadPool& passwordWorkers() { return *passwordWorkers_; }

  // A separate service over the same accounts, created on first use, whose sign-in is never
  // saved and does not touch this instance's. The reference is valid until deleteInstance.
  virtual AuthService& instance(const QString& name);
  // Ends the named instance's sign-in and destroys it; false when there is none of that name.
  virtual bool deleteInstance(const QString& name);

 protected:
  // For implementations that keep accounts elsewhere (no account store here).
  explicit AuthService(QString name);
  // Sets the signed-in user and tells the listeners (on a later turn).
  void setCurrentUser(AuthState user);
  void answerLater(QObject* context, CredentialDone done, std::exception_ptr error);
  QObject* dispatcher() const { return dispatcher_.get(); }
  // The address normalized; throws "invalid-email" when it cannot be one.
  static QString checkedEmail(const QString& email);
  // Throws unless someone is signed in and `uid` is another account.
  void checkDisableTarget(const QString& uid) const;
  // Back on the GUI thread after a worker: `finish` makes the credential unless the worker
  // failed (`error`), and `done` hears the outcome unless the caller it had has gone.
  static void answerFromWorker(const std::function<UserCredential()>& finish, std::exception_ptr error,
                               const QObject* caller, bool hasCaller, const CredentialDone& done);

 private:
  AuthService(std::shared_ptr<AccountStore> store, QString name);
  bool persistent() const { return !sessionFile_.isEmpty(); }
  void resumeSavedSession();
  AuthUser startSession(const QString& uid, const QString& email);
  // Runs `work` on a worker, then `finish` here; `finish`'s credential or throw goes to `done`.
  void runPasswordWork(std::function<QByteArray()> work, std::function<UserCredential(const QByteArray&)> finish,
                       QObject* context, CredentialDone done);
  void endTransientSessions();
  void notify();
  void deliver(std::uint64_t listenerId, const AuthState& state);

  std::shared_ptr<AccountStore> store_;
  QString name_;
  QString sessionFile_;
  AuthState current_;
  std::int64_t sessionId_ = 0;
  std::shared_ptr<AuthListenerRegistry> listeners_;
  std::unique_ptr<QObject> dispatcher_;
  std::map<QString, std::unique_ptr<AuthService>> instances_;
  // Last: destroyed first, it waits for a running hash, whose answer then finds no dispatcher.
  std::unique_ptr<QThreadPool> passwordWorkers_;
};

}  // namespace zentrova::auth
