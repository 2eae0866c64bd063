/*
 * Provides email-and-password accounts over AccountStore: sign-in, account creation, sign-out,
 * disabling and re-enabling accounts, and state listeners. The service built from a data directory
 * keeps its sign-in across restarts through a token file there; named instances made by instance()
 * share its store and keep no file. Every sign-in ends in startSession, which writes the session
 * row, current_ and sessionId_ together and then notifies listeners through queued calls on
 * dispatcher_. The async variants check input on the calling thread, run the argon2 work on
 * passwordWorkers_, and finish on the application's thread, where they look the account up again.
 */
#include "platform/auth/auth_service.h"

#include <QDir>
#include <QFile>
#include <QMetaObject>
#include <QCoreApplication>
#include <QObject>
#include <QPointer>
#include <QThreadPool>
#include <QTimer>
#include <QtGlobal>
#include <cstdio>
#include <exception>

#include "platform/auth/account_store.h"
#include "platform/auth/email_address.h"
#include "platform/sqlite/sqlite_db.h"

namespace zentrova::auth {

// Shared by the service and its subscriptions, which hold it weakly. Callbacks are held by
// shared_ptr so a delivery can keep one alive after it is erased. Ids start at 1 because 0 marks a
// subscription that holds nothing.
struct AuthListenerRegistry {
  std::map<std::uint64_t, std::shared_ptr<AuthStateCallback>> callbacks;
  std::uint64_t nextId = 1;
};

namespace {
// Counted in code points (toUcs4 in the callers), so a character outside the BMP counts once, not
// twice.
constexpr int kMinPasswordLength = 6;
// Tokens are 32 random bytes in unpadded base64url.
constexpr qsizetype kTokenLength = 43;

// Truncates to milliseconds: 1 500 999 µs becomes 1500 ms.
QDateTime fromMicros(std::int64_t micros) {
  return QDateTime::fromMSecsSinceEpoch(micros / 1000, Qt::UTC);
}

// Accepts only exactly kTokenLength characters from the base64url alphabet, so a damaged or
// foreign file never reaches the store as a token.
bool isTokenText(const QByteArray& text) {
  if (text.size() != kTokenLength) return false;
  for (char c : text) {
    const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    if (!ok) return false;
  }
  return true;
}

// Marked noreturn so callers need no code after it.
[[noreturn]] void sessionFileFailure(const QString& path, const QString& why) {
  throw AuthException(AuthErrorCode::Unavailable,
                      QStringLiteral("Oturum bilgisi kaydedilemedi (%1): %2").arg(path, why));
}

// Written to a new owner-only file, then renamed over the old one, so the token is never
// readable by others and a crash leaves either the old file or the new.
void writeSessionFile(const QString& path, const QString& token) {
  // A non-empty result from replacePrivateFile is the reason the write failed.
  if (const QString why = sqlite::replacePrivateFile(path, token.toLatin1()); !why.isEmpty()) sessionFileFailure(path, why);
}

// Gives an empty string when the file is missing, unreadable or not a token. Reading two bytes
// past the token lets a trailing "\r\n" or "\n" through, which trimmed() then drops.
QString readSessionFile(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  const QByteArray text = f.read(kTokenLength + 2).trimmed();
  return isTokenText(text) ? QString::fromLatin1(text) : QString();
}
}  // namespace

// Unsubscribes, so the callback receives nothing more.
AuthStateSubscription::~AuthStateSubscription() {
  reset();
}

// The source is left with id 0 and an empty registry, so its destructor erases nothing.
AuthStateSubscription::AuthStateSubscription(AuthStateSubscription&& other) noexcept
    : registry_(std::move(other.registry_)), id_(std::exchange(other.id_, 0)) {}

// Drops this object's own subscription before taking over the other one. The self check keeps a
// self-move from cancelling it.
AuthStateSubscription& AuthStateSubscription::operator=(AuthStateSubscription&& other) noexcept {
  if (this != &other) {
    reset();
    registry_ = std::move(other.registry_);
    id_ = std::exchange(other.id_, 0);
  }
  return *this;
}

// When the service and its registry are already gone, there is nothing to erase.
void AuthStateSubscription::reset() {
  if (auto registry = registry_.lock()) registry->callbacks.erase(id_);
  registry_.reset();
  id_ = 0;
}

// Purging stale transient sessions runs before the saved session is resumed. Storage errors from
// both steps become AuthException ("unavailable").
AuthService::AuthService(const QString& dataDir, AuthOptions options, std::shared_ptr<const Clock> clock)
    : store_(std::make_shared<AccountStore>(dataDir, options, std::move(clock), AccountStore::Open::CreateIfMissing)),
      sessionFile_(QDir(dataDir).filePath(sessionFileName())),
      listeners_(std::make_shared<AuthListenerRegistry>()),
      dispatcher_(std::make_unique<QObject>()),
      passwordWorkers_(std::make_unique<QThreadPool>()) {
  guardStorage([&] {
    store_->purgeStaleTransientSessions();
    resumeSavedSession();
  });
}

// A named instance: it shares the store, gets no session file and starts signed out.
AuthService::AuthService(std::shared_ptr<AccountStore> store, QString name)
    : store_(std::move(store)),
      name_(std::move(name)),
      listeners_(std::make_shared<AuthListenerRegistry>()),
      dispatcher_(std::make_unique<QObject>()),
      passwordWorkers_(std::make_unique<QThreadPool>()) {}

// Has no store, so the destructor skips session cleanup for it.
AuthService::AuthService(QString name)
    : name_(std::move(name)),
      listeners_(std::make_shared<AuthListenerRegistry>()),
      dispatcher_(std::make_unique<QObject>()),
      passwordWorkers_(std::make_unique<QThreadPool>()) {}

// Replaces the state directly, without touching any session row, and notifies listeners.
void AuthService::setCurrentUser(AuthState user) {
  current_ = std::move(user);
  notify();
}

// A destructor must not throw, so a failure to close sessions is swallowed here.
AuthService::~AuthService() {
  if (!store_) return;
  try {
    endTransientSessions();
  } catch (...) {
    // Left behind, such a session is purged by age at the next start.
  }
}

// A missing or malformed file is deleted. So is one whose token the store no longer accepts,
// unknown or for a disabled account. No listener is notified; each one receives current_ when it
// subscribes.
void AuthService::resumeSavedSession() {
  const QString token = readSessionFile(sessionFile_);
  if (token.isEmpty()) {
    QFile::remove(sessionFile_);
    return;
  }
  const auto resumed = store_->resumeSession(token);
  if (!resumed) {
    QFile::remove(sessionFile_);
    return;
  }
  sessionId_ = resumed->id;
  current_ =
      AuthUser(resumed->user.uid, resumed->user.email,
               resumed->user.lastSignInAt ? fromMicros(*resumed->user.lastSignInAt) : QDateTime(), resumed->idToken);
}

std::uint64_t AuthService::passwordWork() const { return store_->passwordWork(); }

// The throttle is checked before any lookup. An unknown address still costs one verification, and
// both kinds of miss count as a failure for the address. A disabled account is revealed only after
// its password matched.
UserCredential AuthService::signInWithEmailAndPassword(const QString& email, const QString& password) {
  const QString address = checkedEmail(email);
  return guardStorage([&] {
    store_->checkThrottle(address);
    const auto user = store_->findUserByEmail(address);
    bool ok = false;
    if (user)
      ok = store_->verifyPassword(user->passwordHash, password);
    else
      store_->spendVerification(password);
    if (!ok) {
      store_->recordFailure(address);
      throw AuthException(AuthErrorCode::InvalidCredential, QStringLiteral("E-posta veya şifre hatalı."));
    }
    // Told only to whoever knows the password, so it reveals no account.
    if (user->disabled)
      throw AuthException(AuthErrorCode::UserDisabled, QStringLiteral("Bu hesap devre dışı bırakılmış."));
    return UserCredential{startSession(user->uid, user->email)};
  });
}

// The length check runs before storage is touched. insertUser still refuses an address taken
// between the lookup and the insert.
UserCredential AuthService::createUserWithEmailAndPassword(const QString& email, const QString& password) {
  const QString address = checkedEmail(email);
  if (password.toUcs4().size() < kMinPasswordLength)
    throw AuthException(AuthErrorCode::WeakPassword, QStringLiteral("Şifre en az 6 karakter olmalı."));
  return guardStorage([&] {
    if (store_->findUserByEmail(address))
      throw AuthException(AuthErrorCode::EmailAlreadyInUse,
                          QStringLiteral("Bu e-posta adresiyle zaten bir hesap var."));
    const auto user = store_->insertUser(address, store_->hashPassword(password));
    return UserCredential{startSession(user.uid, user.email)};
  });
}

// The normalized form is the key for lookups, throttling and storage, so differently written forms
// of one address meet in one account.
QString AuthService::checkedEmail(const QString& email) {
  const QString normalized = normalizeEmail(email);
  if (!isPlausibleEmail(normalized))
    throw AuthException(AuthErrorCode::InvalidEmail, QStringLiteral("Geçersiz e-posta adresi."));
  return normalized;
}

// Requires someone signed in and refuses their own uid.
void AuthService::checkDisableTarget(const QString& uid) const {
  if (!current_)
    throw AuthException(AuthErrorCode::NoCurrentUser, QStringLiteral("Bu işlem için giriş yapılmış olmalı."));
  if (uid == current_->uid())
    throw AuthException(AuthErrorCode::InvalidArgument, QStringLiteral("Kendi hesabını devre dışı bırakamazsın."));
}

// Runs on the application's thread. finish runs only when the worker succeeded, and an exception
// from finish is delivered like one from the worker. done is skipped when it is empty or when the
// caller's context was given but has since been destroyed. An exception thrown by done is logged,
// not propagated.
void AuthService::answerFromWorker(const std::function<UserCredential()>& finish, std::exception_ptr error,
                                   const QObject* caller, bool hasCaller, const CredentialDone& done) {
  std::optional<UserCredential> credential;
  if (!error) {
    try {
      credential = finish();
    } catch (...) {
      error = std::current_exception();
    }
  }
  if (!done || (hasCaller && !caller)) return;
  try {
    done(std::move(credential), error);
  } catch (...) {
    qWarning("Oturum açma sonucunu işleyen kod hata verdi.");
  }
}

// Even early failures reach done from the event loop, never inside the call. Qt drops a
// single-shot bound to a context that is destroyed first, whether that is the caller's or the
// dispatcher.
void AuthService::answerLater(QObject* context, CredentialDone done, std::exception_ptr error) {
  QTimer::singleShot(0, context ? context : dispatcher_.get(), [done = std::move(done), error] {
    if (done) done(std::nullopt, error);
  });
}

// work runs on a pool thread and its bytes or exception are queued to the application object.
// finish captures the service, so the answer is dropped once dispatcher_ (owned by the service) is
// gone.
void AuthService::runPasswordWork(std::function<QByteArray()> work,
                                  std::function<UserCredential(const QByteArray&)> finish, QObject* context,
                                  CredentialDone done) {
  // Checked on the GUI thread only: the service (through its dispatcher) and the caller.
  QPointer<QObject> service(dispatcher_.get());
  QPointer<QObject> caller(context);
  const bool hasCaller = context != nullptr;
  // The copy keeps the store alive for hashPassword even if the service is destroyed meanwhile.
  auto store = store_;  // the worker keeps the store, never the service
  passwordWorkers_->start([store, work = std::move(work), finish = std::move(finish), service, caller,
                                        hasCaller, done = std::move(done)]() mutable {
    QByteArray result;
    std::exception_ptr error;
    try {
      result = work();
    } catch (...) {
      error = std::current_exception();
    }
    // The store (and the work holding it) go back with the answer, so that the account
    // tables are never closed on this thread.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [store = std::move(store), work = std::move(work), service, caller, hasCaller, finish = std::move(finish),
         done = std::move(done), result = std::move(result), error]() mutable {
          // Past this check the service still exists, so finish may use it.
          if (!service) return;
          answerFromWorker([&] { return finish(result); }, error, caller, hasCaller, done);
        },
        Qt::QueuedConnection);
  });
}

