/*
 * Keeps the active staff profile in live state backed by the preferences, and runs staff sign-in
 * and sign-out asynchronously on the event loop. A sign-in runs through runSignIn, the auth call,
 * signedIn, readMembership (retried once after a permission-denied read) and completeSignIn, then
 * ends in finishSignIn, with one shared Attempt carried through every step. signInPending_ and
 * signOutPending_ are raised before work is deferred and lowered when it ends. After
 * startPermissionSync, each profile change subscribes to the member's record, copying new
 * permissions into the profile and signing out when the record disappears. All deferred work goes
 * through later(), tied to guard_'s lifetime.
 */
#include "core/application/active_staff_profile_controller.h"

#include <QObject>
#include <QTimer>
#include <QtGlobal>

#include "core/data/error_text.h"
#include "core/data/staff_credentials.h"
#include "platform/docstore/error.h"

namespace zentrova {

namespace {
// Used for the auth codes that mean phone and password matched no member, so a missing account and
// a wrong password get the same text.
const char* const kNoSuchStaff = "Bu telefon numarası ve şifreyle kayıtlı bir personel bulunamadı";
const char* const kNoUser = "Bir hata oluştu, tekrar dene";
const char* const kMemberPaused =
    "Bu personel hesabı pasife alınmış; giriş yapılamaz. Tekrar açılması için işletme sahibiyle iletişime geç.";
const char* const kMembershipUnreadable =
    "Personel bilgisi okunamadı. İnternet bağlantını kontrol edip tekrar dene; sorun devam ederse "
    "patronunla iletişime geç.";

QString signInFailed(const QString& why) {
  return QStringLiteral("Giriş yapılamadı: ") + why;
}
}  // namespace

// What one sign-in carries between its steps: password is emptied once handed to the auth call,
// digits and uid are filled in as the steps run, done receives the outcome.
struct ActiveStaffProfileController::Attempt {
  QString businessId;
  QString password;
  QString phone;
  QString digits;
  QString uid;
  SignInCallback done;
};

ActiveStaffProfileController::ActiveStaffProfileController(Preferences& preferences, AuthRepository& auth,
                                                           StaffRepository& staff, QString staffEmailDomain,
                                                           Options options)
    : preferences_(preferences),
      auth_(auth),
      staff_(staff),
      staffEmailDomain_(std::move(staffEmailDomain)),
      options_(options),
      guard_(std::make_unique<QObject>()),
      state_(state::Live<std::optional<ActiveStaffProfile>>::create(std::nullopt)),
      bootstrap_(state::Live<state::AsyncValue<bool>>::create()),
      signInPending_(state::Live<bool>::create(false)),
      signOutPending_(state::Live<bool>::create(false)) {
  // An unreadable profile makes this an owner device again; the text stays until the next
  // staff sign-in or sign-out replaces or removes it.
  if (preferences_.contains(ActiveStaffProfile::preferenceKey()))
    state_->set(ActiveStaffProfile::fromJson(preferences_.getString(ActiveStaffProfile::preferenceKey())));
  // Bootstrap is ready as soon as the saved profile has been read, since nothing here waits on the
  // network.
  bootstrap_->set(state::AsyncValue<bool>::data(true));
}

ActiveStaffProfileController::~ActiveStaffProfileController() = default;

void ActiveStaffProfileController::later(int ms, std::function<void()> work) {
  // The timer's context is guard_, so work still queued when the controller is destroyed is
  // dropped along with guard_. Exceptions are logged and swallowed so none escapes into the event
  // loop.
  QTimer::singleShot(ms, guard_.get(), [work = std::move(work)] {
    try {
      work();
    } catch (const std::exception& e) {
      qWarning("Personel oturumu işi hata verdi: %s", e.what());
    } catch (...) {
      qWarning("Personel oturumu işi bilinmeyen bir hata verdi.");
    }
  });
}

// --- saved profile ---

void ActiveStaffProfileController::storeProfile(const ActiveStaffProfile& profile) {
  // The state changes only after the preference is written, so a failed write throws and leaves
  // the state as it was.
  if (!preferences_.setString(ActiveStaffProfile::preferenceKey(), profile.toJson()))
    throw StaffProfileStorageError(QStringLiteral("Personel oturumu bu cihaza kaydedilemedi."));
  state_->set(profile);
}

void ActiveStaffProfileController::signIn(const ActiveStaffProfile& profile) {
  storeProfile(profile);
}

void ActiveStaffProfileController::signOut() {
  // The state is cleared first, so even when removing the preference fails and throws, the device
  // is already treated in memory as an owner device.
  state_->set(std::nullopt);
  if (!preferences_.remove(ActiveStaffProfile::preferenceKey()))
    throw StaffProfileStorageError(QStringLiteral("Personel oturumu bu cihazdan silinemedi."));
}

bool ActiveStaffProfileController::updatePermissions(const PermissionMap& permissions) {
  const auto& current = state_->get();
  // Writes nothing and returns false when there is no profile or the permissions are unchanged, so
  // repeated identical snapshots never rewrite the preference.
  if (!current || current->permissions == permissions) return false;
  ActiveStaffProfile next = *current;
  next.permissions = permissions;
  storeProfile(next);
  return true;
}

// --- staff sign-in ---

void ActiveStaffProfileController::signInWithCredentials(const QString& businessId, const QString& password,
                                                         const QString& phone, SignInCallback done) {
  signInPending_->set(true);
  // Every later lambda and callback holds this shared pointer, which keeps the attempt alive
  // across the asynchronous steps.
  auto attempt = std::make_shared<Attempt>();
  attempt->businessId = businessId;
  attempt->password = password;
  attempt->phone = phone;
  attempt->done = std::move(done);
  // The router sees the flag and shows the splash before the account changes.
  later(0, [this, attempt] { runSignIn(attempt); });
}

void ActiveStaffProfileController::runSignIn(const std::shared_ptr<Attempt>& attempt) {
  try {
    // digits is what the saved profile keeps as phone; the email is derived from the business id,
    // the raw phone and the domain.
    attempt->digits = normalizePhone(attempt->phone);
    const QString email = staffEmailForBusinessAndPhone(attempt->businessId, attempt->phone, staffEmailDomain_);
    // On the owner's computer a paused member is refused before the sign-in, so the owner's
    // own sign-in stays. A list that cannot be read is left to the check after the sign-in.
    if (auth_.service().currentUser()) {
      bool paused = false;
      try {
        // Any error from this check is ignored and counts as not paused.
        paused = staff_.isPausedMember(attempt->businessId, QString(), attempt->digits);
      } catch (...) {
      }
      if (paused) {
        attempt->password.clear();
        finishSignIn(attempt, StaffSignInOutcome::failure(QString::fromUtf8(kMemberPaused)));
        return;
      }
    }
    // std::exchange moves the password out and leaves the attempt's copy empty while the check
    // runs.
    const QString password = std::exchange(attempt->password, QString());
    // The password is checked on a worker; the splash keeps turning meanwhile.
    auth_.signInWithEmail(email, password, guard_.get(),
                          [this, attempt](std::optional<auth::UserCredential> credential, std::exception_ptr error) {
                            signedIn(attempt, std::move(credential), error);
                          });
  } catch (...) {
    // A throw from normalizing, deriving the email or starting the sign-in ends the attempt as a
    // failure, which also lowers the pending flag.
    finishSignIn(attempt, StaffSignInOutcome::failure(signInFailed(errorText(std::current_exception()))));
  }
}

void ActiveStaffProfileController::signedIn(const std::shared_ptr<Attempt>& attempt,
                                            std::optional<auth::UserCredential> credential, std::exception_ptr error) {
  try {
    if (error) {
      try {
        std::rethrow_exception(error);
      } catch (const auth::AuthException& e) {
        // Any other auth code gets its own message; exceptions that are not AuthException escape
        // this inner catch and reach the outer one.
        const bool noSuchStaff = e.code() == QLatin1String("user-not-found") ||
                                 e.code() == QLatin1String("invalid-credential") ||
                                 e.code() == QLatin1String("wrong-password");
        finishSignIn(attempt,
                     StaffSignInOutcome::failure(noSuchStaff ? QString::fromUtf8(kNoSuchStaff) : authErrorMessage(e)));
        return;
      }
    }
    // A success without a user, or with an empty uid, is a failure too.
    if (!credential || credential->user.uid().isEmpty()) {
      finishSignIn(attempt, StaffSignInOutcome::failure(QString::fromUtf8(kNoUser)));
      return;
    }
    attempt->uid = credential->user.uid();
    // true marks the first read, the only one that may be retried.
    readMembership(attempt, true);
  } catch (...) {
    finishSignIn(attempt, StaffSignInOutcome::failure(signInFailed(errorText(std::current_exception()))));
  }
}

void ActiveStaffProfileController::readMembership(const std::shared_ptr<Attempt>& attempt, bool firstRead) {
  std::optional<StaffMembership> membership;
  try {
    membership = staff_.fetchMembership(attempt->businessId, attempt->uid);
  } catch (const docstore::DatabaseException& e) {
    // Only a first read failing with PermissionDenied is retried, once, after
    // membershipRetryDelayMs; any other error, or the retry failing, falls through with no
    // membership.
    if (firstRead && e.code() == docstore::ErrorCode::PermissionDenied) {
      // Access rules may lag just behind a fresh sign-in.
      later(options_.membershipRetryDelayMs, [this, attempt] { readMembership(attempt, false); });
      return;
    }
  } catch (...) {
    // Counts as no membership.
  }
  completeSignIn(attempt, membership);
}

void ActiveStaffProfileController::completeSignIn(const std::shared_ptr<Attempt>& attempt,
                                                  const std::optional<StaffMembership>& membership) {
  try {
    // Without a membership the new auth session is ended again; the pause check only picks the
    // message, and an error in it gives the unreadable-membership text.
    if (!membership) {
      bool paused = false;
      try {
        paused = staff_.isPausedMember(attempt->businessId, attempt->uid);
      } catch (...) {
      }
      auth_.signOut();
      finishSignIn(attempt,
                   StaffSignInOutcome::failure(QString::fromUtf8(paused ? kMemberPaused : kMembershipUnreadable)));
      return;
    }
    const QString businessId = membership->businessId;
    const QString uid = attempt->uid;
    // The last-login write is deferred so it does not hold up the sign-in.
    later(0, [this, businessId, uid] {
      try {
        staff_.touchLastLogin(businessId, uid);
      } catch (...) {
        // Only a convenience for the owner's list.
      }
    });
    // signIn stores the profile and throws StaffProfileStorageError when the preference cannot be
    // written, which lands in the catch below.
    signIn(ActiveStaffProfile{membership->name, attempt->digits, membership->businessId, attempt->uid,
                              membership->permissions});
    // Example: a membership granting only "products" gives "/staff-products".
    finishSignIn(attempt, StaffSignInOutcome::success(firstPermittedStaffPath(membership->permissions)));
  } catch (...) {
    // Signed in without a saved profile, the account would be routed as an owner.
    try {
      auth_.signOut();
    } catch (...) {
    }
    finishSignIn(attempt, StaffSignInOutcome::failure(signInFailed(errorText(std::current_exception()))));
  }
}

void ActiveStaffProfileController::finishSignIn(const std::shared_ptr<Attempt>& attempt,
                                                const StaffSignInOutcome& outcome) {
  // Cleared again to cover exits before the password was moved out, such as a paused member or an
  // early throw.
  attempt->password.clear();
  signInPending_->set(false);
  // With no callback the flag is still lowered and only the report is skipped; exceptions from the
  // callback are logged, never passed on.
  if (!attempt->done) return;
  try {
    attempt->done(outcome);
  } catch (const std::exception& e) {
    qWarning("Personel girişi sonucu işlenemedi: %s", e.what());
  } catch (...) {
    qWarning("Personel girişi sonucu işlenemedi.");
  }
}

// --- staff sign-out ---

void ActiveStaffProfileController::staffSignOut(SignOutCallback done) {
  signOutPending_->set(true);
  // auth_.signOut runs before the profile is removed; if it throws, the saved profile stays and
  // the error text is reported. The pending flag is lowered either way before done is called.
  later(0, [this, done = std::move(done)] {
    std::optional<QString> error;
    try {
      auth_.signOut();
      signOut();
    } catch (...) {
      error = errorText(std::current_exception());
    }
    signOutPending_->set(false);
    if (done) done(error);
  });
}

// --- permission sync ---

void ActiveStaffProfileController::startPermissionSync() {
  // A second call does nothing while the subscription is held; the direct call covers the profile
  // already present.
  if (profileSubscription_) return;
  profileSubscription_ = state_->subscribe([this](const std::optional<ActiveStaffProfile>&) { onProfileChanged(); });
  onProfileChanged();
}

void ActiveStaffProfileController::onProfileChanged() {
  const auto& profile = state_->get();
  // No profile, or one missing either id, drops any watch and forgets the watched pair.
  if (!profile || profile->staffUid.isEmpty() || profile->businessId.isEmpty()) {
    membershipSubscription_.reset();
    membershipWatch_.reset();
    watched_ = {};
    return;
  }
  const std::pair<QString, QString> key{profile->businessId, profile->staffUid};
  // The same pair with a live watch keeps the current subscription, so a permission update, which
  // changes the profile, does not restart the watch.
  if (membershipWatch_ && key == watched_) return;
  // The subscription is dropped before the watch it listens to.
  membershipSubscription_.reset();
  membershipWatch_.reset();
  watched_ = key;
  try {
    membershipWatch_ = staff_.watchMembership(key.first, key.second);
  } catch (const std::exception& e) {
    // A profile whose ids are no valid path has nothing to watch.
    qWarning("Personel kaydı izlenemedi: %s", e.what());
    return;
  }
  // The key is captured so onMembership can tell whether a snapshot still belongs to the profile
  // at the time it is handled.
  membershipSubscription_ = membershipWatch_->subscribe(
      [this, key](const state::AsyncValue<std::optional<StaffMembership>>& value) { onMembership(key, value); });
}

void ActiveStaffProfileController::onMembership(const std::pair<QString, QString>& watched,
                                                const state::AsyncValue<std::optional<StaffMembership>>& value) {
  // A failed read proves nothing about the member; only a snapshot does.
  if (!value.hasData()) return;
  // Checked again when the deferred work runs, because by then the profile may have changed or
  // been removed.
  const auto stillWatched = [this, watched] {
    const auto& p = state_->get();
    return p && p->businessId == watched.first && p->staffUid == watched.second;
  };
  if (const auto& membership = value.value()) {
    const PermissionMap permissions = membership->permissions;
    // Runs on a later turn of the event loop; updatePermissions then writes only if the
    // permissions differ.
    later(0, [this, stillWatched, permissions] {
      if (stillWatched()) updatePermissions(permissions);
    });
    return;
  }
  // Removed or deactivated: the member must not keep working with the last permissions seen.
  later(0, [this, stillWatched] {
    // The pending check keeps repeated empty snapshots from starting a second sign-out while one
    // is under way.
    if (stillWatched() && !signOutPending_->get()) staffSignOut();
  });
}

}  // namespace zentrova
