#pragma once

#include <QHash>
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>
#include <variant>
#include <vector>

class QWidget;

namespace zentrova::router {

// What a page builder gets: where it stands and the parameters of its path.
struct RouteMatch {
  QString location;  // "/customers/abc"
  QString pattern;   // "/customers/:id"
  QHash<QString, QString> params;
  QVariant extra;  // the value handed to go/push, invalid when none

  QString param(const QString& name) const { return params.value(name); }
};

// Builds the page of a route; the router owns what it returns.
using PageBuilder = std::function<QWidget*(const RouteMatch&)>;

struct Route {
  QString path;  // "/customers" at the top of a table or branch, "trash" or ":id" below a parent
  PageBuilder builder;
  std::vector<Route> routes;  // children, stacked over this route's page
};

struct ShellBranch {
  std::vector<Route> routes;
  QString initialLocation;  // empty: the path of the first route
};

class NavigationShell;
// Builds the frame around a shell's branches; it must place shell.content() in its layout.
using ShellBuilder = std::function<QWidget*(NavigationShell& shell)>;

// Branches that each keep their own navigation stack while the frame switches between them.
struct ShellRoute {
  std::vector<ShellBranch> branches;
  ShellBuilder builder;
};

struct RouteTable {
  std::vector<std::variant<Route, ShellRoute>> routes;
};

// One page of a matched location, outermost first.
struct MatchedPage {
  const Route* route = nullptr;
  RouteMatch match;
};

struct LocationMatch {
  std::vector<MatchedPage> pages;  // the last one is the location itself
  int shell = -1;                  // index in RouteTable::routes of the shell, or -1
  int branch = -1;
};

// The path alone: no query or fragment, no trailing "/" (but "/" itself).
QString normalizeLocation(const QString& location);

// Routes are tried in order, depth first; a parameter matches one non-empty segment and is
// percent-decoded. None for a location that no route matches.
std::optional<LocationMatch> matchLocation(const RouteTable& table, const QString& location);

// The location a branch opens on.
QString branchInitialLocation(const ShellBranch& branch);

}  // namespace zentrova::router
