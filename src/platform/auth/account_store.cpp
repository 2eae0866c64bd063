/*
 * Keeps accounts, sessions and sign-in throttling in auth tables inside the shared zentrova.db,
 * using libsodium for password hashing and randomness. The constructor initialises libsodium,
 * checks the hashing limits, opens or creates the file and the schema, and refuses a database with
 * a different format tag. Passwords are stored as crypto_pwhash strings. Session and identity
 * tokens are random strings returned to the caller, and only their SHA-256 digests are stored, so
 * lookups hash the presented token first. Multi-step changes run in write transactions, and times
 * are microsecond counts from `nowMicros`.
 */
#include "platform/auth/account_store.h"

#include <sodium.h>
#include <sqlite3.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>

namespace zentrova::auth {

namespace {
// This tag is written into auth_meta under the key 'format' on first creation; any other stored
// value makes the store refuse to open.
constexpr auto kFormat = "zentrova-auth-1";

// Throttling of failed sign-ins, per address whether or not it has an account: five failures
// within 15 minutes lock the address for 15 minutes. A success clears the count. This makes
// guessing a 6-character password by hand hopeless while a forgetful owner waits only briefly.
constexpr int kMaxFailures = 5;
// 60 × 1000 × 1000 = 60,000,000 µs, the unit from which the windows, lockouts and age limits below
// are built.
constexpr std::int64_t kMinuteMicros = 60LL * 1000 * 1000;
constexpr std::int64_t kFailureWindowMicros = 15 * kMinuteMicros;
constexpr std::int64_t kLockoutMicros = 15 * kMinuteMicros;

// A named instance lives for seconds; anything older was left by a crash.
constexpr std::int64_t kTransientSessionMaxAgeMicros = 24 * 60 * kMinuteMicros;

// 32 random bytes encode to 43 base64url characters once the padding is omitted.
constexpr int kTokenBytes = 32;
// Each uid is 28 characters drawn from the 62 letters and digits below.
constexpr int kUidLength = 28;

QString randomToken() {
  // The buffer is left uninitialised because `randombytes_buf` overwrites every byte.
  QByteArray bytes(kTokenBytes, Qt::Uninitialized);
  randombytes_buf(bytes.data(), static_cast<std::size_t>(bytes.size()));
  const QString token =
      QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
  // Only the encoded token is returned; the raw bytes are wiped first.
  sodium_memzero(bytes.data(), static_cast<std::size_t>(bytes.size()));
  return token;
}

QString randomUid() {
  static constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  QString uid;
  uid.reserve(kUidLength);
  // `sizeof alphabet - 1` is 62, which excludes the string's terminating NUL.
  // `randombytes_uniform` then picks from 0 to 61 without modulo bias.
  for (int i = 0; i < kUidLength; ++i) uid.append(QLatin1Char(alphabet[randombytes_uniform(sizeof alphabet - 1)]));
  return uid;
}

// Only digests of tokens are stored, so a copy of the database signs nobody in.
QByteArray tokenDigest(const QString& token) {
  return QCryptographicHash::hash(token.toUtf8(), QCryptographicHash::Sha256);
}

// The column indexes follow the order in `kUserColumns`. A NULL last_sign_in_at leaves
// `lastSignInAt` empty.
AccountStore::User readUser(const sqlite::Statement& st) {
  AccountStore::User u;
  u.uid = st.columnText(0);
  u.email = st.columnText(1);
  u.passwordHash = st.columnText(2).toLatin1();
  u.disabled = st.columnInt(3) != 0;
  u.createdAt = st.columnInt(4);
  if (!st.columnIsNull(5)) u.lastSignInAt = st.columnInt(5);
  return u;
}

constexpr auto kUserColumns = "uid, email, password_hash, disabled, created_at, last_sign_in_at";

// For example, userQuery("WHERE uid=?1") gives "SELECT uid, email, password_hash, disabled,
// created_at, last_sign_in_at FROM auth_users WHERE uid=?1".
std::string userQuery(const char* tail) {
  return std::string("SELECT ") + kUserColumns + " FROM auth_users " + tail;
}

// Every failure to open, whatever its cause, surfaces as Unavailable with the file path and the
// reason.
[[noreturn]] void failOpen(const QString& file, const QString& why) {
  throw AuthException(AuthErrorCode::Unavailable, QStringLiteral("Hesap veritabanı açılamadı (%1): %2").arg(file, why));
}
}  // namespace

static_assert(crypto_pwhash_OPSLIMIT_INTERACTIVE == 2);
static_assert(crypto_pwhash_MEMLIMIT_INTERACTIVE == 64 * 1024 * 1024);

AuthOptions AuthOptions::minimalForTests() {
  // The lowest limits libsodium accepts, which keep hashing fast.
  return AuthOptions{crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN};
}

QString AccountStore::databaseFile(const QString& dataDir) {
  // The document store's file; it ignores tables other than its own.
  return QDir(dataDir).filePath(QStringLiteral("zentrova.db"));
}

AccountStore::AccountStore(const QString& dataDir, AuthOptions options, std::shared_ptr<const Clock> clock, Open mode)
    : options_(options), clock_(std::move(clock)) {
  // `sodium_init` returns a negative value only on failure; a repeated call is harmless.
  if (sodium_init() < 0)
    throw AuthException(AuthErrorCode::Internal, QStringLiteral("Şifreleme kitaplığı başlatılamadı."));
  // Limits outside libsodium's allowed range are rejected before any file is touched.
  if (options_.opsLimit < crypto_pwhash_OPSLIMIT_MIN || options_.opsLimit > crypto_pwhash_OPSLIMIT_MAX ||
      options_.memLimit < crypto_pwhash_MEMLIMIT_MIN || options_.memLimit > crypto_pwhash_MEMLIMIT_MAX)
    throw AuthException(AuthErrorCode::InvalidArgument, QStringLiteral("Şifre özeti ayarları geçersiz."));

  const QString file = databaseFile(dataDir);
  if (mode == Open::ExistingOnly) {
    // ExistingOnly never creates anything: a missing file fails at once. The other mode makes the
    // data directory with `makePrivateDirectory` before opening.
    if (!QFileInfo(file).isFile()) failOpen(file, QStringLiteral("dosya yok"));
  } else if (!sqlite::makePrivateDirectory(dataDir)) {
    failOpen(file, QStringLiteral("veri klasörü oluşturulamadı"));
  }
  try {
    db_ = std::make_unique<sqlite::Database>(file, mode == Open::CreateIfMissing);
    createSchema();
  } catch (const sqlite::SqliteError& e) {
    // On an SQLite error the handle is dropped before rethrowing as Unavailable, so no half-opened
    // store remains.
    db_.reset();
    failOpen(file, e.message());
  }
}

AccountStore::~AccountStore() {
  // The decoy hash is wiped from memory when the store is destroyed.
  if (!decoyHash_.isEmpty()) sodium_memzero(decoyHash_.data(), static_cast<std::size_t>(decoyHash_.size()));
}

void AccountStore::createSchema() {
  // Every statement uses IF NOT EXISTS, so reopening an existing database changes nothing. The
  // format check and the first insert share this transaction.
  sqlite::WriteTransaction tx(*db_);
  db_->exec(
      "CREATE TABLE IF NOT EXISTS auth_meta(key TEXT PRIMARY KEY, value TEXT NOT NULL);"
      "CREATE TABLE IF NOT EXISTS auth_users("
      "  uid TEXT PRIMARY KEY,"
      "  email TEXT NOT NULL UNIQUE,"
      "  password_hash TEXT NOT NULL,"
      "  disabled INTEGER NOT NULL DEFAULT 0,"
      "  created_at INTEGER NOT NULL,"
      "  last_sign_in_at INTEGER);"
      "CREATE TABLE IF NOT EXISTS auth_sessions("
      "  id INTEGER PRIMARY KEY,"
      "  uid TEXT NOT NULL REFERENCES auth_users(uid) ON DELETE CASCADE,"
      "  persistent INTEGER NOT NULL,"
      "  session_digest BLOB UNIQUE,"
      "  id_token_digest BLOB NOT NULL UNIQUE,"
      "  created_at INTEGER NOT NULL);"
      "CREATE INDEX IF NOT EXISTS auth_sessions_by_uid ON auth_sessions(uid);"
      "CREATE TABLE IF NOT EXISTS auth_throttle("
      "  email TEXT PRIMARY KEY,"
      "  failures INTEGER NOT NULL,"
      "  window_start INTEGER NOT NULL,"
      "  locked_until INTEGER NOT NULL DEFAULT 0);");
  // SQLite lets a UNIQUE column hold many NULLs, so transient sessions, which have no
  // session_digest, do not clash with each other.
  sqlite::Statement get(db_->handle(), "SELECT value FROM auth_meta WHERE key='format'");
  if (get.step()) {
    const QString format = get.columnText(0);
    // The read statement is reset before the comparison, so it is finished before the insert below
    // runs or the exception leaves.
    get.reset();
    if (format != QLatin1String(kFormat))
      throw sqlite::SqliteError(0, QStringLiteral("tanınmayan hesap tablosu biçimi (%1)").arg(format));
  } else {
    get.reset();
    sqlite::Statement put(db_->handle(), "INSERT INTO auth_meta(key, value) VALUES('format', ?1)");
    put.bind(1, QString::fromLatin1(kFormat)).run();
  }
  tx.commit();
}

QByteArray AccountStore::hashPassword(const QString& password) const {
  // `passwordWork_` counts every hash or verification, including the ones rejected before
  // libsodium is called.
  ++passwordWork_;
  QByteArray utf8 = password.toUtf8();
  // libsodium writes a NUL-terminated string into `out`, and `QByteArray(out)` copies it up to
  // that NUL.
  char out[crypto_pwhash_STRBYTES];
  const int rc = crypto_pwhash_str(out, utf8.constData(), static_cast<unsigned long long>(utf8.size()),
                                   options_.opsLimit, options_.memLimit);
  // The UTF-8 copy of the password is wiped whether or not hashing succeeded.
  sodium_memzero(utf8.data(), static_cast<std::size_t>(utf8.size()));
  if (rc != 0) throw AuthException(AuthErrorCode::Internal, QStringLiteral("Şifre işlenemedi: bellek yetersiz."));
  return QByteArray(out);
}

bool AccountStore::verifyPassword(const QByteArray& hash, const QString& password) const {
  ++passwordWork_;
  // An empty hash, or one too long to fit with its terminator in a buffer of
  // crypto_pwhash_STRBYTES, fails without calling libsodium.
  if (hash.isEmpty() || hash.size() >= crypto_pwhash_STRBYTES) return false;
  QByteArray utf8 = password.toUtf8();
  const bool ok =
      crypto_pwhash_str_verify(hash.constData(), utf8.constData(), static_cast<unsigned long long>(utf8.size())) == 0;
  sodium_memzero(utf8.data(), static_cast<std::size_t>(utf8.size()));
  return ok;
}

// Spends the work of one password check when there is no stored hash to check against. The first
// call pays with a hash and each later call with a verification.
void AccountStore::spendVerification(const QString& password) {
  // The first miss makes the decoy (one hash); later ones verify against it (one hash too).
  if (decoyHash_.isEmpty())
    decoyHash_ = hashPassword(password);
  else
    (void)verifyPassword(decoyHash_, password);
}

// Matches the address exactly, so the caller must pass it already normalized.
std::optional<AccountStore::User> AccountStore::findUserByEmail(const QString& normalizedEmail) {
  sqlite::Statement st(db_->handle(), userQuery("WHERE email=?1"));
  st.bind(1, normalizedEmail);
  std::optional<User> user;
  if (st.step()) user = readUser(st);
  st.reset();
  return user;
}

std::optional<AccountStore::User> AccountStore::findUserByUid(const QString& uid) {
  sqlite::Statement st(db_->handle(), userQuery("WHERE uid=?1"));
  st.bind(1, uid);
  std::optional<User> user;
  if (st.step()) user = readUser(st);
  st.reset();
  return user;
}

std::vector<AccountStore::User> AccountStore::allUsers() {
  // Ordering by email gives the sorting that the admin listing promises.
  sqlite::Statement st(db_->handle(), userQuery("ORDER BY email"));
  std::vector<User> users;
  while (st.step()) users.push_back(readUser(st));
  st.reset();
  return users;
}

AccountStore::User AccountStore::insertUser(const QString& normalizedEmail, const QByteArray& passwordHash) {
  User u;
  u.uid = randomUid();
  u.email = normalizedEmail;
  u.passwordHash = passwordHash;
  u.createdAt = nowMicros();
  sqlite::Statement st(db_->handle(),
                       "INSERT INTO auth_users(uid, email, password_hash, disabled, created_at) "
                       "VALUES(?1, ?2, ?3, 0, ?4)");
  // The password hash is bound as text, and read back as Latin-1 by `readUser`.
  st.bind(1, u.uid).bind(2, u.email).bind(3, QString::fromLatin1(passwordHash)).bind(4, u.createdAt);
  try {
    st.run();
  } catch (const sqlite::SqliteError& e) {
    // A uniqueness failure becomes EmailAlreadyInUse only when the address is now taken. Any other
    // constraint failure, such as one on uid, is rethrown unchanged.
    if (e.code() == SQLITE_CONSTRAINT_UNIQUE && findUserByEmail(normalizedEmail))
      throw AuthException(AuthErrorCode::EmailAlreadyInUse,
                          QStringLiteral("Bu e-posta adresiyle zaten bir hesap var."));
    throw;
  }
  return u;
}

void AccountStore::setLastSignIn(const QString& uid, std::int64_t at) {
  // An unknown uid updates no rows and raises no error; the two setters below behave the same way.
  sqlite::Statement st(db_->handle(), "UPDATE auth_users SET last_sign_in_at=?2 WHERE uid=?1");
  st.bind(1, uid).bind(2, at).run();
}

void AccountStore::setPasswordHash(const QString& uid, const QByteArray& hash) {
  sqlite::Statement st(db_->handle(), "UPDATE auth_users SET password_hash=?2 WHERE uid=?1");
  st.bind(1, uid).bind(2, QString::fromLatin1(hash)).run();
}

void AccountStore::setDisabled(const QString& uid, bool disabled) {
  sqlite::Statement st(db_->handle(), "UPDATE auth_users SET disabled=?2 WHERE uid=?1");
  st.bind(1, uid).bind(2, std::int64_t{disabled ? 1 : 0}).run();
}

void AccountStore::deleteUser(const QString& uid) {
  // Explicitly rather than by cascade, so no session outlives its account whatever the
  // connection's foreign-key setting.
  sqlite::WriteTransaction tx(*db_);
  // Deleting the sessions and the user in one transaction means neither change is committed
  // without the other.
  closeSessionsOf(uid);
  sqlite::Statement st(db_->handle(), "DELETE FROM auth_users WHERE uid=?1");
  st.bind(1, uid).run();
  tx.commit();
}

AccountStore::NewSession AccountStore::openSession(const QString& uid, bool persistent) {
  NewSession s;
  s.idToken = randomToken();
  // An identity token is always issued. Only a persistent session also gets a session token,
  // stored as a digest; a transient session stores NULL there.
  if (persistent) s.sessionToken = randomToken();
  sqlite::Statement st(db_->handle(),
                       "INSERT INTO auth_sessions(uid, persistent, session_digest, id_token_digest, created_at) "
                       "VALUES(?1, ?2, ?3, ?4, ?5)");
  st.bind(1, uid).bind(2, std::int64_t{persistent ? 1 : 0});
  if (persistent)
    st.bindBlob(3, tokenDigest(s.sessionToken));
  else
    st.bindNull(3);
  st.bindBlob(4, tokenDigest(s.idToken)).bind(5, nowMicros()).run();
  // The new row's id is read from the same connection straight after the insert.
  s.id = sqlite3_last_insert_rowid(db_->handle());
  return s;
}

void AccountStore::closeSession(std::int64_t id) {
  sqlite::Statement st(db_->handle(), "DELETE FROM auth_sessions WHERE id=?1");
  st.bind(1, id).run();
}

bool AccountStore::sessionStands(std::int64_t id) {
  // A session stands only while its row exists and its account is enabled.
  sqlite::Statement st(db_->handle(),
                       "SELECT 1 FROM auth_sessions s JOIN auth_users u ON u.uid = s.uid "
                       "WHERE s.id=?1 AND u.disabled=0");
  st.bind(1, id);
  const bool found = st.step();
  st.reset();
  return found;
}

int AccountStore::closeSessionsOf(const QString& uid) {
  sqlite::Statement st(db_->handle(), "DELETE FROM auth_sessions WHERE uid=?1");
  st.bind(1, uid).run();
  // `sqlite3_changes` gives the rows removed by this DELETE, which is the count the admin calls
  // report.
  return sqlite3_changes(db_->handle());
}

std::optional<AccountStore::Resumed> AccountStore::resumeSession(const QString& sessionToken) {
  // Only persistent sessions are found by their token. A match on a disabled account deletes that
  // session and returns nothing; otherwise the identity token is replaced. Each outcome commits
  // within this one transaction.
  sqlite::WriteTransaction tx(*db_);
  sqlite::Statement find(db_->handle(),
                         "SELECT s.id, u.uid, u.email, u.password_hash, u.disabled, u.created_at, u.last_sign_in_at "
                         "FROM auth_sessions s JOIN auth_users u ON u.uid = s.uid "
                         "WHERE s.session_digest=?1 AND s.persistent=1");
  find.bindBlob(1, tokenDigest(sessionToken));
  if (!find.step()) {
    find.reset();
    return std::nullopt;
  }
  Resumed r;
  r.id = find.columnInt(0);
  r.user.uid = find.columnText(1);
  r.user.email = find.columnText(2);
  r.user.disabled = find.columnInt(4) != 0;
  r.user.createdAt = find.columnInt(5);
  if (!find.columnIsNull(6)) r.user.lastSignInAt = find.columnInt(6);
  find.reset();
  if (r.user.disabled) {
    closeSession(r.id);
    tx.commit();
    return std::nullopt;
  }
  // Identity tokens are kept only as digests, so a restart issues a new one.
  r.idToken = randomToken();
  // Only the new digest is stored, so the identity token issued before the restart stops
  // resolving.
  sqlite::Statement rotate(db_->handle(), "UPDATE auth_sessions SET id_token_digest=?2 WHERE id=?1");
  rotate.bind(1, r.id).bindBlob(2, tokenDigest(r.idToken)).run();
  tx.commit();
  return r;
}

std::optional<QString> AccountStore::uidForIdToken(const QString& idToken) {
  // An empty token returns nothing without querying the database.
  if (idToken.isEmpty()) return std::nullopt;
  sqlite::Statement st(db_->handle(),
                       "SELECT u.uid FROM auth_sessions s JOIN auth_users u ON u.uid = s.uid "
                       "WHERE s.id_token_digest=?1 AND u.disabled=0");
  st.bindBlob(1, tokenDigest(idToken));
  std::optional<QString> uid;
  if (st.step()) uid = st.columnText(0);
  st.reset();
  return uid;
}

void AccountStore::purgeStaleTransientSessions() {
  sqlite::Statement st(db_->handle(), "DELETE FROM auth_sessions WHERE persistent=0 AND created_at<?1");
  // The cutoff is 24 hours before now; a transient session created 25 hours ago is deleted, and
  // one created 23 hours ago is kept.
  st.bind(1, nowMicros() - kTransientSessionMaxAgeMicros).run();
}

void AccountStore::checkThrottle(const QString& normalizedEmail) {
  sqlite::Statement st(db_->handle(), "SELECT locked_until FROM auth_throttle WHERE email=?1");
  st.bind(1, normalizedEmail);
  const std::int64_t lockedUntil = st.step() ? st.columnInt(0) : 0;
  st.reset();
  const std::int64_t now = nowMicros();
  if (lockedUntil > now) {
    // Whole minutes are rounded up. With 61 s left, (61,000,000 + 59,999,999) / 60,000,000 = 2;
    // with exactly 60 s left, it is 1.
    const std::int64_t minutes = (lockedUntil - now + kMinuteMicros - 1) / kMinuteMicros;
    throw AuthException(
        AuthErrorCode::TooManyRequests,
        QStringLiteral("Çok fazla başarısız deneme yapıldı. %1 dakika sonra tekrar dene.").arg(minutes));
  }
}

void AccountStore::recordFailure(const QString& normalizedEmail) {
  const std::int64_t now = nowMicros();
  sqlite::WriteTransaction tx(*db_);
  // Rows of addresses that have gone quiet are of no further use.
  sqlite::Statement prune(db_->handle(), "DELETE FROM auth_throttle WHERE window_start<?1 AND locked_until<=?2");
  // Deletes rows whose window began over 15 minutes ago and whose lock has ended.
  prune.bind(1, now - kFailureWindowMicros).bind(2, now).run();

  sqlite::Statement get(db_->handle(), "SELECT failures, window_start FROM auth_throttle WHERE email=?1");
  get.bind(1, normalizedEmail);
  std::int64_t failures = 0;
  std::int64_t windowStart = now;
  // A count is carried on only while its window is under 15 minutes old; otherwise counting
  // restarts at 0 with the window starting now.
  if (get.step() && now - get.columnInt(1) < kFailureWindowMicros) {
    failures = get.columnInt(0);
    windowStart = get.columnInt(1);
  }
  get.reset();
  ++failures;
  std::int64_t lockedUntil = 0;
  // The fifth failure locks the address for 15 minutes and starts a fresh count. With four
  // failures in a window begun at minute 0, a fifth at minute 11 locks it until minute 26 and
  // leaves failures at 0.
  if (failures >= kMaxFailures) {
    lockedUntil = now + kLockoutMicros;
    failures = 0;
    windowStart = now;
  }
  sqlite::Statement put(db_->handle(),
                        "INSERT INTO auth_throttle(email, failures, window_start, locked_until) VALUES(?1, ?2, ?3, ?4) "
                        "ON CONFLICT(email) DO UPDATE SET failures=excluded.failures, "
                        "window_start=excluded.window_start, locked_until=excluded.locked_until");
  put.bind(1, normalizedEmail).bind(2, failures).bind(3, windowStart).bind(4, lockedUntil).run();
  tx.commit();
}

void AccountStore::clearFailures(const QString& normalizedEmail) {
  // Deleting the row also lifts an active lock, since `checkThrottle` then reads 0.
  sqlite::Statement st(db_->handle(), "DELETE FROM auth_throttle WHERE email=?1");
  st.bind(1, normalizedEmail).run();
}

}  // namespace zentrova::auth
