#include "platform/auth/server_auth_service.h"

#include <libpq-fe.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QPointer>
#include <QRandomGenerator>
#include <QThreadPool>
#include <map>
#include <mutex>
#include <vector>

#include "platform/auth/email_address.h"
#include "platform/auth/server_access.h"
#include "platform/docstore/error.h"
#include "platform/sqlite/sqlite_db.h"

namespace zentrova::auth {

namespace {

constexpr int kMinPasswordLength = 6;

using Result = std::unique_ptr<PGresult, void (*)(PGresult*)>;

AuthException networkFailure() {
  return AuthException(QStringLiteral("network-request-failed"),
                       QStringLiteral("Hesap sunucusuna ulaşılamadı. Bağlantını kontrol edip tekrar dene."));
}

QString resultText(const PGresult* r, int row, int col) {
  return QString::fromUtf8(PQgetvalue(r, row, col), PQgetlength(r, row, col));
}

const QString kServerOutOfOrder = QStringLiteral(
    "Hesap sunucusu isteği yerine getiremedi. Sunucuyu yöneten kişi sunucuda \"scripts/server-init\" komutunu "
    "yeniden çalıştırmalı; ardından yeniden dene.");

// The server's refusal as the code and text the screens know.
AuthException refusal(const PGresult* r) {
  const QString code = QString::fromUtf8(PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY));
  const QString detail = QString::fromUtf8(PQresultErrorField(r, PG_DIAG_MESSAGE_DETAIL));
  if (code == AuthErrorCode::TooManyRequests)
    return AuthException(code, detail.isEmpty()
                                   ? QStringLiteral("Çok fazla başarısız deneme yapıldı. 15 dakika sonra tekrar dene.")
                                   : detail);
  if (code == AuthErrorCode::EmailAlreadyInUse)
    return AuthException(code, QStringLiteral("Bu e-posta adresiyle zaten bir hesap var."));
  if (code == AuthErrorCode::InvalidEmail) return AuthException(code, QStringLiteral("Geçersiz e-posta adresi."));
  if (code == AuthErrorCode::UserNotFound) return AuthException(code, QStringLiteral("Hesap bulunamadı."));
  if (code == QLatin1String("permission-denied") || code == QLatin1String("invalid-argument") ||
      code == QLatin1String("failed-precondition"))
    return AuthException(code, detail.isEmpty() ? QStringLiteral("Sunucu bu işlemi reddetti.") : detail);
  // Anything else is the server's own (English) complaint: not for the sign-in page. A login's
  // settings or the accounts' functions out of order are what server-init puts right.
  qWarning("auth: the account server refused: %s", PQresultErrorMessage(r));
  return AuthException(AuthErrorCode::Unavailable, kServerOutOfOrder);
}

void checkPasswordLength(const QString& password) {
  if (password.toUcs4().size() < kMinPasswordLength)
    throw AuthException(AuthErrorCode::WeakPassword, QStringLiteral("Şifre en az 6 karakter olmalı."));
}

QString randomToken() {
  QByteArray bytes(32, Qt::Uninitialized);
  QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(bytes.data()), 8);
  return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

PGconn* connectAs(const docstore::ServerOptions& options, const QString& role, const QByteArray& password) {
  try {
    return docstore::connectToServer(options, docstore::ServerLogin{role, password});
  } catch (const docstore::DatabaseException& e) {
    throw AuthException(AuthErrorCode::Unavailable, e.message());
  }
}

// A connection refused because its login's (or the server's) connections are all in use:
// said as such, and finished. The password was never looked at, so it is no failed sign-in.
void refuseIfFull(PGconn* conn) {
  if (PQstatus(conn) == CONNECTION_OK || docstore::refusedForConnectionCount(conn) == docstore::ConnectionCount::None)
    return;
  const QString why = docstore::connectionFailureText(conn);
  PQfinish(conn);
  throw AuthException(AuthErrorCode::TooManyConnections, why);
}

// The logins of addresses that signed in on this computer, so that a sign-in here reaches its
// account without the devices' login, whose connections any member (every computer knows its
// password) can hold. Kept per server under a digest of the address, in the data directory
// (owner-only), or in memory when there is none. A login name tells nothing without the
// account's password.
QString knownLoginsFile(const docstore::ServerOptions& options) {
  return options.stateDirectory.isEmpty() ? QString() : options.stateDirectory + QStringLiteral("/server-logins");
}

QByteArray knownLoginKey(const docstore::ServerOptions& options, const QString& address) {
  return QCryptographicHash::hash(options.conninfo.toUtf8() + '\n' + address.toUtf8(), QCryptographicHash::Sha256).toHex();
}

std::mutex knownLoginsMutex;
std::map<QByteArray, QString>& knownLoginsInMemory() {
  static std::map<QByteArray, QString> known;
  return known;
}

std::map<QByteArray, QString> readKnownLogins(const QString& path) {
  std::map<QByteArray, QString> known;
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return known;
  while (!f.atEnd()) {
    const QList<QByteArray> parts = f.readLine().trimmed().split(' ');
    if (parts.size() == 2 && parts[0].size() == 64) known[parts[0]] = QString::fromUtf8(parts[1]);
  }
  return known;
}

QString knownLogin(const docstore::ServerOptions& options, const QString& address) {
  std::lock_guard lock(knownLoginsMutex);
  const QByteArray key = knownLoginKey(options, address);
  const QString path = knownLoginsFile(options);
  auto known = path.isEmpty() ? knownLoginsInMemory() : readKnownLogins(path);
  const auto it = known.find(key);
  return it == known.end() ? QString() : it->second;
}

void rememberLogin(const docstore::ServerOptions& options, const QString& address, const QString& role) {
  std::lock_guard lock(knownLoginsMutex);
  const QByteArray key = knownLoginKey(options, address);
  const QString path = knownLoginsFile(options);
  if (path.isEmpty()) {
    knownLoginsInMemory()[key] = role;
    return;
  }
  auto known = readKnownLogins(path);
  if (const auto it = known.find(key); it != known.end() && it->second == role) return;
  known[key] = role;
  QByteArray text;
  for (const auto& [k, r] : known) text += k + ' ' + r.toUtf8() + '\n';
  (void)sqlite::replacePrivateFile(path, text);  // only a shortcut: the sign-in stands without it
}

// Runs `f` at the end of its scope.
template <class F>
struct AtExit {
  F f;
  ~AtExit() { f(); }
};
template <class F>
AtExit(F) -> AtExit<F>;

}  // namespace

