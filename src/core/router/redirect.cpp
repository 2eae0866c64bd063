#include "core/router/redirect.h"

#include "core/application/active_staff_profile.h"

namespace zentrova::router {

// The paths sit beside the staff modules they are index-aligned with.
const QStringList& staffPaths() { return zentrova::staffPaths(); }

bool isStaffLocation(const QString& location) {
  for (const QString& path : staffPaths())
    if (location == path || location.startsWith(path + QLatin1Char('/'))) return true;
  return false;
}

bool RedirectState::loading() const {
  return auth == AuthStatus::Loading || authBootstrapLoading || staffProfileBootstrapLoading ||
         ownerLock == OwnerLock::Loading || businessBootstrapLoading || staffSignInPending || staffSignOutPending;
}

std::optional<QString> appRedirect(const RedirectState& s, const QString& location) {
  auto stayOr = [&location](bool stay, const QString& target) -> std::optional<QString> {
    if (stay) return std::nullopt;
    return target;
  };
  // A staff sign-in runs on its own page, which shows it busy: a refusal then leaves the member
  // there with the business number and phone still typed.
  if (s.loading()) return stayOr(location == paths::splash || (s.staffSignInPending && location == paths::staffLogin),
                                 paths::splash);
  if (s.auth == AuthStatus::SignedOut)
    return stayOr(location == paths::login || location == paths::otp || location == paths::staffLogin, paths::login);
  if (s.staffStartPath) return stayOr(isStaffLocation(location), *s.staffStartPath);
  if (s.auth == AuthStatus::Anonymous) return stayOr(location == paths::login || location == paths::otp, paths::login);
  if (isStaffLocation(location)) return paths::home;
  if (s.ownerLock != OwnerLock::Open) return stayOr(location == paths::ownerLogin, paths::ownerLogin);
  if (location == paths::login || location == paths::otp || location == paths::splash || location == paths::ownerLogin)
    return paths::home;
  return std::nullopt;
}

}  // namespace zentrova::router
