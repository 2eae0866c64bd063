// Start-up as the user waits for it, on the seed tool's shop-scale business (10,000 customers,
// 90,000 entries, 5,000 products, 20,000 sales, 2,000 quotations; --scale=5 for five times
// that, about ten years of a busy shop).
//
// The budgeted figures come from fresh processes: each iteration executes the application
// itself (the clock taken before the program is executed) on an X display of its own (Xvfb)
// with the application's font, and the application reports the moments it reaches through
// its opt-in trace (ZENTROVA_TRACE): the first frame painted, the frame
// with the dashboard's figures, the last frame before it settled, the longest the GUI
// thread did not answer, every section's first opening to its rows painted and the resident
// memory after every section. A restart keeps its saved session; a sign-in starts on the
// sign-in page and is timed from the end of the password check.
//
// The in-process figures (the whole application built afresh in this process, headless, no
// program loading and no painting counted) are kept beside them as diagnostics, with the
// search keystroke on each list.
//
// The business comes from ZENTROVA_BENCH_SEED (ZENTROVA_BENCH_SEED_5X at --scale=5): a data
// directory written by zentrova-seed with --owner sahip@ornek.com and the password
// "bir-sifre"; without it the seed tool writes one into the temporary directory once and
// later runs reuse it. The X server takes the first free display from
// ZENTROVA_BENCH_DISPLAY_FROM (99 unless set).
//
// With --server the store is a shop's server instead: a throwaway PostgreSQL (durable settings)
// with its accounts and access rules, the same business seeded into it, the application
// connecting over TCP as a device and the owner signing in. A sign-in there does not outlive the
// process, so every start is timed to the sign-in page and then from sign-in to the figures.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/application.h"
#include "app/startup_trace.h"
#include "core/shell/app_shell.h"
#include "features/customers/application/customer_providers.h"
#include "features/dashboard/presentation/dashboard_screen.h"
#include "features/reports/presentation/reports_screen.h"
#include "features/sales/application/sale_providers.h"
#include "platform/clock/time_zone_setup.h"
#include "platform/config/app_config.h"
#include "platform/docstore/docstore.h"
#include "platform/state/deferred.h"
#include "core/data/business_repository.h"
#include "platform/auth/server_access.h"
#include "platform/auth/server_auth_service.h"
#include "platform/docstore/postgres_backend.h"
#include "support/postgres_server.h"
#include "platform/config/process_locale.h"

using namespace zentrova;

extern char** environ;

namespace {

const QString kOwner = QStringLiteral("sahip@ornek.com");
const QString kPassword = QStringLiteral("bir-sifre");
constexpr int kWaitMs = 60'000;

// --- the seeded business ---

bool& onServer() {
  static bool server = false;
  return server;
}

// 1 for the shop scale, 5 for ten years of a busy shop.
int& scale() {
  static int factor = 1;
  return factor;
}

QString scaled(int count) { return QString::number(count * scale()); }

QString writeFile(const QString& path, const QByteArray& content) {
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly)) return {};
  f.write(content);
  return path;
}

int runSeedTool(const QString& dataDir, const QStringList& extra, const QProcessEnvironment& env) {
  std::fprintf(stderr, "seeding %s …\n", qPrintable(dataDir));
  QProcess seed;
  seed.setProcessEnvironment(env);
  seed.start(QStringLiteral(ZENTROVA_SEED_TOOL),
             QStringList{"--data-dir", dataDir, "--customers", scaled(10000), "--entries", scaled(90000), "--products",
                         scaled(5000), "--sales", scaled(20000), "--quotes", scaled(2000)} +
                 extra);
  seed.waitForStarted();
  seed.write((kPassword + "\n").toUtf8());
  seed.closeWriteChannel();
  seed.waitForFinished(-1);
  if (seed.exitCode() != 0) std::fprintf(stderr, "seeding failed: %s\n", seed.readAllStandardError().constData());
  return seed.exitCode();
}

