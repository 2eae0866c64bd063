#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>

#include "core/application/active_staff_profile.h"
#include "core/data/auth_repository.h"
#include "core/data/staff_repository.h"
#include "platform/prefs/preferences.h"
#include "platform/state/async_value.h"
#include "platform/state/live.h"

class QObject;

namespace zentrova {

// The device's preference store refused to keep (or forget) the staff profile.
class StaffProfileStorageError : public std::runtime_error {
 public:
  explicit StaffProfileStorageError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

// The staff member signed in on this device: the saved profile, the staff sign-in and
// sign-out protocols with their pending flags, and the watch that keeps the profile in step
// with the member document. Everything runs on the GUI thread; work that waits runs on later
// event-loop turns and is dropped when the controller goes.
class ActiveStaffProfileController {
 public:
  struct Options {
    // Before the one retry of a membership read refused with "permission-denied".
    int membershipRetryDelayMs = 600;
  };

  // Reads the saved profile at once; staffProfileBootstrap() is then complete.
  ActiveStaffProfileController(Preferences& preferences, AuthRepository& auth, StaffRepository& staff,
                               QString staffEmailDomain, Options options);
  ~ActiveStaffProfileController();
  ActiveStaffProfileController(const ActiveStaffProfileController&) = delete;
  ActiveStaffProfileController& operator=(const ActiveStaffProfileController&) = delete;

  // The saved profile, or none.
  state::LivePtr<std::optional<ActiveStaffProfile>> state() const { return state_; }
  // Complete once the saved profile has been read (an unreadable one counts as none).
  state::LivePtr<state::AsyncValue<bool>> bootstrap() const { return bootstrap_; }
  // True from the start of a staff sign-in to its outcome.
  state::LivePtr<bool> signInPending() const { return signInPending_; }
  // True while the staff sign-out protocol runs.
  state::LivePtr<bool> signOutPending() const { return signOutPending_; }

  using SignInCallback = std::function<void(const StaffSignInOutcome&)>;
  // Signs a staff member in with the business number (already confirmed), the password as
  // typed and the trimmed phone. Raises signInPending() at once; the work runs from the next
  // turn and `done` gets the outcome after the flag has dropped. Failures beyond the refusals
  // of the protocol also come back as an error outcome ("Giriş yapılamadı: …"), with the new
  // account signed out again, so no staff account is left signed in without its profile.
  void signInWithCredentials(const QString& businessId, const QString& password, const QString& phone,
                             SignInCallback done = {});

  // Saves `profile` on the device, then makes it the state. Throws StaffProfileStorageError.
  void signIn(const ActiveStaffProfile& profile);
  // Clears the state and the saved profile. Throws StaffProfileStorageError when the saved
  // profile could not be removed.
  void signOut();
  // Replaces the saved profile's permissions when they differ (same number of keys and every
  // saved key with the same value counts as equal). Returns whether it replaced them.
  bool updatePermissions(const PermissionMap& permissions);

  using SignOutCallback = std::function<void(const std::optional<QString>& error)>;
  // The staff sign-out protocol: raises signOutPending(), signs out of the account service
  // and then forgets the profile (kept when the sign-out failed), drops the flag and tells
  // `done` the failure, if any. The work runs from the next turn.
  void staffSignOut(SignOutCallback done = {});

  // Watches the saved member's document from now on: changed permissions rewrite the
  // profile, and a member document that is gone or not active signs the member out.
  void startPermissionSync();

 private:
  struct Attempt;
  void runSignIn(const std::shared_ptr<Attempt>& attempt);
  void readMembership(const std::shared_ptr<Attempt>& attempt, bool firstRead);
  void completeSignIn(const std::shared_ptr<Attempt>& attempt, const std::optional<StaffMembership>& membership);
  void finishSignIn(const std::shared_ptr<Attempt>& attempt, const StaffSignInOutcome& outcome);
  void storeProfile(const ActiveStaffProfile& profile);
  void onProfileChanged();
  void onMembership(const std::pair<QString, QString>& watched,
                    const state::AsyncValue<std::optional<StaffMembership>>& value);
  void later(int ms, std::function<void()> work);
  void signedIn(const std::shared_ptr<Attempt>& attempt, std::optional<auth::UserCredential> credential,
                std::exception_ptr error);

  Preferences& preferences_;
  AuthRepository& auth_;
  StaffRepository& staff_;
  QString staffEmailDomain_;
  Options options_;
  std::unique_ptr<QObject> guard_;

  state::LivePtr<std::optional<ActiveStaffProfile>> state_;
  state::LivePtr<state::AsyncValue<bool>> bootstrap_;
  state::LivePtr<bool> signInPending_;
  state::LivePtr<bool> signOutPending_;

  state::Subscription profileSubscription_;
  std::pair<QString, QString> watched_;  // business id, staff uid
  state::LivePtr<state::AsyncValue<std::optional<StaffMembership>>> membershipWatch_;
  state::Subscription membershipSubscription_;
};

}  // namespace zentrova
