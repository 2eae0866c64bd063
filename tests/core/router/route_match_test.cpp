/*
 * Checks matchLocation against the table from appRouteTable. For each location it expects the
 * matched pattern, the shell and branch the route belongs to, how many pages stack up (the route's
 * parents plus the route itself), and the decoded "id" parameter. Locations outside every shell
 * report -1 for both shell and branch. Further tests check that parent pages carry their own
 * shorter locations, and that unlisted, malformed or overlong paths match nothing.
 */
#include <gtest/gtest.h>

#include "core/router/app_routes.h"

using namespace zentrova::router;

namespace {

// The shell numbers the table is expected to report for owner routes and for staff routes.
constexpr int kOwnerShell = 6;
constexpr int kStaffShell = 7;

struct Expected {
  QString location;
  QString pattern;
  int shell;
  int branch;
  int depth;  // pages stacked: parents and the location itself
  QString id;
};

TEST(RouteMatchTest, EveryRouteMatchesWithItsParentsAndParameters) {
  const RouteTable table = appRouteTable();
  // As an example, "/customers/abc/trash" stacks "/customers", "/customers/abc" and itself, for a
  // depth of 3 with id "abc". Branch numbers run in tab order, from home at 0 to settings at 9.
  const Expected cases[] = {
      {"/splash", "/splash", -1, -1, 1, {}},
      {"/login", "/login", -1, -1, 1, {}},
      {"/otp", "/otp", -1, -1, 1, {}},
      {"/staff-login", "/staff-login", -1, -1, 1, {}},
      {"/owner-login", "/owner-login", -1, -1, 1, {}},
      {"/admin/feedback", "/admin/feedback", -1, -1, 1, {}},
      {"/home", "/home", kOwnerShell, 0, 1, {}},
      {"/customers", "/customers", kOwnerShell, 1, 1, {}},
      {"/customers/abc", "/customers/:id", kOwnerShell, 1, 2, "abc"},
      {"/customers/abc/trash", "/customers/:id/trash", kOwnerShell, 1, 3, "abc"},
      {"/transactions", "/transactions", kOwnerShell, 2, 1, {}},
      {"/products", "/products", kOwnerShell, 3, 1, {}},
      {"/sales", "/sales", kOwnerShell, 4, 1, {}},
      {"/collections", "/collections", kOwnerShell, 5, 1, {}},
      {"/reports", "/reports", kOwnerShell, 6, 1, {}},
      {"/quotes", "/quotes", kOwnerShell, 7, 1, {}},
      {"/quotes/new", "/quotes/new", kOwnerShell, 7, 2, {}},
      {"/quotes/q7", "/quotes/:id", kOwnerShell, 7, 2, "q7"},
      {"/quotes/q7/edit", "/quotes/:id/edit", kOwnerShell, 7, 3, "q7"},
      // "new" has no children, so "/quotes/new/edit" edits the quotation whose id is "new".
      {"/quotes/new/edit", "/quotes/:id/edit", kOwnerShell, 7, 3, "new"},
      {"/expenses", "/expenses", kOwnerShell, 8, 1, {}},
      {"/settings", "/settings", kOwnerShell, 9, 1, {}},
      {"/staff-home", "/staff-home", kStaffShell, 0, 1, {}},
      {"/staff-customers/c1/trash", "/staff-customers/:id/trash", kStaffShell, 1, 3, "c1"},
      {"/staff-debts", "/staff-debts", kStaffShell, 2, 1, {}},
      {"/staff-products", "/staff-products", kStaffShell, 3, 1, {}},
      {"/staff-sales", "/staff-sales", kStaffShell, 4, 1, {}},
      {"/staff-collections", "/staff-collections", kStaffShell, 5, 1, {}},
      {"/staff-reports", "/staff-reports", kStaffShell, 6, 1, {}},
      {"/staff-quotes/new", "/staff-quotes/new", kStaffShell, 7, 2, {}},
      {"/staff-quotes/q1/edit", "/staff-quotes/:id/edit", kStaffShell, 7, 3, "q1"},
      // The path alone counts: query, fragment and a trailing slash are dropped.
      {"/customers/abc?tab=2#top", "/customers/:id", kOwnerShell, 1, 2, "abc"},
      {"/customers/", "/customers", kOwnerShell, 1, 1, {}},
      // Parameters arrive decoded.
      {"/customers/a%20b%C3%BC", "/customers/:id", kOwnerShell, 1, 2, QStringLiteral("a bü")},
  };
  for (const Expected& e : cases) {
    SCOPED_TRACE(e.location.toStdString());
    const auto match = matchLocation(table, e.location);
    // The ASSERT ends the whole test on an unmatched location, before `match` is dereferenced
    // below.
    ASSERT_TRUE(match.has_value());
    EXPECT_EQ(match->pages.back().match.pattern, e.pattern);
    EXPECT_EQ(match->shell, e.shell);
    EXPECT_EQ(match->branch, e.branch);
    // Asserted because the checks that follow read pages.back(), which must exist.
    ASSERT_EQ(static_cast<int>(match->pages.size()), e.depth);
    // Cases written with {} expect an empty string from param when the route has no "id".
    EXPECT_EQ(match->pages.back().match.param(QStringLiteral("id")), e.id);
    // The last page's location is compared with the normalized input, so a query, a fragment or a
    // trailing slash must not reach it.
    EXPECT_EQ(match->pages.back().match.location, normalizeLocation(e.location));
  }
}

TEST(RouteMatchTest, ParentPagesStandForTheirOwnLocations) {
  const auto match = matchLocation(appRouteTable(), QStringLiteral("/customers/abc/trash"));
  ASSERT_TRUE(match.has_value());
  // Compared with 3u because size() is unsigned.
  ASSERT_EQ(match->pages.size(), 3u);
  EXPECT_EQ(match->pages[0].match.location, "/customers");
  EXPECT_EQ(match->pages[1].match.location, "/customers/abc");
  EXPECT_EQ(match->pages[1].match.param("id"), "abc");
  EXPECT_EQ(match->pages[2].match.location, "/customers/abc/trash");
}

TEST(RouteMatchTest, UnknownLocationsMatchNothing) {
  const RouteTable table = appRouteTable();
  // The list covers the root and the empty string, an unknown extra segment, an empty segment, an
  // over-long path, a staff prefix look-alike, a case difference ("/Home"), a bare parent
  // ("/admin") and paths with no staff twin.
  for (const char* location :
       {"/", "", "/nowhere", "/customers/abc/def", "/customers//trash", "/customers/abc/trash/x", "/staff-customersx",
        "/Home", "/admin", "/admin/feedback/1", "/expenses/1", "/staff-expenses", "/quotes/q1/edit/more"})
    EXPECT_FALSE(matchLocation(table, location).has_value()) << location;
}

}  // namespace
