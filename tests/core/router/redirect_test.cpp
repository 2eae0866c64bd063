/*
 * Checks appRedirect, which takes a RedirectState and the current location and returns either a
 * location to move to or nothing, meaning stay. The checks run against a table of named cases.
 * owner(), staff(), signedOut() and anonymous() build the usual starting states, and with()
 * applies one extra change to a copy of a state. The cases are grouped by rule in the order the
 * rules are tried, so each group shows the first rule that applies deciding the result. A second
 * test checks isStaffLocation and how many staff paths there are.
 */
#include "core/router/redirect.h"

#include <gtest/gtest.h>

using namespace zentrova::router;

namespace {

// A signed-in owner whose owner lock is `lock`, open by default.
RedirectState owner(OwnerLock lock = OwnerLock::Open) {
  RedirectState s;
  s.auth = AuthStatus::SignedIn;
  s.ownerLock = lock;
  return s;
}

// A state holding a saved staff profile that starts at startPath. The account is signed in unless
// `auth` says otherwise.
RedirectState staff(const QString& startPath, AuthStatus auth = AuthStatus::SignedIn) {
  RedirectState s;
  s.auth = auth;
  s.staffStartPath = startPath;
  return s;
}

// Every field keeps its default; the cases treat this state as nobody signed in.
RedirectState signedOut() {
  return RedirectState{};
}

RedirectState anonymous() {
  RedirectState s;
  s.auth = AuthStatus::Anonymous;
  return s;
}

// Takes the state by value, so `change` edits and returns a copy. F is any callable that accepts a
// RedirectState&.
template <typename F>
RedirectState with(RedirectState s, F change) {
  change(s);
  return s;
}

struct Case {
  const char* name;
  RedirectState state;
  QString location;
  std::optional<QString> expected;  // none: stays
};

std::vector<Case> cases() {
  // An empty optional, giving the cases a readable way to expect a stay.
  const std::optional<QString> stay;
  // Some cases that need care: "/staff-customersx" only shares a prefix with a staff path, so a
  // staff user is sent to their start path. A staff profile outranks both an anonymous account and
  // a closed owner lock. An open owner stays on any location no rule names, including "/nowhere".
  return {
      // 1–2: anything loading or pending holds the splash, whoever is signed in.
      {"auth loading at splash stays", with(signedOut(), [](auto& s) { s.auth = AuthStatus::Loading; }), "/splash",
       stay},
      {"auth loading elsewhere", with(owner(), [](auto& s) { s.auth = AuthStatus::Loading; }), "/home", "/splash"},
      {"auth bootstrap loading", with(owner(), [](auto& s) { s.authBootstrapLoading = true; }), "/login", "/splash"},
      {"staff profile bootstrap loading", with(signedOut(), [](auto& s) { s.staffProfileBootstrapLoading = true; }),
       "/login", "/splash"},
      {"owner lock bootstrap loading", owner(OwnerLock::Loading), "/owner-login", "/splash"},
      {"business bootstrap loading", with(owner(), [](auto& s) { s.businessBootstrapLoading = true; }),
       "/customers/abc", "/splash"},
      {"staff sign-in pending keeps the staff login", with(signedOut(), [](auto& s) { s.staffSignInPending = true; }),
       "/staff-login", stay},
      {"staff sign-in pending elsewhere", with(signedOut(), [](auto& s) { s.staffSignInPending = true; }), "/login",
       "/splash"},
      {"staff sign-out pending beats the staff shell",
       with(staff("/staff-sales"), [](auto& s) { s.staffSignOutPending = true; }), "/staff-sales", "/splash"},
      // 3–4: nobody signed in.
      {"signed out at login", signedOut(), "/login", stay},
      {"signed out at otp", signedOut(), "/otp", stay},
      {"signed out at staff login", signedOut(), "/staff-login", stay},
      {"signed out at a customer", signedOut(), "/customers/abc", "/login"},
      {"signed out at splash", signedOut(), "/splash", "/login"},
      {"signed out at owner login", signedOut(), "/owner-login", "/login"},
      {"signed out on a staff path", signedOut(), "/staff-home", "/login"},
      // 5–6: a saved staff profile wins for any signed-in account.
      {"staff on their path", staff("/staff-sales"), "/staff-sales", stay},
      {"staff deep in a staff branch", staff("/staff-home"), "/staff-customers/abc/trash", stay},
      {"staff on a withdrawn module still stays", staff("/staff-home"), "/staff-reports", stay},
      {"staff at home goes to the first permitted path", staff("/staff-sales"), "/home", "/staff-sales"},
      {"staff at the staff login", staff("/staff-products"), "/staff-login", "/staff-products"},
      {"staff at splash", staff("/staff-home"), "/splash", "/staff-home"},
      {"a look-alike is no staff location", staff("/staff-home"), "/staff-customersx", "/staff-home"},
      {"profile wins over an anonymous account", staff("/staff-debts", AuthStatus::Anonymous), "/login",
       "/staff-debts"},
      {"profile wins over a closed lock", with(staff("/staff-home"), [](auto& s) { s.ownerLock = OwnerLock::Closed; }),
       "/owner-login", "/staff-home"},
      // 7–8: an anonymous account without a profile.
      {"anonymous at login", anonymous(), "/login", stay},
      {"anonymous at otp", anonymous(), "/otp", stay},
      {"anonymous at staff login", anonymous(), "/staff-login", "/login"},
      {"anonymous at home", anonymous(), "/home", "/login"},
      // 9: an owner on a staff location.
      {"open owner on staff home", owner(), "/staff-home", "/home"},
      {"locked owner on a staff path", owner(OwnerLock::Closed), "/staff-customers/17", "/home"},
      // 10–11: locked owner.
      {"locked owner at owner login", owner(OwnerLock::Closed), "/owner-login", stay},
      {"locked owner at home", owner(OwnerLock::Closed), "/home", "/owner-login"},
      {"locked owner at login", owner(OwnerLock::Closed), "/login", "/owner-login"},
      // 12–13: unlocked owner.
      {"owner at login", owner(), "/login", "/home"},
      {"owner at otp", owner(), "/otp", "/home"},
      {"owner at splash", owner(), "/splash", "/home"},
      {"owner at owner login", owner(), "/owner-login", "/home"},
      {"owner at the staff login", owner(), "/staff-login", stay},
      {"owner at the feedback inbox", owner(), "/admin/feedback", stay},
      {"owner deep in quotes", owner(), "/quotes/q1/edit", stay},
      {"owner at an unknown path", owner(), "/nowhere", stay},
  };
}

TEST(RedirectTest, RulesApplyInOrderFirstMatchDecides) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    // The optionals are compared whole, so a stay case fails on any redirect, and a move case
    // fails both on a stay and on a different target. SCOPED_TRACE attaches the case name to each
    // failure.
    EXPECT_EQ(appRedirect(c.state, c.location), c.expected);
  }
}

TEST(RedirectTest, StaffLocationsAreTheStaffPathsAndWhatLiesBelowThem) {
  // Exactly eight staff paths are expected.
  EXPECT_EQ(staffPaths().size(), 8);
  // A location counts only when it equals a staff path or lies under one after a slash.
  // "/staff-login" and "/staff" are not staff paths, and a staff path deeper inside another path
  // ("/x/staff-home") does not count.
  const std::pair<const char*, bool> table[] = {
      {"/staff-home", true},
      {"/staff-customers/17", true},
      {"/staff-quotes/q/edit", true},
      {"/staff-collections", true},
      {"/staff-customersx", false},
      {"/staff-login", false},
      {"/staff", false},
      {"/home", false},
      {"/x/staff-home", false},
  };
  for (const auto& [location, expected] : table) EXPECT_EQ(isStaffLocation(location), expected) << location;
}

}  // namespace
