/*
 * Builds the application's route table from the pages and shell frames the caller supplies. Six
 * top-level routes come first, then an owner shell with ten branches and a staff shell with eight,
 * each branch holding one route tree. Builder looks up each Screen's PageBuilder in AppScreens and
 * gives an empty builder for a screen it lacks. Its customers and quotes helpers add the nested
 * detail, trash, new and edit routes, and the staff shell reuses them at the paths staffPaths()
 * gives.
 */
#include "core/router/app_routes.h"

#include "core/router/redirect.h"

namespace zentrova::router {

namespace {

class Builder {
 public:
  // Holds a reference, so it must not outlive the AppScreens passed in; here it lives only inside
  // appRouteTable.
  explicit Builder(const AppScreens& screens) : screens_(screens) {}

  Route route(const QString& path, Screen screen, std::vector<Route> children = {}) const {
    return Route{path, page(screen), std::move(children)};
  }

  PageBuilder page(Screen screen) const {
    // A screen the window was built without (partial windows of tests) is an empty page.
    if (auto it = screens_.pages.find(screen); it != screens_.pages.end()) return it->second;
    // A default-constructed, empty PageBuilder.
    return {};
  }

  // Customers: list, statement ":id" and its "trash" below it.
  Route customers(const QString& path) const {
    return route(path, Screen::CustomerList,
                 {route(QStringLiteral(":id"), Screen::CustomerDetail,
                        {route(QStringLiteral("trash"), Screen::CustomerTrash)})});
  }

  // Quotes: list, "new" before ":id" so that it is not taken for an id, and ":id/edit".
  Route quotes(const QString& path) const {
    // The "edit" child under ":id" uses the same CreateQuote screen as "new".
    return route(
        path, Screen::QuotesList,
        {route(QStringLiteral("new"), Screen::CreateQuote),
         route(QStringLiteral(":id"), Screen::QuotePreview, {route(QStringLiteral("edit"), Screen::CreateQuote)})});
  }

 private:
  const AppScreens& screens_;
};

// A branch of exactly one root route; its second member is left default.
ShellBranch branch(Route route) {
  return ShellBranch{{std::move(route)}, {}};
}

}  // namespace

RouteTable appRouteTable(const AppScreens& screens) {
  const Builder b(screens);
  RouteTable table;
  table.routes.emplace_back(b.route(paths::splash, Screen::Splash));
  table.routes.emplace_back(b.route(paths::login, Screen::AuthLanding));
  table.routes.emplace_back(b.route(paths::otp, Screen::OtpVerification));
  table.routes.emplace_back(b.route(paths::staffLogin, Screen::StaffLogin));
  table.routes.emplace_back(b.route(paths::ownerLogin, Screen::OwnerLogin));
  table.routes.emplace_back(b.route(paths::adminFeedback, Screen::AdminFeedback));

  ShellRoute owner;
  owner.branches = {
      branch(b.route(paths::home, Screen::Dashboard)),
      branch(b.customers(QStringLiteral("/customers"))),
      branch(b.route(QStringLiteral("/transactions"), Screen::TransactionsFeed)),
      branch(b.route(QStringLiteral("/products"), Screen::ProductList)),
      branch(b.route(QStringLiteral("/sales"), Screen::Sales)),
      branch(b.route(QStringLiteral("/collections"), Screen::Collections)),
      branch(b.route(QStringLiteral("/reports"), Screen::Reports)),
      branch(b.quotes(QStringLiteral("/quotes"))),
      branch(b.route(QStringLiteral("/expenses"), Screen::ExpenseList)),
      branch(b.route(QStringLiteral("/settings"), Screen::Settings)),
  };
  // May be an empty ShellBuilder when the caller supplies none.
  owner.builder = screens.ownerShell;
  table.routes.emplace_back(std::move(owner));

  // Indexed 0 to 7 below, so staffPaths() must return at least eight paths in this order. The
  // staff shell starts at StaffHome and has no expenses or settings branch.
  const QStringList& staff = staffPaths();
  ShellRoute staffShell;
  staffShell.branches = {
      branch(b.route(staff[0], Screen::StaffHome)),
      branch(b.customers(staff[1])),
      branch(b.route(staff[2], Screen::TransactionsFeed)),
      branch(b.route(staff[3], Screen::ProductList)),
      branch(b.route(staff[4], Screen::Sales)),
      branch(b.route(staff[5], Screen::Collections)),
      branch(b.route(staff[6], Screen::Reports)),
      branch(b.quotes(staff[7])),
  };
  staffShell.builder = screens.staffShell;
  table.routes.emplace_back(std::move(staffShell));
  return table;
}

}  // namespace zentrova::router
