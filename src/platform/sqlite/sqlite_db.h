#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace zentrova::sqlite {

// A failure of the SQLite library, with its result code and the database's message.
class SqliteError : public std::runtime_error {
 public:
  SqliteError(int code, const QString& message)
      : std::runtime_error(message.toStdString()), code_(code), message_(message) {}
  int code() const { return code_; }
  // Another connection held the lock it needed.
  bool isBusy() const;
  const QString& message() const { return message_; }

 private:
  int code_;
  QString message_;
};

// One prepared statement, reset after each use. Values are always bound, never spliced
// into SQL text.
class Statement {
 public:
  Statement(sqlite3* db, std::string_view sql);
  ~Statement();
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  Statement& bind(int index, const QString& text);
  Statement& bind(int index, std::int64_t v);
  Statement& bindBlob(int index, const QByteArray& bytes);
  // Not copied: `bytes` must stay as they are until the statement is reset (run() resets).
  Statement& bindBlobInPlace(int index, const QByteArray& bytes);
  Statement& bindNull(int index);

  // Steps once; true while a row is available.
  bool step();
  // Runs to completion (for statements without rows) and resets.
  void run();
  void reset();

  QString columnText(int i) const;
  std::int64_t columnInt(int i) const;
  bool columnIsNull(int i) const;
  const char* columnBlob(int i, std::size_t& size) const;

 private:
  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
  std::vector<std::string> texts_;  // the texts bound, by parameter
};

// Creates `dir` and any missing parents, each one it creates readable by the owner only.
// True when the directory exists afterwards.
bool makePrivateDirectory(const QString& dir);

// Puts `bytes` in `path` through a new owner-only file beside it (never readable by others, not
// even while it is written), flushed to disk and renamed over the old one, so a crash leaves the
// old file or the new. Empty when done, else why not; nothing is left behind then.
QString replacePrivateFile(const QString& path, const QByteArray& bytes);

// How long a statement waits for another connection's write lock before failing "busy".
// Within the application only its own short account writes can hold it; a tool that meets a
// running application gives up after this and says which file is busy.
inline constexpr int kBusyTimeoutMs = 1000;

// An open SQLite connection in WAL mode.
class Database {
 public:
  // Opens (creating when allowed) the file and checks that it is a database; throws
  // SqliteError with the path in the message. With `wal` false the file is not changed
  // until enableWal() (so a foreign file can be refused untouched). A file it creates (and
  // so its WAL and shared-memory files, which take its mode) is readable by the owner only.
  explicit Database(const QString& path, bool create = true, bool wal = true);
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  void enableWal();
  void exec(std::string_view sql);
  std::unique_ptr<Statement> prepare(std::string_view sql) { return std::make_unique<Statement>(db_, sql); }
  bool tableExists(const QString& name);
  const QString& path() const { return path_; }
  sqlite3* handle() const { return db_; }
  // BEGIN IMMEDIATE and COMMIT, prepared once: a small write's transaction costs no parsing.
  void beginImmediate();
  // BEGIN (deferred: a reading transaction until it first writes), prepared once too.
  void beginDeferred();
  void commit();

 private:
  sqlite3* db_ = nullptr;
  QString path_;
  std::unique_ptr<Statement> begin_;
  std::unique_ptr<Statement> beginDeferred_;
  std::unique_ptr<Statement> commit_;
};

// BEGIN IMMEDIATE … COMMIT, rolled back unless committed.
class WriteTransaction {
 public:
  explicit WriteTransaction(Database& db);
  // Takes over a transaction already begun on `db` (its first write takes the write lock).
  struct Adopt {};
  WriteTransaction(Database& db, Adopt) : db_(db) {}
  ~WriteTransaction();
  void commit();

 private:
  Database& db_;
  bool done_ = false;
};

}  // namespace zentrova::sqlite
