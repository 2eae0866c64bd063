#pragma once

#include <QDateTime>
#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

#include "platform/docstore/docstore.h"

namespace zentrova {

// What a member may do: permission key → granted. Keys outside staffPermissionKeys() are
// kept as read; an absent key counts as not granted.
using PermissionMap = QMap<QString, bool>;

// The fifteen permission keys, in their fixed order.
const QStringList& staffPermissionKeys();

// Whether `key` is granted (present and true).
bool isGranted(const PermissionMap& permissions, const QString& key);

// Refuses a write that needs `key` (permission-denied, `refusal` as its message) when a staff
// member without it writes; none stands for the owner, who may do everything. The server
// decides the same for its members; this is the embedded store's word on a staff computer.
void requireGranted(const std::optional<PermissionMap>& staff, const QString& key, const QString& refusal);

// Every permission key set to true: the owner's map.
PermissionMap ownerPermissions();

// A stored `permissions` value read as a map: every key is kept, and only the boolean true
// grants (false, 1, "true" do not). Null or missing reads as empty; a value that is not a
// map throws RecordFormatError.
PermissionMap readPermissionMap(const docstore::DocumentSnapshot& doc);
// The map as a document value.
docstore::MapValue permissionMapValue(const PermissionMap& permissions);

// Named permission sets the owner can pick from when creating or changing a staff member.
enum class StaffRolePreset { full, salesOnly, customersOnly, custom };

namespace StaffRolePresetX {
// "Tam Yetkili Personel", "Satışçı", "Sadece Müşteri Takibi", "Özel Yetkiler".
QString label(StaffRolePreset preset);
// The value name stored in `rolePreset`.
QString storageName(StaffRolePreset preset);
// A new map of all fifteen keys, false except those the preset grants.
PermissionMap permissions(StaffRolePreset preset);
// The first of full, salesOnly, customersOnly equal to `permissions` on every key of
// staffPermissionKeys() (absent = false, other keys ignored); custom otherwise.
StaffRolePreset matchFromPermissions(const PermissionMap& permissions);
}  // namespace StaffRolePresetX

// An active member as a staff sign-in needs it.
struct StaffMembership {
  QString businessId;  // the business the read was made for
  QString name;
  QString phone;
  PermissionMap permissions;

  // None for a missing document and for a `status` other than "active" (a missing status
  // counts as active). Wrong field types throw RecordFormatError.
  static std::optional<StaffMembership> fromSnapshot(const QString& businessId, const docstore::DocumentSnapshot& doc);
  friend bool operator==(const StaffMembership&, const StaffMembership&) = default;
};

// One row of the staff list.
struct StaffAccessEntry {
  QString id;  // the member's user id
  QString name;
  QString phone;
  QDateTime joinedAt;  // local time; `now` while the server time is not yet known
  bool isActive = true;
  std::optional<QDateTime> lastLoginAt;
  StaffRolePreset rolePreset = StaffRolePreset::custom;  // follows the permissions, not `rolePreset`
  PermissionMap permissions;

  static StaffAccessEntry fromDocument(const docstore::DocumentSnapshot& doc, const QDateTime& now);
};

}  // namespace zentrova