// One connection to the server and the calls made on it.
struct ServerAuthService::Link {
  explicit Link(PGconn* c) : conn(c) {}
  ~Link() { PQfinish(conn); }
  Link(const Link&) = delete;
  Link& operator=(const Link&) = delete;

  // A link that met a server error it could not name is not used again: the next call connects
  // afresh, so a repair on the server (server-init) reaches a window that stayed open.
  bool alive() const { return !spoiled && PQstatus(conn) == CONNECTION_OK; }

  // Parameters are sent apart from the statement. Throws the server's refusal, or the
  // network failure when the connection broke.
  Result call(const char* sql, const std::vector<QByteArray>& params = {}) {
    std::vector<const char*> values;
    for (const auto& p : params) values.push_back(p.constData());
    Result r(PQexecParams(conn, sql, static_cast<int>(values.size()), nullptr, values.data(), nullptr, nullptr, 0),
             PQclear);
    const auto status = PQresultStatus(r.get());
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) return r;
    if (!alive()) throw networkFailure();
    AuthException refused = refusal(r.get());
    if (refused.code() == AuthErrorCode::Unavailable) spoiled = true;
    throw refused;
  }

  PGconn* conn;
  bool spoiled = false;
};

void ServerAuthService::answerSoon(QObject* context, CredentialDone done, std::optional<UserCredential> credential,
                                   std::exception_ptr error) {
  QPointer<QObject> caller(context);
  const bool hasCaller = context != nullptr;
  QMetaObject::invokeMethod(
      dispatcher(),
      [credential = std::move(credential), error, caller, hasCaller, done = std::move(done)] {
        if (!done || (hasCaller && !caller)) return;
        done(credential, error);
      },
      Qt::QueuedConnection);
}

