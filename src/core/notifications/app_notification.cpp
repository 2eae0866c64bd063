/*
 * Maps notification kinds to their stored strings and back, and reads notification documents into
 * AppNotification. Both directions scan the same table of eight pairs, so adding a kind means
 * adding one pair and growing the array size.
 */
#include "core/notifications/app_notification.h"

#include <array>

#include "core/data/record_error.h"

namespace zentrova {

namespace {
// `other` has no pair here, which is why storageName gives an empty string for it and why unknown
// names fall back to it.
constexpr std::array<std::pair<NotificationKind, const char*>, 8> kStoredNames{{
    {NotificationKind::sale, "sale"},
    {NotificationKind::payment, "payment"},
    {NotificationKind::lowStock, "lowStock"},
    {NotificationKind::newCustomer, "newCustomer"},
    {NotificationKind::debt, "debt"},
    {NotificationKind::product, "product"},
    {NotificationKind::overdueCustomer, "overdueCustomer"},
    {NotificationKind::report, "report"},
}};
}  // namespace

NotificationKind NotificationKindX::fromStorage(const std::optional<QString>& stored) {
  if (!stored) return NotificationKind::other;
  for (const auto& [kind, name] : kStoredNames)
    if (*stored == QLatin1String(name)) return kind;
  return NotificationKind::other;
}

QString NotificationKindX::storageName(NotificationKind kind) {
  for (const auto& [k, name] : kStoredNames)
    if (k == kind) return QString::fromLatin1(name);
  return {};
}

AppNotification AppNotification::fromDocument(const docstore::DocumentSnapshot& doc, const QDateTime& now) {
  using docstore::Value;
  AppNotification n;
  n.id = doc.id();
  const Value* type = record::field(doc, QStringLiteral("type"), Value::Type::String);
  // A missing type field becomes `other`.
  n.kind = NotificationKindX::fromStorage(type ? std::optional<QString>(type->toString()) : std::nullopt);
  n.title = record::string(doc, QStringLiteral("title"));
  n.body = record::string(doc, QStringLiteral("body"));
  n.read = record::boolean(doc, QStringLiteral("read"));
  // When the field is absent, relatedId stays an empty optional rather than an empty string.
  if (const Value* related = record::field(doc, QStringLiteral("relatedId"), Value::Type::String))
    n.relatedId = related->toString();
  const Value* created = record::field(doc, QStringLiteral("createdAt"), Value::Type::Timestamp);
  // A document whose server timestamp has not resolved yet has no createdAt, so it reads as the
  // given `now`.
  n.createdAt = created ? created->toTimestamp().toDateTime() : now;
  return n;
}

}  // namespace zentrova
