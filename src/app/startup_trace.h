#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <cstdint>
#include <memory>
#include <span>

namespace zentrova {

class Application;

// `root` itself or its first descendant that is a W.
template <typename W>
W* findDynamic(QWidget* root) {
  if (!root) return nullptr;
  if (auto* w = dynamic_cast<W*>(root)) return w;
  for (QWidget* child : root->findChildren<QWidget*>())
    if (auto* w = dynamic_cast<W*>(child)) return w;
  return nullptr;
}

struct TracedSection {
  const char* name;
  const char* location;
};
// Every section, in the order the script opens them.
std::span<const TracedSection> tracedSections();

// Start-up as a user sees it, written to the application's trace (platform/diagnostics,
// ZENTROVA_TRACE: off unless set) beside its marks and long turns, for the start-up benchmark
// and a developer alike. Each line is an event and the CLOCK_MONOTONIC time it happened at (ns):
//   main T                    main() entered
//   built T                   the application assembled
//   frame T                   the end of the first frame painted
//   signin-page T             the end of the first frame showing the sign-in page
//   signed-in T               the password check done (when the script signs in)
//   figures T                 the end of the first frame with the dashboard's figures
//   settled T                 the last frame before everything went quiet
//   stall MS                  the longest the event loop did not turn, first frame → settled
//   stall-cpu MS              the most CPU the GUI thread spent in one such turn (on a busy
//                             machine a turn also waits for a core)
//   gap T MS CPU              each turn of the event loop longer than 16 ms, from when it
//                             began, and the GUI thread's CPU time in it
//   section NAME T0 T1 T2     a section opened at T0, first frame after at T1, rows painted at T2
//   stall-sections MS         the longest stall while the sections opened
//   stall-sections-cpu MS     its CPU counterpart
//   rss MB                    resident memory after every section
//   done T
// ZENTROVA_TRACE_SCRIPT lists what to do (comma-separated): "signin" (email and password read
// as two lines from standard input, once the sign-in page shows), "sections" (after settling,
// open every section in turn), "quit".
class StartupTrace : public QObject {
 public:
  static std::int64_t now();
  // Null unless the trace is on. Call once the QApplication exists.
  static std::unique_ptr<StartupTrace> fromEnvironment(std::int64_t mainEnteredNs);
  ~StartupTrace() override;

  // The application whose sign-in page, dashboard and sections the trace watches and drives.
  void follow(Application& app);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  enum class Stage { Figures, Settling, Sections, SectionsSettling, Done };
  explicit StartupTrace(QStringList script);
  void write(const QByteArray& line);
  void event(const char* name, std::int64_t at);
  void frameEnded();
  void tick();
  void restartStall();
  bool figuresShown() const;
  bool sectionShown() const;
  void signIn();
  void openNextSection();
  void finish();

  QStringList script_;
  Application* app_ = nullptr;
  Stage stage_ = Stage::Figures;
  QTimer probe_;
  std::int64_t lastTick_ = 0;
  std::int64_t lastTickCpu_ = 0;
  std::int64_t maxStall_ = 0;
  std::int64_t maxStallCpu_ = 0;
  std::int64_t lastFrame_ = 0;
  std::int64_t stageStart_ = 0;
  bool frameOpen_ = false;
  bool readyAtPaint_ = false;
  bool firstFrame_ = true;
  bool signInPageSeen_ = false;
  bool signInPageAtPaint_ = false;
  int section_ = -1;
  std::int64_t sectionStart_ = 0, sectionAnswer_ = 0;
};

}  // namespace zentrova
