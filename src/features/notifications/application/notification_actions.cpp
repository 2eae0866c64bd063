/*
 * Turns a notification's kind and related id into the NotificationAction the panel follows on a
 * tap. Kinds with one id share a lambda: an empty id falls back to a type chosen per kind, and an
 * id failing the store's segment check gives the default action. Payment and debt ids carry
 * "customer|entry", and report ids carry "period|startMs|endMs".
 */
#include "features/notifications/application/notification_actions.h"

#include "platform/docstore/path.h"

namespace zentrova {

namespace {

// Parses with toLongLong in base 10, then rejects what that call would still accept; *out is
// written only when the text passes.
bool wholeMillis(const QString& text, qint64* out) {
  bool ok = false;
  const qint64 v = text.toLongLong(&ok, 10);
  // Plain digits only (an optional minus): no blanks, signs or exponents slip through.
  if (!ok || text.isEmpty() || text.trimmed() != text || text.startsWith(u'+')) return false;
  *out = v;
  return true;
}

}  // namespace

QString reportPeriodLabel(const QString& period) {
  if (period == QLatin1String("daily")) return QStringLiteral("Günlük");
  if (period == QLatin1String("weekly")) return QStringLiteral("Haftalık");
  if (period == QLatin1String("monthly")) return QStringLiteral("Aylık");
  return QStringLiteral("Satış");
}

NotificationAction notificationAction(const AppNotification& n) {
  using T = NotificationAction::Type;
  NotificationAction a;
  const QString related = n.relatedId.value_or(QString());
  // With related "p7", idOr(T::product, T::missingProduct) gives product with id "p7"; with
  // related "" it gives missingProduct; with an id failing isValidSegment it gives nothing.
  auto idOr = [&](T type, T otherwise) {
    if (related.isEmpty()) return NotificationAction{otherwise, {}, {}, {}, {}, {}};
    if (!docstore::isValidSegment(related)) return NotificationAction{};
    return NotificationAction{type, related, {}, {}, {}, {}};
  };
  switch (n.kind) {
    case NotificationKind::sale:
      return idOr(T::sale, T::nothing);
    case NotificationKind::lowStock:
      return idOr(T::product, T::missingProduct);
    case NotificationKind::product:
      return idOr(T::product, T::nothing);
    case NotificationKind::newCustomer:
      return idOr(T::customer, T::nothing);
    case NotificationKind::payment:
    case NotificationKind::debt: {
      // An empty related id has no bar and lands here too. Anything after a second bar is dropped:
      // "c1|e2|x" opens customer "c1", entry "e2".
      const qsizetype bar = related.indexOf(u'|');
      if (bar < 0) return NotificationAction{T::missingTransaction, {}, {}, {}, {}, {}};
      const QString customer = related.left(bar);
      QString entry = related.mid(bar + 1);
      if (const qsizetype more = entry.indexOf(u'|'); more >= 0) entry = entry.left(more);
      if (!docstore::isValidSegment(customer) || !docstore::isValidSegment(entry)) return a;
      return NotificationAction{T::transaction, customer, entry, {}, {}, {}};
    }
    case NotificationKind::overdueCustomer:
      return NotificationAction{T::overdueCustomers, {}, {}, {}, {}, {}};
    case NotificationKind::report: {
      const QStringList parts = related.split(u'|');
      // "daily|0|86400000" gives label "Günlük", with start at the epoch and end one day later,
      // both in local time.
      if (related.isEmpty() || parts.size() != 3) return NotificationAction{T::reportsPage, {}, {}, {}, {}, {}};
      qint64 start = 0, end = 0;
      if (!wholeMillis(parts[1], &start) || !wholeMillis(parts[2], &end)) return a;
      return NotificationAction{T::report, {}, {}, reportPeriodLabel(parts[0]),
                                QDateTime::fromMSecsSinceEpoch(start).toLocalTime(),
                                QDateTime::fromMSecsSinceEpoch(end).toLocalTime()};
    }
    case NotificationKind::other:
      break;
  }
  return a;
}

}  // namespace zentrova
