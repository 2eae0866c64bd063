// The application's own start-up path, headless, on the seed tool's shop-scale business
// (10,000 customers, 90,000 entries, 5,000 products, 20,000 sales, 2,000 quotations):
// a restart with a saved session to the shell's first paint and to the dashboard's figures,
// a sign-in (after the password check) to the figures, the first opening of every section to
// its first page of rows, one search keystroke on each list, a reports period switch and the
// resident memory of a fresh process at its figures. Each iteration builds the whole
// application afresh over the same files;
// the table at the end prints every figure's median beside its budget.
//
// The business comes from ZENTROVA_BENCH_SEED (a data directory written by zentrova-seed with
// --owner sahip@ornek.com and the password "bir-sifre"); without it the seed tool writes one
// into the temporary directory once and later runs reuse it.
//
// With --server the store is a shop's server instead: a throwaway PostgreSQL (durable settings)
// with its accounts and access rules, the same business seeded into it, the application
// connecting over TCP as a device and the owner signing in. A sign-in there does not outlive the
// process, so a restart is measured to the sign-in page and then from sign-in to the figures.
#include <benchmark/benchmark.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/application.h"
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

using namespace zentrova;

namespace {

const QString kOwner = QStringLiteral("sahip@ornek.com");
const QString kPassword = QStringLiteral("bir-sifre");
constexpr int kWaitMs = 60'000;

// --- the seeded business ---

bool& onServer() {
  static bool server = false;
  return server;
}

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
             QStringList{"--data-dir", dataDir, "--customers", "10000", "--entries", "90000", "--products", "5000",
                         "--sales", "20000", "--quotes", "2000"} +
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
  }
  zentrova::testing::PostgresServer server{zentrova::testing::PostgresServer::Options{true}};
  QTemporaryDir files;
  docstore::ServerOptions device;
};

