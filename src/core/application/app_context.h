#pragma once

#include <QString>
#include <memory>
#include <optional>

#include "core/data/auth_repository.h"
#include "core/services/theme_mode.h"
#include "core/services/logo_source.h"
#include "core/services/owner_auth.h"
#include "core/services/privacy_mode.h"
#include "platform/auth/auth_service.h"
#include "platform/clock/clock.h"
#include "platform/config/app_config.h"
#include "platform/docstore/docstore.h"
#include "platform/launcher/launcher.h"
#include "platform/print/print_service.h"
#include "platform/share/share_service.h"
#include "platform/prefs/preferences.h"
#include "platform/state/async_value.h"
#include "platform/state/live.h"

namespace zentrova {

// The composition root: built once in main (and in tests over a temporary directory), it
// owns every service and the application-wide live values. Screens and repositories get
// what they need from it; nothing else holds global state.
class AppContext {
 public:
  struct Options {
    QString dataDir;
    AppConfig config;
    std::shared_ptr<const Clock> clock = std::make_shared<SystemClock>();
    std::shared_ptr<Launcher> launcher = std::make_shared<DesktopLauncher>();
    std::shared_ptr<ShareService> share = std::make_shared<DesktopShareService>();
    std::shared_ptr<PrintService> print = std::make_shared<DialogPrintService>();
  };

  // Opens the store and the accounts in `dataDir`; throws docstore::DatabaseException or
  // auth::AuthException naming the file when either cannot be opened.
  explicit AppContext(Options options);
  ~AppContext();
  AppContext(const AppContext&) = delete;
  AppContext& operator=(const AppContext&) = delete;

  const QString& dataDir() const { return dataDir_; }
  const AppConfig& config() const { return config_; }
  const Clock& clock() const { return *clock_; }
  std::shared_ptr<const Clock> sharedClock() const { return clock_; }
  docstore::Database& database() { return *database_; }
  // False while the shared store's server cannot be reached (always true for the embedded one).
  state::LivePtr<bool> storeOnline() const { return storeOnline_; }
  // While offline: why the server refuses this device's login, if it does (else empty).
  state::LivePtr<QString> storeProblem() const { return storeProblem_; }
  // What became of a save whose connection broke before the server answered, told once the
  // server is back (empty: nothing to tell, or the user has read it).
  state::LivePtr<QString> commitNotice() const { return commitNotice_; }
  Preferences& preferences() { return *preferences_; }
  Launcher& launcher() { return *launcher_; }
  ShareService& shareService() { return *share_; }
  PrintService& printService() { return *print_; }

  // --- accounts ---
  auth::AuthService& authService() { return *auth_; }
  AuthRepository& authRepository() { return *authRepository_; }
  // The signed-in user or none, known from construction (the saved session is read with the
  // accounts); follows the service's reports.
  state::LivePtr<state::AsyncValue<auth::AuthState>> authStateChanges() const { return authState_; }
  // Done from construction: nothing of the accounts is read later. The router still watches it.
  state::LivePtr<state::AsyncValue<bool>> authBootstrap() const { return authBootstrap_; }
  // The phone verification id; nothing here ever sets it, so it stays empty.
  state::LivePtr<std::optional<QString>> verificationId() const { return verificationId_; }

  // --- this device's owner lock and privacy masking ---
  OwnerAuthController& ownerAuth() { return *ownerAuth_; }
  PrivacyModeController& privacyMode() { return *privacyMode_; }
  // The device's theme mode: the root window follows it, the theme screen sets it.
  theme::ThemeModeNotifier& themeMode() { return *themeMode_; }
  // Bumped after the auto-lock or auto-hide minutes change; the idle watcher reads them again.
  state::LivePtr<int> idleLockReload() const { return idleLockReload_; }

 private:
  QString dataDir_;
  AppConfig config_;
  std::shared_ptr<const Clock> clock_;
  std::shared_ptr<Launcher> launcher_;
  std::shared_ptr<ShareService> share_;
  std::shared_ptr<PrintService> print_;
  std::unique_ptr<docstore::Database> database_;
  state::LivePtr<bool> storeOnline_;
  state::LivePtr<QString> storeProblem_;
  state::LivePtr<QString> commitNotice_;
  std::unique_ptr<Preferences> preferences_;
  std::unique_ptr<auth::AuthService> auth_;
  std::unique_ptr<AuthRepository> authRepository_;

  state::LivePtr<state::AsyncValue<auth::AuthState>> authState_;
  auth::AuthStateSubscription authStateSubscription_;
  state::LivePtr<state::AsyncValue<bool>> authBootstrap_;
  state::LivePtr<std::optional<QString>> verificationId_;

  std::unique_ptr<OwnerAuthController> ownerAuth_;
  std::unique_ptr<PrivacyModeController> privacyMode_;
  std::unique_ptr<theme::ThemeModeNotifier> themeMode_;
  state::LivePtr<int> idleLockReload_;
};

// This installation's logo sources: its data directory and its configured file service.
LogoSources logoSources(const AppContext& app);

}  // namespace zentrova
