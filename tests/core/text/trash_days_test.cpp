/*
 * Checks the trash countdown. The days left are the retention minus the whole 24-hour days since
 * deletion, and once none remain the text becomes a different message.
 */
#include "core/text/trash_days.h"

#include <gtest/gtest.h>

namespace zentrova {
namespace {

TEST(TrashDaysTest, WholeDaysOfTwentyFourHoursAreTakenOffTheRetention) {
  const QDateTime now(QDate(2026, 3, 10), QTime(12, 0), Qt::UTC);
  struct Case {
    std::int64_t retention;
    qint64 minutesAgo;
    const char* text;
  };
  // Six and a half of seven days leaves 1 day, and so does a minute short of seven days; the full
  // seven days switch to the other message. A deletion stamped 90 minutes ahead counts no days
  // gone.
  const Case cases[] = {
      {7, 12 * 60, "7 gün sonra kalıcı silinecek"},            // half a day
      {7, 6 * 24 * 60 + 12 * 60, "1 gün sonra kalıcı silinecek"},  // six and a half days
      {7, 7 * 24 * 60 - 1, "1 gün sonra kalıcı silinecek"},
      {7, 7 * 24 * 60, "Yakında kalıcı silinecek"},
      {7, 30 * 24 * 60, "Yakında kalıcı silinecek"},
      {30, 0, "30 gün sonra kalıcı silinecek"},
      {7, -90, "7 gün sonra kalıcı silinecek"},  // a clock a little ahead counts no day
  };
  for (const Case& c : cases) {
    const QDateTime deletedAt = now.addSecs(-c.minutesAgo * 60);
    EXPECT_EQ(trashDaysLeftText(c.retention, deletedAt, now), QString::fromUtf8(c.text)) << c.minutesAgo;
  }
  // The number itself goes negative once past due: nine days against a retention of seven gives
  // -2.
  EXPECT_EQ(trashDaysLeft(7, now.addDays(-9), now), -2);
}

}  // namespace
}  // namespace zentrova
