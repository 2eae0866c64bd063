#pragma once

#include <sys/types.h>

#include <QString>
#include <string>
#include <vector>

namespace zentrova::testing {

// A throwaway PostgreSQL server: a fresh cluster in a temporary directory and a postmaster that
// listens on a Unix socket there and on 127.0.0.1 and ::1 (a free port) only. Run as root, it runs
// as "nobody" (the server refuses root). The postmaster is our child and dies with us even
// when we crash; the destructor stops it and removes the directory.
//
// Its administrator is made as a shop's is: a login that may create roles but is no superuser
// (createuser --createrole), owning every database made here (createdb --owner).
class PostgresServer {
 public:
  struct Options {
    // Off: no fsync, for tests. On: what a shop's server does, for benchmarks.
    bool durable = false;
    // PEM files of a certificate and its key: the server then offers TLS (ssl = on) with them.
    std::string tlsCertificate, tlsKey;
  };
  // The administrator, and the superuser only tests use (to look past every rule).
  static constexpr const char* kUser = "zentrova";
  static constexpr const char* kSuperuser = "postgres";
  // Over TCP the server asks for a password (the Unix socket trusts).
  static constexpr const char* kPassword = "kasa-test-parola";

  PostgresServer() : PostgresServer(Options{}) {}
  explicit PostgresServer(Options options);  // throws std::runtime_error with the server's log
  ~PostgresServer();
  PostgresServer(const PostgresServer&) = delete;
  PostgresServer& operator=(const PostgresServer&) = delete;

  // The process-wide server, started on first use.
  static PostgresServer& shared();

  void stop();
  void start();
  bool running() const { return pid_ > 0; }
  int port() const { return port_; }
  QString socketDir() const { return QString::fromStdString(dir_); }

  // Connection strings to `database` as the administrator over the socket or over TCP
  // (without the password), and as the superuser over the socket.
  QString conninfo(const QString& database) const;
  QString superuserConninfo(const QString& database) const;
  QString tcpConninfo(const QString& database) const;
  // A new empty database (its name) owned by the administrator, with the store's tables
  // (made by the administrator) unless `withSchema` is false.
  QString createDatabase(bool withSchema = true);
  // Runs one SQL command as the superuser, or as the administrator, in `database`; throws on
  // failure.
  void execute(const QString& database, const QString& sql) const;
  void administer(const QString& database, const QString& sql) const;

 private:
  void waitReady();
  std::string clusterTemplate() const;
  // Runs a program with its output in the server's log, as the server's user or as ourselves;
  // its exit status, -1 when it did not exit.
  int runProgram(const std::vector<std::string>& args, bool asServerUser) const;
  void run(const QString& conninfo, const QString& sql) const;
  std::string bin(const char* name) const;

  Options options_;
  std::string binDir_, dir_, dataDir_, logFile_;
  int port_ = 0;
  pid_t pid_ = -1;
  uid_t uid_ = 0;
  gid_t gid_ = 0;
  bool dropPrivileges_ = false;
  int nextDatabase_ = 1;
};

}  // namespace zentrova::testing
