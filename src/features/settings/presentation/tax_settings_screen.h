#pragma once

#include <QString>
#include <cstdint>
#include <optional>

#include "core/data/invoice_numbering_repository.h"
#include "core/data/settings/business_profile.h"
#include "core/data/settings/vat_rate_preset.h"
#include "features/settings/presentation/settings_screen_services.h"
#include "features/settings/presentation/widgets/settings_page.h"
#include "platform/state/async_value.h"
#include "platform/state/live.h"

class QBoxLayout;
class QLineEdit;
class QVBoxLayout;

namespace zentrova {

class KitButton;

// What the start field of the numbering saves: the number and the digit width.
struct NumberingStart {
  std::int64_t start = 1;
  std::int64_t width = 4;
};
// "" → 1 / 4; "0001" → 1 / 4; "00001" → 1 / 5; "12" → 12 / 4. None unless the trimmed text is
// ASCII digits only, at most 12 of them, for a value of 1 to 999,999,999.
std::optional<NumberingStart> parseNumberingStart(const QString& text);
// A typed rate: the strict number reader's value when it lies in 0..100; none otherwise.
std::optional<double> parseRateInput(const QString& text);
// "%" and the formatted rate.
QString formatRatePercent(double rate);
// The preview's "Sıradaki Numara": the number the next quotation takes with `config` and the
// quotation counters as they stand (a series already begun goes on from its last number);
// unreadable counters give the series' start or "TKF-<year>-00001".
QString nextNumberSample(const InvoiceNumberingConfig& config, int year,
                         const docstore::MapValue& counters = docstore::MapValue());
// Whether quotations have already taken numbers of the business's own series: its start
// number then no longer counts.
bool customSeriesBegun(const docstore::MapValue& counters);

// "Vergi ve Fatura": the default VAT rate, extra rates, the invoice numbering and the
// invoice details of the profile.
class TaxSettingsScreen : public SettingsPage {
 public:
  explicit TaxSettingsScreen(SettingsScreenServices services, QWidget* parent = nullptr);

  QLineEdit* seriesField() const { return series_; }
  QLineEdit* startField() const { return start_; }
  KitButton* saveButton() const { return save_; }
  KitButton* previewButton() const { return preview_; }
  QLabel* defaultRateLabel() const { return rateLabel_; }
  QLabel* noPresetsLabel() const { return noPresets_; }
  bool isSaving() const { return saving_; }
  // The line under the numbering fields once the own series has begun ("" while hidden).
  QString seriesBegunText() const;

  void saveNumbering();
  void editDefaultVatRate();
  void addOrEditPreset(const std::optional<VatRatePreset>& existing = std::nullopt);
  void deletePreset(const VatRatePreset& preset);
  void showInvoicePreview();
  void openBusinessProfile();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void render();
  void relayout();
  docstore::MapValue countersNow() const;
  int currentYear() const;
  QWidget* rateRow(const QString& name, double rate, const QString& status, const QColor& statusColor,
                   std::function<void()> edit, std::function<void()> remove, QWidget* parent);

  SettingsScreenServices services_;
  state::LivePtr<state::AsyncValue<double>> rate_;
  state::LivePtr<state::AsyncValue<BusinessProfile>> profile_;
  state::LivePtr<state::AsyncValue<VatRatePresetList>> presets_;
  state::LivePtr<state::AsyncValue<InvoiceNumberingConfig>> numbering_;
  state::LivePtr<state::AsyncValue<docstore::MapValue>> counters_;
  std::vector<state::Subscription> subs_;
  bool fieldsFilled_ = false;
  bool saving_ = false;

  QBoxLayout* rateLayout_ = nullptr;
  QBoxLayout* detailsLayout_ = nullptr;
  QBoxLayout* numberingLayout_ = nullptr;
  QLabel* seriesBegun_ = nullptr;
  QLabel* rateLabel_ = nullptr;
  QLabel* rateState_ = nullptr;
  QWidget* rateBox_ = nullptr;
  QWidget* detailsValues_ = nullptr;
  QLabel* detailsState_ = nullptr;
  std::vector<std::pair<QString, QLabel*>> detailLabels_;
  QWidget* presetHost_ = nullptr;
  QVBoxLayout* presetColumn_ = nullptr;
  QLabel* noPresets_ = nullptr;
  QLabel* presetState_ = nullptr;
  QLineEdit* series_ = nullptr;
  QLineEdit* start_ = nullptr;
  KitButton* save_ = nullptr;
  KitButton* preview_ = nullptr;
};

}  // namespace zentrova