// The shop's server: the store and its access rules, the business seeded as the administrator,
// the owner's account opened through the device's login as the application would.
struct ShopServer {
  static ShopServer& get() {
    static ShopServer s;
    return s;
  }
  ShopServer() {
    const QString database = server.createDatabase();
    docstore::ServerOptions admin;
    admin.conninfo = server.conninfo(database);
    auth::installServerAccess(admin);
    auth::setDeviceLoginPassword(admin, "cihaz-parolasi");
    device.conninfo = QStringLiteral("host=127.0.0.1 port=%1 dbname=%2 user=zentrova_device").arg(server.port()).arg(database);
    device.passwordFile = writeFile(files.filePath(QStringLiteral("device")), "cihaz-parolasi\n");
    const QString config = writeFile(files.filePath(QStringLiteral("admin.json")),
                                     QStringLiteral(R"({"server": {"postgres": "%1"}})").arg(admin.conninfo).toUtf8());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ZENTROVA_CONFIG"), config);
    QElapsedTimer t;
    t.start();
    if (runSeedTool(files.filePath(QStringLiteral("seed")), {}, env) != 0) std::exit(1);
    std::fprintf(stderr, "seeded the server in %.0f s\n", static_cast<double>(t.elapsed()) / 1e3);
    auto db = docstore::Database::openServer(device, std::make_shared<SystemClock>());
    docstore::Database* raw = db.get();
    auth::ServerAuthService accounts(device, [raw](const QString& user, const QByteArray& password) {
      raw->switchServerLogin(user, password);
    });
    const QString uid = accounts.createUserWithEmailAndPassword(kOwner, kPassword).user.uid();
    BusinessRepository(*db, [] { return QStringLiteral("123456"); })
        .ensureBusiness(QStringLiteral("Örnek Market"), QStringLiteral("Örnek Sahip"), uid);
    deviceConfig = writeFile(files.filePath(QStringLiteral("device.json")),
                             QStringLiteral(R"({"server": {"postgres": "%1", "passwordFile": "%2"}})")
                                 .arg(device.conninfo, device.passwordFile)
                                 .toUtf8());
  }
  zentrova::testing::PostgresServer server{zentrova::testing::PostgresServer::Options{true, {}, {}}};
  QTemporaryDir files;
  docstore::ServerOptions device;
  // The application's configuration as a device of this shop.
  QString deviceConfig;
};

QString seedDirectory() {
  static const QString dir = [] {
    if (onServer()) {
      ShopServer::get();
      return QString();
    }
    const bool large = scale() != 1;
    QString d = qEnvironmentVariable(large ? "ZENTROVA_BENCH_SEED_5X" : "ZENTROVA_BENCH_SEED");
    if (!d.isEmpty()) return d;
    d = QDir(QDir::tempPath())
            .filePath(large ? QStringLiteral("zentrova-startup-bench-seed-%1x").arg(scale())
                            : QStringLiteral("zentrova-startup-bench-seed"));
    if (QFile::exists(QDir(d).filePath(docstore::Database::embeddedFileName()))) return d;
    QDir().mkpath(d);
    if (runSeedTool(d, {"--owner", kOwner}, QProcessEnvironment::systemEnvironment()) != 0) std::exit(1);
    return d;
  }();
  return dir;
}

// A private copy of the seeded files, so the benchmark never changes the seed.
class WorkDir {
 public:
  static WorkDir& get() {
    static WorkDir w;
    return w;
  }
  QString path() const { return tmp_.path(); }

 private:
  WorkDir() {
    if (onServer()) return;  // only the device's own files (preferences)
    const QDir from(seedDirectory());
    for (const QString& name : from.entryList(QDir::Files)) QFile::copy(from.filePath(name), QDir(tmp_.path()).filePath(name));
  }
  QTemporaryDir tmp_;
};

// --- waiting for states ---

