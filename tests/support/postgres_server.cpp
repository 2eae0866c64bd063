/*
 * Gives each test a private PostgreSQL server. The constructor finds the binaries, makes a /tmp
 * directory, copies in a shared initdb cluster and adds TLS files when asked. It then starts
 * postgres on a free loopback port with its Unix socket in that directory and creates the login
 * role kUser; under root, files go to the user nobody and the server runs as it. Connection
 * strings name kUser or kSuperuser, over the socket or TCP, and execute, administer and
 * createDatabase run SQL through them. The destructor stops the server and deletes the directory.
 */
#include "postgres_server.h"

#include <string_view>

#include <arpa/inet.h>
#include <fcntl.h>
#include <grp.h>
#include <libpq-fe.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/docstore/postgres_backend.h"

namespace zentrova::testing {

namespace {

// ZENTROVA_PG_BINDIR wins when set and non-empty. Otherwise the highest-numbered directory under
// /usr/lib/postgresql that has bin/postgres is taken, so 14 and 16 give 16. Names that atoi reads
// as 0 never win, and a missing root or no match throws.
std::string findBinDir() {
  if (const char* env = std::getenv("ZENTROVA_PG_BINDIR"); env && *env) return env;
  std::string best;
  int bestVersion = 0;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/usr/lib/postgresql", ec)) {
    const int version = std::atoi(entry.path().filename().c_str());
    if (version > bestVersion && std::filesystem::exists(entry.path() / "bin" / "postgres")) {
      bestVersion = version;
      best = (entry.path() / "bin").string();
    }
  }
  if (best.empty()) throw std::runtime_error("PostgreSQL is not installed (scripts/install-deps installs it)");
  return best;
}

int freePort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = 0;
  socklen_t len = sizeof addr;
  if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
    throw std::runtime_error("no free TCP port on 127.0.0.1");
  ::close(fd);
  return ntohs(addr.sin_port);
}

// The last 4000 characters of the log, for error messages.
std::string readTail(const std::string& file) {
  std::ifstream in(file);
  std::stringstream ss;
  ss << in.rdbuf();
  const std::string all = ss.str();
  return all.size() > 4000 ? all.substr(all.size() - 4000) : all;
}

}  // namespace

PostgresServer::PostgresServer(Options options) : options_(options), binDir_(findBinDir()) {
  char templ[] = "/tmp/zentrova-pg-XXXXXX";
  if (!::mkdtemp(templ)) throw std::runtime_error("cannot create a temporary directory");
  dir_ = templ;
  dataDir_ = dir_ + "/data";
  logFile_ = dir_ + "/server.log";
  // PostgreSQL refuses to run as root, so a root test runs its programs as nobody.
  if (::geteuid() == 0) {
    const passwd* pw = ::getpwnam("nobody");
    if (!pw) throw std::runtime_error("running as root and there is no user \"nobody\" to run PostgreSQL as");
    uid_ = pw->pw_uid;
    gid_ = pw->pw_gid;
    dropPrivileges_ = true;
    if (::chown(dir_.c_str(), uid_, gid_) != 0) throw std::runtime_error("cannot hand the directory to nobody");
  }
  port_ = freePort();

  const std::string cluster = clusterTemplate();
  // As root, cp keeps the files the server user's.
  if (runProgram({"/bin/cp", "-a", cluster + "/data", dataDir_}, false) != 0) {
    // A failed copy leaves no directory behind.
    std::filesystem::remove_all(dir_);
    throw std::runtime_error("cannot copy the PostgreSQL cluster " + cluster);
  }
  if (!options_.tlsCertificate.empty()) {
    // The server reads its key only when the file is its user's and private.
    namespace fs = std::filesystem;
    const std::string cert = dataDir_ + "/server.crt", key = dataDir_ + "/server.key";
    fs::copy_file(options_.tlsCertificate, cert, fs::copy_options::overwrite_existing);
    fs::copy_file(options_.tlsKey, key, fs::copy_options::overwrite_existing);
    // Owner read and write only (0600).
    fs::permissions(key, fs::perms::owner_read | fs::perms::owner_write);
    if (dropPrivileges_ && (::chown(cert.c_str(), uid_, gid_) != 0 || ::chown(key.c_str(), uid_, gid_) != 0))
      throw std::runtime_error("chown certificate");
  }
  // Any failure from here stops a started server and removes the directory before rethrowing.
  try {
    // The free port is only free when asked: a server started by a parallel test can take it
    // before ours binds, so a first start that loses the port tries another one.
    for (int attempt = 1;; ++attempt) {
      try {
        start();
        break;
      } catch (const std::runtime_error& e) {
        // Only a start whose log tail reports the port taken is retried, with a new port, up to
        // five attempts; any other error is rethrown at once.
        if (attempt == 5 || std::string_view(e.what()).find("Address already in use") == std::string_view::npos) throw;
        port_ = freePort();
      }
    }
    // Made by the superuser; kUser may then create roles itself.
    execute(QStringLiteral("postgres"),
            QStringLiteral("CREATE ROLE %1 LOGIN CREATEROLE PASSWORD '%2'").arg(QLatin1String(kUser), QLatin1String(kPassword)));
  } catch (...) {
    stop();
    std::filesystem::remove_all(dir_);
    throw;
  }
}