// Validation, throttling and the lookup happen here, synchronously. Any failure goes through
// answerLater, so done always runs later.
void AuthService::signInWithEmailAndPasswordAsync(const QString& email, const QString& password, QObject* context,
                                                  CredentialDone done) {
  QString address;
  std::optional<AccountStore::User> user;
  QByteArray decoy;
  try {
    address = checkedEmail(email);
    guardStorage([&] {
      store_->checkThrottle(address);
      user = store_->findUserByEmail(address);
    });
    decoy = store_->decoyHash();
  } catch (...) {
    answerLater(context, std::move(done), std::current_exception());
    return;
  }
  // The same argon2 work whether or not the address has an account: its hash, or the decoy
  // (made by the first miss).
  const QByteArray against = user ? user->passwordHash : decoy;
  auto store = store_;
  auto work = [store, against, password]() -> QByteArray {
    if (against.isEmpty()) return store->hashPassword(password);
    // "ok" is only a marker; an empty result means the password did not match.
    return store->verifyPassword(against, password) ? QByteArrayLiteral("ok") : QByteArray();
  };
  // Runs on the application's thread after the worker. The decoy is set only if it is still empty,
  // so when two first misses overlap the earlier answer wins. Success needs an account found at
  // the start, a match, and an account that still has the same uid and hash now. An account whose
  // stored hash is empty takes the decoy path and is refused.
  auto finish = [this, address, user, against](const QByteArray& outcome) -> UserCredential {
    return guardStorage([&] {
      const bool madeDecoy = against.isEmpty();
      if (madeDecoy && store_->decoyHash().isEmpty()) store_->setDecoyHash(outcome);
      const auto now = store_->findUserByEmail(address);
      // Verified against the hash it still has: a password reset in between refuses it.
      const bool ok = user && !madeDecoy && outcome == "ok" && now && now->uid == user->uid &&
                      now->passwordHash == user->passwordHash;
      if (!ok) {
        store_->recordFailure(address);
        throw AuthException(AuthErrorCode::InvalidCredential, QStringLiteral("E-posta veya şifre hatalı."));
      }
      if (now->disabled)
        throw AuthException(AuthErrorCode::UserDisabled, QStringLiteral("Bu hesap devre dışı bırakılmış."));
      return UserCredential{startSession(now->uid, now->email)};
    });
  };
  runPasswordWork(std::move(work), std::move(finish), context, std::move(done));
}

