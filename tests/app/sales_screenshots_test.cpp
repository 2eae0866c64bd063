/*
 * Takes acceptance screenshots of the sales screens at the five size and theme combinations listed
 * at the end. SeededWalk opens the application on seeded data and snaps each state. The states
 * are: the full list, returns filtered to amounts from 100 to 2000, the filter panel, masked
 * privacy, the add-sale sheet, a refund sheet and the cancel dialog. closeWindowOverlays runs
 * between steps so that each picture shows a single overlay.
 */
#include <gtest/gtest.h>

#include "app/sales_setup.h"
#include "core/window/shell_overlays.h"
#include "features/sales/presentation/sales_screen.h"
#include "features/sales/presentation/widgets/sale_sheets.h"
#include "seeded_walk.h"

namespace zentrova::testing {
namespace {

// The acceptance pictures of the sales screens, taken on a copy of a seeded data directory:
//   ZENTROVA_SEED_DIR=/tmp/shop ZENTROVA_SHOT_DIR=/tmp/shots DISPLAY=:99 app_tests
//   --gtest_filter=Sizes/SalesScreenshots.*
// (seeded with `--sales 20000 --owner sahip@ornek.com` and the password "bir-sifre"). Without them, on a small shop seeded for the run.
class SalesScreenshots : public ::testing::TestWithParam<std::tuple<int, int, bool>> {};

TEST_P(SalesScreenshots, SeededBusiness) {
  const auto [width, height, dark] = GetParam();
  SeededWalk walk;
  // open returns an empty string on success and error text otherwise, which the assertion then
  // prints.
  ASSERT_EQ(walk.open(width, height, dark), QString());
  Application* app = &walk.app();
  auto snap = [&walk](const QString& name) { walk.snap(name); };
  SalesScreen* screen = walk.go<SalesScreen>("/sales");
  ASSERT_NE(screen, nullptr);
  // The seeded list can be large, so this waits up to 20000 ms for at least kSeededSales rows.
  ASSERT_TRUE(waitUntil([&] { return int(screen->view().filtered.size()) >= kSeededSales; }, 20000));
  snap("1-list");

  screen->setFilter(SalesFilterState{}.copyWith({.statuses = returnStatuses(), .minAmount = 100.0, .maxAmount = 2000.0}));
  // Only the wide layout gets the page change.
  if (screen->isWide()) screen->setPage(2);
  // Fewer than 5000 rows shows that the filter has been applied.
  ASSERT_TRUE(waitUntil([&] { return screen->view().filtered.size() < 5000; }));
  snap("2-returns-filtered");
  screen->openFilterPanel();
  snap("3-filter-panel");
  closeWindowOverlays(&app->window());
  screen->setFilter(SalesFilterState::defaults());

  app->context().privacyMode().setMasked(true);
  snap("4-masked");
  // Unmasked again so the later pictures show real amounts.
  app->context().privacyMode().setMasked(false);

  const SalesScreenServices services = makeSalesServices(app->context(), app->session(), app->providers(), MessengerKey());
  showAddSaleSheet(screen, services);
  snap("5-add-sale");
  closeWindowOverlays(&app->window());
  // Picks the first partially returned sale with more than one item; if there is none, no refund
  // sheet opens and "6-refund" shows the list.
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

// Each tuple is width, height and dark theme.
INSTANTIATE_TEST_SUITE_P(Sizes, SalesScreenshots,
                         ::testing::Values(std::make_tuple(1280, 800, false), std::make_tuple(1280, 800, true),
                                           std::make_tuple(600, 900, false), std::make_tuple(420, 860, false),
                                           std::make_tuple(420, 860, true)));

}  // namespace
}  // namespace zentrova::testing
