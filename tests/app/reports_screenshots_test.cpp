#include <gtest/gtest.h>

#include <QAreaSeries>
#include <QChartView>
#include <QLineSeries>
#include <QCursor>
#include <QDialog>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPixmap>
#include <QTabWidget>

#include "app/application.h"
#include "app/tallora_app.h"
#include "app_test_options.h"
#include "features/reports/presentation/reports_screen.h"
#include "recording_services.h"
#include "screenshot_walk.h"
#include "test_support.h"

namespace zentrova::testing {
namespace {

// The acceptance pictures of the reports screen on a copy of a seeded data directory:
//   ZENTROVA_SEED_DIR=/tmp/shop ZENTROVA_SHOT_DIR=/tmp/shots DISPLAY=:170 app_tests
//   --gtest_filter=ReportsScreenshots.*
// (seeded with `--owner sahip@ornek.com` and the password "bir-sifre"). Skipped otherwise.
class ReportsScreenshots : public ::testing::TestWithParam<std::tuple<int, int, bool>> {};

TEST_P(ReportsScreenshots, PeriodsTabsAndExports) {
  const QString seed = qEnvironmentVariable("ZENTROVA_SEED_DIR");
  const QString shots = qEnvironmentVariable("ZENTROVA_SHOT_DIR");
  if (seed.isEmpty() || shots.isEmpty()) GTEST_SKIP() << "no seed or shot directory";
  const auto [width, height, dark] = GetParam();
  TempDir dir;
  ASSERT_EQ(copySeedFiles(seed, dir.path()), QString()) << "could not copy this seed file";
  QDir().mkpath(shots);
  AppContext::Options options = appTestOptions(dir);
  options.clock = std::make_shared<SystemClock>();
  auto share = std::make_shared<RecordingShareService>();
  options.share = share;
  auto app = std::make_unique<Application>(options);
  app->window().themeMode().setThemeMode(dark ? theme::ThemeMode::Dark : theme::ThemeMode::Light);
  app->window().resize(width, height);
  app->window().show();
  ASSERT_TRUE(waitUntil([&] { return app->router().location() == "/login"; }));
  app->context().authRepository().signInWithEmail("sahip@ornek.com", "bir-sifre");
  ASSERT_TRUE(waitUntil([&] { return app->router().location() == "/home"; }));
  app->router().go("/reports");
  ReportsScreen* screen = nullptr;
  ASSERT_TRUE(waitUntil([&] {
    // The screen has no meta-object of its own: found by its C++ type.
    screen = nullptr;
    for (QWidget* w : app->window().findChildren<QWidget*>())
      if (auto* r = dynamic_cast<ReportsScreen*>(w)) screen = r;
    return screen && screen->figures().has_value();
  }, 60000));
  const QString tag = QStringLiteral("%1x%2-%3").arg(width).arg(height).arg(dark ? "dark" : "light");
  auto snap = [&](const QString& name, int settleMs = 500) {
    QElapsedTimer settle;
    settle.start();
    waitUntil([&] { return settle.elapsed() > settleMs; }, 5000);
    app->window().grab().save(shots + "/" + tag + "-" + name + ".png");
  };
  snap("1-overview-month", 1200);
  if (width == 1280 && !dark) {
    // Hovering the month's line shows the nearest day's value (a tooltip: a window of its own,
    // so the screen is grabbed).
    auto* chart = app->window().findChild<QChartView*>("monthlyNetChangeChart");
    ASSERT_NE(chart, nullptr);
    for (QWidget* w = chart->parentWidget(); w; w = w->parentWidget())
      if (auto* scroll = qobject_cast<QScrollArea*>(w)) {
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        break;
      }
    drainEvents();
    auto* area = qobject_cast<QAreaSeries*>(chart->chart()->series().value(0));
    ASSERT_NE(area, nullptr);
    const QPointF point = area->upperSeries()->at(area->upperSeries()->count() * 2 / 3);
    QCursor::setPos(chart->viewport()->mapToGlobal(chart->mapFromScene(chart->chart()->mapToPosition(point))));
    Q_EMIT area->hovered(point, true);
    QElapsedTimer settle;
    settle.start();
    waitUntil([&] { return settle.elapsed() > 800; }, 2000);
    QGuiApplication::primaryScreen()->grabWindow(0).copy(app->window().geometry())
        .save(shots + "/" + tag + "-1b-monthly-hover.png");
  }
  screen->tabs()->setCurrentIndex(1);
  snap("2-sales");
  screen->tabs()->setCurrentIndex(2);
  snap("3-products-stock");
  screen->tabs()->setCurrentIndex(0);
  for (ReportPeriod p : {ReportPeriod::week, ReportPeriod::year, ReportPeriod::all}) {
    screen->selectPeriod(p);
    snap(QStringLiteral("4-period-%1").arg(static_cast<int>(p)));
  }
  const QDate today = QDate::currentDate();
  screen->setRange(ReportDateRange{today.addDays(-45), today.addDays(-15)});
  snap("5-custom-range");
  screen->selectPeriod(ReportPeriod::month);
  screen->setCompare(false);
  snap("6-compare-off");
  screen->setCompare(true);
  app->context().privacyMode().amountsMasked()->set(true);
  snap("7-masked");
  app->context().privacyMode().amountsMasked()->set(false);
  auto* dialog = screen->pickDateRange();
  snap("8-range-dialog");
  dialog->reject();
  if (width == 1280 && !dark) {
    screen->exportPdf();
    ASSERT_TRUE(waitUntil([&] { return !screen->isExporting(); }, 30000));
    QFile::copy(dir.file("printed.pdf"), shots + "/rapor.pdf");
    screen->exportExcel();
    ASSERT_TRUE(waitUntil([&] { return !screen->isExporting(); }, 30000));
    ASSERT_FALSE(share->files.isEmpty());
    QFile out(shots + "/" + share->fileNames.last());
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(share->files.last());
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes, ReportsScreenshots,
                         ::testing::Values(std::make_tuple(1280, 800, false), std::make_tuple(1280, 800, true),
                                           std::make_tuple(600, 900, false), std::make_tuple(420, 800, false),
                                           std::make_tuple(420, 800, true)));

}  // namespace
}  // namespace zentrova::testing
