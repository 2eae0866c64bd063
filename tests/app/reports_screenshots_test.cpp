#include <gtest/gtest.h>

#include <QAreaSeries>
#include <QChartView>
#include <QLineSeries>
#include <QAbstractButton>
#include <QApplication>
#include <QHash>
#include <QKeyEvent>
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
#include "seeded_walk.h"
#include "test_support.h"

namespace zentrova::testing {
namespace {

// The acceptance pictures of the reports screen on a copy of a seeded data directory:
//   ZENTROVA_SEED_DIR=/tmp/shop ZENTROVA_SHOT_DIR=/tmp/shots DISPLAY=:170 app_tests
//   --gtest_filter=ReportsScreenshots.*
// (seeded with `--owner sahip@ornek.com` and the password "bir-sifre"). Without them, on a small shop seeded for the run.
class ReportsScreenshots : public ::testing::TestWithParam<std::tuple<int, int, bool>> {};

TEST_P(ReportsScreenshots, PeriodsTabsAndExports) {
  const auto [width, height, dark] = GetParam();
  auto share = std::make_shared<RecordingShareService>();
  SeededWalk walk;
  ASSERT_EQ(walk.open(width, height, dark, [&](AppContext::Options& o) { o.share = share; }), QString());
  Application* app = &walk.app();
  const Shots& shots = walk.shots();
  app->router().go("/reports");
  ReportsScreen* screen = nullptr;
  ASSERT_TRUE(waitUntil([&] {
    // The screen has no meta-object of its own: found by its C++ type.
    screen = nullptr;
    for (QWidget* w : app->window().findChildren<QWidget*>())
      if (auto* r = dynamic_cast<ReportsScreen*>(w)) screen = r;
    return screen && screen->figures().has_value();
  }, 60000));
  auto snap = [&](const QString& name, int settleMs = 500) { walk.snap(name, settleMs); };
  snap("1-overview-month", 1200);
  if (width == 1280 && !dark) {
    // Hovering the month's line shows the nearest day's value (a tooltip: a window of its own,
    // so the screen is grabbed).
    auto* chart = need<QChartView>(&app->window(), "monthlyNetChangeChart");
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
    if (shots.kept()) {
      QElapsedTimer settle;
      settle.start();
      waitUntil([&] { return settle.elapsed() > 800; }, 2000);
      QGuiApplication::primaryScreen()->grabWindow(0).copy(app->window().geometry()).save(shots.path("1b-monthly-hover"));
    }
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
  // The keyboard's ring on the selected period chip and on the comparison switch, each reached
  // by Tab from the control before it (focus is given to an active window only).
  app->window().activateWindow();
  waitUntil([&] { return app->window().isActiveWindow(); }, 5000);
  const auto tabFrom = [&](QWidget* before) {
    before->setFocus(Qt::OtherFocusReason);
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QApplication::sendEvent(before, &tab);
  };
  QHash<QString, QWidget*> chips;
  for (auto* b : screen->findChildren<QAbstractButton*>())
    if (b->property("chip").toBool() && b->isVisible()) chips.insert(b->text(), b);
  ASSERT_TRUE(chips.contains("Bu Hafta") && chips.contains("Tümü"));
  tabFrom(chips.value("Bu Hafta"));
  snap("9-focus-chip");
  tabFrom(chips.value("Tümü"));
  snap("10-focus-switch");
  if (width == 1280 && !dark) {
    screen->exportPdf();
    ASSERT_TRUE(waitUntil([&] { return !screen->isExporting(); }, 30000));
    QFile printed(walk.dir().file("printed.pdf"));
    ASSERT_TRUE(printed.open(QIODevice::ReadOnly));
    shots.keepFile("rapor.pdf", printed.readAll());
    screen->exportExcel();
    ASSERT_TRUE(waitUntil([&] { return !screen->isExporting(); }, 30000));
    ASSERT_FALSE(share->files.isEmpty());
    shots.keepFile(share->fileNames.last(), share->files.last());
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes, ReportsScreenshots,
                         ::testing::Values(std::make_tuple(1280, 800, false), std::make_tuple(1280, 800, true),
                                           std::make_tuple(600, 900, false), std::make_tuple(420, 800, false),
                                           std::make_tuple(420, 800, true)));

}  // namespace
}  // namespace zentrova::testing
