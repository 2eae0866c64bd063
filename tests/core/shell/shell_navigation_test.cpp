/*
 * Checks the pure rules that decide which shell branches an owner or staff member sees, how the
 * narrow layout splits them between the bottom bar and the "more" sheet, where a user standing on
 * a hidden branch is sent, the wide or narrow layout switch, and which add action a branch starts.
 * Owner results depend on a set of disabled module keys, and staff results on a permission map.
 * Each test walks a table under SCOPED_TRACE, so a failure names its row.
 */
#include "core/shell/shell_navigation.h"

#include <gtest/gtest.h>

#include "core/shell/shell_add_actions.h"

namespace zentrova::shell {
namespace {

// The seven module keys an owner can switch off; rows subtract from it to build "all but" cases.
const QSet<QString> kAllModules = {"veresiye", "urunler", "satis", "tahsilat", "raporlar", "teklifler", "gider"};

TEST(ShellNavigationTest, OwnerIndexesFollowTheDisabledModules) {
  struct Case {
    const char* name;
    QSet<QString> disabled;
    QList<int> visible;
    int third;
    QList<int> overflow;
  };
  // In every row the overflow is the visible list minus 0, 1 and the third primary. With urunler
  // off, 3 drops out, so the third slot falls to 4 and the overflow is {2, 5, 6, 7, 8, 9}. With 3
  // and 4 both gone it falls to 2. The last row shows that unknown or empty keys match no module
  // and change nothing.
  const Case cases[] = {
      {"nothing disabled", {}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 3, {2, 4, 5, 6, 7, 8, 9}},
      {"every module disabled", kAllModules, {0, 1, 9}, 9, {}},
      {"urunler off", {"urunler"}, {0, 1, 2, 4, 5, 6, 7, 8, 9}, 4, {2, 5, 6, 7, 8, 9}},
      {"urunler and satis off", {"urunler", "satis"}, {0, 1, 2, 5, 6, 7, 8, 9}, 2, {5, 6, 7, 8, 9}},
      {"all but gider off", kAllModules - QSet<QString>{"gider"}, {0, 1, 8, 9}, 8, {9}},
      {"teklifler before raporlar", {"urunler", "satis", "veresiye", "tahsilat"}, {0, 1, 6, 7, 8, 9}, 7, {6, 8, 9}},
      {"unknown keys change nothing", {"bilinmeyen", ""}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 3, {2, 4, 5, 6, 7, 8, 9}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ownerVisibleIndexes(c.disabled), c.visible);
    EXPECT_EQ(ownerMobileThirdPrimaryIndex(c.disabled), c.third);
    EXPECT_EQ(ownerMobileOverflowIndexes(c.disabled), c.overflow);
  }
}

TEST(ShellNavigationTest, StaffSeeOnlyTheirGrantedModulesOnTheBarAndInTheMoreSheet) {
  using Slots = std::array<std::optional<int>, 3>;
  struct Case {
    const char* name;
    PermissionMap permissions;
    QList<int> visible;
    Slots slots;
    QList<int> overflow;
  };
  // Staff branches fill the three bar slots in visible order and the rest go to the overflow. Five
  // modules {1, 3, 4, 6, 7} give slots {1, 3, 4} and overflow {6, 7}. Two modules leave the third
  // slot empty and the overflow empty.
  const Case cases[] = {
      {"no module", {}, {}, {}, {}},
      {"everything false", {{"customers", false}, {"sales", false}}, {}, {}, {}},
      {"customers and sales", {{"customers", true}, {"sales", true}}, {1, 4}, {1, 4, std::nullopt}, {}},
      {"three exactly", {{"dashboard", true}, {"debts", true}, {"quotes", true}}, {0, 2, 7}, {0, 2, 7}, {}},
      {"five modules",
       {{"customers", true}, {"products", true}, {"sales", true}, {"reports", true}, {"quotes", true}},
       {1, 3, 4, 6, 7},
       {1, 3, 4},
       {6, 7}},
      // Only module keys open a branch: "stock" is implied by products, not a module of its own.
      {"implied and owner-only keys", {{"stock", true}, {"settings", true}, {"expenses", true}}, {}, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QList<int> visible = staffVisibleIndexes(c.permissions);
    EXPECT_EQ(visible, c.visible);
    const StaffBarLayout bar = staffMobileBarLayout(visible);
    EXPECT_EQ(bar.slots, c.slots);
    EXPECT_EQ(bar.overflow, c.overflow);
  }
}

TEST(ShellNavigationTest, AHiddenCurrentBranchMovesTheOwnerHomeAndStaffToTheirFirstModule) {
  struct Case {
    const char* name;
    bool staff;
    int current;
    QList<int> visible;
    std::optional<int> target;
  };
  // A hidden owner branch goes to 0, and a hidden staff branch goes to the first visible index (1
  // in {1, 4}). There is no target when the branch is still visible, when staff have nothing
  // permitted, or when current is -1. Settings (9) stays put even though the list given omits it.
  const Case cases[] = {
      {"owner on reports with raporlar off", false, 6, {0, 1, 2, 3, 4, 5, 7, 8, 9}, 0},
      {"owner on a visible branch", false, 3, {0, 1, 3, 9}, std::nullopt},
      // Home, customers and settings are never hidden; nothing moves an owner off them.
      {"owner on settings", false, 9, {0, 1}, std::nullopt},
      {"owner on customers", false, 1, {0}, std::nullopt},
      {"staff on a withdrawn module", true, 0, {1, 4}, 1},
      {"staff on a permitted module", true, 4, {1, 4}, std::nullopt},
      {"staff with nothing permitted", true, 0, {}, std::nullopt},
      {"no branch yet", false, -1, {0, 1}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(hiddenBranchTarget(c.staff, c.current, c.visible), c.target);
  }
}

// The boundary is inclusive: 899 is still narrow and 900 is already wide.
TEST(ShellNavigationTest, TheLayoutSwitchesAt900Pixels) {
  EXPECT_FALSE(isWideLayout(360));
  EXPECT_FALSE(isWideLayout(899));
  EXPECT_TRUE(isWideLayout(900));
  EXPECT_TRUE(isWideLayout(1920));
}

TEST(ShellAddActionsTest, EachBranchStartsItsOwnAddAction) {
  // Owner actions indexed by branch 0 to 9; branches without an add action of their own get
  // QuickActions.
  const AddAction owner[] = {AddAction::QuickActions, AddAction::AddCustomer, AddAction::QuickActions,
                             AddAction::AddProduct,   AddAction::AddSale,     AddAction::QuickActions,
                             AddAction::QuickActions, AddAction::NewQuote,    AddAction::AddExpense,
                             AddAction::QuickActions};
  for (int branch = 0; branch < 10; ++branch) {
    SCOPED_TRACE(branch);
    EXPECT_EQ(addActionFor(false, branch), owner[branch]);
    // An owner sees the add button on every branch, even with an empty visible list.
    EXPECT_TRUE(isAddButtonShown(false, branch, {}));
  }
  // Staff by module: customers, products, sales and quotes; nothing on the others.
  const AddAction staff[] = {AddAction::None,    AddAction::AddCustomer, AddAction::None, AddAction::AddProduct,
                             AddAction::AddSale, AddAction::None,        AddAction::None, AddAction::NewQuote};
  // Passing {branch} as the visible list makes the button follow whether the branch has an action;
  // passing {} shows the action vanishing once the module is withdrawn.
  for (int branch = 0; branch < 8; ++branch) {
    SCOPED_TRACE(branch);
    EXPECT_EQ(addActionFor(true, branch), staff[branch]);
    EXPECT_EQ(isAddButtonShown(true, branch, {branch}), staff[branch] != AddAction::None);
    // A module withdrawn while the member stands on it starts nothing.
    EXPECT_EQ(addActionFor(true, branch, {}), AddAction::None);
  }
  // Indexes past each table, 8 for staff and 10 for owners, start nothing.
  EXPECT_EQ(addActionFor(true, 8), AddAction::None);
  EXPECT_EQ(addActionFor(false, 10), AddAction::None);

  // A staff route carries the "/staff-" prefix. AddSale has no route, so the empty string is
  // returned.
  EXPECT_EQ(addActionRoute(AddAction::NewQuote, false), "/quotes/new");
  EXPECT_EQ(addActionRoute(AddAction::NewQuote, true), "/staff-quotes/new");
  EXPECT_EQ(addActionRoute(AddAction::AddSale, false), "");
}

TEST(ShellAddActionsTest, APluggedInSheetWinsOverTheRouteAndThePlaceholder) {
  QStringList pushed;
  QStringList opened;
  const auto push = [&](const QString& location) { pushed << location; };
  AddActionHandlers handlers{{AddAction::AddSale, [&](QWidget*) { opened << "sale"; }},
                             {AddAction::NewQuote, [&](QWidget*) { opened << "quote editor"; }}};
  // A registered handler runs in place of the route for AddSale and for the staff NewQuote. With
  // no handlers, NewQuote pushes its staff route. None neither opens nor pushes, so exactly one
  // location is pushed.
  runAddAction(AddAction::AddSale, false, nullptr, handlers, push);
  runAddAction(AddAction::NewQuote, true, nullptr, handlers, push);
  runAddAction(AddAction::NewQuote, true, nullptr, {}, push);
  runAddAction(AddAction::None, false, nullptr, handlers, push);
  EXPECT_EQ(opened, (QStringList{"sale", "quote editor"}));
  EXPECT_EQ(pushed, (QStringList{"/staff-quotes/new"}));
}

}  // namespace
}  // namespace zentrova::shell