// Only hashing leaves the calling thread. The duplicate check here answers early, and insertUser
// in finish decides any race.
void AuthService::createUserWithEmailAndPasswordAsync(const QString& email, const QString& password,
                                                      QObject* context, CredentialDone done) {
  QString address;
  try {
    address = checkedEmail(email);
    if (password.toUcs4().size() < kMinPasswordLength)
      throw AuthException(AuthErrorCode::WeakPassword, QStringLiteral("Şifre en az 6 karakter olmalı."));
    guardStorage([&] {
      if (store_->findUserByEmail(address))
        throw AuthException(AuthErrorCode::EmailAlreadyInUse,
                            QStringLiteral("Bu e-posta adresiyle zaten bir hesap var."));
    });
  } catch (...) {
    answerLater(context, std::move(done), std::current_exception());
    return;
  }
  auto store = store_;
  auto work = [store, password] { return store->hashPassword(password); };
  auto finish = [this, address](const QByteArray& hash) -> UserCredential {
    return guardStorage([&] {
      // Taken in the meantime: insertUser refuses it ("email-already-in-use").
      const auto user = store_->insertUser(address, hash);
      return UserCredential{startSession(user.uid, user.email)};
    });
  };
  runPasswordWork(std::move(work), std::move(finish), context, std::move(done));
}

