/*
 * Wraps the SQLite C API. Database opens a connection, sets the busy timeout and foreign keys,
 * optionally turns on WAL, and hands out Statements. A Statement is prepared once, then bound,
 * stepped and reset for each use. WriteTransaction pairs BEGIN IMMEDIATE with a rollback unless
 * committed. Failures are thrown as SqliteError, with busy or locked codes rewritten into a
 * message that names the database file. Two file helpers create owner-only directories and
 * atomically replace an owner-only file.
 */
#include "platform/sqlite/sqlite_db.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <string>

namespace zentrova::sqlite {

namespace {

// SQLite counts every allocation under one process-wide mutex unless told not to, so the
// loads' threads and the GUI thread queue on it (the GUI thread waited up to tens of
// milliseconds at start-up). Nothing here reads those counts or sets a heap limit. It must be
// said before the library initialises, i.e. before the first connection opens.
void stopCountingAllocations() {
  // The static initialiser makes the config call run once per process, before whichever Database
  // opens first; its result is not acted on.
  static const bool once = [] { return sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0) == SQLITE_OK; }();
  (void)once;
}
[[noreturn]] void fail(sqlite3* db, int rc, const QString& context = {}) {
  QString msg = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
  // Extended result codes keep the primary code in their low byte, so the mask catches every busy
  // or locked variant, e.g. SQLITE_BUSY_SNAPSHOT 517 & 0xFF = 5 = SQLITE_BUSY.
  if ((rc & 0xFF) == SQLITE_BUSY || (rc & 0xFF) == SQLITE_LOCKED) {
    // Without a connection or a file name, the message shows a question mark in place of the path.
    const char* file = db ? sqlite3_db_filename(db, "main") : nullptr;
    msg = QStringLiteral("Veritabanı dosyası başka bir program tarafından kullanılıyor (%1); biraz sonra tekrar deneyin")
              .arg(file ? QString::fromUtf8(file) : QStringLiteral("?"));
  }
  if (!context.isEmpty()) msg = context + QStringLiteral(": ") + msg;
  throw SqliteError(rc, msg);
}
}  // namespace

// Only busy variants count here, not locked ones.
bool SqliteError::isBusy() const { return (code_ & 0xFF) == SQLITE_BUSY; }

Statement::Statement(sqlite3* db, std::string_view sql) : db_(db) {
  // SQLITE_PREPARE_PERSISTENT tells SQLite the statement will be kept and reused, as the Database
  // does with its BEGIN and COMMIT statements.
  const int rc = sqlite3_prepare_v3(db, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &stmt_,
                                    nullptr);
  if (rc != SQLITE_OK) fail(db, rc);
  // One place per parameter, made now: a text bound in place must never move.
  texts_.resize(static_cast<std::size_t>(sqlite3_bind_parameter_count(stmt_)));
}

Statement::~Statement() { sqlite3_finalize(stmt_); }

Statement& Statement::bind(int index, const QString& text) {
  // Kept by the statement and bound in place: SQLite neither copies nor frees a text per bind.
  if (index < 1 || static_cast<std::size_t>(index) > texts_.size()) fail(db_, SQLITE_RANGE);
  // Parameters are 1-based, so slot index-1 holds this parameter's text and is reused when the
  // same index is bound again.
  std::string& kept = texts_[static_cast<std::size_t>(index) - 1];
  // Ids and paths are short and ASCII: narrowed without a converted copy.
  const char16_t* p = reinterpret_cast<const char16_t*>(text.constData());
  const qsizetype n = text.size();
  qsizetype i = 0;
  while (i < n && p[i] < 0x80) ++i;
  // Every code unit below 0x80 means pure ASCII, whose UTF-8 is the same bytes: "abc" is copied as
  // three chars, while any text with a non-ASCII letter goes through toUtf8.
  if (i == n) {
    kept.resize(static_cast<std::size_t>(n));
    for (qsizetype k = 0; k < n; ++k) kept[static_cast<std::size_t>(k)] = static_cast<char>(p[k]);
  } else {
    const QByteArray u = text.toUtf8();
    kept.assign(u.constData(), static_cast<std::size_t>(u.size()));
  }
  // SQLITE_STATIC works because texts_ never resizes after the constructor; a slot's buffer
  // changes only when that index is bound again, which replaces the old binding.
  const int rc = sqlite3_bind_text(stmt_, index, kept.data(), static_cast<int>(kept.size()), SQLITE_STATIC);
  if (rc != SQLITE_OK) fail(db_, rc);
  return *this;
}

