#include "core/text/trash_days.h"

namespace zentrova {

std::int64_t trashDaysLeft(std::int64_t retentionDays, const QDateTime& deletedAt, const QDateTime& now) {
  constexpr qint64 kDayMs = 24LL * 60 * 60 * 1000;
  // Integer division cuts towards zero, so a date a little in the future counts no day.
  const qint64 elapsed = deletedAt.msecsTo(now) / kDayMs;
  return retentionDays - elapsed;
}

QString trashDaysLeftText(std::int64_t retentionDays, const QDateTime& deletedAt, const QDateTime& now) {
  const std::int64_t left = trashDaysLeft(retentionDays, deletedAt, now);
  if (left < 1) return QStringLiteral("Yakında kalıcı silinecek");
  return QString::number(left) + QStringLiteral(" gün sonra kalıcı silinecek");
}

}  // namespace zentrova