ServerAuthService::ServerAuthService(docstore::ServerOptions device, LoginChanged loginChanged,
                                     PrepareLogin prepareLogin)
    : AuthService(QString()),
      device_(std::move(device)),
      loginChanged_(std::move(loginChanged)),
      prepareLogin_(std::move(prepareLogin)) {}

ServerAuthService::ServerAuthService(ServerAuthService* parent, QString name)
    : AuthService(std::move(name)), parent_(parent), device_(parent->device_) {}

ServerAuthService::~ServerAuthService() = default;

std::unique_ptr<ServerAuthService::Link> ServerAuthService::connectDevice(const docstore::ServerOptions& options) {
  PGconn* conn = nullptr;
  try {
    conn = docstore::connectToServer(options);
  } catch (const docstore::DatabaseException& e) {
    throw AuthException(AuthErrorCode::Unavailable, e.message());
  }
  refuseIfFull(conn);
  auto link = std::make_unique<Link>(conn);
  if (!link->alive()) throw networkFailure();
  return link;
}

ServerAuthService::Link& ServerAuthService::deviceLink() {
  if (parent_) return parent_->deviceLink();
  if (!device_link_ || !device_link_->alive()) {
    device_link_.reset();
    device_link_ = connectDevice(device_);
  }
  return *device_link_;
}

ServerAuthService::Link& ServerAuthService::callLink() {
  if (session_ && session_->alive()) return *session_;
  if (currentUser() && !password_.isEmpty()) {
    // Made when a call needs it and closed after (closeLinks): a login's connections are few
    // and shared by every computer signed in with it.
    session_.reset();
    PGconn* conn = connectAs(device_, currentUser()->uid(), password_);
    refuseIfFull(conn);
    auto link = std::make_unique<Link>(conn);
    if (!link->alive()) throw networkFailure();
    session_ = std::move(link);
    return *session_;
  }
  if (parent_) return parent_->callLink();
  return deviceLink();
}

void ServerAuthService::closeLinks() {
  session_.reset();
  if (!parent_) return;
  parent_->session_.reset();
  // The devices' login's connection a named call opened through a signed-in parent goes too:
  // signed in, the parent does not keep one (every computer's share of its 20 is one at most).
  if (parent_->currentUser()) parent_->device_link_.reset();
}

QString ServerAuthService::loginName(const QString& email, const QByteArray& password) {
  AtExit closed{[this] { closeLinks(); }};
  QByteArray proof;
  try {
    proof = loginProof(email, password);
  } catch (const docstore::DatabaseException& e) {
    throw AuthException(AuthErrorCode::Internal, e.message());
  }
  const Result r = callLink().call("SELECT zentrova_login_name($1, $2)", {email.toUtf8(), proof});
  return PQgetisnull(r.get(), 0, 0) ? QString() : resultText(r.get(), 0, 0);
}

void ServerAuthService::refuseUnknown() {
  throw AuthException(AuthErrorCode::InvalidCredential, QStringLiteral("E-posta veya şifre hatalı."));
}

QString ServerAuthService::checkedSignInAddress(const QString& email) {
  const QString address = checkedEmail(email);
  deviceLink().call("SELECT zentrova_sign_in_check($1)", {address.toUtf8()});
  return address;
}

void ServerAuthService::refuseSignIn(const QString& email, PGconn* conn) {
  refuseIfFull(conn);
  const QString why = QString::fromUtf8(PQerrorMessage(conn));
  PQfinish(conn);
  // The server says so only after the password was right, so it reveals nothing.
  if (why.contains(QLatin1String("not permitted to log in")))
    throw AuthException(AuthErrorCode::UserDisabled, QStringLiteral("Bu hesap devre dışı bırakılmış."));
  // Counted on the server; that it answers also tells a wrong password from a lost network.
  deviceLink().call("SELECT zentrova_sign_in_failed($1)", {email.toUtf8()});
  throw AuthException(AuthErrorCode::InvalidCredential, QStringLiteral("E-posta veya şifre hatalı."));
}