template <typename Pred>
bool waitUntil(Pred pred, int timeoutMs = kWaitMs) {
  QElapsedTimer t;
  t.start();
  while (!pred()) {
    if (t.elapsed() > timeoutMs) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  return true;
}

// The first shown item view of `root` that holds rows.
QAbstractItemView* rowsShown(QWidget* root) {
  if (!root) return nullptr;
  for (QAbstractItemView* view : root->findChildren<QAbstractItemView*>())
    if (view->isVisible() && view->model() && view->model()->rowCount() > 0) return view;
  return nullptr;
}

double cpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

double residentMegabytes() {
  QFile f(QStringLiteral("/proc/self/status"));
  if (!f.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : f.readAll().split('\n'))
    if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
  return 0;
}

// --- figures and their budgets ---

struct Figure {
  std::string name;
  double budget;
  std::string unit;
  std::vector<double> values;
};

std::vector<Figure>& figures() {
  static std::vector<Figure> all;
  return all;
}

void record(const std::string& name, double budget, const std::string& unit, double value) {
  for (Figure& f : figures())
    if (f.name == name) {
      f.values.push_back(value);
      return;
    }
  figures().push_back({name, budget, unit, {value}});
}

// The name padded to a column of 56 characters (not bytes: the names are Turkish).
std::string padded(const std::string& name) {
  const qsizetype chars = QString::fromStdString(name).size();
  return name + std::string(static_cast<std::size_t>(std::max<qsizetype>(1, 56 - chars)), ' ');
}

void printTable() {
  std::printf("\n%s %12s %12s  %s\n", padded("figure (median of runs)").c_str(), "measured", "budget", "");
  for (Figure& f : figures()) {
    std::sort(f.values.begin(), f.values.end());
    const double median = f.values[f.values.size() / 2];
    if (f.budget <= 0) {  // shown for where the time goes, no budget of its own
      std::printf("%s %9.1f %-3s %12s\n", padded(f.name).c_str(), median, f.unit.c_str(), "-");
      continue;
    }
    std::printf("%s %9.1f %-3s %8.0f %-3s  %s\n", padded(f.name).c_str(), median, f.unit.c_str(), f.budget, f.unit.c_str(),
                median <= f.budget ? "within" : "OVER");
  }
}


// The budget of a figure at this scale and store; 0 where none is set (shown for where the
// time goes).
double budget(double shop, double large = 0, double server = -1) {
  if (onServer() && server >= 0) return scale() == 1 ? server : 0;
  return scale() == 1 ? shop : large;
}

// --- fresh processes on an X display ---

std::int64_t monotonicNs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return std::int64_t(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

// Reads lines from `fd` until `done` says so, the pipe ends or `timeoutMs` passes.
template <typename Done>
std::vector<QByteArray> readLines(int fd, int timeoutMs, Done done) {
  std::vector<QByteArray> lines;
  QByteArray pending;
  const std::int64_t until = monotonicNs() + std::int64_t(timeoutMs) * 1'000'000;
  for (;;) {
    const std::int64_t left = (until - monotonicNs()) / 1'000'000;
    if (left <= 0) break;
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(left)) <= 0) break;
    char buf[4096];
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n <= 0) break;
    pending.append(buf, n);
    qsizetype nl;
    bool finished = false;
    while ((nl = pending.indexOf('\n')) >= 0) {
      lines.push_back(pending.left(nl));
      pending.remove(0, nl + 1);
      finished = finished || done(lines.back());
    }
    if (finished) break;
  }
  return lines;
}

