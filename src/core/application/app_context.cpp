/*
 * Builds the application's services in a fixed order: the data files, then the store (embedded in
 * the data directory, or a server whose device bundle also brings the accounts), the connection
 * live values, preferences, accounts, the auth-state mirror and lastly the device-level
 * controllers. Store and account callbacks capture the live values through weak pointers, so they
 * do nothing once those values are gone.
 */
#include "core/application/app_context.h"

#include <QDir>

#include "platform/auth/server_auth_service.h"
#include "platform/config/data_directory.h"
#include "platform/docstore/postgres_backend.h"

namespace zentrova {

AppContext::AppContext(Options options)
    : dataDir_(std::move(options.dataDir)),
      config_(std::move(options.config)),
      clock_(std::move(options.clock)),
      launcher_(std::move(options.launcher)),
      share_(std::move(options.share)),
      print_(std::move(options.print)) {
  // Runs before the store, preferences or accounts open any file in dataDir_.
  tightenDataFiles(dataDir_);
  // On a shop's server the accounts are the server's logins: the store connects as whoever is
  // signed in.
  std::unique_ptr<auth::ServerAuthService> serverAuth;
  // An empty postgres connection string selects the embedded store and the local account service.
  // Any other value selects the server, whose device bundle supplies both the database and the
  // account service.
  if (config_.server.postgres.isEmpty()) {
    database_ = docstore::Database::openEmbedded(dataDir_, clock_);
  } else {
    docstore::ServerOptions server;
    server.conninfo = config_.server.postgres;
    server.passwordFile = config_.server.passwordFile;
    server.allowUnverifiedConnection = config_.server.allowUnverifiedConnection;
    server.stateDirectory = dataDir_;  // where the logins of addresses signed in here are kept
    auth::ServerDevice device = auth::openServerDevice(server, clock_);
    database_ = std::move(device.db);
    // Kept aside until the account service is chosen below, where the same postgres test moves it
    // into auth_.
    serverAuth = std::move(device.auth);
  }
  storeOnline_ = state::Live<bool>::create(database_->isOnline());
  storeProblem_ = state::Live<QString>::create(QString());
  commitNotice_ = state::Live<QString>::create(QString());
  std::weak_ptr<state::Live<bool>> weakOnline = storeOnline_;
  std::weak_ptr<state::Live<QString>> weakProblem = storeProblem_;
  std::weak_ptr<state::Live<QString>> weakNotice = commitNotice_;
  docstore::Database* store = database_.get();
  // The problem text is set before the online flag, so anyone reacting to the flag finds the
  // matching text. A commit notice is only taken when the store is back online, and an empty one
  // leaves the last notice as it was.
  database_->setConnectionListener([weakOnline, weakProblem, weakNotice, store](bool online) {
    if (auto live = weakProblem.lock()) live->set(online ? QString() : store->connectionProblem());
    if (auto live = weakOnline.lock()) live->set(online);
    if (const QString notice = online ? store->takeCommitNotice() : QString(); !notice.isEmpty())
      if (auto live = weakNotice.lock()) live->set(notice);
  });
  preferences_ = std::make_unique<Preferences>(QDir(dataDir_).filePath(QStringLiteral("preferences.ini")));
  if (config_.server.postgres.isEmpty()) {
    auth_ = std::make_unique<auth::AuthService>(
        dataDir_, auth::AuthOptions{config_.passwordHash.opsLimit, config_.passwordHash.memLimit}, clock_);
  } else {
    auth_ = std::move(serverAuth);
  }
  authRepository_ = std::make_unique<AuthRepository>(*auth_);

  // The account of a saved session is read with the accounts: the first screen is decided
  // before the window shows, so a restart never passes through the splash.
  authState_ =
      state::Live<state::AsyncValue<auth::AuthState>>::create(state::AsyncValue<auth::AuthState>::data(auth_->currentUser()));
  std::weak_ptr<state::Live<state::AsyncValue<auth::AuthState>>> weakState = authState_;
  authStateSubscription_ = authRepository_->authStateChanges([weakState](const auth::AuthState& user) {
    auto live = weakState.lock();
    if (!live) return;
    // The first delivery repeats what is already known.
    if (const auth::AuthState* known = live->get().valueOrNull(); known && *known == user) return;
    live->set(state::AsyncValue<auth::AuthState>::data(user));
  });
  authBootstrap_ = state::Live<state::AsyncValue<bool>>::create(state::AsyncValue<bool>::data(true));

  verificationId_ = state::Live<std::optional<QString>>::create(std::nullopt);

  // The PIN digest costs what account passwords cost.
  ownerAuth_ = std::make_unique<OwnerAuthController>(
      *preferences_, clock_, auth::SecretDigestCost{config_.passwordHash.opsLimit, config_.passwordHash.memLimit});
  privacyMode_ = std::make_unique<PrivacyModeController>(*preferences_);
  themeMode_ = std::make_unique<theme::ThemeModeNotifier>(*preferences_);
  // Screenshot protection is switched on here only when the saved preference asks for it; a
  // disabled preference leaves it untouched.
  if (privacyMode_->getScreenshotProtectionEnabled()) ScreenshotProtection::setEnabled(true);
  idleLockReload_ = state::Live<int>::create(0);
}

AppContext::~AppContext() = default;

LogoSources logoSources(const AppContext& app) { return {app.dataDir(), app.config().fileServiceBaseUrl}; }

}  // namespace zentrova