UserCredential ServerAuthService::finishSignIn(const QString& email, const QString& role, const QByteArray& password,
                                               PGconn* conn) {
  if (PQstatus(conn) != CONNECTION_OK) refuseSignIn(email, conn);
  auto link = std::make_unique<Link>(conn);
  QByteArray proof;
  try {
    proof = loginProof(email, password);
  } catch (const docstore::DatabaseException&) {
    // Without it the account is still told its name as before; nothing else depends on it.
  }
  const Result r = link->call("SELECT email, floor(extract(epoch FROM signed_in) * 1000)::bigint FROM zentrova_signed_in($1)",
                              {proof});
  const QString stored = resultText(r.get(), 0, 0);
  const QDateTime at = QDateTime::fromMSecsSinceEpoch(resultText(r.get(), 0, 1).toLongLong(), Qt::UTC);
  link.reset();  // the store keeps its own; calls as the account connect when they need to
  session_.reset();
  password_ = password;
  device_link_.reset();  // not needed while signed in; the server's connections are few
  if (!parent_ && loginChanged_) loginChanged_(role, password);
  setCurrentUser(AuthUser(role, stored, at, randomToken()));
  return UserCredential{*currentUser()};
}

struct ServerAuthService::SignedIn {
  std::unique_ptr<Link> device, session;
  QString address, role, email;
  QDateTime at;
  QByteArray secret;
  std::exception_ptr error;
};

void ServerAuthService::openSession(SignedIn& out, PGconn* conn, const QByteArray& proof, const PrepareLogin& prepare) {
  out.session = std::make_unique<Link>(conn);
  const Result r = out.session->call(
      "SELECT email, floor(extract(epoch FROM signed_in) * 1000)::bigint FROM zentrova_signed_in($1)", {proof});
  out.email = resultText(r.get(), 0, 0);
  out.at = QDateTime::fromMSecsSinceEpoch(resultText(r.get(), 0, 1).toLongLong(), Qt::UTC);
  // Closed before the store connects: a sign-in holds one of the login's connections at a time.
  out.session.reset();
  if (prepare) prepare(out.role, out.secret);
}

ServerAuthService::SignedIn ServerAuthService::attemptWithDevice(std::unique_ptr<Link> device,
                                                                 const docstore::ServerOptions& options,
                                                                 const QString& address, const QByteArray& secret,
                                                                 const std::function<void(Link&, SignedIn&)>& steps) {
  SignedIn out;
  out.address = address;
  out.secret = secret;
  try {
    if (!device || !device->alive()) {
      device.reset();
      device = connectDevice(options);
    }
    steps(*device, out);
  } catch (...) {
    out.session.reset();
    out.error = std::current_exception();
  }
  out.device = std::move(device);
  return out;
}

ServerAuthService::SignedIn ServerAuthService::signInWith(std::unique_ptr<Link> device,
                                                          const docstore::ServerOptions& options,
                                                          const QString& address, const QByteArray& secret,
                                                          const PrepareLogin& prepare) {
  SignedIn out = signInThroughDevice(std::move(device), options, address, secret, prepare);
  if (out.error && out.role.isEmpty()) {
    // The devices' login had no connection to spare (someone may hold them all): a login this
    // computer signed in with before is asked for directly. Its password is checked by the
    // server as always, a locked address stays locked (zentrova_signed_in), and anything but
    // success leaves the first answer standing.
    try {
      std::rethrow_exception(out.error);
    } catch (const AuthException& e) {
      if (e.code() == AuthErrorCode::TooManyConnections)
        if (const QString role = knownLogin(options, address); !role.isEmpty()) signInDirectly(out, options, role, prepare);
    } catch (...) {
    }
  }
  if (!out.error) rememberLogin(options, address, out.role);
  return out;
}