// Clearing failures, stamping the sign-in, closing this service's previous session and opening the
// new one share one write transaction. The token file is written before commit and removed if
// commit fails, so file and row stand or fall together. current_ changes only after commit.
AuthUser AuthService::startSession(const QString& uid, const QString& email) {
  const std::int64_t now = store_->nowMicros();
  AccountStore::NewSession session;
  {
    sqlite::WriteTransaction tx(store_->db());
    store_->clearFailures(email);
    store_->setLastSignIn(uid, now);
    // For example, a service holding session 7 closes it here, so signing in again leaves one row
    // per service.
    if (sessionId_ != 0) store_->closeSession(sessionId_);
    session = store_->openSession(uid, persistent());
    if (persistent()) writeSessionFile(sessionFile_, session.sessionToken);
    try {
      tx.commit();
    } catch (...) {
      if (persistent()) QFile::remove(sessionFile_);
      throw;
    }
  }
  sessionId_ = session.id;
  current_ = AuthUser(uid, email, fromMicros(now), session.idToken);
  notify();
  return *current_;
}

// Does nothing when signed out. A storage failure throws before local state is cleared, so the
// user stays signed in.
void AuthService::signOut() {
  if (!current_) return;
  // The row goes first: while it exists the identity token is still honoured.
  guardStorage([&] { store_->closeSession(sessionId_); });
  if (persistent()) QFile::remove(sessionFile_);
  sessionId_ = 0;
  current_.reset();
  notify();
}

