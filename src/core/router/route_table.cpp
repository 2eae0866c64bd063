/*
 * Matches a location path against a route table. The path is normalized and split into segments,
 * then each top-level route, and after that each route of every shell branch, is tried in table
 * order by a recursive, depth-first matcher that records one page per route on the chain,
 * outermost first. The first chain that consumes every segment wins; a match inside a shell also
 * reports the shell's index in the table and the branch's index.
 */
#include "core/router/route_table.h"

#include <QRegularExpression>
#include <QStringList>
#include <QUrl>

namespace zentrova::router {

namespace {

// Drops one leading slash, so "/a/b" gives ["a", "b"] and both "" and "/" give no segments; "a//b"
// keeps an empty middle segment, which match() then refuses.
QStringList segmentsOf(const QString& path) {
  QString p = path;
  if (p.startsWith(QLatin1Char('/'))) p.remove(0, 1);
  if (p.isEmpty()) return {};
  return p.split(QLatin1Char('/'));
}

// pages holds the chain being tried; a route that fails pops its own page again, so a failed
// sibling leaves nothing behind.
struct Matcher {
  const QStringList& segments;
  std::vector<MatchedPage> pages;

  bool match(const Route& route, qsizetype pos, const QString& parentPattern, const QString& parentLocation,
             QHash<QString, QString> params) {
    const QStringList pattern = segmentsOf(route.path);
    // A route with an empty path, or with more segments than are left, cannot match at this
    // position.
    if (pattern.isEmpty() || pos + pattern.size() > segments.size()) return false;
    QString fullPattern = parentPattern;
    QString location = parentLocation;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
      const QString& want = pattern[i];
      const QString& have = segments[pos + i];
      if (have.isEmpty()) return false;
      if (want.startsWith(QLatin1Char(':'))) {
        // params is a by-value copy, so a parameter bound inside a failed child is not seen by its
        // siblings.
        params.insert(want.mid(1), QUrl::fromPercentEncoding(have.toUtf8()));
      } else if (want != have) {
        return false;
      }
      fullPattern += QLatin1Char('/') + want;
      location += QLatin1Char('/') + have;
    }
    pages.push_back({&route, RouteMatch{location, fullPattern, params, {}}});
    const qsizetype next = pos + pattern.size();
    // The chain must consume every segment: "/customers/abc/x" fails on ":id" unless one of its
    // children matches "x".
    if (next == segments.size()) return true;
    for (const Route& child : route.routes)
      if (match(child, next, fullPattern, location, params)) return true;
    pages.pop_back();
    return false;
  }
};

}  // namespace

QString normalizeLocation(const QString& location) {
  QString path = location;
  static const QRegularExpression queryOrFragment(QStringLiteral("[?#]"));
  const qsizetype cut = path.indexOf(queryOrFragment);
  if (cut >= 0) path.truncate(cut);
  // Example: "customers/?x=1#f" is cut to "customers/", then becomes "/customers/", then
  // "/customers".
  if (!path.startsWith(QLatin1Char('/'))) path.prepend(QLatin1Char('/'));
  if (path.size() > 1 && path.endsWith(QLatin1Char('/'))) path.chop(1);
  return path;
}

std::optional<LocationMatch> matchLocation(const RouteTable& table, const QString& location) {
  const QStringList segments = segmentsOf(normalizeLocation(location));
  // "/" has no segments, so it never matches any route.
  if (segments.isEmpty()) return std::nullopt;
  for (std::size_t i = 0; i < table.routes.size(); ++i) {
    if (const auto* route = std::get_if<Route>(&table.routes[i])) {
      Matcher m{segments, {}};
      if (m.match(*route, 0, {}, {}, {})) return LocationMatch{std::move(m.pages), -1, -1};
      continue;
    }
    const auto& shell = std::get<ShellRoute>(table.routes[i]);
    for (std::size_t b = 0; b < shell.branches.size(); ++b)
      for (const Route& route : shell.branches[b].routes) {
        Matcher m{segments, {}};
        if (m.match(route, 0, {}, {}, {}))
          return LocationMatch{std::move(m.pages), static_cast<int>(i), static_cast<int>(b)};
      }
  }
  return std::nullopt;
}

QString branchInitialLocation(const ShellBranch& branch) {
  if (!branch.initialLocation.isEmpty()) return branch.initialLocation;
  // Without an initialLocation and without routes, the result is an empty string.
  return branch.routes.empty() ? QString() : normalizeLocation(branch.routes.front().path);
}

}  // namespace zentrova::router