void ServerAuthService::signInDirectly(SignedIn& out, const docstore::ServerOptions& options, const QString& role,
                                       const PrepareLogin& prepare) {
  try {
    PGconn* conn = connectAs(options, role, out.secret);
    refuseIfFull(conn);
    if (PQstatus(conn) != CONNECTION_OK) {
      PQfinish(conn);
      return;
    }
    QByteArray proof;
    try {
      proof = loginProof(out.address, out.secret);
    } catch (const docstore::DatabaseException& e) {
      PQfinish(conn);
      throw AuthException(AuthErrorCode::Internal, e.message());
    }
    out.role = role;
    openSession(out, conn, proof, prepare);
    out.error = nullptr;
  } catch (const AuthException& e) {
    out.session.reset();
    out.role.clear();
    // The account's own refusal (its count, a lock) says more than the devices' login's.
    if (e.code() == AuthErrorCode::TooManyConnections || e.code() == AuthErrorCode::TooManyRequests)
      out.error = std::current_exception();
  }
}

ServerAuthService::SignedIn ServerAuthService::signInThroughDevice(std::unique_ptr<Link> device,
                                                                   const docstore::ServerOptions& options,
                                                                   const QString& address, const QByteArray& secret,
                                                                   const PrepareLogin& prepare) {
  return attemptWithDevice(std::move(device), options, address, secret, [&](Link& link, SignedIn& out) {
    link.call("SELECT zentrova_sign_in_check($1)", {address.toUtf8()});
    QByteArray proof;
    try {
      proof = loginProof(address, secret);
    } catch (const docstore::DatabaseException& e) {
      throw AuthException(AuthErrorCode::Internal, e.message());
    }
    {
      const Result r = link.call("SELECT zentrova_login_name($1, $2)", {address.toUtf8(), proof});
      if (PQgetisnull(r.get(), 0, 0)) refuseUnknown();
      out.role = resultText(r.get(), 0, 0);
    }
    PGconn* conn = connectAs(options, out.role, secret);
    refuseIfFull(conn);
    if (PQstatus(conn) != CONNECTION_OK) {
      const QString why = QString::fromUtf8(PQerrorMessage(conn));
      PQfinish(conn);
      // The server says so only after the password was right, so it reveals nothing.
      if (why.contains(QLatin1String("not permitted to log in")))
        throw AuthException(AuthErrorCode::UserDisabled, QStringLiteral("Bu hesap devre dışı bırakılmış."));
      // Counted on the server; that it answers also tells a wrong password from a lost network.
      link.call("SELECT zentrova_sign_in_failed($1)", {address.toUtf8()});
      refuseUnknown();
    }
    openSession(out, conn, proof, prepare);
  });
}

UserCredential ServerAuthService::adoptSignIn(SignedIn& done) {
  if (done.error) {
    // The device's link stays for the next attempt.
    if (!device_link_ && done.device && done.device->alive()) device_link_ = std::move(done.device);
    std::rethrow_exception(done.error);
  }
  session_.reset();
  password_ = done.secret;
  device_link_.reset();  // not needed while signed in; the server's connections are few
  if (!parent_ && loginChanged_) loginChanged_(done.role, done.secret);
  setCurrentUser(AuthUser(done.role, done.email, done.at, randomToken()));
  return UserCredential{*currentUser()};
}

UserCredential ServerAuthService::signInWithEmailAndPassword(const QString& email, const QString& password) {
  if (parent_) {
    const QString address = checkedSignInAddress(email);
    const QByteArray secret = password.toUtf8();
    const QString role = loginName(address, secret);
    if (role.isEmpty()) refuseUnknown();
    return finishSignIn(address, role, secret, connectAs(device_, role, secret));
  }
  const QString address = checkedEmail(email);
  SignedIn done = signInWith(std::move(device_link_), device_, address, password.toUtf8(), prepareLogin_);
  return adoptSignIn(done);
}

void ServerAuthService::signInWithEmailAndPasswordAsync(const QString& email, const QString& password,
                                                        QObject* context, CredentialDone done) {
  QString address;
  try {
    if (parent_) {
      answerSoon(context, std::move(done), signInWithEmailAndPassword(email, password), nullptr);
      return;
    }
    address = checkedEmail(email);
  } catch (...) {
    answerLater(context, std::move(done), std::current_exception());
    return;
  }
  signInOnWorker(&ServerAuthService::signInWith, address, password, context, std::move(done));
}