// Answers synchronously, before returning; context is unused.
void AuthService::checkSessionAsync(QObject* /*context*/, std::function<void(bool)> done) {
  const bool stands = checkSession();
  if (done) done(stands);
}

// Answers true when nobody is signed in, when no session row is held, and when storage is
// unavailable. Only a confirmed missing session or disabled account signs the user out here.
bool AuthService::checkSession() {
  if (!current_ || sessionId_ == 0) return true;
  bool stands = true;
  try {
    stands = guardStorage([&] { return store_->sessionStands(sessionId_); });
  } catch (const AuthException&) {
    return true;
  }
  if (stands) return true;
  if (persistent()) QFile::remove(sessionFile_);
  sessionId_ = 0;
  current_.reset();
  notify();
  return false;
}

// deleteUser takes the sessions with the account, so only local state and the token file remain to
// clear.
void AuthService::deleteCurrentUser() {
  if (!current_)
    throw AuthException(AuthErrorCode::NoCurrentUser, QStringLiteral("Bu işlem için giriş yapılmış olmalı."));
  guardStorage([&] { store_->deleteUser(current_->uid()); });
  if (persistent()) QFile::remove(sessionFile_);
  sessionId_ = 0;
  current_.reset();
  notify();
}

// The account must exist. Disabling it and closing all its sessions share one transaction, so
// checkSession elsewhere then reports them gone.
void AuthService::disableAccount(const QString& uid) {
  checkDisableTarget(uid);
  guardStorage([&] {
    if (!store_->findUserByUid(uid))
      throw AuthException(AuthErrorCode::UserNotFound, QStringLiteral("Hesap bulunamadı."));
    sqlite::WriteTransaction tx(store_->db());
    store_->setDisabled(uid, true);
    store_->closeSessionsOf(uid);
    tx.commit();
  });
}

