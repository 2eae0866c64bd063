/*
 * Defines the fifteen staff permission keys and the maps built over them: reading stored
 * permissions, writing them back, checking a write against them, and the role presets.
 * matchFromPermissions turns a map back into a preset by comparing it with each preset's map on
 * the fixed keys, so a staff row's role follows its permissions. Staff documents become sign-in
 * memberships or list rows, and both use the same status rule and permission reader.
 */
#include "core/data/staff_access.h"

#include <array>

#include "core/data/record_error.h"
#include "platform/docstore/error.h"

namespace zentrova {

using docstore::Value;

const QStringList& staffPermissionKeys() {
  // Built once on the first call and returned by reference, so all callers share one list.
  static const QStringList keys{
      QStringLiteral("dashboard"), QStringLiteral("customers"),  QStringLiteral("debts"),    QStringLiteral("sales"),
      QStringLiteral("products"),  QStringLiteral("stock"),      QStringLiteral("quotes"),   QStringLiteral("reports"),
      QStringLiteral("payments"),  QStringLiteral("settings"),   QStringLiteral("staff"),    QStringLiteral("backup"),
      QStringLiteral("restore"),   QStringLiteral("deleteData"), QStringLiteral("expenses"),
  };
  return keys;
}

bool isGranted(const PermissionMap& permissions, const QString& key) {
  return permissions.value(key, false);
}

void requireGranted(const std::optional<PermissionMap>& staff, const QString& key, const QString& refusal) {
  // An empty optional stands for the owner and always passes. A staff map passes only when the key
  // is set to true.
  if (staff && !isGranted(*staff, key))
    throw docstore::DatabaseException(docstore::ErrorCode::PermissionDenied, refusal);
}

PermissionMap ownerPermissions() {
  PermissionMap map;
  for (const QString& key : staffPermissionKeys()) map.insert(key, true);
  return map;
}

PermissionMap readPermissionMap(const docstore::DocumentSnapshot& doc) {
  PermissionMap map;
  const Value* stored = record::field(doc, QStringLiteral("permissions"), Value::Type::Map);
  if (!stored) return map;
  // Only a stored boolean true grants; 1 or "true" are stored as false, and unknown keys are kept.
  for (const auto& [key, value] : stored->toMap()) map.insert(key, value.isBool() && value.toBool());
  return map;
}

docstore::MapValue permissionMapValue(const PermissionMap& permissions) {
  docstore::MapValue map;
  for (auto it = permissions.cbegin(); it != permissions.cend(); ++it) map.set(it.key(), it.value());
  return map;
}

namespace StaffRolePresetX {

QString label(StaffRolePreset preset) {
  switch (preset) {
    case StaffRolePreset::full:
      return QStringLiteral("Tam Yetkili Personel");
    case StaffRolePreset::salesOnly:
      return QStringLiteral("Satışçı");
    case StaffRolePreset::customersOnly:
      return QStringLiteral("Sadece Müşteri Takibi");
    case StaffRolePreset::custom:
      // custom breaks out to the return below, which also covers any value outside the
      // enumerators.
      break;
  }
  return QStringLiteral("Özel Yetkiler");
}

QString storageName(StaffRolePreset preset) {
  switch (preset) {
    case StaffRolePreset::full:
      return QStringLiteral("full");
    case StaffRolePreset::salesOnly:
      return QStringLiteral("salesOnly");
    case StaffRolePreset::customersOnly:
      return QStringLiteral("customersOnly");
    case StaffRolePreset::custom:
      break;
  }
  return QStringLiteral("custom");
}

PermissionMap permissions(StaffRolePreset preset) {
  QStringList granted;
  switch (preset) {
    case StaffRolePreset::full:
      // full grants only these four keys; dashboard, settings, staff and the rest stay false.
      granted = {QStringLiteral("customers"), QStringLiteral("sales"), QStringLiteral("products"),
                 QStringLiteral("stock")};
      break;
    case StaffRolePreset::salesOnly:
      granted = {QStringLiteral("sales"), QStringLiteral("products"), QStringLiteral("stock")};
      break;
    case StaffRolePreset::customersOnly:
      granted = {QStringLiteral("customers")};
      break;
    case StaffRolePreset::custom:
      break;
  }
  PermissionMap map;
  // Every key is inserted, so the map always has all fifteen entries. custom grants none and gives
  // an all-false map.
  for (const QString& key : staffPermissionKeys()) map.insert(key, granted.contains(key));
  return map;
}

StaffRolePreset matchFromPermissions(const PermissionMap& map) {
  static constexpr std::array candidates{StaffRolePreset::full, StaffRolePreset::salesOnly,
                                         StaffRolePreset::customersOnly};
  // Maps are compared on the fifteen keys only. A map with sales, products and stock true and the
  // rest false is salesOnly. An all-false map matches none of the three and is custom, even though
  // permissions(custom) gives that same map.
  for (const StaffRolePreset preset : candidates) {
    const PermissionMap presetMap = permissions(preset);
    bool equal = true;
    for (const QString& key : staffPermissionKeys())
      if (isGranted(presetMap, key) != isGranted(map, key)) {
        equal = false;
        break;
      }
    if (equal) return preset;
  }
  return StaffRolePreset::custom;
}

}  // namespace StaffRolePresetX

namespace {
// A status that is present (not null) and not "active" makes a member inactive.
bool statusIsActive(const docstore::DocumentSnapshot& doc) {
  // Missing or null counts as active. A string other than "active", or a value of another type
  // such as true, counts as inactive.
  const Value* status = doc.data().find(QStringLiteral("status"));
  if (!status || status->isNull()) return true;
  return status->isString() && status->stringRef() == QLatin1String("active");
}
}  // namespace

std::optional<StaffMembership> StaffMembership::fromSnapshot(const QString& businessId,
                                                             const docstore::DocumentSnapshot& doc) {
  // A member with no document or an inactive status gets no membership, so the sign-in has nothing
  // to use.
  if (!doc.exists() || !statusIsActive(doc)) return std::nullopt;
  return StaffMembership{businessId, record::string(doc, QStringLiteral("name")),
                         record::string(doc, QStringLiteral("phone")), readPermissionMap(doc)};
}

StaffAccessEntry StaffAccessEntry::fromDocument(const docstore::DocumentSnapshot& doc, const QDateTime& now) {
  StaffAccessEntry e;
  e.id = doc.id();
  e.name = record::string(doc, QStringLiteral("name"));
  e.phone = record::string(doc, QStringLiteral("phone"));
  const Value* joined = record::field(doc, QStringLiteral("joinedAt"), Value::Type::Timestamp);
  // Until the server fills joinedAt, the row shows the caller's now in local time.
  e.joinedAt = joined ? joined->toTimestamp().toDateTime() : now.toLocalTime();
  e.isActive = statusIsActive(doc);
  if (const Value* last = record::field(doc, QStringLiteral("lastLoginAt"), Value::Type::Timestamp))
    e.lastLoginAt = last->toTimestamp().toDateTime();
  e.permissions = readPermissionMap(doc);
  // The preset is worked out from the permissions read above, not read from the stored rolePreset
  // field.
  e.rolePreset = StaffRolePresetX::matchFromPermissions(e.permissions);
  return e;
}

}  // namespace zentrova