// Starts `program` with `args`, its environment and descriptors set up in the child; the
// child dies with this process.
pid_t spawn(const QByteArray& program, const QList<QByteArray>& args, const std::vector<std::string>& env,
            const std::vector<std::pair<int, int>>& fds, int outputFd) {
  std::vector<char*> argv{const_cast<char*>(program.constData())};
  for (const QByteArray& a : args) argv.push_back(const_cast<char*>(a.constData()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    for (const auto& [from, to] : fds) {
      if (from == to)
        ::fcntl(to, F_SETFD, 0);
      else
        ::dup2(from, to);
    }
    if (outputFd >= 0) {
      ::dup2(outputFd, 1);
      ::dup2(outputFd, 2);
    }
    ::execve(argv[0], argv.data(), envp.data());
    ::_exit(127);
  }
  return pid;
}

void stop(pid_t pid, int graceMs) {
  if (pid <= 0) return;
  const std::int64_t until = monotonicNs() + std::int64_t(graceMs) * 1'000'000;
  int status = 0;
  while (::waitpid(pid, &status, WNOHANG) == 0) {
    if (monotonicNs() > until) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      return;
    }
    ::usleep(10'000);
  }
}

// An X server of the benchmark's own on the first free display from
// ZENTROVA_BENCH_DISPLAY_FROM, a desk-sized screen.
class XServer {
 public:
  static XServer& get() {
    static XServer x;
    return x;
  }
  QByteArray display() const { return display_; }
  // Asked to end, so it removes its lock and socket and the display is free for the next run.
  ~XServer() {
    if (pid_ > 0) ::kill(pid_, SIGTERM);
    stop(pid_, 3'000);
  }

 private:
  XServer() {
    const QByteArray xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb")).toLocal8Bit();
    if (xvfb.isEmpty()) {
      std::fprintf(stderr, "Xvfb is not installed (scripts/install-deps installs it)\n");
      std::exit(1);
    }
    bool ok = false;
    int n = qEnvironmentVariableIntValue("ZENTROVA_BENCH_DISPLAY_FROM", &ok);
    if (!ok) n = 99;
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) env.emplace_back(*e);
    for (int tries = 0; tries < 50; ++tries, ++n) {
      if (QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(n)) || QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)))
        continue;
      int ready[2];
      if (::pipe2(ready, O_CLOEXEC) != 0) break;
      const int devNull = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
      // -displayfd: the server writes its display number there once it takes connections.
      pid_ = spawn(xvfb, {":" + QByteArray::number(n), "-screen", "0", "1280x800x24", "-dpi", "96", "-nolisten", "tcp",
                          "-displayfd", "3"},
                   env, {{ready[1], 3}}, devNull);
      ::close(ready[1]);
      ::close(devNull);
      const auto lines = readLines(ready[0], 10'000, [](const QByteArray&) { return true; });
      ::close(ready[0]);
      if (!lines.empty()) {
        display_ = ":" + lines.front().trimmed();
        std::fprintf(stderr, "X display %s\n", display_.constData());
        return;
      }
      stop(pid_, 0);
      pid_ = -1;
    }
    std::fprintf(stderr, "no X display could be started\n");
    std::exit(1);
  }
  pid_t pid_ = -1;
  QByteArray display_;
};

// What one run of the application reported: each event's tokens.
struct Trace {
  std::int64_t start = 0;
  std::vector<QList<QByteArray>> events;

  const QList<QByteArray>* find(const char* name) const {
    for (const auto& e : events)
      if (!e.isEmpty() && e.front() == name) return &e;
    return nullptr;
  }
  // Milliseconds from the clock's start (taken before the program was executed); -1 when missing.
  double at(const char* name) const {
    const auto* e = find(name);
    return e && e->size() > 1 ? static_cast<double>(e->at(1).toLongLong() - start) / 1e6 : -1;
  }
  double value(const char* name) const {
    const auto* e = find(name);
    return e && e->size() > 1 ? e->at(1).toDouble() : -1;
  }
  bool finished() const { return find("done") != nullptr; }
};

QString workPath();