namespace {
// The account a re-enabling is for, checked before any password work.
AccountStore::User reenableTarget(AccountStore& store, const AuthState& current, const QString& address,
                                  const QString& password, int minPasswordLength) {
  // Checks run in this order: signed in, password length, account exists, not your own, actually
  // disabled. An enabled account reports "email-already-in-use".
  if (!current)
    throw AuthException(AuthErrorCode::NoCurrentUser, QStringLiteral("Bu işlem için giriş yapılmış olmalı."));
  if (password.toUcs4().size() < minPasswordLength)
    throw AuthException(AuthErrorCode::WeakPassword, QStringLiteral("Şifre en az 6 karakter olmalı."));
  const auto user = store.findUserByEmail(address);
  if (!user) throw AuthException(AuthErrorCode::UserNotFound, QStringLiteral("Hesap bulunamadı."));
  if (user->uid == current->uid())
    throw AuthException(AuthErrorCode::InvalidArgument, QStringLiteral("Kendi hesabını yeniden etkinleştiremezsin."));
  if (!user->disabled)
    throw AuthException(AuthErrorCode::EmailAlreadyInUse, QStringLiteral("Bu e-posta adresiyle zaten bir hesap var."));
  return *user;
}

// New hash, enabled flag and cleared failures commit together or not at all.
void enableWithHash(AccountStore& store, const AccountStore::User& user, const QByteArray& hash) {
  sqlite::WriteTransaction tx(store.db());
  store.setPasswordHash(user.uid, hash);
  store.setDisabled(user.uid, false);
  store.clearFailures(user.email);
  tx.commit();
}
}  // namespace

// Returns the re-enabled uid; the current user is unchanged.
QString AuthService::reenableAccount(const QString& email, const QString& password) {
  const QString address = checkedEmail(email);
  return guardStorage([&] {
    const auto user = reenableTarget(*store_, current_, address, password, kMinPasswordLength);
    enableWithHash(*store_, user, store_->hashPassword(password));
    return user.uid;
  });
}

void AuthService::reenableAccountAsync(const QString& email, const QString& password, QObject* context,
                                       CredentialDone done) {
  // Filled on this thread and copied into finish as the account to compare against.
  AccountStore::User user;
  try {
    const QString address = checkedEmail(email);
    guardStorage([&] { user = reenableTarget(*store_, current_, address, password, kMinPasswordLength); });
  } catch (...) {
    answerLater(context, std::move(done), std::current_exception());
    return;
  }
  auto store = store_;
  auto work = [store, password] { return store->hashPassword(password); };
  auto finish = [this, user](const QByteArray& hash) -> UserCredential {
    return guardStorage([&] {
      // Checked again: the account may have changed while the hash was made.
      const auto now = store_->findUserByUid(user.uid);
      // The account must be still present, still disabled and still at the same address.
      if (!now || !now->disabled || now->email != user.email)
        throw AuthException(AuthErrorCode::EmailAlreadyInUse,
                            QStringLiteral("Bu e-posta adresiyle zaten bir hesap var."));
      enableWithHash(*store_, *now, hash);
      // Carries only the account's identity: no session is opened and the current user stays
      // signed in.
      return UserCredential{AuthUser(now->uid, now->email, {}, {})};
    });
  };
  runPasswordWork(std::move(work), std::move(finish), context, std::move(done));
}

// Always throws; no address is looked at.
void AuthService::sendPasswordResetEmail(const QString& /*email*/) {
  throw AuthException(AuthErrorCode::OperationNotSupported,
                      QStringLiteral("Bu kurulum e-posta gönderemiyor, bu yüzden sıfırlama bağlantısı "
                                     "yollanamaz. Şifreni bu bilgisayarı yöneten kişi sıfırlayabilir; "
                                     "ondan yardım iste."));
}

// Always throws "operation-not-supported", whatever the arguments.
UserCredential AuthService::signInWithPhoneCode(const QString& /*verificationId*/, const QString& /*smsCode*/) {
  throw AuthException(AuthErrorCode::OperationNotSupported,
                      QStringLiteral("Bu kurulumda telefonla doğrulama kodu gönderilemiyor. "
                                     "E-posta adresin ve şifrenle giriş yap."));
}

