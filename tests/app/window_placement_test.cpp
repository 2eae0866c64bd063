#include "core/window/window_placement.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>

#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>

#include "app/application.h"
#include "app_test_options.h"
#include "platform/prefs/preferences.h"
#include "test_support.h"

namespace zentrova::testing {
namespace {

using window::Placement;

// A 40 px task bar along the bottom of a screen of `size`.
QRect freeArea(int width, int height) { return QRect(0, 0, width, height - 40); }

// A first start takes the whole free area of any screen: maximized, and where nothing maximizes
// it, its normal size still inside that area with its frame.
TEST(WindowPlacement, AFirstStartTakesTheFreeAreaOfTheScreen) {
  const QRect cases[] = {freeArea(1024, 768),  freeArea(1280, 800), freeArea(1366, 768),
                         freeArea(1440, 900),  freeArea(1920, 1080), QRect(1920, 0, 1600, 900)};
  for (const QRect& available : cases) {
    SCOPED_TRACE(QString("%1x%2").arg(available.width()).arg(available.height()).toStdString());
    const Placement p = window::fittedPlacement(available);
    EXPECT_TRUE(p.maximized);
    EXPECT_TRUE(available.contains(p.geometry.marginsAdded(window::kFrameAllowance)));
    EXPECT_EQ(p.geometry.marginsAdded(window::kFrameAllowance), available);
  }
}

TEST(WindowPlacement, RestoresOnlyWhereItFitsTheScreensPresentNow) {
  const QList<QRect> laptop{freeArea(1366, 768)};
  const QList<QRect> twoScreens{freeArea(1920, 1080), QRect(1920, 0, 1280, 1024)};
  const Placement onSecond{QRect(2000, 60, 1100, 880), false};
  const Placement large{QRect(100, 60, 1600, 900), false};
  const Placement maximizedOnSecond{QRect(2000, 60, 1100, 880), true};
  EXPECT_EQ(window::restorablePlacement(onSecond, twoScreens), onSecond);
  EXPECT_EQ(window::restorablePlacement(large, twoScreens), large);
  // The second screen unplugged, or a smaller one: fitted again instead.
  EXPECT_EQ(window::restorablePlacement(onSecond, laptop), std::nullopt);
  EXPECT_EQ(window::restorablePlacement(large, laptop), std::nullopt);
  EXPECT_EQ(window::restorablePlacement(maximizedOnSecond, laptop), std::nullopt);
  // Maximized where its middle still is, its normal size kept inside that screen.
  const auto again = window::restorablePlacement(maximizedOnSecond, twoScreens);
  ASSERT_TRUE(again);
  EXPECT_TRUE(again->maximized);
  EXPECT_TRUE(twoScreens[1].contains(again->geometry));
  EXPECT_EQ(window::restorablePlacement(Placement{QRect(0, 0, 0, 0), false}, twoScreens), std::nullopt);
}

// Run by the test below in a process of its own whose one screen is the one asked for.
TEST(WindowPlacementOnScreen, DISABLED_OpensInsideTheScreen) {
  const QString data = qEnvironmentVariable("ZENTROVA_PLACEMENT_DIR");
  ASSERT_FALSE(data.isEmpty());
  AppContext::Options options = appTestOptions(TempDir());
  options.dataDir = data;
  {
    Application app(options);
    app.window().showPlaced();
    ASSERT_TRUE(waitUntil([&] { return app.window().isVisible() && app.window().windowHandle(); }));
    const QRect available = app.window().screen()->availableGeometry();
    ASSERT_TRUE(waitUntil([&] { return available.contains(app.window().frameGeometry()); }))
        << "window " << app.window().frameGeometry().width() << "x" << app.window().frameGeometry().height()
        << " on " << available.width() << "x" << available.height();
    std::printf("placed %d %d %d %d %d\n", app.window().geometry().x(), app.window().geometry().y(),
                app.window().geometry().width(), app.window().geometry().height(), int(app.window().isMaximized()));
    app.window().close();
  }
}

struct ScreenRun {
  bool passed = false;
  QString output;
};

// The application started on a machine whose only screen is `width`×`height`, over `data`.
ScreenRun openOnScreen(const TempDir& dir, const QString& data, int width, int height) {
  const QString config = dir.file(QString("screen-%1x%2.json").arg(width).arg(height));
  QFile file(config);
  if (!file.open(QIODevice::WriteOnly)) return {};
  file.write(QString(R"({"screens": [{"name": "S", "x": 0, "y": 0, "width": %1, "height": %2,
                        "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})")
                 .arg(width)
                 .arg(height)
                 .toUtf8());
  file.close();
  QProcess child;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("QT_QPA_PLATFORM", "offscreen:configfile=" + config);
  env.insert("ZENTROVA_PLACEMENT_DIR", data);
  child.setProcessEnvironment(env);
  child.setProcessChannelMode(QProcess::MergedChannels);
  child.start(QCoreApplication::applicationFilePath(),
              {"--gtest_also_run_disabled_tests", "--gtest_filter=WindowPlacementOnScreen.*"});
  if (!child.waitForFinished(-1)) return {};
  ScreenRun run;
  run.output = QString::fromUtf8(child.readAll());
  run.passed = child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0 &&
               run.output.contains("[  PASSED  ] 1 test");
  return run;
}

// The placement a child run printed: x, y, width, height and whether maximized.
std::optional<std::array<int, 5>> placedIn(const QString& output) {
  const QRegularExpressionMatch m =
      QRegularExpression(QStringLiteral("placed (-?\\d+) (-?\\d+) (\\d+) (\\d+) ([01])")).match(output);
  if (!m.hasMatch()) return std::nullopt;
  std::array<int, 5> out{};
  for (int i = 0; i < 5; ++i) out[std::size_t(i)] = m.captured(i + 1).toInt();
  return out;
}

// A first start on the screens shops really have: maximized inside the screen, using it whole
// on a large one too.
TEST(WindowPlacement, AFirstStartFillsScreensOfEverySize) {
  TempDir dir;
  for (const QSize screen : {QSize(1024, 768), QSize(1366, 768), QSize(1440, 900), QSize(1920, 1080)}) {
    SCOPED_TRACE(QString("%1x%2").arg(screen.width()).arg(screen.height()).toStdString());
    TempDir data;
    const ScreenRun run = openOnScreen(dir, data.path(), screen.width(), screen.height());
    ASSERT_TRUE(run.passed) << run.output.toStdString();
    const auto placed = placedIn(run.output);
    ASSERT_TRUE(placed) << run.output.toStdString();
    EXPECT_EQ((*placed)[4], 1) << run.output.toStdString();
    EXPECT_GE((*placed)[2], screen.width() - 16) << run.output.toStdString();
    EXPECT_GE((*placed)[3], screen.height() - 80) << run.output.toStdString();
    // Closed, it left its placement for the next start.
    EXPECT_TRUE(window::storedPlacement(Preferences(data.file("preferences.ini"))));
  }
}

// Where the window was left is where it opens next time, when it still fits; moved to a
// smaller screen it is fitted to that one instead.
TEST(WindowPlacement, TheNextStartOpensWhereTheWindowWasLeftWhenItFits) {
  TempDir dir;
  TempDir data;
  {
    Preferences preferences(data.file("preferences.ini"));
    window::storePlacement(preferences, Placement{QRect(300, 120, 1100, 820), false});
  }
  const ScreenRun big = openOnScreen(dir, data.path(), 1920, 1080);
  ASSERT_TRUE(big.passed) << big.output.toStdString();
  EXPECT_TRUE(big.output.contains("placed 300 120 1100 820 0")) << big.output.toStdString();
  const ScreenRun small = openOnScreen(dir, data.path(), 1024, 768);
  ASSERT_TRUE(small.passed) << small.output.toStdString();
  EXPECT_FALSE(small.output.contains("placed 300 120 1100 820")) << small.output.toStdString();
  const auto fitted = placedIn(small.output);
  ASSERT_TRUE(fitted) << small.output.toStdString();
  EXPECT_EQ((*fitted)[4], 1);
}

}  // namespace
}  // namespace zentrova::testing
