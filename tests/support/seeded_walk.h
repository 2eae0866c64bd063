#pragma once

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <functional>
#include <memory>

#include "app/application.h"
#include "app_test_options.h"
#include "screenshot_walk.h"
#include "test_support.h"

namespace zentrova::testing {

// Where pictures of a walk are kept: ZENTROVA_SHOT_DIR, or empty. Without it a walk still
// paints every step (a fault in drawing fails it) but keeps nothing and does not wait for
// animations to finish.
inline QString shotDirectory() { return qEnvironmentVariable("ZENTROVA_SHOT_DIR"); }

// What the small shop holds at least (a given seed holds more).
inline constexpr int kSeededProducts = 40;
inline constexpr int kSeededSales = 150;

// The seeded business the walks copy (owner "sahip@ornek.com" / "bir-sifre"): ZENTROVA_SEED_DIR
// when given (a large shop, for a look by eye), else a small shop this process seeds once with
// zentrova-seed. Empty, with `why` told, when the seed tool fails.
inline QString seedDirectory(QString* why = nullptr) {
  if (const QString given = qEnvironmentVariable("ZENTROVA_SEED_DIR"); !given.isEmpty()) return given;
  static TempDir seeded;
  static QString failure = [] {
    // The cheapest password hashing, as the application under test uses.
    const QString config = seeded.file("seed-config.json");
    QFile c(config);
    if (!c.open(QIODevice::WriteOnly)) return QStringLiteral("cannot write ") + config;
    c.write(R"({"passwordHash": {"opsLimit": 1, "memLimit": 8192}})");
    c.close();
    QProcess tool;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("ZENTROVA_CONFIG", config);
    tool.setProcessEnvironment(env);
    tool.setProcessChannelMode(QProcess::MergedChannels);
    QDir().mkpath(seeded.file("shop"));
    tool.start(QStringLiteral(ZENTROVA_SEED_TOOL),
               {"--data-dir", seeded.file("shop"), "--customers", "60", "--entries", "600", "--products", QString::number(kSeededProducts),
                "--sales", QString::number(kSeededSales), "--quotes", "20", "--owner", "sahip@ornek.com"});
    tool.write("bir-sifre\n");
    tool.closeWriteChannel();
    if (!tool.waitForFinished(120000) || tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0)
      return QStringLiteral("zentrova-seed failed: ") + QString::fromUtf8(tool.readAll());
    return QString();
  }();
  if (why) *why = failure;
  return failure.isEmpty() ? seeded.file("shop") : QString();
}

// Pictures of one walk, named "<width>x<height>-<theme>-<name>.png" in the shot directory.
class Shots {
 public:
  Shots(int width, int height, bool dark)
      : dir_(shotDirectory()), tag_(QStringLiteral("%1x%2-%3").arg(width).arg(height).arg(dark ? "dark" : "light")) {
    if (!dir_.isEmpty()) QDir().mkpath(dir_);
  }

  bool kept() const { return !dir_.isEmpty(); }

  // `what` after `settleMs` of animations and deliveries when pictures are kept; painted at
  // once otherwise.
  void take(QWidget* what, const QString& name, int settleMs = 600) const {
    if (kept()) {
      QElapsedTimer settle;
      settle.start();
      waitUntil([&] { return settle.elapsed() > settleMs; }, settleMs + 1500);
      what->grab().save(path(name));
    } else {
      drainEvents();
      what->grab();
    }
  }

  // Where a picture called `name` goes; empty when none are kept.
  QString path(const QString& name) const { return kept() ? dir_ + "/" + tag_ + "-" + name + ".png" : QString(); }

  // Keeps a produced file (a workbook, a PDF) beside the pictures.
  void keepFile(const QString& name, const QByteArray& bytes) const {
    if (!kept()) return;
    QFile out(dir_ + "/" + name);
    if (out.open(QIODevice::WriteOnly)) out.write(bytes);
  }

 private:
  QString dir_;
  QString tag_;
};

// The seeded business on a copy of its directory, signed in, in a window of the given size and
// theme.
class SeededWalk {
 public:
  // Why the walk cannot start (no seed, a file not copied, no sign-in); empty when it runs.
  // `adjust` may change the application's options (its services) before it starts.
  QString open(int width, int height, bool dark, const std::function<void(AppContext::Options&)>& adjust = {}) {
    QString why;
    const QString seed = seedDirectory(&why);
    if (seed.isEmpty()) return why;
    if (const QString failed = copySeedFiles(seed, dir_.path()); !failed.isEmpty()) return "could not copy " + failed;
    shots_ = std::make_unique<Shots>(width, height, dark);
    AppContext::Options options = appTestOptions(dir_);
    options.clock = std::make_shared<SystemClock>();
    if (adjust) adjust(options);
    app_ = std::make_unique<Application>(options);
    app_->window().themeMode().setThemeMode(dark ? theme::ThemeMode::Dark : theme::ThemeMode::Light);
    app_->window().resize(width, height);
    app_->window().show();
    if (!waitUntil([&] { return app_->router().location() == "/login"; })) return QStringLiteral("no sign-in page");
    app_->context().authRepository().signInWithEmail("sahip@ornek.com", "bir-sifre");
    if (!waitUntil([&] { return app_->router().location() == "/home"; })) return QStringLiteral("no sign-in");
    return {};
  }

  Application& app() { return *app_; }
  const Shots& shots() const { return *shots_; }
  // The copy's data directory.
  const TempDir& dir() const { return dir_; }

  // Goes to `location` and waits for its page of type W.
  template <typename W>
  W* go(const QString& location, int timeoutMs = 5000) {
    app_->router().go(location);
    W* page = nullptr;
    waitUntil([&] { return (page = findIn<W>(app_->router().currentPage())) != nullptr; }, timeoutMs);
    return page;
  }

  // The window, after `settleMs` when pictures are kept.
  void snap(const QString& name, int settleMs = 700) { shots_->take(&app_->window(), name, settleMs); }

  // Where a picture called `name` goes; empty when none are kept.
  QString shotPath(const QString& name) const { return shots_->path(name); }

 private:
  TempDir dir_;
  std::unique_ptr<Shots> shots_;
  std::unique_ptr<Application> app_;
};

}  // namespace zentrova::testing
