#pragma once

#include <QString>
#include <cstdint>
#include <memory>
#include <optional>

#include "core/data/settings/bank_account_repository.h"
#include "core/data/settings/business_profile_repository.h"
#include "core/data/settings/trash_settings_repository.h"
#include "core/data/settings/vat_rate_preset.h"
#include "core/data/settings/whatsapp_template_repository.h"
#include "core/services/logo_image_loader.h"
#include "platform/files/file_service.h"
#include "platform/state/async_value.h"
#include "platform/state/live.h"

namespace zentrova {

class AppContext;

// The file service of this installation: the configured one over HTTP, or the local store in
// the data directory when none is configured.
std::unique_ptr<FileService> makeFileService(AppContext& app);

// The business settings of the current business: one repository per kind, built for the
// business id of the moment ("anonymous" while none is known), and the live values, which
// rebuild and re-subscribe when the id changes. Streams are created on first use and live as
// long as this object. Also the file service and the logo loader. GUI thread only; `app` must
// outlive it.
class SettingsProviders {
 public:
  SettingsProviders(AppContext& app, const std::optional<QString>& businessId);

  void setBusinessId(const std::optional<QString>& businessId);
  ~SettingsProviders();
  SettingsProviders(const SettingsProviders&) = delete;
  SettingsProviders& operator=(const SettingsProviders&) = delete;

  QString businessIdOrAnonymous() const;

  BusinessProfileRepository businessProfileRepositoryProvider() const;
  state::LivePtr<state::AsyncValue<BusinessProfile>> businessProfileStreamProvider();

  BankAccountRepository bankAccountRepositoryProvider() const;
  state::LivePtr<state::AsyncValue<BankAccountList>> bankAccountsStreamProvider();

  VatRatePresetRepository vatRatePresetRepositoryProvider() const;
  state::LivePtr<state::AsyncValue<VatRatePresetList>> vatRatePresetsStreamProvider();

  WhatsappTemplateRepository whatsappTemplateRepositoryProvider() const;
  state::LivePtr<state::AsyncValue<WhatsappTemplateList>> whatsappTemplatesStreamProvider();

  TrashSettingsRepository trashSettingsRepositoryProvider() const;
  state::LivePtr<state::AsyncValue<std::int64_t>> trashRetentionDaysProvider();

  FileService& fileService() { return *fileService_; }
  LogoImageLoader& logoImageLoader() { return *logoLoader_; }
  // The profile repository's upload with the signed-in user's identity token.
  void uploadLogo(const QByteArray& png, UploadCallback done);

 private:
  AppContext& app_;
  state::LivePtr<std::optional<QString>> businessUid_;
  std::unique_ptr<FileService> fileService_;
  std::unique_ptr<LogoImageLoader> logoLoader_;
  state::LivePtr<state::AsyncValue<BusinessProfile>> profile_;
  state::LivePtr<state::AsyncValue<BankAccountList>> bankAccounts_;
  state::LivePtr<state::AsyncValue<VatRatePresetList>> vatPresets_;
  state::LivePtr<state::AsyncValue<WhatsappTemplateList>> templates_;
  state::LivePtr<state::AsyncValue<std::int64_t>> retentionDays_;
};

}  // namespace zentrova
