#pragma once

#include <QDateTime>
#include <QString>
#include <cstdint>

namespace zentrova {

// The days a trashed record has left: the retention less the whole days of 24 hours since
// it was trashed (cut towards zero). May be 0 or negative once the time is up.
std::int64_t trashDaysLeft(std::int64_t retentionDays, const QDateTime& deletedAt, const QDateTime& now);

// The line every trash screen shows under a record: "Yakında kalıcı silinecek" below one day
// left, else "3 gün sonra kalıcı silinecek".
QString trashDaysLeftText(std::int64_t retentionDays, const QDateTime& deletedAt, const QDateTime& now);

}  // namespace zentrova