// Executes the application on the X display with its start-up trace on and `script` to follow.
Trace runApplication(const QString& script) {
  const QByteArray display = XServer::get().display();
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string_view v(*e);
    bool drop = false;
    for (const char* name : {"QT_QPA_PLATFORM=", "DISPLAY=", "ZENTROVA_DATA_DIR=", "ZENTROVA_TRACE", "WAYLAND_DISPLAY="})
      drop = drop || v.substr(0, std::strlen(name)) == name;
    if (onServer() && v.substr(0, 17) == "ZENTROVA_CONFIG=") drop = true;
    if (!drop) env.emplace_back(*e);
  }
  env.push_back("DISPLAY=" + display.toStdString());
  env.push_back("QT_QPA_PLATFORM=xcb");
  env.push_back("ZENTROVA_DATA_DIR=" + workPath().toStdString());
  env.push_back("ZENTROVA_TRACE=fd:3");
  env.push_back("ZENTROVA_TRACE_SCRIPT=" + script.toStdString());
  if (onServer()) env.push_back("ZENTROVA_CONFIG=" + ShopServer::get().deviceConfig.toStdString());

  int trace[2], input[2];
  if (::pipe2(trace, O_CLOEXEC) != 0 || ::pipe2(input, O_CLOEXEC) != 0) return {};
  // The account the script signs in with, as two lines the application reads when it does.
  const QByteArray credentials = (kOwner + u'\n' + kPassword + u'\n').toUtf8();
  if (::write(input[1], credentials.constData(), static_cast<size_t>(credentials.size())) < 0) return {};
  ::close(input[1]);
  const QByteArray log = QDir(workPath()).filePath(QStringLiteral("application.log")).toLocal8Bit();
  const int output = ::open(log.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);

  Trace result;
  result.start = monotonicNs();
  const pid_t pid = spawn(QByteArray(ZENTROVA_APP_BINARY), {"-qwindowgeometry", "1280x800+0+0"}, env,
                          {{input[0], 0}, {trace[1], 3}}, output);
  ::close(trace[1]);
  ::close(input[0]);
  ::close(output);
  // ZENTROVA_BENCH_TRACE_LOG: every run's whole trace (marks and long turns too) is added there.
  QFile keep(qEnvironmentVariable("ZENTROVA_BENCH_TRACE_LOG"));
  if (!keep.fileName().isEmpty() && keep.open(QIODevice::Append)) keep.write("run " + script.toUtf8() + '\n');
  for (const QByteArray& line : readLines(trace[0], 120'000, [](const QByteArray& l) { return l.startsWith("done"); })) {
    if (keep.isOpen()) keep.write(QByteArray::number((line.split(' ').value(1).toLongLong() - result.start) / 1'000'000) + " ms " + line + '\n');
    result.events.push_back(line.split(' '));
  }
  ::close(trace[0]);
  stop(pid, 10'000);
  if (!result.finished()) std::fprintf(stderr, "the application did not finish its script (see %s)\n", log.constData());
  return result;
}

// Records what a run reported after the figures: the longest stall, the sections and memory.
void recordAfterFigures(const Trace& t, const std::string& from) {
  record(from + ": settled", 0, "ms", t.at("settled"));
  record(from + ": longest GUI stall to settled", budget(50, 100), "ms", t.value("stall"));
  record(from + ":   the most CPU of one GUI turn", 0, "ms", t.value("stall-cpu"));
  for (const auto& e : t.events) {
    if (e.size() < 5 || e.front() != "section") continue;
    if (e[4] == "-1") {
      std::fprintf(stderr, "%s: never showed its rows\n", e[1].constData());
      continue;
    }
    const double opened = static_cast<double>(e[4].toLongLong() - e[2].toLongLong()) / 1e6;
    record("first opening painted: " + e[1].toStdString(), budget(150, 300), "ms", opened);
  }
  if (t.value("stall-sections") >= 0)
    record("longest GUI stall while opening sections", budget(50, 100), "ms", t.value("stall-sections"));
  if (t.value("stall-sections-cpu") >= 0)
    record("  the most CPU of one GUI turn while opening sections", 0, "ms", t.value("stall-sections-cpu"));
  if (t.value("rss") >= 0) record("resident memory after every section", budget(200, 350), "MB", t.value("rss"));
}

void removeSavedSession();
void ensureSignedIn();

// A restart with a saved session, from executing the program: its first frame, the frame with
// the dashboard's figures, settled; then every section opened once.
void BM_FreshRestart(benchmark::State& state) {
  if (onServer()) {
    state.SkipWithError("a sign-in on the server does not outlive the process");
    return;
  }
  ensureSignedIn();
  runApplication(QStringLiteral("quit"));  // not counted: fills the caches a user's machine has warm
  for (auto _ : state) {
    const Trace t = runApplication(QStringLiteral("sections,quit"));
    if (t.at("figures") < 0) {
      state.SkipWithError("no figures");
      return;
    }
    state.SetIterationTime(t.at("figures") / 1e3);
    record("restart: program loaded, main() entered", 0, "ms", t.at("main"));
    record("restart: application built", 0, "ms", t.at("built"));
    record("restart: first paint", budget(300), "ms", t.at("frame"));
    record("restart: dashboard figures painted", budget(800, 1500), "ms", t.at("figures"));
    recordAfterFigures(t, "restart");
  }
}
BENCHMARK(BM_FreshRestart)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// A start without a saved session: to the sign-in page, then from the end of the password check
// to the dashboard's figures painted.
void BM_FreshSignIn(benchmark::State& state) {
  if (!onServer()) ensureSignedIn();
  for (auto _ : state) {
    removeSavedSession();
    const Trace t = runApplication(onServer() ? QStringLiteral("signin,sections,quit") : QStringLiteral("signin,quit"));
    if (t.at("figures") < 0 || t.at("signed-in") < 0) {
      state.SkipWithError("no figures after the sign-in");
      return;
    }
    const double ms = t.at("figures") - t.at("signed-in");
    state.SetIterationTime(ms / 1e3);
    record("start: sign-in page painted", onServer() ? budget(0, 0, 300) : 0, "ms", t.at("signin-page"));
    record("sign-in (after the password check): figures painted", budget(800, 0, 1000), "ms", ms);
    if (onServer()) recordAfterFigures(t, "sign-in");
    else {
      record("sign-in: longest GUI stall to settled", budget(50, 100), "ms", t.value("stall"));
      record("sign-in:   the most CPU of one GUI turn", 0, "ms", t.value("stall-cpu"));
    }
  }
}
BENCHMARK(BM_FreshSignIn)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// --- the application ---

// Everything a restart builds, the window shown at a wide size as on a desk.
struct Run {
  std::unique_ptr<Application> app;
  QPointer<QWidget> shell;
  qint64 shellPaintNs = -1;

  explicit Run(QElapsedTimer& clock);
  bool dashboardReady();
};

// Notes the first paint of the owner's shell.
class PaintWatch : public QObject {
 public:
  PaintWatch(Run& run, QElapsedTimer& clock) : run_(run), clock_(clock) { qApp->installEventFilter(this); }
  ~PaintWatch() override { qApp->removeEventFilter(this); }

 protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() == QEvent::Paint && run_.shellPaintNs < 0 && dynamic_cast<shell::AppShell*>(o))
      run_.shellPaintNs = clock_.nsecsElapsed();
    return false;
  }

 private:
  Run& run_;
  QElapsedTimer& clock_;
};

