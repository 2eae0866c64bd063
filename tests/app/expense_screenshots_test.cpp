/*
 * Walks the expense pages of a seeded application once for each window size and theme, saving a
 * picture at each step. The steps are the list, a filled-in add sheet, the edit sheet, the filter
 * panel with a filter set, a query that matches and one that matches nothing, and masked amounts
 * with the delete dialog. SeededWalk opens the application and takes every picture. Each sheet or
 * dialog is snapped only once the top overlay route exists and has stopped animating. After each
 * pop the walk waits until no route is left, so one step's overlay never shows in the next
 * picture.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPixmap>

#include "app/application.h"
#include "core/shell/app_shell.h"
#include "core/lists/filter_panel_widgets.h"
#include "core/overlays/modal_sheet.h"
#include "core/overlays/overlay_route.h"
#include "features/expenses/application/expense_providers.h"
#include "features/expenses/presentation/expense_list_screen.h"
#include "app_test_options.h"
#include "screenshot_walk.h"
#include "seeded_walk.h"
#include "test_support.h"

namespace zentrova::testing {
namespace {

// Returns root itself when it is a W, else the first W in findChildren's recursive order, else
// null; a null root gives null.
template <typename W>
W* findIn(QWidget* root) {
  if (!root) return nullptr;
  if (auto* w = dynamic_cast<W*>(root)) return w;
  for (QWidget* child : root->findChildren<QWidget*>())
    if (auto* w = dynamic_cast<W*>(child)) return w;
  return nullptr;
}

// The acceptance pictures of the expenses, taken on a copy of a seeded data directory:
//   ZENTROVA_SEED_DIR=/tmp/shop ZENTROVA_SHOT_DIR=/tmp/shots DISPLAY=:99 app_tests
//   --gtest_filter=ExpenseScreenshots.*
// (seeded with `--owner sahip@ornek.com` and the password "bir-sifre"). Without them, on a small shop seeded for the run.
class ExpenseScreenshots : public ::testing::TestWithParam<std::tuple<int, int, bool>> {};

TEST_P(ExpenseScreenshots, Walk) {
  const auto [width, height, dark] = GetParam();
  SeededWalk walk;
  ASSERT_EQ(walk.open(width, height, dark), QString());
  Application* app = &walk.app();
  auto snap = [&](const QString& name) { walk.snap(name, 600); };

  app->router().go("/expenses");
  ExpenseListScreen* screen = nullptr;
  // The assignment inside the predicate keeps the screen as soon as the router's current page
  // holds one.
  ASSERT_TRUE(waitUntil([&] { return (screen = findIn<ExpenseListScreen>(app->router().currentPage())); }));
  // Waits for at least one row, so the list picture is not taken on an empty model that is still
  // loading.
  ASSERT_TRUE(waitUntil([&] { return screen->model()->rowCount() > 0; }));
  snap("1-list");

  // Add: the screen's own button when wide, the shell's add button when narrow.
  if (screen->isWide()) {
    screen->addExpense();
  } else {
    auto* shell = findIn<shell::AppShell>(&app->window());
    ASSERT_NE(shell, nullptr);
    shell->tapAddButton();
  }
  // Snapping during the slide-in would catch a half-shown sheet.
  ASSERT_TRUE(waitUntil([&] {
    auto* r = OverlayRoute::topOf(screen);
    return r && !r->isAnimating();
  }));
  auto* sheet = dynamic_cast<ModalSheet*>(OverlayRoute::topOf(screen));
  ASSERT_NE(sheet, nullptr);
  need<QLineEdit>(sheet, "amountField")->setText("1250,50");
  need<QLineEdit>(sheet, "payeeField")->setText("Ofis kira ödemesi");
  for (auto* b : sheet->findChildren<QAbstractButton*>())
    if (b->objectName() == "category_rent") b->click();
  snap("2-add-sheet");
  for (auto* b : sheet->findChildren<QAbstractButton*>())
    if (b->objectName() == "saveButton") b->click();
  // Saving closes the sheet; the edit step must not open on top of it.
  ASSERT_TRUE(waitUntil([&] { return OverlayRoute::topOf(screen) == nullptr; }));

  // Edit the first one.
  screen->editRow(0);
  ASSERT_TRUE(waitUntil([&] {
    auto* r = OverlayRoute::topOf(screen);
    return r && !r->isAnimating();
  }));
  snap("3-edit-sheet");
  OverlayRoute::topOf(screen)->pop();
  ASSERT_TRUE(waitUntil([&] { return OverlayRoute::topOf(screen) == nullptr; }));

  // The filter panel, then two categories, this month and an amount range, and "kira".
  ExpenseFilterState::Changes c;
  c.dateFilter = ExpenseDateFilter::month;
  c.categories = std::set{ExpenseCategory::rent, ExpenseCategory::utilities};
  c.minAmount = 100;
  c.maxAmount = 20000;
  // The changes go through copyWith on the screen's current filter before the panel opens, so the
  // panel shows them.
  screen->setFilter(screen->filter().copyWith(c));
  screen->openFilterPanel();
  ASSERT_TRUE(waitUntil([&] {
    auto* r = OverlayRoute::topOf(screen);
    return r && !r->isAnimating();
  }));
  snap("4-filter-panel");
  OverlayRoute::topOf(screen)->pop();
  ASSERT_TRUE(waitUntil([&] { return OverlayRoute::topOf(screen) == nullptr; }));
  // The filter set above is still in force, so this picture shows the filter and the query
  // together.
  screen->setQuery("kira");
  snap("5-filtered");
  screen->setQuery("zzzz");
  snap("6-no-match");
  screen->setQuery({});
  // Query and filter go back to their defaults, so the masked pictures show the full list.
  screen->setFilter(ExpenseFilterState::defaults());

  // The delete question, with amounts masked.
  app->context().privacyMode().setMasked(true);
  snap("7-masked");
  screen->askDeleteRow(0);
  ASSERT_TRUE(waitUntil([&] {
    auto* r = OverlayRoute::topOf(screen);
    return r && !r->isAnimating();
  }));
  snap("8-delete-dialog-masked");
  OverlayRoute::topOf(screen)->pop();
  // Pending events run, finishing the pop, before masking is switched off again.
  drainEvents();
  app->context().privacyMode().setMasked(false);
}

// Each tuple is width, height and dark theme; the add step takes whichever branch isWide reports
// for each size.
INSTANTIATE_TEST_SUITE_P(Sizes, ExpenseScreenshots,
                         ::testing::Values(std::make_tuple(1280, 800, false), std::make_tuple(1280, 800, true),
                                           std::make_tuple(600, 900, false), std::make_tuple(420, 800, false),
                                           std::make_tuple(420, 800, true)));

}  // namespace
}  // namespace zentrova::testing
