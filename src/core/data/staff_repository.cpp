/*
 * Manages a business's staff. The repository reads and watches member documents, writes them in
 * batches alongside each member's membership document, and opens, re-enables or disables the
 * sign-in accounts behind them. New accounts are created on a temporary named auth instance, and
 * that instance is deleted again on every path the code finishes. When the document batch fails
 * after an account was opened or re-enabled, the account is removed or disabled again before the
 * failure is rethrown. The asynchronous forms do the same steps in auth callbacks; answers go
 * through answerTo, and lifetime_ stops callbacks from touching a destroyed repository.
 */
#include "core/data/staff_repository.h"

#include <QCoreApplication>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <algorithm>

#include "core/data/business_scope.h"
#include "core/data/record_error.h"
#include "core/data/record_limits.h"
#include "core/data/staff_credentials.h"
#include "platform/state/live_docstore.h"

namespace zentrova {

using docstore::MapValue;
using docstore::FieldValue::serverTimestamp;

StaffRepository::StaffRepository(docstore::Database& db, auth::AuthService& auth, QString staffEmailDomain,
                                 std::shared_ptr<const Clock> clock)
    : db_(db), auth_(auth), staffEmailDomain_(std::move(staffEmailDomain)), clock_(std::move(clock)) {}

// businesses/{id}/members/{uid}. This is the document every member read, watch and role check goes
// through.
docstore::DocumentReference StaffRepository::memberDoc(const QString& businessId, const QString& uid) const {
  return businessDocument(db_, businessId).collection(QStringLiteral("members")).doc(uid);
}

// userBusinesses/{uid}/memberships/{id}. It is written and deleted in the same batch as the member
// document.
docstore::DocumentReference StaffRepository::membershipDoc(const QString& uid, const QString& businessId) const {
  return db_.collection(QStringLiteral("userBusinesses"))
      .doc(uid)
      .collection(QStringLiteral("memberships"))
      .doc(businessId);
}

// One read. fromSnapshot decides whether a missing or inactive document yields none.
std::optional<StaffMembership> StaffRepository::fetchMembership(const QString& businessId, const QString& uid) {
  return StaffMembership::fromSnapshot(businessId, memberDoc(businessId, uid).get());
}

bool StaffRepository::isPausedMember(const QString& businessId, const QString& uid, const QString& phoneDigits) {
  // Paused means the document exists but fromSnapshot refuses it. The business id is left empty
  // because only whether a membership comes back matters.
  auto paused = [](const docstore::DocumentSnapshot& doc) {
    return doc.exists() && !StaffMembership::fromSnapshot(QString(), doc);
  };
  // With a uid, only that member's document is checked, and phoneDigits is ignored.
  if (!uid.isEmpty()) return paused(memberDoc(businessId, uid).get());
  // Without a uid or digits there is nothing to look up, so the member is not paused.
  if (phoneDigits.isEmpty()) return false;
  // Matches the stored digits-only phone, which is what writeMemberDocuments puts in the phone
  // field.
  const docstore::QuerySnapshot found = businessDocument(db_, businessId)
                                            .collection(QStringLiteral("members"))
                                            .where(QStringLiteral("phone"), docstore::FilterOp::Equal, phoneDigits)
                                            .get();
  for (const docstore::DocumentSnapshot& doc : found.docs())
    if (record::string(doc, QStringLiteral("role")) != QLatin1String("owner") && paused(doc)) return true;
  return false;
}

state::LivePtr<state::AsyncValue<std::optional<StaffMembership>>> StaffRepository::watchMembership(
    const QString& businessId, const QString& uid) {
  return state::liveDocument<std::optional<StaffMembership>>(
      memberDoc(businessId, uid),
      [businessId](const docstore::DocumentSnapshot& s) { return StaffMembership::fromSnapshot(businessId, s); });
}

namespace {

// A member's name as the staff form takes it: one plain line of at most a name's length.
QString staffName(const QString& text) {
  return limits::requireName(text, QStringLiteral("İsim gerekli"), QStringLiteral("İsim"));
}

}  // namespace

// update, not set, so a missing member document fails instead of being created.
void StaffRepository::touchLastLogin(const QString& businessId, const QString& uid) {
  requireBusinessForWrite(businessId);
  memberDoc(businessId, uid).update(MapValue{{QStringLiteral("lastLoginAt"), serverTimestamp()}});
}

state::LivePtr<state::AsyncValue<std::vector<StaffAccessEntry>>> StaffRepository::watchStaffAccessList(
    const QString& businessId) {
  // The NotEqual filter leaves out the owner, and also documents lacking role.
  const auto query = businessDocument(db_, businessId)
                         .collection(QStringLiteral("members"))
                         .where(QStringLiteral("role"), docstore::FilterOp::NotEqual, QStringLiteral("owner"));
  // The lambda keeps its own reference to the clock, so snapshots arriving later still have one.
  std::shared_ptr<const Clock> clock = clock_;
  return state::liveQuery<std::vector<StaffAccessEntry>>(query, [clock](const docstore::QuerySnapshot& snap) {
    // Read once per snapshot, so every entry of one list is judged against the same instant.
    const QDateTime now = clock->now();
    std::vector<StaffAccessEntry> list;
    list.reserve(snap.size());
    for (const auto& doc : snap) list.push_back(StaffAccessEntry::fromDocument(doc, now));
    // Newest joinedAt first. Stable, so entries with equal times keep the query's order.
    std::stable_sort(list.begin(), list.end(),
                     [](const StaffAccessEntry& a, const StaffAccessEntry& b) { return a.joinedAt > b.joinedAt; });
    return list;
  });
}

QString StaffRepository::addStaffAccount(const QString& businessId, const QString& givenName, const QString& password,
                                         const PermissionMap& permissions, const QString& phone) {
  requireBusinessForWrite(businessId);
  // Refused before the sign-in account exists, so a bad name leaves nothing behind.
  const QString name = staffName(givenName);
  const QString digits = normalizePhone(phone);
  const QString email = staffEmailForBusinessAndPhone(businessId, phone, staffEmailDomain_);
  // The clock's microseconds make the name differ between calls, keeping concurrent creations on
  // separate instances.
  const QString instanceName = QStringLiteral("staffCreation_%1").arg(clock_->nowMicros());
  // Swallows its own failure so it never replaces the exception being rethrown.
  const auto dropInstance = [&] {
    try {
      auth_.deleteInstance(instanceName);
    } catch (...) {
      // Its session is purged by age at the next start; the failure being reported matters more.
    }
  };

  // The new user signs in on this instance, leaving the default instance's current user (the
  // owner) as it was.
  auth::AuthService& temporary = auth_.instance(instanceName);
  QString uid;
  try {
    // A creation failure, such as the address already in use, leaves no account, so only the
    // instance is dropped.
    uid = temporary.createUserWithEmailAndPassword(email, password).user.uid();
  } catch (...) {
    dropInstance();
    throw;
  }

  try {
    writeMemberDocuments(businessId, uid, name, permissions, digits);
  } catch (...) {
    // An account without documents could never sign in but would block its phone number.
    try {
      // Deletes the user just created, which is the current user of the temporary instance.
      temporary.deleteCurrentUser();
    } catch (...) {
      // Still signed out below; the original failure is what the owner needs to see.
    }
    dropInstance();
    throw;
  }
  // The staff member exists now; a session the instance fails to end is purged by age later.
  dropInstance();
  return uid;
}

void StaffRepository::updateStaffRole(const QString& businessId, const PermissionMap& permissions, const QString& uid) {
  requireBusinessForWrite(businessId);
  // The preset is derived from the permissions, so rolePreset always matches what is stored beside
  // it.
  const StaffRolePreset preset = StaffRolePresetX::matchFromPermissions(permissions);
  memberDoc(businessId, uid)
      .update(MapValue{{QStringLiteral("permissions"), permissionMapValue(permissions)},
                       {QStringLiteral("rolePreset"), StaffRolePresetX::storageName(preset)}});
}

void StaffRepository::setStaffStatus(bool active, const QString& businessId, const QString& uid) {
  requireBusinessForWrite(businessId);
  memberDoc(businessId, uid)
      .update(MapValue{{QStringLiteral("status"), active ? QStringLiteral("active") : QStringLiteral("inactive")}});
}

void StaffRepository::revokeStaffAccess(const QString& businessId, const QString& uid) {
  requireBusinessForWrite(businessId);
  // Disabling someone's account is an owner's act, and only over this business's staff.
  const auto& caller = auth_.currentUser();
  // No signed-in user, or a caller whose own member document here lacks role "owner", is refused
  // before anything is read or deleted.
  const bool callerIsOwner = caller && record::string(memberDoc(businessId, caller->uid()).get(),
                                                      QStringLiteral("role")) == QLatin1String("owner");
  if (!callerIsOwner)
    throw docstore::DatabaseException(docstore::ErrorCode::PermissionDenied,
                                      QStringLiteral("Personel erişimini yalnızca işletme sahibi kaldırabilir."));
  const docstore::DocumentSnapshot member = memberDoc(businessId, uid).get();
  // Read before the batch deletes this document. Only an existing non-owner member's account is
  // disabled afterwards.
  const bool disable = member.exists() && record::string(member, QStringLiteral("role")) != QLatin1String("owner");
  // The documents first: when their batch fails the member stays as they were, able to sign
  // in, instead of looking active with an account that no longer opens.
  auto batch = db_.batch();
  batch.remove(memberDoc(businessId, uid));
  batch.remove(membershipDoc(uid, businessId));
  batch.commit();
  // The documents are already gone at this point, whatever disable says.
  if (!disable) return;
  try {
    auth_.disableAccount(uid);
  } catch (const auth::AuthException& e) {
    // A member whose account is already gone needs no disabling.
    if (e.code() == auth::AuthErrorCode::UserNotFound) return;
    // The account error code is kept, and the message says the removal happened but the disabling
    // did not.
    throw auth::AuthException(e.code(), staffRemovedButNotDisabledMessage(e.message()));
  }
}

QString StaffRepository::staffRemovedButNotDisabledMessage(const QString& reason) {
  return QStringLiteral("Personel işletmeden kaldırıldı, ancak giriş hesabı kapatılamadı: %1").arg(reason);
}

// Both documents go in one batch, so either both are written or neither is. joinedAt comes from
// the server time in each.
void StaffRepository::writeMemberDocuments(const QString& businessId, const QString& uid, const QString& name,
                                           const PermissionMap& permissions, const QString& digits) {
  const StaffRolePreset preset = StaffRolePresetX::matchFromPermissions(permissions);
  auto batch = db_.batch();
  batch.set(memberDoc(businessId, uid), MapValue{{QStringLiteral("role"), QStringLiteral("staff")},
                                                 {QStringLiteral("permissions"), permissionMapValue(permissions)},
                                                 {QStringLiteral("rolePreset"), StaffRolePresetX::storageName(preset)},
                                                 {QStringLiteral("status"), QStringLiteral("active")},
                                                 {QStringLiteral("name"), name},
                                                 {QStringLiteral("phone"), digits},
                                                 {QStringLiteral("authMethod"), QStringLiteral("syntheticEmail")},
                                                 {QStringLiteral("joinedAt"), serverTimestamp()}});
  batch.set(membershipDoc(uid, businessId), MapValue{{QStringLiteral("role"), QStringLiteral("staff")},
                                                     {QStringLiteral("joinedAt"), serverTimestamp()}});
  batch.commit();
}

QString StaffRepository::reinstateStaffAccount(const QString& businessId, const QString& name, const QString& password,
                                               const PermissionMap& permissions, const QString& phone) {
  requireBusinessForWrite(businessId);
  // Checked before any account is touched, so a refused caller changes nothing.
  requireOwner(businessId, QStringLiteral("Personeli yalnızca işletme sahibi yeniden ekleyebilir."));
  const QString digits = normalizePhone(phone);
  const QString email = staffEmailForBusinessAndPhone(businessId, phone, staffEmailDomain_);
  // The address is this business's own, so only a member it removed can be behind it.
  const QString uid = auth_.reenableAccount(email, password);
  writeReinstatedMember(businessId, uid, name, permissions, digits);
  return uid;
}

void StaffRepository::writeReinstatedMember(const QString& businessId, const QString& uid, const QString& name,
                                            const PermissionMap& permissions, const QString& digits) {
  // The existence check is inside the try, so refusing a duplicate member also disables the
  // account just enabled.
  try {
    if (memberDoc(businessId, uid).get().exists())
      throw docstore::DatabaseException(docstore::ErrorCode::FailedPrecondition,
                                        QStringLiteral("Bu telefon numarasıyla zaten bir personel var."));
    writeMemberDocuments(businessId, uid, name, permissions, digits);
  } catch (...) {
    try {
      // Puts the account back into the disabled state that held the phone number before.
      auth_.disableAccount(uid);
    } catch (...) {
      // The original failure is what the owner needs to see.
    }
    throw;
  }
}

// The caller's role is read from their own member document in this business, one read per call.
void StaffRepository::requireOwner(const QString& businessId, const QString& refusal) {
  const auto& caller = auth_.currentUser();
  const bool callerIsOwner = caller && record::string(memberDoc(businessId, caller->uid()).get(),
                                                      QStringLiteral("role")) == QLatin1String("owner");
  if (!callerIsOwner) throw docstore::DatabaseException(docstore::ErrorCode::PermissionDenied, refusal);
}

namespace {
// Hands an asynchronous answer to the caller on a later turn, unless the caller has gone.
StaffRepository::StaffAccountDone answerTo(QObject* context, StaffRepository::StaffAccountDone done) {
  // The QPointer turns null when the context object is destroyed, and that stops the answer.
  QPointer<QObject> caller(context);
  // A null context means nobody to outlive, so the answer is always delivered.
  const bool hasCaller = context != nullptr;
  return [caller, hasCaller, done = std::move(done)](std::optional<QString> uid, std::exception_ptr error) {
    // An empty done, or a context destroyed since, drops the answer silently.
    if (!done || (hasCaller && !caller)) return;
    try {
      done(std::move(uid), error);
    } catch (...) {
      qWarning("Personel hesabı sonucunu işleyen kod hata verdi.");
    }
  };
}

void answerLater(const StaffRepository::StaffAccountDone& answer, std::exception_ptr error) {
  // A zero-delay timer on the application object, so even an immediate refusal reaches done on a
  // later event-loop turn, as the successful paths do.
  QTimer::singleShot(0, QCoreApplication::instance(), [answer, error] { answer(std::nullopt, error); });
}
}  // namespace

void StaffRepository::addStaffAccountAsync(const QString& businessId, const QString& givenName, const QString& password,
                                           const PermissionMap& permissions, const QString& phone, QObject* context,
                                           StaffAccountDone done) {
  const StaffAccountDone answer = answerTo(context, std::move(done));
  // Validation and naming happen up front. A failure there is answered later and no account work
  // starts.
  QString name, digits, email, instanceName;
  try {
    requireBusinessForWrite(businessId);
    name = staffName(givenName);
    digits = normalizePhone(phone);
    email = staffEmailForBusinessAndPhone(businessId, phone, staffEmailDomain_);
    instanceName = QStringLiteral("staffCreation_%1").arg(clock_->nowMicros());
  } catch (...) {
    answerLater(answer, std::current_exception());
    return;
  }
  // The callback holds only a weak reference, so it can tell when the repository has been
  // destroyed.
  std::weak_ptr<int> alive = lifetime_;
  auth::AuthService& temporary = auth_.instance(instanceName);
  temporary.createUserWithEmailAndPasswordAsync(
      email, password, nullptr,
      [this, alive, instanceName, businessId, name, permissions, digits, answer](
          std::optional<auth::UserCredential> credential, std::exception_ptr error) {
        // Returns before anything touches this, because the repository's members are gone once
        // lifetime_ is released.
        if (alive.expired()) return;
        const auto dropInstance = [&] {
          try {
            auth_.deleteInstance(instanceName);
          } catch (...) {
            // Its session is purged by age at the next start.
          }
        };
        // A failed creation has no account to undo, so only the instance is dropped before
        // answering with the auth error.
        if (error || !credential) {
          dropInstance();
          answer(std::nullopt, error);
          return;
        }
        const QString uid = credential->user.uid();
        try {
          writeMemberDocuments(businessId, uid, name, permissions, digits);
        } catch (...) {
          // An account without documents could never sign in but would block its phone number.
          try {
            // Looked up again by name: the temporary instance is where the new user is signed in.
            auth_.instance(instanceName).deleteCurrentUser();
          } catch (...) {
          }
          dropInstance();
          // Answers with the document write's failure rather than any failure from the cleanup.
          answer(std::nullopt, std::current_exception());
          return;
        }
        dropInstance();
        answer(uid, nullptr);
      });
}

void StaffRepository::reinstateStaffAccountAsync(const QString& businessId, const QString& name,
                                                 const QString& password, const PermissionMap& permissions,
                                                 const QString& phone, QObject* context, StaffAccountDone done) {
  const StaffAccountDone answer = answerTo(context, std::move(done));
  QString digits, email;
  try {
    requireBusinessForWrite(businessId);
    requireOwner(businessId, QStringLiteral("Personeli yalnızca işletme sahibi yeniden ekleyebilir."));
    digits = normalizePhone(phone);
    email = staffEmailForBusinessAndPhone(businessId, phone, staffEmailDomain_);
  } catch (...) {
    answerLater(answer, std::current_exception());
    return;
  }
  std::weak_ptr<int> alive = lifetime_;
  // Re-enabling needs no temporary instance. A failure in it leaves the account untouched.
  auth_.reenableAccountAsync(email, password, nullptr,
                             [this, alive, businessId, name, permissions, digits, answer](
                                 std::optional<auth::UserCredential> credential, std::exception_ptr error) {
                               if (alive.expired()) return;
                               if (error || !credential) {
                                 answer(std::nullopt, error);
                                 return;
                               }
                               const QString uid = credential->user.uid();
                               try {
                                 // On failure writeReinstatedMember has already disabled the
                                 // account again. Only the error remains to pass on.
                                 writeReinstatedMember(businessId, uid, name, permissions, digits);
                               } catch (...) {
                                 answer(std::nullopt, std::current_exception());
                                 return;
                               }
                               answer(uid, nullptr);
                             });
}

}  // namespace zentrova