AppContext::Options options() {
  AppContext::Options o;
  o.dataDir = WorkDir::get().path();
  o.config = AppConfig::load();
  if (onServer()) {
    o.config.server.postgres = ShopServer::get().device.conninfo;
    o.config.server.passwordFile = ShopServer::get().device.passwordFile;
  }
  return o;
}

Run::Run(QElapsedTimer& clock) {
  PaintWatch watch(*this, clock);
  app = std::make_unique<Application>(options());
  app->window().resize(1280, 800);
  app->window().show();
  waitUntil([&] { return shellPaintNs >= 0 || app->router().location() == QStringLiteral("/login"); });
}

// The dashboard shows its figures: every list it reads has arrived and every figure derived
// from them has settled.
bool Run::dashboardReady() {
  auto* dash = findDynamic<DashboardScreen>(app->router().currentPage());
  if (!dash || dash->isLoading() || dash->recentEntryIds().isEmpty()) return false;
  auto& customers = app->providers().get<CustomerProviders>();
  if (!customers.customersStreamProvider()->get().hasValue() || !customers.allTransactionsStreamProvider()->get().hasValue())
    return false;
  if (!app->providers().get<SaleProviders>().salesStreamProvider()->get().hasValue()) return false;
  return !state::hasDeferredWork();
}

QString workPath() { return WorkDir::get().path(); }

// The next start shows the sign-in page.
void removeSavedSession() {
  if (!onServer()) QFile::remove(QDir(workPath()).filePath(QStringLiteral("auth_session")));
}

void ensureSignedIn() {
  QElapsedTimer clock;
  clock.start();
  Run run(clock);
  if (run.app->router().location() == QStringLiteral("/login")) {
    run.app->context().authRepository().signInWithEmail(kOwner, kPassword);
    waitUntil([&] { return run.dashboardReady(); });
  }
}

