#pragma once

#include <QString>
#include <vector>

#include "core/data/business_scope.h"
#include "platform/docstore/docstore.h"
#include "platform/state/async_value.h"
#include "platform/state/live.h"

namespace zentrova {

// businesses/{id}/vatRatePresets/{id}: a named VAT rate of the tax settings.
struct VatRatePreset {
  QString id;
  QString name;
  double rate = 0.0;  // percent
  bool active = true;

  // 20.0 → "20", 7.5 → "7,5", 0.25 → "0,25": whole rates without decimals, others in the
  // shortest form with a decimal comma.
  static QString formatRate(double rate);

  // A field of another type throws RecordFormatError.
  static VatRatePreset fromDocument(const docstore::DocumentSnapshot& doc);

  friend bool operator==(const VatRatePreset&, const VatRatePreset&) = default;
};

using VatRatePresetList = std::vector<VatRatePreset>;

class VatRatePresetRepository : public BusinessCollectionRepository {
 public:
  VatRatePresetRepository(docstore::Database& db, QString businessId);

  // Oldest first (by createdAt).
  state::LivePtr<state::AsyncValue<VatRatePresetList>> watchPresets() const;
  void addPreset(const QString& name, double rate) const;
  // "not-found" when the preset is gone.
  void updatePreset(const QString& presetId, const QString& name, double rate) const;
  void deletePreset(const QString& presetId) const;
};

}  // namespace zentrova
