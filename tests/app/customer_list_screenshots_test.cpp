/*
 * Drives the customer list screen of a seeded shop through a fixed order of steps and saves a
 * picture after each one, once for each size and theme. Each step sets the screen's state directly
 * through CustomerListScreen calls and then snaps with a 600 ms settle. Steps that need the wide
 * layout (page selection, the bulk tag dialog, the side panel) run only when isWide() is true, and
 * the scrolled picture is taken only on the narrow layout. The filter and search are cleared
 * before the later steps, so filtered() indexes the whole list when rows are picked by position.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QListView>
#include <QPixmap>
#include <QTableView>

#include "app/application.h"
#include "features/customers/application/customer_providers.h"
#include "core/overlays/messenger.h"
#include "core/window/shell_overlays.h"
#include "features/customers/presentation/customer_list_screen.h"
#include "features/customers/presentation/widgets/bulk_tag_dialog.h"
#include "features/customers/presentation/widgets/tag_input.h"
#include "features/settings/presentation/widgets/whatsapp_template_send_sheet.h"
#include "app_test_options.h"
#include "screenshot_walk.h"
#include "seeded_walk.h"
#include "test_support.h"

namespace zentrova::testing {
namespace {

// The acceptance pictures of the customer list, taken on a copy of a seeded data directory:
//   ZENTROVA_SEED_DIR=/tmp/shop ZENTROVA_SHOT_DIR=/tmp/shots DISPLAY=:99 app_tests
//   --gtest_filter=CustomerListScreenshots.*
// (seeded with `--owner sahip@ornek.com` and the password "bir-sifre"). Without them, on a small shop seeded for the run.
class CustomerListScreenshots : public ::testing::TestWithParam<std::tuple<int, int, bool>> {};

TEST_P(CustomerListScreenshots, SeededBusiness) {
  const auto [width, height, dark] = GetParam();
  SeededWalk walk;
  ASSERT_EQ(walk.open(width, height, dark), QString());
  Application* app = &walk.app();
  auto snap = [&](const QString& name) { walk.snap(name, 600); };

  app->router().go("/customers");
  CustomerListScreen* screen = nullptr;
  ASSERT_TRUE(waitUntil([&] {
    QWidget* page = app->router().currentPage();
    // The routed page may be the screen itself or a widget that contains it, so both are tried; a
    // null page keeps the wait going.
    screen = page ? (dynamic_cast<CustomerListScreen*>(page) ? dynamic_cast<CustomerListScreen*>(page)
                                                              : page->findChild<CustomerListScreen*>())
                  : nullptr;
    return screen != nullptr;
  }));
  // The list fills asynchronously, so this waits up to 20000 ms for a customer before any picture
  // is taken.
  ASSERT_TRUE(waitUntil([&] { return screen->figures().customerCount > 0; }, 20000));
  snap("1-list");

  screen->setSearchText(QStringLiteral("ah"));
  CustomerFilterState::Changes changes;
  changes.onlyWithDebt = true;
  changes.vadeFilter = VadeFilter::overdue;
  // Search "ah" is combined with the debt-only and overdue filters, all starting from the empty
  // filter state.
  screen->setFilter(CustomerFilterState::empty().copyWith(changes));
  if (screen->isWide()) {
    // With 25 rows a page, toggleAllOnPage selects rows 0 to 24, and filtered()[25] is the first
    // row of page 1. When the filter keeps more than 25 rows, that gives 26 selected.
    screen->setPageSize(25);
    screen->toggleAllOnPage();
    if (screen->filtered().size() > 25) {  // a small seed may fill only one page
      screen->setPage(1);
      screen->toggleSelected(screen->filtered()[25]->id);
    }
  }
  snap("2-search-filter-selection");
  if (screen->isWide()) {
    // The dialog is told how many customers are selected; the tags then go into its add and remove
    // inputs.
    OverlayDialog* overlay = openBulkTagDialog(screen, int(screen->selection().size()), {});
    ASSERT_NE(overlay, nullptr);
    auto* tags = dynamic_cast<BulkTagDialog*>(overlay->content());
    ASSERT_NE(tags, nullptr);
    tags->addInput()->addTag(QStringLiteral("VIP"));
    tags->addInput()->addTag(QStringLiteral("Toptancı"));
    tags->removeInput()->addTag(QStringLiteral("Riskli"));
    // Waits for the overlay's animation to finish so the picture is not taken mid-transition.
    ASSERT_TRUE(waitUntil([&] { return !overlay->isAnimating(); }));
    walk.snap("2b-tag-dialog", 400);
    overlay->pop();
    screen->clearSelection();
  }
  // Resets the filter and the search so later steps pick rows from the unfiltered list.
  screen->setFilter(CustomerFilterState::empty());
  screen->setSearchText({});

  if (screen->isWide()) {
    screen->focusCustomer(screen->filtered()[1]->id);
    snap("2c-side-panel");
  }
  // On wide layouts the masked picture is taken while the side panel from the previous step is
  // still open; the focus is cleared only afterwards.
  app->context().privacyMode().setMasked(true);
  snap("3-masked");
  if (screen->isWide()) screen->clearFocus();
  app->context().privacyMode().setMasked(false);
  if (!screen->isWide()) {
    screen->cards()->scrollToBottom();
    snap("4-scrolled");
  }
  screen->editCustomer(*screen->filtered()[0]);
  snap("5-edit-sheet");
  // The edit sheet is closed and events are drained first, so the WhatsApp sheet does not open on
  // top of it.
  closeWindowOverlays(&app->window());
  drainEvents();
  // The sheet is filled with the first listed customer's name, phone and balance.
  showWhatsappTemplateSendSheet(screen, app->context(), app->providers(), MessengerKey(), std::nullopt,
                                screen->filtered()[0]->name, screen->filtered()[0]->phone, screen->filtered()[0]->balance);
  snap("6-whatsapp-sheet");
}

// Four runs: a wide and a narrow size, each in light and in dark.
INSTANTIATE_TEST_SUITE_P(Sizes, CustomerListScreenshots,
                         ::testing::Values(std::make_tuple(1280, 800, false), std::make_tuple(1280, 800, true),
                                           std::make_tuple(600, 900, false), std::make_tuple(600, 900, true)));

}  // namespace
}  // namespace zentrova::testing
