/*
 * Reads and writes the retention days in one business's settings/trash document. Both the one-shot
 * read and the live read go through retentionDaysFrom, so they apply the same default and the same
 * format checks. purgeDays then screens a read value before a purge may use it.
 */
#include "core/data/settings/trash_settings_repository.h"

#include "core/data/business_scope.h"
#include "core/data/settings/settings_reads.h"
#include "platform/state/live_docstore.h"

namespace zentrova {

TrashSettingsRepository::TrashSettingsRepository(docstore::Database& db, QString businessId)
    : db_(db), businessId_(std::move(businessId)) {}

docstore::DocumentReference TrashSettingsRepository::document() const {
  return businessDocument(db_, businessId_).collection(QStringLiteral("settings")).doc(QStringLiteral("trash"));
}

std::int64_t TrashSettingsRepository::retentionDaysFrom(const docstore::DocumentSnapshot& doc) {
  return settingsread::wholeNumber(doc, QStringLiteral("retentionDays"), kDefaultRetentionDays);
}

std::optional<int> TrashSettingsRepository::purgeDays(std::int64_t retentionDays) {
  // 0 and 400 both give none, while 30 gives 30. Inside 1..365 the cast to int cannot overflow.
  if (retentionDays < kMinRetentionDays || retentionDays > kMaxRetentionDays) return std::nullopt;
  return static_cast<int>(retentionDays);
}

std::int64_t TrashSettingsRepository::getRetentionDays() const {
  return retentionDaysFrom(document().get());
}

state::LivePtr<state::AsyncValue<std::int64_t>> TrashSettingsRepository::watchRetentionDays() const {
  return state::liveDocument<std::int64_t>(document(), &TrashSettingsRepository::retentionDaysFrom);
}

void TrashSettingsRepository::setRetentionDays(std::int64_t days) const {
  // The business check runs before the range check, so an unwritable business is refused whatever
  // number is passed.
  requireBusinessForWrite(businessId_);
  if (days < kMinRetentionDays || days > kMaxRetentionDays)
    throw docstore::DatabaseException(docstore::ErrorCode::InvalidArgument,
                                      QStringLiteral("Saklama süresi 1 ile 365 gün arasında olmalı"));
  // Merge leaves any other fields of the trash document in place.
  document().set({{QStringLiteral("retentionDays"), days}}, docstore::SetOptions::Merge());
}

}  // namespace zentrova
