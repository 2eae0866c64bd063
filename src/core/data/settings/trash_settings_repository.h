#pragma once

#include <QString>
#include <cstdint>
#include <optional>

#include "platform/docstore/docstore.h"
#include "platform/state/async_value.h"
#include "platform/state/live.h"

namespace zentrova {

// How many days trashed records stay restorable: `retentionDays` of
// businesses/{id}/settings/trash.
class TrashSettingsRepository {
 public:
  static constexpr std::int64_t kDefaultRetentionDays = 7;
  static constexpr std::int64_t kMinRetentionDays = 1;
  static constexpr std::int64_t kMaxRetentionDays = 365;

  // `businessId` may be "anonymous": reads then give 7, writes are refused.
  TrashSettingsRepository(docstore::Database& db, QString businessId);

  const QString& businessId() const { return businessId_; }

  // 7 when missing; a fraction is cut (14.7 → 14); a non-number throws RecordFormatError,
  // so no purge runs with a guessed number.
  static std::int64_t retentionDaysFrom(const docstore::DocumentSnapshot& doc);
  // The number a purge may use: none outside 1..365 days, so a stray stored 0 or negative
  // value skips the purge instead of emptying every trash, and a damaged huge one purges nothing.
  static std::optional<int> purgeDays(std::int64_t retentionDays);

  std::int64_t getRetentionDays() const;
  state::LivePtr<state::AsyncValue<std::int64_t>> watchRetentionDays() const;
  // Refuses (invalid-argument) a number outside 1..365 and writes nothing.
  void setRetentionDays(std::int64_t days) const;

 private:
  docstore::DocumentReference document() const;

  docstore::Database& db_;
  QString businessId_;
};

}  // namespace zentrova