QString seedDirectory() {
  static const QString dir = [] {
    if (onServer()) {
      ShopServer::get();
      return QString();
    }
    QString d = qEnvironmentVariable("ZENTROVA_BENCH_SEED");
    if (!d.isEmpty()) return d;
    d = QDir(QDir::tempPath()).filePath(QStringLiteral("zentrova-startup-bench-seed"));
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

template <typename W>
W* findIn(QWidget* root) {
  if (!root) return nullptr;
  if (auto* w = dynamic_cast<W*>(root)) return w;
  for (QWidget* child : root->findChildren<QWidget*>())
    if (auto* w = dynamic_cast<W*>(child)) return w;
  return nullptr;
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

void printTable() {
  std::printf("\n%-52s %12s %12s  %s\n", "figure (median of runs)", "measured", "budget", "");
  for (Figure& f : figures()) {
    std::sort(f.values.begin(), f.values.end());
    const double median = f.values[f.values.size() / 2];
    if (f.budget <= 0) {  // shown for where the time goes, no budget of its own
      std::printf("%-52s %9.1f %-3s %12s\n", f.name.c_str(), median, f.unit.c_str(), "-");
      continue;
    }
    std::printf("%-52s %9.1f %-3s %8.0f %-3s  %s\n", f.name.c_str(), median, f.unit.c_str(), f.budget, f.unit.c_str(),
                median <= f.budget ? "within" : "OVER");
  }
}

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

// A child process measuring memory runs over its parent's files and server (kChildDir names them).
constexpr const char* kChildDir = "ZENTROVA_BENCH_CHILD_DIR";
constexpr const char* kChildServer = "ZENTROVA_BENCH_CHILD_SERVER";
constexpr const char* kChildPasswordFile = "ZENTROVA_BENCH_CHILD_PASSWORD_FILE";

bool isMemoryChild() { return qEnvironmentVariableIsSet(kChildDir); }

AppContext::Options options() {
  AppContext::Options o;
  o.dataDir = isMemoryChild() ? qEnvironmentVariable(kChildDir) : WorkDir::get().path();
  o.config = AppConfig::load();
  if (isMemoryChild() && qEnvironmentVariableIsSet(kChildServer)) {
    o.config.server.postgres = qEnvironmentVariable(kChildServer);
    o.config.server.passwordFile = qEnvironmentVariable(kChildPasswordFile);
  } else if (onServer()) {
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
  auto* dash = findIn<DashboardScreen>(app->router().currentPage());
  if (!dash || dash->isLoading() || dash->recentEntryIds().isEmpty()) return false;
  auto& customers = app->providers().get<CustomerProviders>();
  if (!customers.customersStreamProvider()->get().hasValue() || !customers.allTransactionsStreamProvider()->get().hasValue())
    return false;
  if (!app->providers().get<SaleProviders>().salesStreamProvider()->get().hasValue()) return false;
  return !state::hasDeferredWork();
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
    record("restart: first paint of the shell", 300, "ms", static_cast<double>(run.shellPaintNs) / 1e6);
    record("restart: dashboard figures", 1000, "ms", ms);
    record("restart: CPU time to dashboard figures", 0, "ms", (cpuSeconds() - cpu0) * 1e3);
    if (first) record("  resident memory here, after several starts", 0, "MB", residentMegabytes());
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
    if (onServer()) record("restart: sign-in page", 300, "ms", static_cast<double>(clock.nsecsElapsed()) / 1e6);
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
      if (onServer() && findIn<DashboardScreen>(run.app->router().currentPage())) {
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
    record("sign-in (after the password check): dashboard", 1000, "ms", ms);
    if (onServer()) {
      record("  of which: dashboard screen up", 0, "ms", dashboardAt);
      record("  of which: customers arrived", 0, "ms", customersAt);
      record("  of which: ledger entries arrived", 0, "ms", entriesAt);
      record("  of which: sales arrived", 0, "ms", salesAt);
    }
    if (onServer()) record("  resident memory here, after several sign-ins", 0, "MB", residentMegabytes());
  }
}
BENCHMARK(BM_SignInToDashboard)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

struct Section {
  const char* name;
  const char* location;
};
const Section kSections[] = {
    {"Müşteriler", "/customers"}, {"Veresiyeler", "/transactions"}, {"Tahsilatlar", "/collections"},
    {"Ürünler", "/products"},     {"Satışlar", "/sales"},           {"Teklifler", "/quotes"},
    {"Giderler", "/expenses"},    {"Raporlar", "/reports"},
};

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
    for (const Section& s : kSections) {
      const QString location = QString::fromUtf8(s.location);
      QElapsedTimer t;
      t.start();
      run.app->router().go(location);
      const bool reports = location == QStringLiteral("/reports");
      const bool shown = waitUntil([&] {
        QWidget* page = run.app->router().currentPage();
        if (reports) {
          auto* r = findIn<ReportsScreen>(page);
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
      record(std::string("first opening: ") + s.name, 200, "ms", ms);
      QWidget* page = run.app->router().currentPage();
      if (reports) {
        auto* r = findIn<ReportsScreen>(page);
        for (ReportPeriod p : {ReportPeriod::week, ReportPeriod::year}) {
          const QString before = r->figures()->periodLabel;
          QElapsedTimer sw;
          sw.start();
          r->selectPeriod(p);
          waitUntil([&] { return r->figures() && r->figures()->periodLabel != before && !state::hasDeferredWork(); });
          record("reports period switch", 200, "ms", static_cast<double>(sw.nsecsElapsed()) / 1e6);
        }
      } else if (const double k = keystroke(page); k >= 0) {
        record(std::string("search keystroke: ") + s.name, 50, "ms", k);
      }
    }
    state.SetIterationTime(total / 1e3);
  }
}
BENCHMARK(BM_FirstOpeningOfSections)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// The resident memory of the application as a user starts it: a fresh process over the same
// files (and server), from start to the dashboard's figures, signing in where no session was
// kept. Memory the benchmark's own process freed from earlier starts (and malloc kept) is not
// the application's.
void BM_FreshProcessMemory(benchmark::State& state) {
  ensureSignedIn();
  for (auto _ : state) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kChildDir), WorkDir::get().path());
    if (onServer()) {
      env.insert(QString::fromLatin1(kChildServer), ShopServer::get().device.conninfo);
      env.insert(QString::fromLatin1(kChildPasswordFile), ShopServer::get().device.passwordFile);
    }
    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {});
    child.waitForFinished(-1);
    bool ok = false;
    const double mb = QString::fromUtf8(child.readAllStandardOutput()).trimmed().toDouble(&ok);
    if (child.exitCode() != 0 || !ok) {
      state.SkipWithError("the measuring process failed");
      return;
    }
    state.SetIterationTime(1);
    record(onServer() ? "resident memory after sign-in" : "resident memory after restart", 250, "MB", mb);
  }
}
BENCHMARK(BM_FreshProcessMemory)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// The child's half: start, sign in if asked, wait for the figures, print the resident memory.
int runMemoryChild() {
  QElapsedTimer clock;
  clock.start();
  Run run(clock);
  if (run.app->router().location() == QStringLiteral("/login")) run.app->context().authRepository().signInWithEmail(kOwner, kPassword);
  if (!waitUntil([&] { return run.dashboardReady(); })) return 1;
  std::printf("%.1f\n", residentMegabytes());
  std::fflush(stdout);
  // Leave without tearing down: the parent reads the figure, not the exit.
  std::_Exit(0);
}

}  // namespace

int main(int argc, char** argv) {
  pinLocalTimeZone();  // as main() of the application does
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--server") == 0) {
      onServer() = true;
      std::copy(argv + i + 1, argv + argc, argv + i);
      argv[--argc] = nullptr;
      break;
    }
  QApplication app(argc, argv);
  QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));  // as the application sets it
  if (isMemoryChild()) return runMemoryChild();
  benchmark::Initialize(&argc, argv);
  seedDirectory();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  printTable();
  return 0;
}