// Gives no uid for an unknown token; storage errors throw "unavailable".
std::optional<QString> AuthService::verifyIdToken(const QString& idToken) const {
  return guardStorage([&] { return store_->uidForIdToken(idToken); });
}

// Gives no email when the uid has no account.
std::optional<QString> AuthService::accountEmail(const QString& uid) const {
  return guardStorage([&]() -> std::optional<QString> {
    const auto user = store_->findUserByUid(uid);
    if (!user) return std::nullopt;
    return user->email;
  });
}

// The new listener alone receives the current state, queued like every later change.
AuthStateSubscription AuthService::addStateListener(AuthStateCallback callback) {
  const std::uint64_t id = listeners_->nextId++;
  listeners_->callbacks.emplace(id, std::make_shared<AuthStateCallback>(std::move(callback)));
  deliver(id, current_);
  return AuthStateSubscription(listeners_, id);
}

// Each listener gets the state as it stands now. Later changes queue after it, so states arrive in
// order.
void AuthService::notify() {
  for (const auto& entry : listeners_->callbacks) deliver(entry.first, current_);
}

void AuthService::deliver(std::uint64_t listenerId, const AuthState& state) {
  // Queued on the dispatcher: dropped with the service; looked up again at delivery, so a
  // subscription destroyed in between receives nothing.
  QMetaObject::invokeMethod(
      dispatcher_.get(),
      [registry = std::weak_ptr<AuthListenerRegistry>(listeners_), listenerId, state] {
        // Nothing is delivered once the service, and with it the registry, is gone.
        const auto live = registry.lock();
        if (!live) return;
        const auto it = live->callbacks.find(listenerId);
        if (it == live->callbacks.end()) return;
        // The copy keeps the callback alive if it unsubscribes itself while it runs.
        const std::shared_ptr<AuthStateCallback> callback = it->second;  // survives its own unsubscription
        try {
          (*callback)(state);
        } catch (const std::exception& e) {
          qWarning("Oturum durumu dinleyicisi hata verdi: %s", e.what());
        } catch (...) {
          qWarning("Oturum durumu dinleyicisi bilinmeyen bir hata verdi.");
        }
      },
      Qt::QueuedConnection);
}

// Creates the named instance on first use, sharing this service's store; the same name returns the
// same object.
AuthService& AuthService::instance(const QString& name) {
  if (name.isEmpty())
    throw AuthException(AuthErrorCode::InvalidArgument, QStringLiteral("Hesap hizmeti örneğinin adı boş olamaz."));
  auto it = instances_.find(name);
  if (it == instances_.end())
    it = instances_.emplace(name, std::unique_ptr<AuthService>(new AuthService(store_, name))).first;
  return *it->second;
}

// Returns false for an unknown name. The entry is removed first, so the instance is destroyed even
// when ending its sessions throws.
bool AuthService::deleteInstance(const QString& name) {
  const auto it = instances_.find(name);
  if (it == instances_.end()) return false;
  const std::unique_ptr<AuthService> doomed = std::move(it->second);
  instances_.erase(it);
  // Explicitly, so a failure to end its sign-in reaches the caller.
  doomed->endTransientSessions();
  return true;
}

// Named instances are ended first, then dropped. If one throws, the loop stops and the map is not
// cleared. This service's own session is closed only when it is not persistent, leaving a
// persistent one to be resumed at the next start. Listeners are not notified.
void AuthService::endTransientSessions() {
  for (auto& entry : instances_) entry.second->endTransientSessions();
  instances_.clear();
  if (!persistent() && sessionId_ != 0) {
    guardStorage([&] { store_->closeSession(sessionId_); });
    sessionId_ = 0;
    current_.reset();
  }
}

}  // namespace zentrova::auth
