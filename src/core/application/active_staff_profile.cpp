/*
 * Writes the staff profile as compact JSON and reads it back leniently, and maps the fixed staff
 * modules to their shell paths. fromJson accepts missing or null members, with businessId falling
 * back to an "ownerUid" member, while any present member of the wrong type rejects the whole
 * profile. The module list and the path list are parallel static tables that
 * firstPermittedStaffPath pairs by index.
 */
#include "core/application/active_staff_profile.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

namespace zentrova {

namespace {
// A text member: absent or null gives "", any other non-text makes the profile unreadable.
bool readText(const QJsonObject& o, const QString& key, QString& out) {
  const QJsonValue v = o.value(key);
  if (v.isUndefined() || v.isNull()) {
    out.clear();
    return true;
  }
  if (!v.isString()) return false;
  out = v.toString();
  return true;
}
}  // namespace

QString ActiveStaffProfile::toJson() const {
  QJsonObject perms;
  // Permissions are copied entry by entry into a nested object stored under "permissions".
  for (auto it = permissions.cbegin(); it != permissions.cend(); ++it) perms.insert(it.key(), it.value());
  const QJsonObject o{{QStringLiteral("name"), name},
                      {QStringLiteral("phone"), phone},
                      {QStringLiteral("businessId"), businessId},
                      {QStringLiteral("permissions"), perms},
                      {QStringLiteral("staffUid"), staffUid}};
  // Compact output has no whitespace or line breaks, so the stored preference is a single line.
  return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

std::optional<ActiveStaffProfile> ActiveStaffProfile::fromJson(const QString& json) {
  QJsonParseError error{};
  const QJsonDocument doc = QJsonDocument::fromJson(json.toUtf8(), &error);
  // Malformed text and a top-level value other than an object, such as an array, both give none.
  if (error.error != QJsonParseError::NoError || !doc.isObject()) return std::nullopt;
  const QJsonObject o = doc.object();

  ActiveStaffProfile p;
  if (!readText(o, QStringLiteral("name"), p.name) || !readText(o, QStringLiteral("phone"), p.phone) ||
      !readText(o, QStringLiteral("staffUid"), p.staffUid))
    return std::nullopt;
  // businessId wins when present; ownerUid is read only when businessId is absent or null, and a
  // non-text value in either rejects the profile. Example: {"ownerUid":"b1"} gives businessId
  // "b1"; {"businessId":null,"ownerUid":5} gives none.
  const QJsonValue business = o.value(QStringLiteral("businessId"));
  if (business.isUndefined() || business.isNull()) {
    if (!readText(o, QStringLiteral("ownerUid"), p.businessId)) return std::nullopt;
  } else if (!readText(o, QStringLiteral("businessId"), p.businessId)) {
    return std::nullopt;
  }
  const QJsonValue perms = o.value(QStringLiteral("permissions"));
  if (!perms.isUndefined() && !perms.isNull()) {
    if (!perms.isObject()) return std::nullopt;
    const QJsonObject map = perms.toObject();
    for (auto it = map.begin(); it != map.end(); ++it)
      p.permissions.insert(it.key(), it.value().isBool() && it.value().toBool());
  }
  return p;
}

PendingSignupInfo PendingSignupInfo::of(const QString& ownerName, const QString& businessName) {
  // Example: of("  x ", " y") gives {"x", "y"}.
  return {ownerName.trimmed(), businessName.trimmed()};
}

const std::vector<StaffModule>& staffModules() {
  // Built once on the first call; its order must match staffPaths entry for entry, since
  // firstPermittedStaffPath pairs the two lists by index.
  static const std::vector<StaffModule> modules{
      {QStringLiteral("dashboard"), QStringLiteral("Ana Sayfa"), {}},
      {QStringLiteral("customers"), QStringLiteral("Müşteriler"), {}},
      {QStringLiteral("debts"), QStringLiteral("Veresiyeler"), {}},
      {QStringLiteral("products"), QStringLiteral("Ürünler"), {QStringLiteral("stock")}},
      {QStringLiteral("sales"), QStringLiteral("Satışlar"), {}},
      {QStringLiteral("payments"), QStringLiteral("Tahsilatlar"), {}},
      {QStringLiteral("reports"), QStringLiteral("Raporlar"), {}},
      {QStringLiteral("quotes"), QStringLiteral("Teklifler"), {}},
  };
  return modules;
}

const QStringList& staffPaths() {
  static const QStringList list = {
      QStringLiteral("/staff-home"),     QStringLiteral("/staff-customers"), QStringLiteral("/staff-debts"),
      QStringLiteral("/staff-products"), QStringLiteral("/staff-sales"),     QStringLiteral("/staff-collections"),
      QStringLiteral("/staff-reports"),  QStringLiteral("/staff-quotes"),
  };
  return list;
}

QString firstPermittedStaffPath(const PermissionMap& permissions) {
  const auto& modules = staffModules();
  for (std::size_t i = 0; i < modules.size(); ++i)
    if (isGranted(permissions, modules[i].key)) return staffPaths()[static_cast<qsizetype>(i)];
  // When no key is granted, an empty map included, the first path "/staff-home" is returned even
  // though the dashboard itself was not granted.
  return staffPaths().first();
}

QString customerDetailPath(bool staffDevice, const QString& customerId) {
  // Example: an empty id gives "/customers/" on an owner device.
  return (staffDevice ? QStringLiteral("/staff-customers/") : QStringLiteral("/customers/")) + customerId;
}

}  // namespace zentrova
