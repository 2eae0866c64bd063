#pragma once

#include <QDir>
#include <QElapsedTimer>
#include <memory>

#include "app/application.h"
#include "app_test_options.h"
#include "screenshot_walk.h"
#include "test_support.h"

namespace zentrova::testing {

// The seeded business (ZENTROVA_SEED_DIR, owner "sahip@ornek.com" / "bir-sifre") on a copy of
// its directory, signed in, in a window of the given size and theme; pictures go to
// ZENTROVA_SHOT_DIR as "<width>x<height>-<theme>-<name>.png".
class SeededWalk {
 public:
  // Whether both directories are given; the walks are skipped otherwise.
  static bool wanted() {
    return !qEnvironmentVariable("ZENTROVA_SEED_DIR").isEmpty() && !qEnvironmentVariable("ZENTROVA_SHOT_DIR").isEmpty();
  }

  // Why the walk cannot start (a file not copied, no sign-in); empty when it runs.
  QString open(int width, int height, bool dark) {
    const QString seed = qEnvironmentVariable("ZENTROVA_SEED_DIR");
    shots_ = qEnvironmentVariable("ZENTROVA_SHOT_DIR");
    if (const QString failed = copySeedFiles(seed, dir_.path()); !failed.isEmpty()) return "could not copy " + failed;
    QDir().mkpath(shots_);
    AppContext::Options options = appTestOptions(dir_);
    options.clock = std::make_shared<SystemClock>();
    app_ = std::make_unique<Application>(options);
    app_->window().themeMode().setThemeMode(dark ? theme::ThemeMode::Dark : theme::ThemeMode::Light);
    app_->window().resize(width, height);
    app_->window().show();
    if (!waitUntil([&] { return app_->router().location() == "/login"; })) return QStringLiteral("no sign-in page");
    app_->context().authRepository().signInWithEmail("sahip@ornek.com", "bir-sifre");
    if (!waitUntil([&] { return app_->router().location() == "/home"; })) return QStringLiteral("no sign-in");
    tag_ = QStringLiteral("%1x%2-%3").arg(width).arg(height).arg(dark ? "dark" : "light");
    return {};
  }

  Application& app() { return *app_; }

  // Goes to `location` and waits for its page of type W.
  template <typename W>
  W* go(const QString& location, int timeoutMs = 5000) {
    app_->router().go(location);
    W* page = nullptr;
    waitUntil([&] { return (page = findIn<W>(app_->router().currentPage())) != nullptr; }, timeoutMs);
    return page;
  }

  // The window after `settleMs` of animations and deliveries.
  void snap(const QString& name, int settleMs = 700) {
    QElapsedTimer settle;
    settle.start();
    waitUntil([&] { return settle.elapsed() > settleMs; }, settleMs + 1500);
    app_->window().grab().save(shotPath(name));
  }

  // Where a picture called `name` of this size and theme goes.
  QString shotPath(const QString& name) const { return shots_ + "/" + tag_ + "-" + name + ".png"; }

 private:
  TempDir dir_;
  QString shots_;
  QString tag_;
  std::unique_ptr<Application> app_;
};

}  // namespace zentrova::testing