// Everything that talks to the server or hashes the password happens on a worker (the
// device's link goes with it); the result is taken on this thread.
void ServerAuthService::signInOnWorker(SignInWork work, const QString& address, const QString& password,
                                       QObject* context, CredentialDone done) {
  auto link = std::make_shared<std::unique_ptr<Link>>(std::move(device_link_));
  QPointer<QObject> service(dispatcher());
  QPointer<QObject> caller(context);
  const bool hasCaller = context != nullptr;
  QThreadPool::globalInstance()->start([this, work, options = device_, prepare = prepareLogin_, address,
                                        secret = password.toUtf8(), link, service, caller, hasCaller,
                                        done = std::move(done)]() mutable {
    auto outcome = std::make_shared<SignedIn>(work(std::move(*link), options, address, secret, prepare));
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [outcome, service, caller, hasCaller, done = std::move(done), this]() mutable {
          if (!service) return;  // the service went: its links go with the outcome
          answerFromWorker([&] { return adoptSignIn(*outcome); }, nullptr, caller, hasCaller, done);
        },
        Qt::QueuedConnection);
  });
}

UserCredential ServerAuthService::createUserWithEmailAndPassword(const QString& email, const QString& password) {
  AtExit closed{[this] { closeLinks(); }};
  const QString address = checkedEmail(email);
  checkPasswordLength(password);
  Link& link = callLink();
  const QByteArray secret = password.toUtf8();
  QByteArray verifier;
  try {
    verifier = scramVerifier(link.conn, secret);
  } catch (const docstore::DatabaseException& e) {
    throw AuthException(AuthErrorCode::Internal, e.message());
  }
  QByteArray proof;
  try {
    proof = loginProof(address, secret);
  } catch (const docstore::DatabaseException& e) {
    throw AuthException(AuthErrorCode::Internal, e.message());
  }
  const Result r = link.call("SELECT zentrova_create_account($1, $2, $3)", {address.toUtf8(), verifier, proof});
  const QString uid = resultText(r.get(), 0, 0);
  if (parent_) {
    // A named instance opens accounts for others (staff): it names the account and holds no
    // connection of it (a staff account opens for sign-in only once it is a member).
    setCurrentUser(AuthUser(uid, address, {}, {}));
    return UserCredential{*currentUser()};
  }
  return finishSignIn(address, uid, secret, connectAs(device_, uid, secret));
}

void ServerAuthService::createUserWithEmailAndPasswordAsync(const QString& email, const QString& password,
                                                           QObject* context, CredentialDone done) {
  if (parent_ || currentUser()) {
    // Opening a staff member's account (or one beside a session): as it always was.
    std::optional<UserCredential> credential;
    std::exception_ptr error;
    try {
      credential = createUserWithEmailAndPassword(email, password);
    } catch (...) {
      error = std::current_exception();
    }
    answerSoon(context, std::move(done), std::move(credential), error);
    return;
  }
  QString address;
  try {
    address = checkedEmail(email);
    checkPasswordLength(password);
  } catch (...) {
    answerLater(context, std::move(done), std::current_exception());
    return;
  }
  signInOnWorker(&ServerAuthService::signUpWith, address, password, context, std::move(done));
}

ServerAuthService::SignedIn ServerAuthService::signUpWith(std::unique_ptr<Link> device,
                                                          const docstore::ServerOptions& options,
                                                          const QString& address, const QByteArray& secret,
                                                          const PrepareLogin& prepare) {
  SignedIn done = attemptWithDevice(std::move(device), options, address, secret, [&](Link& link, SignedIn& out) {
    QByteArray verifier, proof;
    try {
      verifier = scramVerifier(link.conn, secret);
      proof = loginProof(address, secret);
    } catch (const docstore::DatabaseException& e) {
      throw AuthException(AuthErrorCode::Internal, e.message());
    }
    {
      const Result r = link.call("SELECT zentrova_create_account($1, $2, $3)", {address.toUtf8(), verifier, proof});
      out.role = resultText(r.get(), 0, 0);
    }
    PGconn* conn = connectAs(options, out.role, secret);
    refuseIfFull(conn);
    if (PQstatus(conn) != CONNECTION_OK) {
      PQfinish(conn);
      throw networkFailure();
    }
    openSession(out, conn, proof, prepare);
  });
  if (!done.error) rememberLogin(options, address, done.role);
  return done;
}