Statement& Statement::bind(int index, std::int64_t v) {
  // An index out of range comes back from SQLite as an error code, which fail throws.
  const int rc = sqlite3_bind_int64(stmt_, index, v);
  if (rc != SQLITE_OK) fail(db_, rc);
  return *this;
}

Statement& Statement::bindBlob(int index, const QByteArray& bytes) {
  // SQLITE_TRANSIENT makes SQLite take its own copy before returning, so bytes may change right
  // after.
  const int rc = sqlite3_bind_blob(stmt_, index, bytes.constData(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
  if (rc != SQLITE_OK) fail(db_, rc);
  return *this;
}

Statement& Statement::bindBlobInPlace(int index, const QByteArray& bytes) {
  const int rc = sqlite3_bind_blob(stmt_, index, bytes.constData(), static_cast<int>(bytes.size()), SQLITE_STATIC);
  if (rc != SQLITE_OK) fail(db_, rc);
  return *this;
}

Statement& Statement::bindNull(int index) {
  const int rc = sqlite3_bind_null(stmt_, index);
  if (rc != SQLITE_OK) fail(db_, rc);
  return *this;
}

bool Statement::step() {
  const int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  // The statement is reset before the exception leaves, so it can be bound and stepped again.
  sqlite3_reset(stmt_);
  fail(db_, rc);
}

void Statement::run() {
  // Any rows are stepped over and dropped.
  while (step()) {
  }
  // reset also clears the bindings, so each run needs fresh binds.
  reset();
}

void Statement::reset() {
  sqlite3_reset(stmt_);
  // Clearing sets every parameter back to NULL, so a value from an earlier use cannot carry into
  // the next.
  sqlite3_clear_bindings(stmt_);
}

QString Statement::columnText(int i) const {
  const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, i));
  // A NULL column gives a null pointer and a null QString. The byte count is read after the text,
  // so it is the length of the UTF-8 form.
  return t ? QString::fromUtf8(t, sqlite3_column_bytes(stmt_, i)) : QString();
}

std::int64_t Statement::columnInt(int i) const { return sqlite3_column_int64(stmt_, i); }

bool Statement::columnIsNull(int i) const { return sqlite3_column_type(stmt_, i) == SQLITE_NULL; }

// The returned pointer belongs to SQLite and holds only until the next step or reset; an empty
// blob may come back null with size 0.
const char* Statement::columnBlob(int i, std::size_t& size) const {
  const void* p = sqlite3_column_blob(stmt_, i);
  size = static_cast<std::size_t>(sqlite3_column_bytes(stmt_, i));
  return static_cast<const char*>(p);
}

bool makePrivateDirectory(const QString& dir) {
  const QString absolute = QDir(dir).absolutePath();
  if (QFileInfo(absolute).isDir()) return true;
  const QString parent = QFileInfo(absolute).path();
  // Recursion climbs until it reaches an existing directory or the root, whose parent path equals
  // itself.
  if (parent != absolute && !makePrivateDirectory(parent)) return false;
  if (::mkdir(QFile::encodeName(absolute).constData(), 0700) == 0) return true;
  // A directory made by someone else in the meantime still counts as success.
  return errno == EEXIST && QFileInfo(absolute).isDir();
}

QString replacePrivateFile(const QString& path, const QByteArray& bytes) {
  const QString temp = path + QStringLiteral(".new");
  // A leftover from an earlier failed attempt is removed first, since NewOnly refuses a file that
  // exists.
  QFile::remove(temp);
  QFile f(temp);
  QString why;
  // Mode 0600 is set at creation. fsync puts the bytes on disk before the rename makes them
  // visible.
  if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner) ||
      f.write(bytes) != bytes.size() || !f.flush() || ::fsync(f.handle()) != 0)
    why = f.errorString().isEmpty() ? QStringLiteral("yazılamadı") : f.errorString();
  f.close();
  // rename swaps the file in one step on the same filesystem, so readers see the old file or the
  // new one, never a partial one.
  if (why.isEmpty() && std::rename(QFile::encodeName(temp).constData(), QFile::encodeName(path).constData()) != 0)
    why = QStringLiteral("dosya yerine konamadı");
  if (!why.isEmpty()) QFile::remove(temp);
  return why;
}

