/*
 * Tests the ledger filter side panel in its collection form and its transaction-feed form. The
 * fixture's `run` opens the panel through a callback, takes the `RightFilterPanel` on top of the
 * route stack, and drives it with `act`. It then waits for the done callback and for the overlay
 * to close, and returns the applied state, or nothing when none came back. Amount bounds are typed
 * and shown in Turkish number format.
 */
#include "features/customers/presentation/widgets/ledger_filter_panels.h"

#include <QLineEdit>

#include "core/kit/kit_buttons.h"
#include "core/lists/filter_panel_widgets.h"
#include "features/customers/application/customer_providers.h"
#include "statement_screen_fixture.h"

using namespace zentrova;
using namespace zentrova::testing;

namespace {

class LedgerFilterPanelsTest : public StatementScreenFixture {
 protected:
  // The outer optional records whether done was called at all; the inner one is what the panel
  // handed back. `value_or` folds a callback that never fired into "nothing applied".
  template <typename State, typename Open>
  std::optional<State> run(Open open, const std::function<void(RightFilterPanel*, FilterPanelChrome*)>& act) {
    std::optional<std::optional<State>> result;
    open([&](std::optional<State> s) { result = s; });
    auto* panel = dynamic_cast<RightFilterPanel*>(topRoute());
    EXPECT_NE(panel, nullptr);
    // Returning here keeps `act` from running on a null panel.
    if (!panel) return std::nullopt;
    act(panel, dynamic_cast<FilterPanelChrome*>(panel->content()));
    EXPECT_TRUE(waitUntil([&] { return result.has_value(); }));
    // Waiting for the overlay to leave `host` lets the next `run` open on an empty stack. The
    // result is not checked, because the panel may already be gone.
    waitUntil([&] { return OverlayRoute::topOf(&host) == nullptr; });
    return result.value_or(std::nullopt);
  }
  // `ASSERT_NE` in a void helper only leaves this helper, not the calling test.
  static void type(RightFilterPanel* panel, const char* field, const QString& text) {
    auto* e = need<QLineEdit>(panel, field);
    ASSERT_NE(e, nullptr);
    e->setText(text);
  }
  LiveAsync<CustomerList> customers() { return providers->get<CustomerProviders>().customersStreamProvider(); }
};

TEST_F(LedgerFilterPanelsTest, CollectionBoundsKeepAnEmptiedOneAndReadStrictly) {
  host.resize(1280, 800);
  show(new QWidget);
  CollectionFilterState start;
  start.minAmount = 99.5;
  start.maxAmount = 500;
  // Each run reopens with the same `start`, because applied results never feed back into it.
  auto open = [&](auto done) { showLedgerFilterPanel(&host, start, {"Ayşe"}, customers(), done); };

  // Untouched: 99.5 shows with its decimals and is applied unchanged.
  auto applied = run<CollectionFilterState>(open, [](RightFilterPanel* panel, FilterPanelChrome* chrome) {
    // 99.5 is shown with a comma decimal. The label says "(1)" with both bounds set, so the amount
    // range counts as a single filter.
    EXPECT_EQ(need<QLineEdit>(panel, "minAmount")->text(), "99,5");
    EXPECT_EQ(chrome->applyButton()->text(), "Filtrele (1)");
    chrome->applyButton()->click();
  });
  ASSERT_TRUE(applied);
  EXPECT_EQ(applied->minAmount, 99.5);
  EXPECT_EQ(applied->maxAmount, 500.0);

  // Emptying only the maximum keeps it; "1.250" is 1250.
  applied = run<CollectionFilterState>(open, [](RightFilterPanel* panel, FilterPanelChrome* chrome) {
    // The dot reads as a thousands separator, so "1.250" is 1250. The emptied maximum falls back
    // to the starting 500.
    type(panel, "minAmount", "1.250");
    type(panel, "maxAmount", "");
    chrome->applyButton()->click();
  });
  ASSERT_TRUE(applied);
  EXPECT_EQ(applied->minAmount, 1250.0);
  EXPECT_EQ(applied->maxAmount, 500.0);

  // Both emptied: no bounds. "1.25" reads one way only as nothing.
  applied = run<CollectionFilterState>(open, [](RightFilterPanel* panel, FilterPanelChrome* chrome) {
    // Only when both fields are blank or unreadable are the bounds dropped. "1.25" is neither a
    // valid thousands grouping nor a comma decimal.
    type(panel, "minAmount", "1.25");
    type(panel, "maxAmount", " ");
    chrome->applyButton()->click();
  });
  ASSERT_TRUE(applied);
  EXPECT_FALSE(applied->minAmount);
  EXPECT_FALSE(applied->maxAmount);

  // "Temizle" and the close button: nothing comes back.
  applied = run<CollectionFilterState>(open, [](RightFilterPanel*, FilterPanelChrome* chrome) {
    // Clearing takes the count off the apply button, and closing without applying yields nothing.
    chrome->clearButton()->click();
    EXPECT_EQ(chrome->applyButton()->text(), "Filtrele");
    chrome->closeButton()->click();
  });
  EXPECT_FALSE(applied);
}

TEST_F(LedgerFilterPanelsTest, FeedQuickChipsAndBoundsEachOnTheirOwn) {
  host.resize(1280, 800);
  show(new QWidget);
  TransactionsFeedFilterState start;
  start.minAmount = 12.5;
  start.maxAmount = 50;
  auto open = [&](auto done) { showLedgerFilterPanel(&host, start, {}, customers(), done); };
  auto applied = run<TransactionsFeedFilterState>(open, [](RightFilterPanel* panel, FilterPanelChrome* chrome) {
    EXPECT_EQ(need<QLineEdit>(panel, "minAmount")->text(), "12,5");
    // The due-date quick chip counts separately from the amount range, which makes "(2)".
    QAbstractButton* overdue = StatementScreenFixture::button(panel, "Vadesi Geçenler");
    ASSERT_NE(overdue, nullptr);
    overdue->click();
    drainEvents();
    EXPECT_EQ(chrome->applyButton()->text(), "Filtrele (2)");
    EXPECT_EQ(StatementScreenFixture::button(panel, "İşlemi Yapan"), nullptr);
    // In this panel an unreadable maximum is dropped instead of keeping the starting 50.
    type(panel, "maxAmount", "yok");
    chrome->applyButton()->click();
  });
  ASSERT_TRUE(applied);
  EXPECT_EQ(applied->dueStatus, TransactionDueStatus::overdue);
  EXPECT_EQ(applied->minAmount, 12.5) << "the bound keeps its decimals";
  EXPECT_FALSE(applied->maxAmount) << "an unreadable bound empties itself";
}

}  // namespace
