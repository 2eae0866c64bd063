#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QListView>
#include <QTableView>

#include "app/application.h"
#include "app/sales_setup.h"
#include "core/widgets/shell_overlays.h"
#include "features/sales/presentation/sales_screen.h"
#include "features/sales/presentation/widgets/sale_sheets.h"
#include "app_test_options.h"
#include "screenshot_walk.h"
#include "test_support.h"

namespace zentrova::testing {
namespace {

// The acceptance pictures of the sales screens, taken on a copy of a seeded data directory:
//   ZENTROVA_SEED_DIR=/tmp/shop ZENTROVA_SHOT_DIR=/tmp/shots DISPLAY=:99 app_tests
//   --gtest_filter=Sizes/SalesScreenshots.*
// (seeded with `--sales 20000 --owner sahip@ornek.com` and the password "bir-sifre"). Skipped otherwise.
class SalesScreenshots : public ::testing::TestWithParam<std::tuple<int, int, bool>> {};

TEST_P(SalesScreenshots, SeededBusiness) {
  const QString seed = qEnvironmentVariable("ZENTROVA_SEED_DIR");
  const QString shots = qEnvironmentVariable("ZENTROVA_SHOT_DIR");
  if (seed.isEmpty() || shots.isEmpty()) GTEST_SKIP() << "no seed or shot directory";
  const auto [width, height, dark] = GetParam();
  TempDir dir;
  ASSERT_EQ(copySeedFiles(seed, dir.path()), QString()) << "could not copy this seed file";
  QDir().mkpath(shots);
  AppContext::Options options = appTestOptions(dir);
  options.clock = std::make_shared<SystemClock>();
  auto app = std::make_unique<Application>(options);
  app->window().themeMode().setThemeMode(dark ? theme::ThemeMode::Dark : theme::ThemeMode::Light);
  app->window().resize(width, height);
  app->window().show();
  ASSERT_TRUE(waitUntil([&] { return app->router().location() == "/login"; }, 5000));
  app->context().authRepository().signInWithEmail("sahip@ornek.com", "bir-sifre");
  ASSERT_TRUE(waitUntil([&] { return app->router().location() == "/home"; }, 10000));

  const QString tag = QStringLiteral("%1x%2-%3").arg(width).arg(height).arg(dark ? "dark" : "light");
  auto snap = [&](const QString& name) {
    QElapsedTimer settle;
    settle.start();
    waitUntil([&] { return settle.elapsed() > 700; }, 2000);
    app->window().grab().save(shots + "/" + tag + "-" + name + ".png");
  };

  app->router().go("/sales");
  SalesScreen* screen = nullptr;
  ASSERT_TRUE(waitUntil([&] {
    QWidget* page = app->router().currentPage();
    screen = page ? (dynamic_cast<SalesScreen*>(page) ? dynamic_cast<SalesScreen*>(page) : page->findChild<SalesScreen*>())
                  : nullptr;
    return screen != nullptr;
  }, 5000));
  ASSERT_TRUE(waitUntil([&] { return screen->view().filtered.size() > 1000; }, 20000));
  snap("1-list");

  screen->setFilter(SalesFilterState{}.copyWith({.statuses = returnStatuses(), .minAmount = 100.0, .maxAmount = 2000.0}));
  if (screen->isWide()) screen->setPage(2);
  ASSERT_TRUE(waitUntil([&] { return screen->view().filtered.size() < 5000; }, 5000));
  snap("2-returns-filtered");
  screen->openFilterPanel();
  snap("3-filter-panel");
  closeWindowOverlays(&app->window());
  screen->setFilter(SalesFilterState::defaults());

  app->context().privacyMode().setMasked(true);
  snap("4-masked");
  app->context().privacyMode().setMasked(false);

  const SalesScreenServices services = makeSalesServices(app->context(), app->session(), app->providers(), MessengerKey());
  showAddSaleSheet(screen, services);
  snap("5-add-sale");
  closeWindowOverlays(&app->window());
  for (const Sale* s : screen->view().filtered.rows)
    if (s->isPartiallyReturned() && s->items.size() > 1) {
      showRefundSaleSheet(screen, services, *s);
      break;
    }
  snap("6-refund");
  closeWindowOverlays(&app->window());
  screen->cancel(screen->view().filtered[0]);
  snap("7-cancel-dialog");
  closeWindowOverlays(&app->window());
}

INSTANTIATE_TEST_SUITE_P(Sizes, SalesScreenshots,
                         ::testing::Values(std::make_tuple(1280, 800, false), std::make_tuple(1280, 800, true),
                                           std::make_tuple(600, 900, false), std::make_tuple(420, 860, false),
                                           std::make_tuple(420, 860, true)));

}  // namespace
}  // namespace zentrova::testing
