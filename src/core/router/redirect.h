#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace zentrova::router {

namespace paths {
inline const QString splash = QStringLiteral("/splash");
inline const QString login = QStringLiteral("/login");
inline const QString otp = QStringLiteral("/otp");
inline const QString staffLogin = QStringLiteral("/staff-login");
inline const QString ownerLogin = QStringLiteral("/owner-login");
inline const QString adminFeedback = QStringLiteral("/admin/feedback");
inline const QString home = QStringLiteral("/home");
}  // namespace paths

// The staff shell's paths, index-aligned with its branches.
const QStringList& staffPaths();
// A staff path itself or anything below it: "/staff-customers/17" is, "/staff-customersx" and
// "/staff-login" are not.
bool isStaffLocation(const QString& location);

enum class AuthStatus { Loading, SignedOut, SignedIn, Anonymous };
enum class OwnerLock { Loading, Closed, Open };

// Everything the redirect looks at, as plain values. A source that failed counts as loaded.
// The defaults are the neutral state: nothing loading or pending, nobody signed in, no staff
// profile, the owner lock open.
struct RedirectState {
  AuthStatus auth = AuthStatus::SignedOut;
  bool authBootstrapLoading = false;
  bool staffProfileBootstrapLoading = false;
  bool businessBootstrapLoading = false;
  OwnerLock ownerLock = OwnerLock::Open;  // Loading while the owner-lock bootstrap reads
  // Set while a staff profile is saved on the device: the first staff path its permissions allow.
  std::optional<QString> staffStartPath;
  bool staffSignInPending = false;
  bool staffSignOutPending = false;

  bool loading() const;
};

// Where to send someone at `location` instead, or none to let them stay.
std::optional<QString> appRedirect(const RedirectState& state, const QString& location);

}  // namespace zentrova::router
