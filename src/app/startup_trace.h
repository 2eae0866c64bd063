#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <cstdint>
#include <memory>
#include <span>

namespace zentrova {

class Application;

struct TracedSection {
  const char* name;
  const char* location;
};
// Every section, in the order the script opens them.
std::span<const TracedSection> tracedSections();

// An opt-in record of start-up as a user sees it, for the start-up benchmark. Off unless
// ZENTROVA_TRACE_STARTUP names where to write ("fd:N" or a file). Each line is an event and
// the CLOCK_MONOTONIC time it happened at (ns), so a parent that started the clock before it
// executed this program can subtract:
//   main T                    main() entered
//   built T                   the application assembled
//   frame T                   the end of the first frame painted
//   signin-page T             the end of the first frame showing the sign-in page
//   signed-in T               the password check done (when the script signs in)
//   figures T                 the end of the first frame with the dashboard's figures
//   settled T                 the last frame before everything went quiet
//   stall MS                  the longest the event loop did not turn, first frame → settled
//   gap T MS                  each such stall over 50 ms, and when it began
//   section NAME T0 T1 T2     a section opened at T0, first frame after at T1, rows painted at T2
//   stall-sections MS         the longest stall while the sections opened
//   rss MB                    resident memory after every section
//   done T
// ZENTROVA_TRACE_STARTUP_SCRIPT lists what to do (comma-separated): "signin" (email and
// password read as two lines from standard input, once the sign-in page shows), "sections"
// (after settling, open every section in turn), "quit".
class StartupTrace : public QObject {
 public:
  static std::int64_t now();
  // Null unless the variable is set. Call once the QApplication exists.
  static std::unique_ptr<StartupTrace> fromEnvironment(std::int64_t mainEnteredNs);
  ~StartupTrace() override;

  // The application whose sign-in page, dashboard and sections the trace watches and drives.
  void follow(Application& app);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  enum class Stage { Figures, Settling, Sections, SectionsSettling, Done };
  StartupTrace(int fd, QStringList script);
  void write(const QByteArray& line);
  void event(const char* name, std::int64_t at);
  void frameEnded();
  void tick();
  bool figuresShown() const;
  bool sectionShown() const;
  void signIn();
  void openNextSection();
  void finish();

  int fd_;
  QStringList script_;
  Application* app_ = nullptr;
  Stage stage_ = Stage::Figures;
  QTimer probe_;
  std::int64_t lastTick_ = 0;
  std::int64_t maxStall_ = 0;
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
