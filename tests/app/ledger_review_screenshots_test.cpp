/*
 * Drives the app through the collections screen, the credit feed and the two trash screens on a
 * seeded business, saving a named picture after each change of state. It runs once per window size
 * and theme. A SeededWalk opens the window, moves between routes with go<Screen> and takes each
 * picture. The trash pictures need data made earlier in the same run: entries and customers are
 * deleted through the repository just before those screens open.
 */
#include <gtest/gtest.h>

#include "core/window/shell_overlays.h"
#include "features/customers/application/customer_providers.h"
#include "features/customers/application/transactions_feed_logic.h"
#include "features/customers/presentation/collections_screen.h"
#include "features/customers/presentation/transactions_feed_screen.h"
#include "features/customers/presentation/trash_screens.h"
#include "seeded_walk.h"

namespace zentrova::testing {
namespace {

// The acceptance pictures of the collections, the credit feed and the two trash screens, on a
// copy of a seeded data directory:
//   ZENTROVA_SEED_DIR=/tmp/shop ZENTROVA_SHOT_DIR=/tmp/shots DISPLAY=:99 app_tests
//   --gtest_filter=LedgerReviewScreenshots.*
// (seeded with `--owner sahip@ornek.com` and the password "bir-sifre"). Without them, on a small shop seeded for the run.
class LedgerReviewScreenshots : public ::testing::TestWithParam<std::tuple<int, int, bool>> {};

TEST_P(LedgerReviewScreenshots, SeededBusiness) {
  // The tuple is read as width, height and dark theme, in the order the instantiation below lists
  // them.
  const auto [width, height, dark] = GetParam();
  SeededWalk walk;
  // open returns an empty string on success, so a failure prints its message through the
  // assertion.
  ASSERT_EQ(walk.open(width, height, dark), QString());
  Application* app = &walk.app();
  auto snap = [&walk](const QString& name) { walk.snap(name); };

  auto* collections = walk.go<CollectionsScreen>("/collections");
  ASSERT_NE(collections, nullptr);
  // Waits, with a limit of 20000, until the screen shows rows, so the first picture is not taken
  // of a list that is still empty.
  ASSERT_TRUE(waitUntil([&] { return !collections->shown().isEmpty(); }, 20000));
  snap("1-collections");
  CollectionFilterState f;
  f.dateFilter = CollectionDateFilter::month;
  f.paymentMethod = PaymentMethod::card;
  f.sortOption = CollectionSortOption::amountHigh;
  collections->setFilter(f);
  collections->setPage(1);
  snap("2-collections-month-card");
  collections->openFilterPanel();
  snap("3-collections-filter-panel");
  // Closes the filter panel so it does not cover the masked picture.
  closeWindowOverlays(&app->window());
  app->context().privacyMode().setMasked(true);
  snap("4-collections-masked");
  // Turns masking back off so the feed pictures show plain amounts.
  app->context().privacyMode().setMasked(false);

  auto* feed = walk.go<TransactionsFeedScreen>("/transactions");
  ASSERT_NE(feed, nullptr);
  ASSERT_TRUE(waitUntil([&] { return !feed->shown().isEmpty(); }, 20000));
  snap("5-feed");
  TransactionsFeedFilterState overdue;
  overdue.dueStatus = TransactionDueStatus::overdue;
  feed->setFilter(overdue);
  // The search text narrows the overdue rows further, so the picture shows both filters working
  // together.
  feed->setSearchText(QStringLiteral("a"));
  snap("6-feed-overdue-search");
  feed->openFilterPanel();
  snap("7-feed-filter-panel");
  closeWindowOverlays(&app->window());

  // A customer's entries moved to the trash, and a few trashed customers.
  CustomerProviders& customers = app->providers().get<CustomerProviders>();
  const CustomerList list = dataOrEmpty(customers.customersStreamProvider()->get());
  ASSERT_GE(list.size(), 5);
  // An empty filter and an empty search keep every entry, and the current time is passed in as
  // "now"; the first row's customer becomes the one whose entries are trashed.
  const LedgerRows all = filterFeed(dataOrEmpty(customers.allTransactionsStreamProvider()->get()), {}, {}, QDateTime::currentDateTime());
  ASSERT_FALSE(all.isEmpty());
  const QString someone = all[0].customerId;
  int moved = 0;
  // The counter stops deletions after four entries, but the loop still visits every row.
  for (const LedgerTransaction* e : all.pointerList())
    if (e->customerId == someone && moved < 4) {
      customers.customerRepositoryProvider().deleteTransaction(someone, e->id);
      ++moved;
    }
  ASSERT_NE(walk.go<TrashScreen>("/customers/" + someone + "/trash"), nullptr);
  snap("8-entry-trash");
  // Deletes list[1] to list[3] and leaves list[0]; the size check above guarantees those indexes
  // exist.
  for (int i = 0; i < 3; ++i) customers.customerRepositoryProvider().deleteCustomer(list[i + 1].id);
  app->router().go("/customers");
  // Handles pending events so the route change finishes before the trash page is pushed on top.
  drainEvents();
  app->router().pushPage(new CustomerTrashScreen(
      CustomerScreenServices{app->context(), app->session(), app->providers(), MessengerKey(), {}, {}, {}, {}, {}, {}, {}},
      OwnerLockServices{}));
  snap("9-customer-trash");
}

// Five runs: 1280x800 and 420x860, each in light and dark, plus 600x900 in light.
INSTANTIATE_TEST_SUITE_P(Sizes, LedgerReviewScreenshots,
                         ::testing::Values(std::make_tuple(1280, 800, false), std::make_tuple(1280, 800, true),
                                           std::make_tuple(420, 860, false), std::make_tuple(420, 860, true),
                                           std::make_tuple(600, 900, false)));

}  // namespace
}  // namespace zentrova::testing