// Restart with a saved session: to the shell's first paint and to the dashboard's figures.
void BM_RestartWithSavedSession(benchmark::State& state) {
  if (onServer()) {
    state.SkipWithError("a sign-in on the server does not outlive the process");
    return;
  }
  ensureSignedIn();
  bool first = true;
  for (auto _ : state) {
    QElapsedTimer clock;
    const double cpu0 = cpuSeconds();
    clock.start();
    Run run(clock);
    if (!waitUntil([&] { return run.dashboardReady(); })) state.SkipWithError("no dashboard");
    const double ms = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    state.SetIterationTime(ms / 1e3);
    record("in-process restart: first paint of the shell", 0, "ms", static_cast<double>(run.shellPaintNs) / 1e6);
    record("in-process restart: dashboard figures", 0, "ms", ms);
    record("in-process restart: CPU time to dashboard figures", 0, "ms", (cpuSeconds() - cpu0) * 1e3);
    if (first) record("  resident memory of this process, after several starts", 0, "MB", residentMegabytes());
    first = false;
  }
}
BENCHMARK(BM_RestartWithSavedSession)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// Sign-in from the sign-in page: from the end of the password check to the dashboard's figures.
void BM_SignInToDashboard(benchmark::State& state) {
  ensureSignedIn();
  for (auto _ : state) {
    {
      QElapsedTimer unused;
      unused.start();
      Run out(unused);
      out.app->context().authRepository().signOut();
      waitUntil([&] { return out.app->router().location() == QStringLiteral("/login"); });
    }
    QElapsedTimer clock;
    clock.start();
    Run run(clock);
    if (!waitUntil([&] { return run.app->router().location() == QStringLiteral("/login"); })) state.SkipWithError("no sign-in page");
    if (onServer()) record("in-process start: sign-in page", 0, "ms", static_cast<double>(clock.nsecsElapsed()) / 1e6);
    QElapsedTimer check;
    check.start();
    run.app->context().authRepository().signInWithEmail(kOwner, kPassword);
    if (onServer()) record("sign-in: the server's password check", 0, "ms", static_cast<double>(check.nsecsElapsed()) / 1e6);
    clock.restart();
    // On the server, when each list the figures read arrives (where the time goes).
    double dashboardAt = -1, customersAt = -1, entriesAt = -1, salesAt = -1;
    auto stamp = [&](double& at, bool arrived) {
      if (at < 0 && arrived) at = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    };
    const bool ready = waitUntil([&] {
      if (onServer() && findDynamic<DashboardScreen>(run.app->router().currentPage())) {
        stamp(dashboardAt, true);
        auto& customers = run.app->providers().get<CustomerProviders>();
        stamp(customersAt, customers.customersStreamProvider()->get().hasValue());
        stamp(entriesAt, customers.allTransactionsStreamProvider()->get().hasValue());
        stamp(salesAt, run.app->providers().get<SaleProviders>().salesStreamProvider()->get().hasValue());
      }
      return run.dashboardReady();
    });
    if (!ready) state.SkipWithError("no dashboard");
    const double ms = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    state.SetIterationTime(ms / 1e3);
    record("in-process sign-in: dashboard", 0, "ms", ms);
    if (onServer()) {
      record("  of which: dashboard screen up", 0, "ms", dashboardAt);
      record("  of which: customers arrived", 0, "ms", customersAt);
      record("  of which: ledger entries arrived", 0, "ms", entriesAt);
      record("  of which: sales arrived", 0, "ms", salesAt);
    }
    if (onServer()) record("  resident memory of this process, after several sign-ins", 0, "MB", residentMegabytes());
  }
}
BENCHMARK(BM_SignInToDashboard)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// Types one letter into the page's search field; the time until the rows are redone.
double keystroke(QWidget* page) {
  QLineEdit* field = nullptr;
  for (QLineEdit* e : page->findChildren<QLineEdit*>())
    if (e->isVisible() && e->isEnabled() && !e->isReadOnly()) {
      field = e;
      break;
    }
  QAbstractItemView* view = rowsShown(page);
  if (!field || !view) return -1;
  bool changed = false;
  QAbstractItemModel* model = view->model();
  QMetaObject::Connection c1 = QObject::connect(model, &QAbstractItemModel::modelReset, [&] { changed = true; });
  QMetaObject::Connection c2 = QObject::connect(model, &QAbstractItemModel::layoutChanged, [&] { changed = true; });
  QMetaObject::Connection c3 = QObject::connect(model, &QAbstractItemModel::rowsRemoved, [&] { changed = true; });
  QMetaObject::Connection c4 = QObject::connect(model, &QAbstractItemModel::dataChanged, [&] { changed = true; });
  QElapsedTimer t;
  t.start();
  field->setText(field->text() + QStringLiteral("a"));
  waitUntil([&] { return changed && !state::hasDeferredWork(); }, 10'000);
  const double ms = static_cast<double>(t.nsecsElapsed()) / 1e6;
  for (const auto& c : {c1, c2, c3, c4}) QObject::disconnect(c);
  return ms;
}

// The first opening of every section after a restart, each to its first page of rows, then one
// search keystroke there; on the reports, a period switch.
void BM_FirstOpeningOfSections(benchmark::State& state) {
  ensureSignedIn();
  for (auto _ : state) {
    QElapsedTimer clock;
    clock.start();
    Run run(clock);
    if (run.app->router().location() == QStringLiteral("/login"))
      run.app->context().authRepository().signInWithEmail(kOwner, kPassword);
    if (!waitUntil([&] { return run.dashboardReady(); })) state.SkipWithError("no dashboard");
    double total = 0;
    for (const TracedSection& s : tracedSections()) {
      const QString location = QString::fromUtf8(s.location);
      QElapsedTimer t;
      t.start();
      run.app->router().go(location);
      const bool reports = location == QStringLiteral("/reports");
      const bool shown = waitUntil([&] {
        QWidget* page = run.app->router().currentPage();
        if (reports) {
          auto* r = findDynamic<ReportsScreen>(page);
          return r && r->figures().has_value() && !state::hasDeferredWork();
        }
        return rowsShown(page) != nullptr;
      });
      const double ms = static_cast<double>(t.nsecsElapsed()) / 1e6;
      total += ms;
      if (!shown) {
        std::fprintf(stderr, "%s: no rows\n", s.name);
        continue;
      }
      record(std::string("in-process first opening: ") + s.name, 0, "ms", ms);
      QWidget* page = run.app->router().currentPage();
      if (reports) {
        auto* r = findDynamic<ReportsScreen>(page);
        for (ReportPeriod p : {ReportPeriod::week, ReportPeriod::year}) {
          const QString before = r->figures()->periodLabel;
          QElapsedTimer sw;
          sw.start();
          r->selectPeriod(p);
          waitUntil([&] { return r->figures() && r->figures()->periodLabel != before && !state::hasDeferredWork(); });
          record("in-process reports period switch", 0, "ms", static_cast<double>(sw.nsecsElapsed()) / 1e6);
        }
      } else if (const double k = keystroke(page); k >= 0) {
        record(std::string("search keystroke: ") + s.name, budget(30), "ms", k);
      }
    }
    state.SetIterationTime(total / 1e3);
  }
}
BENCHMARK(BM_FirstOpeningOfSections)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  pinLocalTimeZone();  // as main() of the application does
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  for (int i = 1; i < argc;) {
    if (std::strcmp(argv[i], "--server") == 0)
      onServer() = true;
    else if (std::strncmp(argv[i], "--scale=", 8) == 0)
      scale() = std::max(1, std::atoi(argv[i] + 8));
    else {
      ++i;
      continue;
    }
    std::copy(argv + i + 1, argv + argc, argv + i);
    argv[--argc] = nullptr;
  }
  QApplication app(argc, argv);
  zentrova::pinProcessLocale();
  QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));  // as the application sets it
  benchmark::Initialize(&argc, argv);
  seedDirectory();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  printTable();
  return 0;
}
