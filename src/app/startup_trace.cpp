/*
 * Records a start-up trace when tracing is enabled. An application-wide event filter marks frames,
 * and a 5 ms precise timer samples the GUI thread's turns, writing long gaps and stall maxima. A
 * stage machine driven by frameEnded and tick waits for the dashboard figures and then for the
 * screen to settle. If the script asks for "sections", it then opens each traced section in turn
 * and waits for it to show and settle. The script can also sign in from standard input and quit at
 * the end, and follow must be called before anything about the window is checked.
 */
#include "app/startup_trace.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QLineEdit>
#include <QTextStream>
#include <cstdio>
#include <ctime>

#include "app/application.h"
#include "features/dashboard/presentation/dashboard_screen.h"
#include "features/reports/presentation/reports_screen.h"
#include "platform/diagnostics/startup_trace.h"
#include "platform/state/deferred.h"

namespace zentrova {

namespace {

// Nanoseconds per millisecond, used to turn trace times into the millisecond values written.
constexpr std::int64_t kMs = 1'000'000;
// Nothing painted and nothing deferred for this long: the screen has settled.
constexpr std::int64_t kQuietNs = 400 * kMs;
// A screen that keeps repainting (a spinner that never stops) is given up on after this.
constexpr std::int64_t kGiveUpNs = 20'000 * kMs;
// The event loop's turns are sampled this often; a longer gap is a stall.
constexpr int kProbeMs = 5;
// Gaps longer than this are written as "gap" lines, e.g. a 30 ms gap with 25 ms of thread CPU
// writes its start time, then 30.0 and 25.0.
constexpr std::int64_t kReportGapNs = 16 * kMs;

constexpr TracedSection kSections[] = {
    {"Müşteriler", "/customers"}, {"Veresiyeler", "/transactions"}, {"Tahsilatlar", "/collections"},
    {"Ürünler", "/products"},     {"Satışlar", "/sales"},           {"Teklifler", "/quotes"},
    {"Giderler", "/expenses"},    {"Raporlar", "/reports"},
};
// Number of traced sections; SectionsSettling finishes once section_ reaches the last index.
constexpr int kSectionCount = static_cast<int>(sizeof(kSections) / sizeof(kSections[0]));

// Reads VmRSS (kB) from the Linux status file and divides it into megabytes, e.g. "VmRSS: 204800
// kB" gives 200.0. Returns 0 when the file cannot be opened or has no such line.
double residentMegabytes() {
  QFile f(QStringLiteral("/proc/self/status"));
  if (!f.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : f.readAll().split('\n'))
    if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
  return 0;
}

}  // namespace

std::span<const TracedSection> tracedSections() { return kSections; }

std::int64_t StartupTrace::now() { return diagnostics::traceNow(); }

std::unique_ptr<StartupTrace> StartupTrace::fromEnvironment(std::int64_t mainEnteredNs) {
  // Null when tracing is off, so no filter or timer is ever installed.
  if (!diagnostics::traceEnabled()) return nullptr;
  // The script is a comma-separated list of words such as signin, sections and quit, with empty
  // items dropped.
  const QStringList script =
      QString::fromLocal8Bit(qgetenv("ZENTROVA_TRACE_SCRIPT")).split(u',', Qt::SkipEmptyParts);
  std::unique_ptr<StartupTrace> trace(new StartupTrace(script));
  // The entry time of main, taken before QApplication existed, is written first.
  trace->event("main", mainEnteredNs);
  return trace;
}

StartupTrace::StartupTrace(QStringList script) : script_(std::move(script)) {
  // The filter is installed on the whole application, so every widget's paint is seen.
  qApp->installEventFilter(this);
  probe_.setTimerType(Qt::PreciseTimer);
  probe_.setInterval(kProbeMs);
  connect(&probe_, &QTimer::timeout, this, [this] { tick(); });
  // Resets the stall baseline so the first tick measures from here.
  restartStall();
  probe_.start();
}

StartupTrace::~StartupTrace() {
  // qApp may already be gone when the trace is destroyed.
  if (qApp) qApp->removeEventFilter(this);
}

void StartupTrace::write(const QByteArray& line) { diagnostics::traceLine(line); }

void StartupTrace::event(const char* name, std::int64_t at) { write(QByteArray(name) + ' ' + QByteArray::number(at)); }

void StartupTrace::follow(Application& app) {
  app_ = &app;
  // The window goes before the rest of the application: nothing is looked at after that.
  connect(&app.window(), &QObject::destroyed, this, [this] { app_ = nullptr; });
  event("built", now());
}

bool StartupTrace::eventFilter(QObject* watched, QEvent* e) {
  // Only widget paints mark frames.
  if (e->type() != QEvent::Paint || !watched->isWidgetType()) return false;
  // A text cursor blinking is not the screen changing.
  if (auto* edit = qobject_cast<QLineEdit*>(watched); edit && edit->hasFocus() && !firstFrame_) return false;
  // Each frame is handled once, at its first widget paint, and later paints are skipped until
  // frameEnded clears the flag.
  if (frameOpen_) return false;
  // What a frame shows is decided before its first widget paints: nothing changes the
  // models while the window repaints.
  frameOpen_ = true;
  switch (stage_) {
    case Stage::Figures:
      readyAtPaint_ = figuresShown();
      break;
    case Stage::Sections:
      readyAtPaint_ = sectionShown();
      break;
    default:
      readyAtPaint_ = false;
  }
  // The sign-in page is reported once, at the first frame that shows "/login".
  if (!signInPageSeen_ && app_ && app_->router().location() == QStringLiteral("/login")) {
    signInPageSeen_ = true;
    signInPageAtPaint_ = true;
  }
  // Runs after the repaint has been flushed to the window system.
  QTimer::singleShot(0, this, [this] { frameEnded(); });
  return false;
}

void StartupTrace::frameEnded() {
  const std::int64_t t = now();
  frameOpen_ = false;
  lastFrame_ = t;
  // The first frame restarts stall tracking, and tick counts no stalls before it.
  if (firstFrame_) {
    firstFrame_ = false;
    event("frame", t);
    restartStall();
  }
  if (signInPageAtPaint_) {
    signInPageAtPaint_ = false;
    event("signin-page", t);
    // Signing in is queued so that it runs after this frame's handling returns.
    if (script_.contains(QStringLiteral("signin"))) QTimer::singleShot(0, this, [this] { signIn(); });
  }
  if (stage_ == Stage::Figures && readyAtPaint_) {
    event("figures", t);
    stage_ = Stage::Settling;
    stageStart_ = t;
  } else if (stage_ == Stage::Sections) {
    // The first frame after a section opens is its answer time, and it is kept until the section
    // shows.
    if (sectionAnswer_ == 0) sectionAnswer_ = t;
    if (readyAtPaint_) {
      const TracedSection& s = kSections[section_];
      // Section line format: name, open time, first-frame time, shown time.
      write(QByteArray("section ") + s.name + ' ' + QByteArray::number(sectionStart_) + ' ' +
            QByteArray::number(sectionAnswer_) + ' ' + QByteArray::number(t));
      stage_ = Stage::SectionsSettling;
      stageStart_ = t;
    }
  }
}

void StartupTrace::tick() {
  const std::int64_t t = now();
  const std::int64_t cpu = diagnostics::threadCpuNow();
  const std::int64_t gap = t - lastTick_;
  const std::int64_t gapCpu = cpu - lastTickCpu_;
  lastTick_ = t;
  lastTickCpu_ = cpu;
  // Gap line format: the gap's start time, then wall time and thread CPU time in ms with one
  // decimal.
  if (gap > kReportGapNs)
    write("gap " + QByteArray::number(t - gap) + ' ' + QByteArray::number(double(gap) / kMs, 'f', 1) + ' ' +
          QByteArray::number(double(gapCpu) / kMs, 'f', 1));
  if (firstFrame_) return;
  if (gap > maxStall_) maxStall_ = gap;
  if (gapCpu > maxStallCpu_) maxStallCpu_ = gapCpu;
  // Quiet means at least 400 ms without a frame and no deferred work pending.
  const bool quiet = t - lastFrame_ >= kQuietNs && !state::hasDeferredWork();
  switch (stage_) {
    case Stage::Settling:
      // Written as settled when quiet, or as unsettled after 20 s of repainting. Both are stamped
      // with the last frame's time.
      if (quiet || t - stageStart_ > kGiveUpNs) {
        event(quiet ? "settled" : "unsettled", lastFrame_);
        write("stall " + QByteArray::number(double(maxStall_) / kMs, 'f', 1));
        write("stall-cpu " + QByteArray::number(double(maxStallCpu_) / kMs, 'f', 1));
        if (script_.contains(QStringLiteral("sections"))) {
          restartStall();
          openNextSection();
        } else {
          finish();
        }
      }
      break;
    case Stage::Sections:
      // A section that shows nothing for 20 s is written with -1 as its shown time and is then
      // left to settle.
      if (t - sectionStart_ > kGiveUpNs) {
        write(QByteArray("section ") + kSections[section_].name + ' ' + QByteArray::number(sectionStart_) + ' ' +
              QByteArray::number(sectionAnswer_) + " -1");
        stage_ = Stage::SectionsSettling;
        stageStart_ = t;
      }
      break;
    case Stage::SectionsSettling:
      if (quiet || t - stageStart_ > kGiveUpNs) {
        // While sections remain, the next one opens. After the last, the section stalls and
        // resident memory are written and the trace finishes.
        if (section_ + 1 < kSectionCount) {
          openNextSection();
        } else {
          write("stall-sections " + QByteArray::number(double(maxStall_) / kMs, 'f', 1));
          write("stall-sections-cpu " + QByteArray::number(double(maxStallCpu_) / kMs, 'f', 1));
          write("rss " + QByteArray::number(residentMegabytes(), 'f', 1));
          finish();
        }
      }
      break;
    default:
      break;
  }
}

bool StartupTrace::figuresShown() const {
  if (!app_) return false;
  auto* dash = findDynamic<DashboardScreen>(app_->router().currentPage());
  // Figures count as shown only when the dashboard is visible and not loading and has at least one
  // stat card, each with text.
  if (!dash || dash->isLoading() || !dash->isVisible()) return false;
  const std::vector<StatCard*> cards = dash->statCards();
  if (cards.empty()) return false;
  for (StatCard* card : cards)
    if (card->valueText().isEmpty()) return false;
  return true;
}

bool StartupTrace::sectionShown() const {
  QWidget* page = app_ ? app_->router().currentPage() : nullptr;
  if (!page) return false;
  // The reports section is ready when its figures exist and no deferred work is left. Any other
  // section is ready when a visible list has at least one row.
  if (QString::fromUtf8(kSections[section_].location) == QStringLiteral("/reports")) {
    auto* r = findDynamic<ReportsScreen>(page);
    return r && r->figures().has_value() && !state::hasDeferredWork();
  }
  for (QAbstractItemView* view : page->findChildren<QAbstractItemView*>())
    if (view->isVisible() && view->model() && view->model()->rowCount() > 0) return true;
  return false;
}

void StartupTrace::signIn() {
  if (!app_) return;
  // Email and password are read as two lines of standard input.
  QTextStream in(stdin);
  const QString email = in.readLine();
  const QString password = in.readLine();
  try {
    // On this thread, as the existing session-less start does: the check's own time is not
    // the application's start-up and is not counted.
    app_->context().authRepository().signInWithEmail(email, password);
  } catch (...) {
    // A failure writes "error signin" and returns, so no signed-in event follows.
    write("error signin");
    return;
  }
  event("signed-in", now());
  restartStall();
}

void StartupTrace::restartStall() {
  lastTick_ = now();
  lastTickCpu_ = diagnostics::threadCpuNow();
  maxStall_ = 0;
  maxStallCpu_ = 0;
}

void StartupTrace::openNextSection() {
  if (!app_) return;
  // section_ is advanced before it is read, so each call opens the next entry.
  ++section_;
  stage_ = Stage::Sections;
  sectionStart_ = now();
  sectionAnswer_ = 0;
  app_->router().go(QString::fromUtf8(kSections[section_].location));
}

void StartupTrace::finish() {
  stage_ = Stage::Done;
  event("done", now());
  probe_.stop();
  // Quitting is queued on the application, so the current tick returns first.
  if (script_.contains(QStringLiteral("quit"))) QTimer::singleShot(0, qApp, &QCoreApplication::quit);
}

}  // namespace zentrova
