#pragma once

#include <QObject>
#include <QString>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/data/staff_access.h"
#include "platform/auth/auth_service.h"
#include "platform/clock/clock.h"
#include "platform/docstore/docstore.h"
#include "platform/state/async_value.h"
#include "platform/state/live.h"

namespace zentrova {

// Staff members of a business: businesses/{id}/members/{uid}, their membership under
// userBusinesses/{uid}/memberships/{id}, and their sign-in accounts. Database and account
// failures reach the caller unchanged; every write refuses a missing business id.
class StaffRepository {
 public:
  // `auth` is the application's default account service: new accounts are opened on a
  // temporary named instance of it, so the owner's own sign-in is never touched.
  StaffRepository(docstore::Database& db, auth::AuthService& auth, QString staffEmailDomain,
                  std::shared_ptr<const Clock> clock);

  // One read; none unless the member document exists and is active.
  std::optional<StaffMembership> fetchMembership(const QString& businessId, const QString& uid);
  // Whether a member document of the business is there but paused: the one of `uid`, or with an
  // empty `uid` one whose phone is `phoneDigits` (read as the account signed in now).
  bool isPausedMember(const QString& businessId, const QString& uid, const QString& phoneDigits = {});
  // One value per snapshot of the member document, as fetchMembership reads it.
  state::LivePtr<state::AsyncValue<std::optional<StaffMembership>>> watchMembership(const QString& businessId,
                                                                                    const QString& uid);
  // Stamps lastLoginAt with the server time; fails ("not-found") without a member document.
  void touchLastLogin(const QString& businessId, const QString& uid);

  // Every member but the owner (and documents without `role`), newest first.
  state::LivePtr<state::AsyncValue<std::vector<StaffAccessEntry>>> watchStaffAccessList(const QString& businessId);

  // Opens the sign-in account ("<businessId>_<digits>@<domain>") and writes the member and
  // membership documents in one batch. When that batch fails the new account is removed
  // again, so a retry does not meet "email-already-in-use". Returns the new user id.
  QString addStaffAccount(const QString& businessId, const QString& name, const QString& password,
                          const PermissionMap& permissions, const QString& phone);
  // What the asynchronous forms answer: the member's user id, or the failure.
  using StaffAccountDone = std::function<void(std::optional<QString> uid, std::exception_ptr error)>;
  // addStaffAccount with the password's argon2 work off the GUI thread. `done` hears the result
  // on a later turn, unless `context` has gone by then; the account and its documents are
  // completed (or undone) either way.
  void addStaffAccountAsync(const QString& businessId, const QString& name, const QString& password,
                            const PermissionMap& permissions, const QString& phone, QObject* context,
                            StaffAccountDone done);
  // Brings back a member this business removed earlier (whose disabled sign-in account still
  // holds the phone number): the account is enabled with the new password and both documents
  // are written as for a new member. Only the signed-in owner may do this ("permission-denied");
  // "email-already-in-use" when the account was never disabled. Returns the member's user id.
  QString reinstateStaffAccount(const QString& businessId, const QString& name, const QString& password,
                                const PermissionMap& permissions, const QString& phone);
  // The same with the password work off the GUI thread, answering like addStaffAccountAsync.
  void reinstateStaffAccountAsync(const QString& businessId, const QString& name, const QString& password,
                                  const PermissionMap& permissions, const QString& phone, QObject* context,
                                  StaffAccountDone done);
  // Replaces `permissions` and the matching `rolePreset`; fails without a member document.
  void updateStaffRole(const QString& businessId, const PermissionMap& permissions, const QString& uid);
  // `status` "active" or "inactive"; fails without a member document.
  void setStaffStatus(bool active, const QString& businessId, const QString& uid);
  // Deletes both documents in one batch, then disables the member's sign-in account (ending
  // its sessions). Only the signed-in owner of the business may do this ("permission-denied").
  // A failed batch changes nothing; a failed disabling, after the documents went, fails with
  // staffRemovedButNotDisabledMessage (the account code kept).
  void revokeStaffAccess(const QString& businessId, const QString& uid);
  static QString staffRemovedButNotDisabledMessage(const QString& reason);

 private:
  void requireOwner(const QString& businessId, const QString& refusal);
  void writeMemberDocuments(const QString& businessId, const QString& uid, const QString& name,
                            const PermissionMap& permissions, const QString& digits);
  // The member documents of an account just taken back; a member already there or a failed
  // write closes the account again and throws.
  void writeReinstatedMember(const QString& businessId, const QString& uid, const QString& name,
                             const PermissionMap& permissions, const QString& digits);
  docstore::DocumentReference memberDoc(const QString& businessId, const QString& uid) const;
  docstore::DocumentReference membershipDoc(const QString& uid, const QString& businessId) const;

  docstore::Database& db_;
  auth::AuthService& auth_;
  QString staffEmailDomain_;
  std::shared_ptr<const Clock> clock_;
  // Answers of account work that arrive after the repository has gone are dropped.
  std::shared_ptr<int> lifetime_ = std::make_shared<int>(0);
};

}  // namespace zentrova