Database::Database(const QString& path, bool create, bool wal) : path_(path) {
  if (create) {
    // SQLite would create the file with the usual mode; it holds password hashes.
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) ::close(fd);
  }
  stopCountingAllocations();
  // NOMUTEX drops the connection's own mutex, so one Database must not be used by two threads at
  // once.
  const int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0) | SQLITE_OPEN_NOMUTEX;
  const int rc = sqlite3_open_v2(path.toUtf8().constData(), &db_, flags, nullptr);
  if (rc != SQLITE_OK) {
    const QString msg = db_ ? QString::fromUtf8(sqlite3_errmsg(db_)) : QString::fromUtf8(sqlite3_errstr(rc));
    // sqlite3_open_v2 may hand back a handle even when it fails; it is closed here, and closing
    // null does nothing.
    sqlite3_close(db_);
    db_ = nullptr;
    throw SqliteError(rc, path + QStringLiteral(": ") + msg);
  }
  // Extended codes from here on are why the results are masked with 0xFF.
  sqlite3_extended_result_codes(db_, 1);
  try {
    // The timeout is set first so every later statement, including the checks below, waits for a
    // lock instead of failing at once.
    exec("PRAGMA busy_timeout=" + std::to_string(kBusyTimeoutMs));
    // Reading the schema is the first thing that touches the file's contents: a file that is
    // not a database fails here rather than later.
    exec("SELECT count(*) FROM sqlite_master");
    exec("PRAGMA foreign_keys=ON");
    if (wal) enableWal();
  } catch (const SqliteError& e) {
    sqlite3_close(db_);
    db_ = nullptr;
    // The message is thrown again with the path in front, and the connection is closed so no
    // handle leaks.
    throw SqliteError(e.code(), path + QStringLiteral(": ") + e.message());
  }
}

Database::~Database() {
  // Cached statements are finalized first; otherwise sqlite3_close_v2 would only mark the
  // connection to close once they go.
  begin_.reset();
  beginDeferred_.reset();
  commit_.reset();
  sqlite3_close_v2(db_);
}

void Database::beginImmediate() {
  // Prepared on first use and kept for every later transaction.
  if (!begin_) begin_ = prepare("BEGIN IMMEDIATE");
  begin_->run();
}

void Database::beginDeferred() {
  if (!beginDeferred_) beginDeferred_ = prepare("BEGIN");
  beginDeferred_->run();
}

void Database::commit() {
  if (!commit_) commit_ = prepare("COMMIT");
  commit_->run();
}

void Database::enableWal() {
  exec("PRAGMA journal_mode=WAL");
  exec("PRAGMA synchronous=NORMAL");
}

void Database::exec(std::string_view sql) {
  char* err = nullptr;
  // The view is copied into a std::string because sqlite3_exec needs NUL-terminated SQL.
  const int rc = sqlite3_exec(db_, std::string(sql).c_str(), nullptr, nullptr, &err);
  if (rc != SQLITE_OK) {
    const QString msg = err ? QString::fromUtf8(err) : QString::fromUtf8(sqlite3_errstr(rc));
    sqlite3_free(err);
    // Busy or locked errors go through fail to get the message naming the file; the rest keep
    // SQLite's own text.
    if ((rc & 0xFF) == SQLITE_BUSY || (rc & 0xFF) == SQLITE_LOCKED) fail(db_, rc);
    throw SqliteError(rc, msg);
  }
}

bool Database::tableExists(const QString& name) {
  // The name is bound rather than spliced in, so any name is matched literally.
  Statement st(db_, "SELECT 1 FROM sqlite_master WHERE type='table' AND name=?1");
  st.bind(1, name);
  const bool found = st.step();
  // Resetting ends the read so the statement holds no lock when it is destroyed.
  st.reset();
  return found;
}

// If BEGIN IMMEDIATE throws, the object is never built and no destructor runs, so no rollback is
// tried.
WriteTransaction::WriteTransaction(Database& db) : db_(db) { db_.beginImmediate(); }

WriteTransaction::~WriteTransaction() {
  // Any exit before commit(), including an exception, rolls the transaction back.
  if (!done_) {
    try {
      db_.exec("ROLLBACK");
    } catch (...) {
      // Rollback fails only when SQLite already rolled back on its own.
    }
  }
}

void WriteTransaction::commit() {
  db_.commit();
  // done_ is set only after COMMIT succeeds, so a COMMIT that throws still leads to a rollback in
  // the destructor.
  done_ = true;
}

}  // namespace zentrova::sqlite
