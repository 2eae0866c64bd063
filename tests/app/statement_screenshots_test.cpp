/*
 * Takes acceptance screenshots of the customer with the most transactions in a seeded walk, once
 * for each size and theme below. The walk opens the app, the counts provider picks the customer,
 * and the test then moves through the statement, a two-product debt added through the sheet and
 * its product picker, the filter row, the swipe dialog and privacy masking, snapping each state.
 * Every step waits on `OverlayRoute::topOf(screen)` before the next one, so the pictures show
 * settled overlays and no overlay is still open when the next step starts.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDir>
#include <QElapsedTimer>
#include <QListView>
#include <QFile>
#include <QPixmap>

#include "app/application.h"
#include "core/overlays/modal_sheet.h"
#include "core/overlays/overlay_route.h"
#include "features/customers/application/customer_providers.h"
#include "features/customers/presentation/customer_detail_screen.h"
#include "features/customers/presentation/widgets/statement_entry_list.h"
#include "features/products/application/product_providers.h"
#include "app_test_options.h"
#include "seeded_walk.h"
#include "test_support.h"

namespace zentrova::testing {
namespace {

// The acceptance pictures of the statement, taken on a copy of a seeded data directory:
//   ZENTROVA_SEED_DIR=/tmp/shop ZENTROVA_SHOT_DIR=/tmp/shots DISPLAY=:99 app_tests
//   --gtest_filter=StatementScreenshots.*
// (seeded with `--owner sahip@ornek.com` and the password "bir-sifre"). Without them, on a small shop seeded for the run.
class StatementScreenshots : public ::testing::TestWithParam<std::tuple<int, int, bool>> {};

TEST_P(StatementScreenshots, BusiestCustomer) {
  const auto [width, height, dark] = GetParam();
  SeededWalk walk;
  // The assertion expects an empty result; any other text fails the test and is printed as the
  // reason.
  ASSERT_EQ(walk.open(width, height, dark), QString());
  Application* app = &walk.app();

  auto counts = app->providers().get<CustomerProviders>().customerTransactionCountsProvider();
  // Waits for the counts to load so that the loop below has customers to compare.
  ASSERT_TRUE(waitUntil([&] { return !counts->get().isEmpty(); }));
  QString busiest;
  int most = -1;
  // Because the test is a strict `>`, the first key met among equal counts is kept, and because
  // `most` starts at -1, a customer with zero transactions can still be picked; for example, {a:3,
  // b:5, c:5} yields b.
  for (auto it = counts->get().begin(); it != counts->get().end(); ++it)
    if (it.value() > most) std::tie(busiest, most) = std::make_pair(it.key(), it.value());
  auto snap = [&](const QString& name) { walk.snap(name, 600); };

  app->router().go("/customers/" + busiest);
  CustomerDetailScreen* screen = nullptr;
  // The assignment inside the lambda keeps the found screen; the wait ends once it is non-null.
  ASSERT_TRUE(waitUntil([&] { return (screen = findIn<CustomerDetailScreen>(app->router().currentPage())); }));
  ASSERT_TRUE(waitUntil([&] { return screen->entryList()->model()->rowCount() > 0; }));
  snap("1-statement");

  // A two-product debt through the sheet.
  screen->openAddSheet(TransactionType::debt);
  ModalSheet* sheet = nullptr;
  // The add sheet has to be the top overlay before its buttons are searched.
  ASSERT_TRUE(waitUntil([&] { return (sheet = dynamic_cast<ModalSheet*>(OverlayRoute::topOf(screen))); }));
  for (auto* b : sheet->findChildren<QAbstractButton*>())
    if (b->text() == "Ürünlerle Ekle") b->click();
  auto products = app->providers().get<ProductProviders>().productsStreamProvider();
  ASSERT_TRUE(waitUntil([&] { return products->get().hasData() && products->get().value().size() > 2; }));
  for (int i = 0; i < 2; ++i) {
    for (auto* b : sheet->findChildren<QAbstractButton*>())
      if (b->text() == "Ürün Seç") b->click();
    ModalSheet* picker = nullptr;
    ASSERT_TRUE(waitUntil([&] {
      picker = dynamic_cast<ModalSheet*>(OverlayRoute::topOf(screen));
      // The picker must be a different sheet from the add sheet and must have finished animating,
      // so the snapshot shows it at rest.
      return picker && picker != sheet && !picker->isAnimating();
    }));
    if (i == 0) snap("2-product-picker");
    auto* list = need<QListView>(picker, "productPickerList");
    ASSERT_NE(list, nullptr);
    // Picks row 0 on the first pass and row 3 on the second, giving two different products.
    Q_EMIT list->clicked(list->model()->index(i * 3, 0));
    // Choosing a product closes the picker, which leaves the add sheet on top again.
    ASSERT_TRUE(waitUntil([&] { return OverlayRoute::topOf(screen) == sheet; }));
  }
  snap("3-two-product-debt");
  for (auto* b : sheet->findChildren<QAbstractButton*>())
    if (b->objectName() == "saveButton") b->click();
  // Saving closes the sheet, so nothing is left over the screen.
  ASSERT_TRUE(waitUntil([&] { return OverlayRoute::topOf(screen) == nullptr; }));

  // Filters open with a search, then the swipe question.
  screen->toggleFilterRow();
  screen->setTypeFilter(StatementTypeFilter::debt);
  snap("4-filters");
  // Resets the type filter and closes the row, so the swipe below acts on the unfiltered list.
  screen->setTypeFilter(StatementTypeFilter::all);
  screen->toggleFilterRow();
  StatementEntryList* list = screen->entryList();
  // Swiping row 0 left by the list's full width should raise the confirmation overlay that the
  // next line waits for.
  list->swipeRow(0, -list->width());
  ASSERT_TRUE(waitUntil([&] { return OverlayRoute::topOf(screen) != nullptr; }));
  snap("5-swipe-dialog");
  // Pops the dialog without answering it, so no entry is changed.
  OverlayRoute::topOf(screen)->pop();
  drainEvents();

  app->context().privacyMode().setMasked(true);
  snap("6-masked");
  app->context().privacyMode().setMasked(false);
}

// Covers two window sizes, each in light and in dark.
INSTANTIATE_TEST_SUITE_P(Sizes, StatementScreenshots,
                         ::testing::Values(std::make_tuple(1280, 800, false), std::make_tuple(1280, 800, true),
                                           std::make_tuple(600, 900, false), std::make_tuple(600, 900, true)));

}  // namespace
}  // namespace zentrova::testing