void ServerAuthService::dropSession() {
  session_.reset();
  password_.fill('\0');
  password_.clear();
}

void ServerAuthService::signOut() {
  if (!currentUser()) return;
  dropSession();
  if (!parent_ && loginChanged_) loginChanged_(QString(), QByteArray());
  setCurrentUser(std::nullopt);
}

bool ServerAuthService::checkSession() {
  if (!currentUser() || parent_) return true;
  AtExit closed{[this] { closeLinks(); }};
  const QByteArray uid = currentUser()->uid().toUtf8();
  bool allowed = true;
  try {
    const Result r = callLink().call("SELECT zentrova_login_allowed(session_user)");
    allowed = resultText(r.get(), 0, 0) == QLatin1String("t");
  } catch (const AuthException&) {
    // No connection as the account: ask as the device whether it still exists and may sign in.
    try {
      const Result r = deviceLink().call("SELECT zentrova_login_allowed($1)", {uid});
      allowed = resultText(r.get(), 0, 0) == QLatin1String("t");
    } catch (const AuthException&) {
      return true;  // the server cannot be reached: nothing is known
    }
  }
  if (allowed) return true;
  signOut();
  return false;
}

struct ServerAuthService::Watch {
  std::mutex mutex;
  bool running = false;
};

void ServerAuthService::checkSessionAsync(QObject* context, std::function<void(bool)> done) {
  if (!currentUser() || parent_) {
    if (done) done(true);
    return;
  }
  if (!watch_) watch_ = std::make_shared<Watch>();
  {
    std::lock_guard lock(watch_->mutex);
    if (watch_->running) return;  // the one under way answers
    watch_->running = true;
  }
  const QString uid = currentUser()->uid();
  QPointer<QObject> service(dispatcher());
  QPointer<QObject> caller(context);
  const bool hasCaller = context != nullptr;
  QThreadPool::globalInstance()->start([this, watch = watch_, options = device_, uid, password = password_, service,
                                        caller, hasCaller, done = std::move(done)]() mutable {
    std::optional<bool> allowed;
    {
      std::lock_guard lock(watch->mutex);
      try {
        // A connection for the question only: kept between checks it would hold one of the
        // login's few connections for nothing.
        auto link = std::make_unique<Link>(connectAs(options, uid, password));
        if (!link->alive()) throw networkFailure();
        const Result r = link->call("SELECT zentrova_login_allowed(session_user)");
        allowed = resultText(r.get(), 0, 0) == QLatin1String("t");
      } catch (const AuthException&) {
        // No connection as the account: ask as the device whether it still exists and may sign in.
        try {
          const Result r = connectDevice(options)->call("SELECT zentrova_login_allowed($1)", {uid.toUtf8()});
          allowed = resultText(r.get(), 0, 0) == QLatin1String("t");
        } catch (const AuthException&) {
          // The server cannot be reached: nothing is known.
        }
      }
      watch->running = false;
    }
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [this, service, caller, hasCaller, uid, allowed, done = std::move(done)] {
          if (!service) return;
          bool stands = true;
          // Only the account that was asked about is signed out.
          if (allowed == false && currentUser() && currentUser()->uid() == uid) {
            signOut();
            stands = false;
          }
          if (done && (!hasCaller || caller)) done(stands);
        },
        Qt::QueuedConnection);
  });
}

void ServerAuthService::deleteCurrentUser() {
  if (!currentUser())
    throw AuthException(AuthErrorCode::NoCurrentUser, QStringLiteral("Bu işlem için giriş yapılmış olmalı."));
  if (!parent_)
    throw AuthException(AuthErrorCode::OperationNotSupported,
                        QStringLiteral("Sunucudaki hesap bu cihazdan silinemez; dükkânın sunucusunu yöneten kişiye başvur."));
  AtExit closed{[this] { closeLinks(); }};
  parent_->callLink().call("SELECT zentrova_delete_account($1)", {currentUser()->uid().toUtf8()});
  dropSession();
  setCurrentUser(std::nullopt);
}

