#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "core/data/staff_access.h"

namespace zentrova {

// The staff member signed in on this device. Its presence is what makes a device a staff
// device; it is kept as JSON in the preference `active_staff_profile`.
struct ActiveStaffProfile {
  QString name;
  QString phone;  // digits only
  QString businessId;
  QString staffUid;
  PermissionMap permissions;

  static QString preferenceKey() { return QStringLiteral("active_staff_profile"); }

  // {"name","phone","businessId","permissions":{key:bool},"staffUid"}
  QString toJson() const;
  // Missing texts read as "", a missing "businessId" falls back to "ownerUid", missing
  // permissions are empty and only a JSON true grants. None when the text is not such an
  // object (wrong types included).
  static std::optional<ActiveStaffProfile> fromJson(const QString& json);

  friend bool operator==(const ActiveStaffProfile&, const ActiveStaffProfile&) = default;
};

// The names typed on the sign-up screen, handed to the business creation.
struct PendingSignupInfo {
  QString ownerName;
  QString businessName;

  // Both trimmed.
  static PendingSignupInfo of(const QString& ownerName, const QString& businessName);
  friend bool operator==(const PendingSignupInfo&, const PendingSignupInfo&) = default;
};

// The result of a staff sign-in: where to go, or why not. Exactly one is set.
struct StaffSignInOutcome {
  std::optional<QString> path;
  std::optional<QString> error;

  static StaffSignInOutcome success(QString path) { return {std::move(path), std::nullopt}; }
  static StaffSignInOutcome failure(QString error) { return {std::nullopt, std::move(error)}; }
  bool ok() const { return path.has_value(); }
};

// One module of the staff shell.
struct StaffModule {
  QString key;  // the permission key that grants it
  QString label;
  QStringList impliedKeys;  // further keys that granting it implies
};

// The eight staff modules, index-aligned with staffPaths() and the staff shell's branches.
const std::vector<StaffModule>& staffModules();
// "/staff-home", "/staff-customers", "/staff-debts", "/staff-products", "/staff-sales",
// "/staff-collections", "/staff-reports", "/staff-quotes".
const QStringList& staffPaths();

// The path of the first module whose key is granted; "/staff-home" when none is. Implied
// keys are not consulted.
QString firstPermittedStaffPath(const PermissionMap& permissions);

// A customer's statement in the shell the device uses.
QString customerDetailPath(bool staffDevice, const QString& customerId);

}  // namespace zentrova
