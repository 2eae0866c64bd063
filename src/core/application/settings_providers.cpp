/*
 * Builds the settings repositories and live streams of one business over the application's
 * database. Each repository provider reads the id in businessUid_ at the moment of the call and
 * falls back to the anonymous id. Each stream is made on first request through scopedStream and
 * from then on follows businessUid_ itself, so setBusinessId also reaches streams already handed
 * out. The file service is chosen once, at construction, and uploadLogo sends through it.
 */
#include "core/application/settings_providers.h"

#include "core/application/app_context.h"
#include "core/application/business_scoped.h"
#include "core/data/business_scope.h"
#include "core/data/settings/local_file_service.h"
#include "platform/http/http_file_service.h"

namespace zentrova {

std::unique_ptr<FileService> makeFileService(AppContext& app) {
  // A non-empty base URL picks the HTTP service; an empty one falls back to the local service over
  // the data directory.
  if (!app.config().fileServiceBaseUrl.isEmpty())
    return std::make_unique<http::HttpFileService>(app.config().fileServiceBaseUrl);
  return std::make_unique<LocalFileService>(app.authService(), app.database(), app.dataDir(), app.config());
}

// The logo loader gets the same base URL, empty or not, that decided the file service.
SettingsProviders::SettingsProviders(AppContext& app, const std::optional<QString>& businessId)
    : app_(app),
      businessUid_(state::Live<std::optional<QString>>::create(businessId)),
      fileService_(makeFileService(app)),
      logoLoader_(std::make_unique<LogoImageLoader>(app.dataDir(), app.config().fileServiceBaseUrl)) {}

// Setting the live id rebuilds every stream already made through businessScoped; repository
// providers called later read the new id.
void SettingsProviders::setBusinessId(const std::optional<QString>& businessId) { businessUid_->set(businessId); }

SettingsProviders::~SettingsProviders() = default;

QString SettingsProviders::businessIdOrAnonymous() const {
  return zentrova::businessIdOrAnonymous(businessUid_->get());
}

BusinessProfileRepository SettingsProviders::businessProfileRepositoryProvider() const {
  return {app_.database(), businessIdOrAnonymous()};
}

BankAccountRepository SettingsProviders::bankAccountRepositoryProvider() const {
  return {app_.database(), businessIdOrAnonymous()};
}

VatRatePresetRepository SettingsProviders::vatRatePresetRepositoryProvider() const {
  return {app_.database(), businessIdOrAnonymous()};
}

WhatsappTemplateRepository SettingsProviders::whatsappTemplateRepositoryProvider() const {
  return {app_.database(), businessIdOrAnonymous()};
}

TrashSettingsRepository SettingsProviders::trashSettingsRepositoryProvider() const {
  return {app_.database(), businessIdOrAnonymous()};
}

namespace {
// A stream of the repository of the id of the moment, created on first use and rebuilt when
// the id changes.
template <typename Repository, typename T>
const state::LivePtr<state::AsyncValue<T>>& scopedStream(
    state::LivePtr<state::AsyncValue<T>>& member, docstore::Database& db,
    const state::LivePtr<std::optional<QString>>& businessUid,
    state::LivePtr<state::AsyncValue<T>> (Repository::*watch)() const) {
  // A stream is made only once, then returned as it is; a kind that is never requested never
  // subscribes.
  if (!member) {
    docstore::Database* dbp = &db;
    member = businessScoped<T>(businessUid, [dbp, watch](const std::optional<QString>& id) {
      // A fresh repository is built for each id and its watch method is called through the member
      // pointer; an id going from none to a value replaces the anonymous repository's stream with
      // that business's stream.
      return (Repository(*dbp, zentrova::businessIdOrAnonymous(id)).*watch)();
    });
  }
  return member;
}
}  // namespace

state::LivePtr<state::AsyncValue<BusinessProfile>> SettingsProviders::businessProfileStreamProvider() {
  return scopedStream(profile_, app_.database(), businessUid_, &BusinessProfileRepository::watchProfile);
}

state::LivePtr<state::AsyncValue<BankAccountList>> SettingsProviders::bankAccountsStreamProvider() {
  return scopedStream(bankAccounts_, app_.database(), businessUid_, &BankAccountRepository::watchAccounts);
}

state::LivePtr<state::AsyncValue<VatRatePresetList>> SettingsProviders::vatRatePresetsStreamProvider() {
  return scopedStream(vatPresets_, app_.database(), businessUid_, &VatRatePresetRepository::watchPresets);
}

state::LivePtr<state::AsyncValue<WhatsappTemplateList>> SettingsProviders::whatsappTemplatesStreamProvider() {
  return scopedStream(templates_, app_.database(), businessUid_, &WhatsappTemplateRepository::watchTemplates);
}

state::LivePtr<state::AsyncValue<std::int64_t>> SettingsProviders::trashRetentionDaysProvider() {
  return scopedStream(retentionDays_, app_.database(), businessUid_, &TrashSettingsRepository::watchRetentionDays);
}

void SettingsProviders::uploadLogo(const QByteArray& png, UploadCallback done) {
  std::optional<QString> token;
  // Without a signed-in user the token stays empty and the upload goes ahead without one.
  if (const auth::AuthState& user = app_.authService().currentUser()) token = user->idToken();
  businessProfileRepositoryProvider().uploadLogo(png, token, *fileService_, std::move(done));
}

}  // namespace zentrova
