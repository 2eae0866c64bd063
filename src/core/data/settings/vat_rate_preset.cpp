/*
 * Maps VAT rate preset documents to VatRatePreset values and writes them in the business's
 * vatRatePresets collection. The live list decodes each snapshot through fromDocument. Writes go
 * through collectionForWrite, while the live read uses collection.
 */
#include "core/data/settings/vat_rate_preset.h"

#include <cmath>

#include "core/data/business_scope.h"
#include "core/data/record_error.h"
#include "core/data/settings/settings_reads.h"
#include "platform/state/live_docstore.h"

namespace zentrova {

QString VatRatePreset::formatRate(double rate) {
  // The 1e15 bound keeps the cast to long long in range and the whole number exact. 20.0 prints as
  // "20"; 7.5 fails the trunc test and goes to the shortest form below.
  if (std::isfinite(rate) && rate == std::trunc(rate) && std::fabs(rate) < 1e15)
    return QString::number(static_cast<long long>(rate));
  // The shortest text that reads back as the same double, with a decimal comma (8,5).
  return QString::number(rate, 'g', QLocale::FloatingPointShortest).replace(QLatin1Char('.'), QLatin1Char(','));
}

VatRatePreset VatRatePreset::fromDocument(const docstore::DocumentSnapshot& doc) {
  VatRatePreset p;
  p.id = doc.id();
  p.name = record::string(doc, QStringLiteral("name"));
  // A missing or null rate reads as 0.0 instead of failing.
  p.rate = settingsread::number(doc, QStringLiteral("rate"), 0.0);
  p.active = record::boolean(doc, QStringLiteral("active"), true);
  return p;
}

VatRatePresetRepository::VatRatePresetRepository(docstore::Database& db, QString businessId)
    : BusinessCollectionRepository(db, std::move(businessId), QStringLiteral("vatRatePresets")) {}

state::LivePtr<state::AsyncValue<VatRatePresetList>> VatRatePresetRepository::watchPresets() const {
  // Ordered by createdAt, which addPreset fills with the server timestamp, so presets list oldest
  // first.
  return state::liveQuery<VatRatePresetList>(collection().orderBy(QStringLiteral("createdAt")),
                                             [](const docstore::QuerySnapshot& snap) {
                                               VatRatePresetList list;
                                               list.reserve(snap.size());
                                               for (const auto& doc : snap) list.push_back(VatRatePreset::fromDocument(doc));
                                               return list;
                                             });
}

void VatRatePresetRepository::addPreset(const QString& name, double rate) const {
  // New presets start active, and createdAt comes from the server, not the local clock.
  collectionForWrite().add({{QStringLiteral("name"), name},
                            {QStringLiteral("rate"), rate},
                            {QStringLiteral("active"), true},
                            {QStringLiteral("createdAt"), docstore::FieldValue::serverTimestamp()}});
}

void VatRatePresetRepository::updatePreset(const QString& presetId, const QString& name, double rate) const {
  // Only name and rate change; active and createdAt keep their stored values.
  collectionForWrite().doc(presetId).update({{QStringLiteral("name"), name}, {QStringLiteral("rate"), rate}});
}

void VatRatePresetRepository::deletePreset(const QString& presetId) const {
  collectionForWrite().doc(presetId).remove();
}

}  // namespace zentrova