// Runs args[0] by absolute path, since execv searches no PATH, with stdout and stderr appended to
// the log. It returns the exit status, or -1 when fork or wait fails or the program dies by a
// signal; 126 means the user change failed, 127 that exec did.
int PostgresServer::runProgram(const std::vector<std::string>& args, bool asServerUser) const {
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const int logFd = ::open(logFile_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (dropPrivileges_ && logFd >= 0 && ::fchown(logFd, uid_, gid_) != 0) throw std::runtime_error("chown log");
  const pid_t pid = ::fork();
  if (pid == 0) {
    // Groups before gid before uid: after setuid the process may no longer change them.
    if (asServerUser && dropPrivileges_ && (::setgroups(0, nullptr) != 0 || ::setgid(gid_) != 0 || ::setuid(uid_) != 0))
      ::_exit(126);
    ::dup2(logFd, 1);
    ::dup2(logFd, 2);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(logFd);
  int status = 0;
  if (pid < 0 || ::waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// initdb costs seconds of CPU for every server, and its cluster depends on nothing a test
// chooses (TLS files are copied in afterwards), so the first server of this user and
// installation on the machine leaves one in /tmp for the others to copy. It is made under a
// temporary name and renamed into place: a parallel test sees it whole or not at all.
std::string PostgresServer::clusterTemplate() const {
  // Part of the cluster's cache key, so changing them gives a new template name.
  const std::vector<std::string> options = {"-U", kSuperuser, "--auth-local=trust", "--auth-host=scram-sha-256",
                                            "-E", "UTF8", "--locale=C", "--no-sync", "--no-instructions"};
  // The binary directory and the password join the key too; a template is reused only when all of
  // them match, as the hash in its name does.
  std::string key = binDir_ + kPassword;
  for (const auto& o : options) key += " " + o;
  char name[64];
  std::snprintf(name, sizeof name, "/tmp/zentrova-pg-cluster-%u-%zx", static_cast<unsigned>(::geteuid()),
                std::hash<std::string>{}(key));
  const std::string cluster = name;
  // Only a cluster the server's user made is taken (anyone may write to /tmp).
  const auto ours = [&] {
    struct stat st {};
    // PG_VERSION exists and belongs to the user the server runs as.
    return ::stat((cluster + "/data/PG_VERSION").c_str(), &st) == 0 && st.st_uid == (dropPrivileges_ ? uid_ : ::geteuid());
  };
  if (ours()) return cluster;

  char templ[] = "/tmp/zentrova-pg-cluster-XXXXXX";
  if (!::mkdtemp(templ)) throw std::runtime_error("cannot create a temporary directory");
  const std::string fresh = templ;
  if (dropPrivileges_ && ::chown(fresh.c_str(), uid_, gid_) != 0) throw std::runtime_error("cannot hand the directory to nobody");
  const std::string pwfile = fresh + "/pw";
  {
    // initdb sets the superuser password from this file, which is deleted right after.
    std::ofstream(pwfile) << kPassword << "\n";
    if (dropPrivileges_ && ::chown(pwfile.c_str(), uid_, gid_) != 0) throw std::runtime_error("chown pwfile");
  }
  std::vector<std::string> args = {bin("initdb"), "-D", fresh + "/data", "--pwfile=" + pwfile};
  args.insert(args.end(), options.begin(), options.end());
  const int status = runProgram(args, true);
  std::filesystem::remove(pwfile);
  if (status != 0) {
    std::filesystem::remove_all(fresh);
    throw std::runtime_error("initdb failed:\n" + readTail(logFile_));
  }
  // Another test may have been first; its cluster is as good as ours.
  if (::rename(fresh.c_str(), cluster.c_str()) != 0) std::filesystem::remove_all(fresh);
  // Whichever rename won, the cluster in place must belong to the server user.
  if (!ours()) throw std::runtime_error("no PostgreSQL cluster of ours at " + cluster);
  return cluster;
}

PostgresServer::~PostgresServer() {
  stop();
  std::error_code ec;
  // The error_code overload keeps the destructor from throwing.
  std::filesystem::remove_all(dir_, ec);
}

PostgresServer& PostgresServer::shared() {
  // Made with default Options on the first call and kept until program exit.
  static std::unique_ptr<PostgresServer> server = std::make_unique<PostgresServer>();
  return *server;
}

std::string PostgresServer::bin(const char* name) const { return binDir_ + "/" + name; }

void PostgresServer::start() {
  if (pid_ > 0) return;
  // fsync and full page writes are on only when durable; SSL is on exactly when a certificate was
  // given.
  const std::vector<std::string> args = {
      bin("postgres"), "-D", dataDir_, "-c", "listen_addresses=127.0.0.1,::1", "-c", "port=" + std::to_string(port_),
      "-c", "unix_socket_directories=" + dir_, "-c", std::string("fsync=") + (options_.durable ? "on" : "off"),
      "-c", std::string("full_page_writes=") + (options_.durable ? "on" : "off"), "-c", "max_connections=40",
      "-c", "shared_buffers=32MB", "-c", "log_min_messages=warning",
      "-c", std::string("ssl=") + (options_.tlsCertificate.empty() ? "off" : "on")};
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const int logFd = ::open(logFile_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  // Recorded before fork: if the parent dies before PR_SET_PDEATHSIG is armed, the child sees
  // another parent and exits 125.
  const pid_t parent = ::getpid();
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (dropPrivileges_ && (::setgroups(0, nullptr) != 0 || ::setgid(gid_) != 0 || ::setuid(uid_) != 0)) ::_exit(126);
    // Set after the user change, which clears it: the server goes down with its test.
    ::prctl(PR_SET_PDEATHSIG, SIGQUIT);
    if (::getppid() != parent) ::_exit(125);
    ::dup2(logFd, 1);
    ::dup2(logFd, 2);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(logFd);
  if (pid < 0) throw std::runtime_error("fork failed");
  pid_ = pid;
  waitReady();
}

// Polls PQping every 20 ms for up to 30 s. A server that exits is reaped and reported with the log
// tail, the text the constructor's retry looks in. A server still silent at the deadline is
// stopped.
void PostgresServer::waitReady() {
  const std::string info = conninfo(QStringLiteral("postgres")).toStdString();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < deadline) {
    if (PQping(info.c_str()) == PQPING_OK) return;
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      throw std::runtime_error("PostgreSQL did not start:\n" + readTail(logFile_));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  stop();
  throw std::runtime_error("PostgreSQL did not become ready:\n" + readTail(logFile_));
}

// Sends SIGINT, then polls every 10 ms for up to 15 s before SIGKILL; resetting pid_ makes another
// stop a no-op.
void PostgresServer::stop() {
  if (pid_ <= 0) return;
  // Fast shutdown: clients are disconnected at once, as when a shop's server restarts.
  ::kill(pid_, SIGINT);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
  int status = 0;
  while (::waitpid(pid_, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  pid_ = -1;
}

QString PostgresServer::conninfo(const QString& database) const {
  return QStringLiteral("host=%1 port=%2 user=%3 dbname=%4")
      .arg(socketDir())
      .arg(port_)
      .arg(QString::fromLatin1(kUser), database);
}

QString PostgresServer::superuserConninfo(const QString& database) const {
  return QStringLiteral("host=%1 port=%2 user=%3 dbname=%4")
      .arg(socketDir())
      .arg(port_)
      .arg(QString::fromLatin1(kSuperuser), database);
}

// Goes over TCP, where the cluster's --auth-host=scram-sha-256 asks for a password; the socket
// strings above carry none.
QString PostgresServer::tcpConninfo(const QString& database) const {
  return QStringLiteral("host=127.0.0.1 port=%1 user=%2 dbname=%3").arg(port_).arg(QString::fromLatin1(kUser), database);
}

void PostgresServer::execute(const QString& database, const QString& sql) const {
  run(superuserConninfo(database), sql);
}

void PostgresServer::administer(const QString& database, const QString& sql) const { run(conninfo(database), sql); }

// The connection is always finished, even a failed one. Either a command or a query result counts
// as success, and errors throw with the SQL text.
void PostgresServer::run(const QString& conninfo, const QString& sql) const {
  PGconn* conn = PQconnectdb(conninfo.toUtf8().constData());
  std::string error;
  if (PQstatus(conn) != CONNECTION_OK) {
    error = PQerrorMessage(conn);
  } else {
    PGresult* r = PQexec(conn, sql.toUtf8().constData());
    if (PQresultStatus(r) != PGRES_COMMAND_OK && PQresultStatus(r) != PGRES_TUPLES_OK) error = PQerrorMessage(conn);
    PQclear(r);
  }
  PQfinish(conn);
  if (!error.empty()) throw std::runtime_error("SQL failed: " + sql.toStdString() + ": " + error);
}

QString PostgresServer::createDatabase(bool withSchema) {
  // Names count up per server, shop_0, shop_1 and so on, so databases never clash within one
  // server.
  const QString name = QStringLiteral("shop_%1").arg(nextDatabase_++);
  execute(QStringLiteral("postgres"), QStringLiteral("CREATE DATABASE %1 OWNER %2").arg(name, QLatin1String(kUser)));
  // The schema is set up over kUser's socket connection string.
  if (withSchema) docstore::PostgresBackend::initializeSchema({conninfo(name), {}});
  return name;
}

}  // namespace zentrova::testing