void ServerAuthService::disableAccount(const QString& uid) {
  checkDisableTarget(uid);
  AtExit closed{[this] { closeLinks(); }};
  callLink().call("SELECT zentrova_disable_account($1)", {uid.toUtf8()});
}

QString ServerAuthService::reenableAccount(const QString& email, const QString& password) {
  if (!currentUser())
    throw AuthException(AuthErrorCode::NoCurrentUser, QStringLiteral("Bu işlem için giriş yapılmış olmalı."));
  const QString address = checkedEmail(email);
  checkPasswordLength(password);
  AtExit closed{[this] { closeLinks(); }};
  Link& link = callLink();
  QByteArray verifier, proof;
  try {
    verifier = scramVerifier(link.conn, password.toUtf8());
    proof = loginProof(address, password.toUtf8());
  } catch (const docstore::DatabaseException& e) {
    throw AuthException(AuthErrorCode::Internal, e.message());
  }
  const Result r = link.call("SELECT zentrova_reenable_account($1, $2, $3)", {address.toUtf8(), verifier, proof});
  return resultText(r.get(), 0, 0);
}

void ServerAuthService::reenableAccountAsync(const QString& email, const QString& password, QObject* context,
                                             CredentialDone done) {
  std::optional<UserCredential> credential;
  std::exception_ptr error;
  try {
    const QString uid = reenableAccount(email, password);
    credential = UserCredential{AuthUser(uid, normalizeEmail(email), {}, {})};
  } catch (...) {
    error = std::current_exception();
  }
  answerSoon(context, std::move(done), std::move(credential), error);
}

std::optional<QString> ServerAuthService::verifyIdToken(const QString& idToken) const {
  if (idToken.isEmpty()) return std::nullopt;
  if (currentUser() && currentUser()->idToken() == idToken) return currentUser()->uid();
  for (const auto& [name, instance] : instances_)
    if (auto uid = instance->verifyIdToken(idToken)) return uid;
  return std::nullopt;
}

std::optional<QString> ServerAuthService::accountEmail(const QString& uid) const {
  if (currentUser() && currentUser()->uid() == uid) return currentUser()->email();
  auto* self = const_cast<ServerAuthService*>(this);
  AtExit closed{[self] { self->closeLinks(); }};
  const Result r = self->callLink().call("SELECT zentrova_account_email($1)", {uid.toUtf8()});
  if (PQgetisnull(r.get(), 0, 0)) return std::nullopt;
  return resultText(r.get(), 0, 0);
}

AuthService& ServerAuthService::instance(const QString& name) {
  if (name.isEmpty())
    throw AuthException(AuthErrorCode::InvalidArgument, QStringLiteral("Hesap hizmeti örneğinin adı boş olamaz."));
  auto it = instances_.find(name);
  if (it == instances_.end())
    it = instances_.emplace(name, std::unique_ptr<ServerAuthService>(new ServerAuthService(this, name))).first;
  return *it->second;
}

bool ServerAuthService::deleteInstance(const QString& name) { return instances_.erase(name) > 0; }

ServerDevice openServerDevice(const docstore::ServerOptions& options, std::shared_ptr<const Clock> clock) {
  docstore::ServerOptions store = options;
  store.connectInBackground = true;
  auto backend = std::make_unique<docstore::PostgresBackend>(store);
  std::shared_ptr<docstore::PostgresBackend::PreparedLogin> prepared = backend->preparedLogin();
  ServerDevice device;
  device.db = std::make_unique<docstore::Database>(std::move(backend), std::move(clock));
  docstore::Database* db = device.db.get();
  device.auth = std::make_unique<ServerAuthService>(
      options, [db](const QString& user, const QByteArray& password) { db->switchServerLogin(user, password); },
      [options, prepared](const QString& user, const QByteArray& password) {
        docstore::PostgresBackend::prepareLogin(options, *prepared, user, password);
      });
  return device;
}

}  // namespace zentrova::auth
